/*
 * Checks how a screen saver's command line becomes a mode, a window number and a flag for
 * ownership by the foreground window. One table lists accepted lines with their full result, the
 * other lists lines that must come back as Malformed with window 0.
 */
#include "saver/framework/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// A window of 0 means that the line named none.
struct Case {
    const char* commandLine;
    SaverMode mode;
    std::uintptr_t window;
    bool ownedByForeground;
};

constexpr SaverMode S = SaverMode::FullScreen;
constexpr SaverMode P = SaverMode::Preview;
constexpr SaverMode C = SaverMode::Settings;
constexpr SaverMode A = SaverMode::ChangePassword;
constexpr SaverMode M = SaverMode::Malformed;

TEST(ParseCommandLine, ModesLettersAndWindows) {
    // A slash or a dash may open the switch, and spaces, a colon or both may precede the decimal
    // number. A bare /c sets the foreground flag; an empty line also means Settings but leaves it
    // false.
    const Case cases[] = {
        {"/s", S, 0, false},
        {"/S", S, 0, false},
        {"-s", S, 0, false},
        {"  /s  ", S, 0, false},
        {"/p 1234", P, 1234, false},
        {"/P 1234", P, 1234, false},
        {"-p 66", P, 66, false},
        {"/p:1234", P, 1234, false},
        {"/p    98765 ", P, 98765, false},
        {"/l 4321", P, 4321, false},
        {"/L 4321", P, 4321, false},
        {"/c", C, 0, true},
        {"/C", C, 0, true},
        {"-c", C, 0, true},
        {"/c:4660", C, 4660, false},
        {"/c 4660", C, 4660, false},
        {"/c:  4660", C, 4660, false},
        {"", C, 0, false},
        {"   ", C, 0, false},
        {"/a 77", A, 77, false},
        {"/A:77", A, 77, false},
        {"4294967295", M, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        const SaverCommand command = ParseCommandLine(c.commandLine);
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.window, c.window);
        EXPECT_EQ(command.ownedByForeground, c.ownedByForeground);
    }
}

TEST(ParseCommandLine, MalformedLinesNameNoMode) {
    // The p, l and a switches need a number other than 0 that fits and fills the rest of the line.
    // A lone /c is valid, but /c: announces a number and must have one.
    for (const char* line : {"/p",
                             "/p ",
                             "/p:",
                             "/l",
                             "/a",
                             "/x",
                             "/X 12",
                             "/",
                             "-",
                             "s",
                             "p 12",
                             "/p abc",
                             "/p 12abc",
                             "/p -5",
                             "/p 0",
                             "/p 0x10",
                             "/p 99999999999999999999999",
                             "/c:",
                             "/c abc",
                             "/c 12 13",
                             "/px 12",
                             "/sc",
                             "//s",
                             "/?"}) {
        SCOPED_TRACE(line);
        const SaverCommand command = ParseCommandLine(line);
        EXPECT_EQ(command.mode, SaverMode::Malformed);
        // Digits that were read before the error, as in /p 12abc, must not show up in the result.
        EXPECT_EQ(command.window, 0u);
    }
}

TEST(ParseCommandLine, NullIsNoArgument) {
    // A null pointer gives the same mode as an empty line.
    EXPECT_EQ(ParseCommandLine(nullptr).mode, SaverMode::Settings);
}

}  // namespace

// The two version paths of the dialog look, through the built saver: each case copies it under a
// name of its own, gives that name a Windows version in Wine (the AppDefaults key), puts a
// stand-in skinning library next to it or none, opens the settings dialog and closes it again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "resources/ResourceIds.h"
#include "tests/win32/controls/PixelTools.h"
#include "tests/win32/support/VersionedProgram.h"

namespace {

constexpr char kStandInFile[] = "SkinPlusPlusDLL.dll";
constexpr char kStandInLog[] = "SkinPlusPlusDLL.log";
constexpr DWORD kPaintTimeoutMs = 5000;
const COLORREF kPushBorder = RGB(0, 60, 115);
const COLORREF kCheckFrame = RGB(24, 81, 132);
const COLORREF kCheckMark = RGB(33, 162, 33);

struct VersionCase {
    const char* name;     // part of the program's name
    const char* version;  // Wine's Windows version for that name
    const char* standIn;  // the stand-in variant next to the program, or none
    bool skinned;         // the dialog's controls get the drawn look
    bool libraryStarts;   // the stand-in records the start-up and the exit
};

const VersionCase kCases[] = {
    {"win98", "win98", "cdecl", true, false},
    {"nt351", "nt351", "cdecl", true, false},
    {"nt40", "nt40", "cdecl", false, true},
    {"win2k", "win2k", "cdecl", false, true},
    {"win2kStdcall", "win2k", "stdcall", false, true},
    {"winxp", "winxp", "cdecl", false, false},
    {"win2003", "win2003", "cdecl", false, false},
    {"vista", "vista", "cdecl", false, true},
    {"win2kMissingLibrary", "win2k", nullptr, false, false},
    {"win2kMissingExport", "win2k", "exitonly", false, false},
};

void PrintTo(const VersionCase& versionCase, std::ostream* out) {
    *out << versionCase.name;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What the screen shows of a window.
void CaptureScreenOf(HWND window, Canvas& canvas) {
    RECT rect{};
    GetWindowRect(window, &rect);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, screen, rect.left, rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
}

// Waits until the screen shows the window with a pixel that passes the test.
template <typename Test>
bool WaitForScreen(HWND window, Canvas& canvas, Test test) {
    const DWORD start = GetTickCount();
    do {
        CaptureScreenOf(window, canvas);
        if (test(canvas)) {
            return true;
        }
        Sleep(50);
    } while (GetTickCount() - start < kPaintTimeoutMs);
    return false;
}

bool ShowsText(const Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Rgb pixel = canvas.At(x, y);
            if (pixel.r + pixel.g + pixel.b < 150) {
                return true;
            }
        }
    }
    return false;
}

class SkinVersion : public testing::TestWithParam<VersionCase> {
  protected:
    void SetUp() override {
        const VersionCase& c = GetParam();
        program.Install(SAVER_PROGRAM_PATH, "tarnwick-skin-", c.name, c.version);
        folder = program.folder;
        DeleteFileA((folder + kStandInLog).c_str());
        DeleteFileA((folder + kStandInFile).c_str());
        if (c.standIn != nullptr) {
            const std::string standIn =
                WinePath(std::string(STAND_IN_ROOT) + "/" + c.standIn + "/" + kStandInFile);
            ASSERT_TRUE(CopyFileA(standIn.c_str(), (folder + kStandInFile).c_str(), FALSE));
        }
    }

    void TearDown() override {
        program.Remove();
        for (const std::string& file : {folder + kStandInFile, folder + kStandInLog}) {
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(folder.c_str());
    }

    VersionedProgram program;
    std::string folder;
};

TEST_P(SkinVersion, DialogLookAndSkinLibrary) {
    const VersionCase& c = GetParam();
    program.StartSettings();
    HWND dialog = program.WaitForSettingsDialog();
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    WaitForInputIdle(program.process.hProcess, kPaintTimeoutMs);
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    HWND rain = GetDlgItem(dialog, IDC_RAIN_EFFECT);
    ASSERT_TRUE(ok != nullptr && cancel != nullptr && rain != nullptr);

    const SIZE buttonSize = WindowSize(ok);
    const SIZE boxSize = WindowSize(rain);
    Canvas okLook(buttonSize.cx, buttonSize.cy, 0);
    Canvas cancelLook(buttonSize.cx, buttonSize.cy, 0);
    Canvas boxLook(boxSize.cx, boxSize.cy, 0);
    const int boxTop = (boxSize.cy - 13) / 2;
    if (c.skinned) {
        // The buttons' ring inside their face-coloured edge, the check box's frame.
        EXPECT_TRUE(WaitForScreen(ok, okLook, [&](const Canvas& look) {
            return look.At(1, buttonSize.cy / 2) == ToRgb(kPushBorder);
        }));
        CaptureScreenOf(cancel, cancelLook);
        EXPECT_EQ(cancelLook.At(buttonSize.cx / 2, 1), ToRgb(kPushBorder));
        CaptureScreenOf(rain, boxLook);
        EXPECT_EQ(boxLook.At(0, boxTop + 6), ToRgb(kCheckFrame));
    } else {
        // The platform's look, once the buttons show their text: none of the drawn colours.
        EXPECT_TRUE(WaitForScreen(ok, okLook, ShowsText));
        CaptureScreenOf(cancel, cancelLook);
        CaptureScreenOf(rain, boxLook);
        EXPECT_FALSE(okLook.Contains(ToRgb(kPushBorder)));
        EXPECT_FALSE(cancelLook.Contains(ToRgb(kPushBorder)));
        EXPECT_FALSE(boxLook.Contains(ToRgb(kCheckFrame)));
    }

    // The dialog works as before: a click checks or clears the box, and the skinned box shows it.
    const LRESULT before = SendMessageA(rain, BM_GETCHECK, 0, 0);
    SendMessageA(rain, BM_CLICK, 0, 0);
    const LRESULT after = SendMessageA(rain, BM_GETCHECK, 0, 0);
    EXPECT_NE(after, before);
    if (c.skinned) {
        // The mark's middle column runs from three rows below the inner square's top.
        const bool checked = after == BST_CHECKED;
        EXPECT_TRUE(WaitForScreen(rain, boxLook, [&](const Canvas& look) {
            return (look.At(6, boxTop + 3 + 4) == ToRgb(kCheckMark)) == checked;
        }));
    }

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.EndsWith(0));

    const std::string log = folder + kStandInLog;
    if (c.libraryStarts) {
        // Started with the skin file once the program's folder was the current directory, and
        // ended at exit.
        const std::string folderWithoutSeparator = folder.substr(0, folder.size() - 1);
        EXPECT_EQ(Lower(ReadFile(log)),
                  Lower("start XPCorona.ssk in " + folderWithoutSeparator + "\nexit\n"));
    } else {
        EXPECT_FALSE(FileExists(log)) << ReadFile(log);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, SkinVersion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VersionCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

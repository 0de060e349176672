#include "saver/framework/CommandLine.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipSpaces(const char* text) {
    while (IsSpace(*text)) {
        ++text;
    }
    return text;
}

// Reads a decimal window handle that ends the command line (trailing blanks allowed). False for
// anything else, including a value too large for a handle and the value 0.
bool ParseWindow(const char* text, std::uintptr_t& window) {
    text = SkipSpaces(text);
    if (*text < '0' || *text > '9') {
        return false;
    }
    std::uintptr_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const auto digit = static_cast<std::uintptr_t>(*text - '0');
        if (value > (UINTPTR_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    if (*SkipSpaces(text) != '\0' || value == 0) {
        return false;
    }
    window = value;
    return true;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

SaverCommand ParseCommandLine(const char* commandLine) {
    SaverCommand command;
    const char* text = SkipSpaces(commandLine == nullptr ? "" : commandLine);
    if (*text == '\0') {
        command.mode = SaverMode::Settings;
        return command;
    }
    if (*text != '/' && *text != '-') {
        return command;
    }
    const char letter = Lower(text[1]);
    if (letter == '\0') {
        return command;
    }
    // The letter stands alone: followed by the end, a blank, or ':' before a window.
    const char* rest = text + 2;
    const bool colon = *rest == ':';
    if (colon) {
        ++rest;
    } else if (*rest != '\0' && !IsSpace(*rest)) {
        return command;
    }
    const bool windowFollows = *SkipSpaces(rest) != '\0';

    switch (letter) {
        case 's':
            // Hosts add nothing after "s"; whatever follows is ignored, as hosts expect.
            command.mode = SaverMode::FullScreen;
            break;
        case 'p':
        case 'l':
            if (ParseWindow(rest, command.window)) {
                command.mode = SaverMode::Preview;
            }
            break;
        case 'a':
            if (ParseWindow(rest, command.window)) {
                command.mode = SaverMode::ChangePassword;
            }
            break;
        case 'c':
            if (!windowFollows) {
                if (!colon) {
                    command.mode = SaverMode::Settings;
                    command.ownedByForeground = true;
                }
            } else if (ParseWindow(rest, command.window)) {
                command.mode = SaverMode::Settings;
            }
            break;
        default:
            break;
    }
    return command;
}

// The screen-saver host's command line: the first argument, case-insensitive, with '/' or '-'.
#pragma once

#include <cstdint>

enum class SaverMode {
    FullScreen,      // s
    Preview,         // p HWND, l HWND
    Settings,        // c, c:HWND, c HWND, or no argument at all
    ChangePassword,  // a HWND
    Malformed,       // anything else: the run ends quietly
};

struct SaverCommand {
    SaverMode mode = SaverMode::Malformed;
    // The window named on the command line, 0 when none was given.
    std::uintptr_t window = 0;
    // Settings only: true for "c" without a window (owned by the foreground window), false for
    // no argument at all (owned by none).
    bool ownedByForeground = false;
};

// Parses the command line that follows the program name.
SaverCommand ParseCommandLine(const char* commandLine);

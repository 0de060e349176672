// The screen-saver contract: what the framework provides and what the program supplies.
#pragma once

#include <windows.h>

// Provided by the framework.
extern HINSTANCE hMainInstance;  // the program's module
extern HWND hMainWindow;         // the saver window, null outside the saver modes
extern BOOL fChildPreview;       // true while the saver runs as the preview child

// Default handling of the saver window: closing on input, the cursor, system commands.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "WindowsScreenSaverClass" with the program's icon 100 for the saver windows.
bool RegisterSaverClass(HINSTANCE instance);

// Shows dialog 2003 modally with ScreenSaverConfigureDialog and returns its result. On the NT
// family it is a Unicode dialog, whose path field holds a path in any script.
INT_PTR ShowSettingsDialog(HINSTANCE instance, HWND owner);

// Runs the mode named by the command line (the part after the program name) and returns the
// process exit code.
int RunScreenSaver(HINSTANCE instance, const char* commandLine);

// Supplied by the program.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// Window class, titles and resources the framework uses.
constexpr char kSaverClassName[] = "WindowsScreenSaverClass";
constexpr char kFullScreenTitle[] = "Screen Saver";
constexpr char kPreviewTitle[] = "Preview";
constexpr int kSaverIconId = 100;
constexpr int kSettingsDialogId = 2003;

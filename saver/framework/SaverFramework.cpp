// The framework side of the screen-saver contract: modes, the saver window, closing on input and
// the Windows 95/98/Me password hooks. It makes the calls a platform screen-saver library makes.
#include <windows.h>

#include "platform/SystemProcedure.h"
#include "platform/VirtualScreen.h"
#include "platform/WindowsFamily.h"
#include "saver/framework/CommandLine.h"
#include "saver/framework/ScreenSaverFramework.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;

namespace {

// Pointer travel, in pixels along either axis, that still counts as the pointer resting.
constexpr LONG kMouseRestTolerance = 4;
// How often a preview checks that its host window still exists.
constexpr UINT kHostWatchPeriodMs = 250;
// Set while a full-screen saver of this program runs, so a second start finds it.
constexpr char kFullScreenMutexName[] = "TarnwickScreensaver.FullScreen";

using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

struct FullScreenInput {
    POINT restingCursor{};
    bool cursorKnown = false;
    bool closing = false;
    bool verifyingPassword = false;
    VerifyScreenSavePwdProc verifyPassword = nullptr;
};

FullScreenInput input;
HWND previewHost = nullptr;

// The 95/98/Me family asks for the password when "ScreenSaveUsePassword" is set; the check lives
// in password.cpl. On NT the system itself locks the workstation, so no check is made here.
HMODULE LoadPasswordCheck() {
    if (!IsWindows9xFamily()) {
        return nullptr;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    DWORD usePassword = 0;
    DWORD size = sizeof(usePassword);
    const LONG status = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(&usePassword), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || usePassword == 0) {
        return nullptr;
    }
    HMODULE module = LoadLibraryA("password.cpl");
    if (module != nullptr) {
        input.verifyPassword = ProcedureOf<VerifyScreenSavePwdProc>(module, "VerifyScreenSavePwd");
    }
    return module;
}

void RememberCursor() {
    input.cursorKnown = GetCursorPos(&input.restingCursor) != FALSE;
}

void RequestClose(HWND window) {
    if (input.closing || input.verifyingPassword) {
        return;
    }
    input.closing = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool PasswordAccepted(HWND window) {
    if (input.verifyPassword == nullptr) {
        return true;
    }
    input.verifyingPassword = true;
    const BOOL accepted = input.verifyPassword(window);
    input.verifyingPassword = false;
    return accepted != FALSE;
}

void OnMouseMove(HWND window) {
    POINT cursor{};
    if (!GetCursorPos(&cursor)) {
        return;
    }
    if (!input.cursorKnown) {
        input.restingCursor = cursor;
        input.cursorKnown = true;
        return;
    }
    const LONG dx = cursor.x - input.restingCursor.x;
    const LONG dy = cursor.y - input.restingCursor.y;
    if (dx > kMouseRestTolerance || dx < -kMouseRestTolerance || dy > kMouseRestTolerance ||
        dy < -kMouseRestTolerance) {
        RequestClose(window);
    }
}

// The class procedure: framework handling first, then the program's procedure.
LRESULT CALLBACK RealScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && input.closing) {
        return 0;
    }
    if (message == WM_CREATE) {
        hMainWindow = window;
        input.closing = false;
        RememberCursor();
    }
    return ScreenSaverProc(window, message, wParam, lParam);
}

// The full-screen window over every monitor, as the display is now.
void CoverVirtualScreen(HWND window) {
    const PixelRect desktop = VirtualScreenRect();
    SetWindowPos(window, HWND_TOPMOST, desktop.left, desktop.top, desktop.right - desktop.left,
                 desktop.bottom - desktop.top, SWP_NOACTIVATE);
}

int RunMessageLoop() {
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int RunFullScreen(HINSTANCE instance) {
    HANDLE running = CreateMutexA(nullptr, FALSE, kFullScreenMutexName);
    const bool alreadyRunning = running != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    if (alreadyRunning || FindWindowA(kSaverClassName, kFullScreenTitle) != nullptr) {
        if (running != nullptr) {
            CloseHandle(running);
        }
        return 0;
    }
    if (!RegisterSaverClass(instance)) {
        if (running != nullptr) {
            CloseHandle(running);
        }
        return 0;
    }
    HMODULE passwordModule = LoadPasswordCheck();
    BOOL wasRunning = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &wasRunning, 0);

    // Every monitor.
    const PixelRect desktop = VirtualScreenRect();
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, kSaverClassName, kFullScreenTitle, WS_POPUP | WS_VISIBLE,
                        desktop.left, desktop.top, desktop.right - desktop.left,
                        desktop.bottom - desktop.top, nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
        SetForegroundWindow(window);
        RunMessageLoop();
    }

    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &wasRunning, 0);
    input.verifyPassword = nullptr;
    if (passwordModule != nullptr) {
        FreeLibrary(passwordModule);
    }
    hMainWindow = nullptr;
    if (running != nullptr) {
        CloseHandle(running);
    }
    return 0;
}

// The host may go away without destroying our child (it lives in another process). Killed, it
// takes its windows and ours with them, and no WM_DESTROY reaches us; so the preview watches both.
void CALLBACK WatchPreviewHost(HWND, UINT, UINT_PTR watch, DWORD) {
    if (IsWindow(previewHost) && IsWindow(hMainWindow)) {
        return;
    }
    KillTimer(nullptr, watch);
    if (IsWindow(hMainWindow)) {
        DestroyWindow(hMainWindow);
        return;
    }
    // Already gone: the procedure still gets its WM_DESTROY, to free what the window owned, and
    // the default handling ends the run.
    RealScreenSaverProc(hMainWindow, WM_DESTROY, 0, 0);
}

int RunPreview(HINSTANCE instance, HWND host) {
    // A child of the desktop window would be a bare window over the whole screen that nothing
    // closes: no host shows a preview there.
    if (!IsWindow(host) || host == GetDesktopWindow() || !RegisterSaverClass(instance)) {
        return 0;
    }
    RECT client{};
    GetClientRect(host, &client);
    fChildPreview = TRUE;
    previewHost = host;
    HWND window = CreateWindowExA(0, kSaverClassName, kPreviewTitle, WS_CHILD | WS_VISIBLE, 0, 0,
                                  client.right - client.left, client.bottom - client.top, host,
                                  nullptr, instance, nullptr);
    if (window != nullptr) {
        const UINT_PTR watch = SetTimer(nullptr, 0, kHostWatchPeriodMs, WatchPreviewHost);
        RunMessageLoop();
        if (watch != 0) {
            KillTimer(nullptr, watch);
        }
    }
    hMainWindow = nullptr;
    fChildPreview = FALSE;
    return 0;
}

int RunSettings(HINSTANCE instance, const SaverCommand& command) {
    HWND owner = nullptr;
    if (command.window != 0) {
        owner = reinterpret_cast<HWND>(command.window);
        if (!IsWindow(owner)) {
            return 0;
        }
    } else if (command.ownedByForeground) {
        owner = GetForegroundWindow();
    }
    if (RegisterDialogClasses(instance)) {
        ShowSettingsDialog(instance, owner);
    }
    return 0;
}

int RunChangePassword(HWND owner) {
    if (!IsWindow(owner) || !IsWindows9xFamily()) {
        return 0;
    }
    HMODULE module = LoadLibraryA("mpr.dll");
    if (module == nullptr) {
        return 0;
    }
    const auto changePassword = ProcedureOf<PwdChangePasswordProc>(module, "PwdChangePasswordA");
    if (changePassword != nullptr) {
        changePassword("SCRSAVE", owner, 0, nullptr);
    }
    FreeLibrary(module);
    return 0;
}

}  // namespace

INT_PTR ShowSettingsDialog(HINSTANCE instance, HWND owner) {
    if (IsWindows9xFamily()) {
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(kSettingsDialogId), owner,
                               ScreenSaverConfigureDialog, 0);
    }
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(kSettingsDialogId), owner,
                           ScreenSaverConfigureDialog, 0);
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = RealScreenSaverProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kSaverIconId));
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kSaverClassName;
    return RegisterClassA(&windowClass) != 0;
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!fChildPreview) {
        switch (message) {
            case WM_SETCURSOR:
                SetCursor(nullptr);
                return TRUE;
            case WM_MOUSEMOVE:
                OnMouseMove(window);
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_XBUTTONDOWN:
                RequestClose(window);
                break;
            case WM_ACTIVATEAPP:
                if (wParam == FALSE) {
                    RequestClose(window);
                }
                break;
            case WM_ACTIVATE:
                if (LOWORD(wParam) == WA_INACTIVE) {
                    RequestClose(window);
                }
                break;
            case WM_DISPLAYCHANGE:
                // A new resolution or monitor layout: the saver covers the new screen, and a
                // pointer that the change moved (kept inside a smaller screen) rests where it is.
                CoverVirtualScreen(window);
                RememberCursor();
                break;
            case WM_SYSCOMMAND:
                // No second saver and no task switching while this one runs.
                switch (wParam & 0xFFF0) {
                    case SC_SCREENSAVE:
                    case SC_NEXTWINDOW:
                    case SC_PREVWINDOW:
                        return FALSE;
                    default:
                        break;
                }
                break;
            case WM_CLOSE:
                if (!PasswordAccepted(window)) {
                    input.closing = false;
                    RememberCursor();
                    return 0;
                }
                DestroyWindow(window);
                return 0;
            default:
                break;
        }
    }
    if (message == WM_DESTROY && window == hMainWindow) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunScreenSaver(HINSTANCE instance, const char* commandLine) {
    hMainInstance = instance;
    const SaverCommand command = ParseCommandLine(commandLine);
    switch (command.mode) {
        case SaverMode::FullScreen:
            return RunFullScreen(instance);
        case SaverMode::Preview:
            return RunPreview(instance, reinterpret_cast<HWND>(command.window));
        case SaverMode::Settings:
            return RunSettings(instance, command);
        case SaverMode::ChangePassword:
            return RunChangePassword(reinterpret_cast<HWND>(command.window));
        case SaverMode::Malformed:
            break;
    }
    return 0;
}

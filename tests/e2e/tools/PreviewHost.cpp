// Plays the display settings' part for the preview mode: a window with a 152 x 112 client area
// whose handle goes to the saver as "/p HWND".
//   preview_host SAVER SECONDS
// starts SAVER /p HWND, reports the child it makes ("child <class>|<title> <left> <top> <right>
// <bottom> screen <left> <top> <right> <bottom>" in host client and screen coordinates, or
// "no-child"), keeps the window up for SECONDS, then destroys
// it and reports how the saver ended ("saver-exit <code> <milliseconds after the host closed>" or
// "saver-still-running"). Prints "host <handle>" first so a test can look at the window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kClientWidth = 152;
constexpr int kClientHeight = 112;
constexpr char kHostClass[] = "TarnwickPreviewHost";

HWND MakeHost() {
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    RECT frame{0, 0, kClientWidth, kClientHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowExA(0, kHostClass, "Preview host", style, 200, 200, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

// Keeps the host's messages flowing for a while.
void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

HWND WaitForChild(HWND host, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        HWND child = GetWindow(host, GW_CHILD);
        if (child != nullptr) {
            return child;
        }
        Pump(20);
    }
    return nullptr;
}

// Waits for the saver's child and reports it.
void ReportChild(HWND host) {
    HWND child = WaitForChild(host, 10000);
    if (child == nullptr) {
        std::printf("no-child\n");
    } else {
        char className[256] = {};
        char title[256] = {};
        GetClassNameA(child, className, sizeof(className));
        GetWindowTextA(child, title, sizeof(title));
        RECT screen{};
        GetWindowRect(child, &screen);
        RECT client = screen;
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&client), 2);
        std::printf("child %s|%s %ld %ld %ld %ld screen %ld %ld %ld %ld\n", className, title,
                    client.left, client.top, client.right, client.bottom, screen.left, screen.top,
                    screen.right, screen.bottom);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_host SAVER SECONDS\n");
        return 2;
    }
    HWND host = MakeHost();
    if (host == nullptr) {
        return 1;
    }
    std::printf("host %lu\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(host)));
    std::fflush(stdout);

    if (std::strcmp(argv[1], "-") == 0) {
        ReportChild(host);
        Pump(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
        DestroyWindow(host);
        return 0;
    }

    char commandLine[MAX_PATH + 64];
    std::snprintf(commandLine, sizeof(commandLine), "\"%s\" /p %lu", argv[1],
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(host)));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION saver{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &saver)) {
        std::printf("cannot-start %lu\n", GetLastError());
        return 1;
    }

    ReportChild(host);
    Pump(static_cast<DWORD>(std::atoi(argv[2])) * 1000);

    DestroyWindow(host);
    const DWORD closed = GetTickCount();
    const DWORD waited = WaitForSingleObject(saver.hProcess, 5000);
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(saver.hProcess, &code);
        std::printf("saver-exit %lu %lu\n", code, GetTickCount() - closed);
    } else {
        std::printf("saver-still-running\n");
        TerminateProcess(saver.hProcess, 1);
    }
    CloseHandle(saver.hThread);
    CloseHandle(saver.hProcess);
    return 0;
}

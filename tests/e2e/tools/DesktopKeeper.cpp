// Keeps one window alive, off the screen, for a whole test run. Wine's desktop process ends a
// moment after the last window closes, and a Wine program starting in that moment can stall;
// with this window there is always one left. The desktop process this window starts inherits
// this program's standard handles, so whoever starts it gives it a log file, not a pipe.
// Prints "ready" once its window is up on a desktop; the test run waits for that.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA keeperClass{};
    keeperClass.lpfnWndProc = DefWindowProcA;
    keeperClass.hInstance = instance;
    keeperClass.lpszClassName = "TarnwickDesktopKeeper";
    RegisterClassA(&keeperClass);
    const HWND keeper =
        CreateWindowExA(WS_EX_TOOLWINDOW, keeperClass.lpszClassName, "", WS_POPUP | WS_VISIBLE,
                        -100, -100, 1, 1, nullptr, nullptr, instance, nullptr);
    if (keeper == nullptr || GetDesktopWindow() == nullptr) {
        return 1;
    }
    static const char ready[] = "ready\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), ready, sizeof ready - 1, &written, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

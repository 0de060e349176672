// Keeps one window alive, off the screen, for a whole test run. Wine's desktop process ends a
// moment after the last window closes, and a Wine program starting in that moment can stall;
// with this window there is always one left.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA keeperClass{};
    keeperClass.lpfnWndProc = DefWindowProcA;
    keeperClass.hInstance = instance;
    keeperClass.lpszClassName = "TarnwickDesktopKeeper";
    RegisterClassA(&keeperClass);
    CreateWindowExA(WS_EX_TOOLWINDOW, keeperClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, -100,
                    -100, 1, 1, nullptr, nullptr, instance, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

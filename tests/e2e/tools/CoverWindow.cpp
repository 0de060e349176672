// Shows a plain magenta window over everything, without taking activation, for a while, then
// closes it: something drawn over the saver and gone again.
// cover_window X Y WIDTH HEIGHT MILLISECONDS
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_TIMER) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 6) {
        return 2;
    }
    const int x = std::atoi(__argv[1]);
    const int y = std::atoi(__argv[2]);
    const int width = std::atoi(__argv[3]);
    const int height = std::atoi(__argv[4]);
    const UINT milliseconds = static_cast<UINT>(std::atoi(__argv[5]));
    WNDCLASSA coverClass{};
    coverClass.lpfnWndProc = CoverProc;
    coverClass.hInstance = instance;
    coverClass.lpszClassName = "TarnwickCoverWindow";
    RegisterClassA(&coverClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                  coverClass.lpszClassName, "", WS_POPUP, x, y, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    SetTimer(window, 1, milliseconds, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

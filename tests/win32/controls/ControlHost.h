// A visible top-level window of the test thread that holds real controls for the skinner and the
// painters, with the dialog's kind of font.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "controls/ControlPainters.h"
#include "controls/ControlSkinner.h"

class ControlHost {
  public:
    ControlHost() {
        static const ATOM hostClass = [] {
            INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
            InitCommonControlsEx(&classes);
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            windowClass.lpszClassName = "TarnwickControlHost";
            return RegisterClassA(&windowClass);
        }();
        window = CreateWindowExA(WS_EX_TOOLWINDOW, MAKEINTATOM(hostClass), "Control host",
                                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 480, 320, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        Pump();
    }
    ~ControlHost() {
        DestroyWindow(window);
        Pump();
    }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    HWND Add(const char* className, const char* text, DWORD style, int x, int y, int width,
             int height, DWORD exStyle = 0, int id = 0) {
        HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x,
                                       y, width, height, window, reinterpret_cast<HMENU>(id),
                                       GetModuleHandleA(nullptr), nullptr);
        SendMessageA(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        Pump();
        return control;
    }

    // Dispatches everything that waits, paints included.
    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    HWND window = nullptr;
};

// Paints the record in the state given, the way SkinnedControlProc does.
inline void PaintAs(SkinnedControl& record, std::uint32_t state) {
    record.state = state;
    ControlPainters[record.kind](record);
}

#include "saver/ScreenSaverProc.h"

#include <new>

#include "saver/DisplayPower.h"
#include "saver/SaverSession.h"
#include "saver/framework/ScreenSaverFramework.h"

namespace {
SaverSession* session = nullptr;
}

SaverSession* ActiveSession() {
    return session;
}

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (session == nullptr) {
                session = new (std::nothrow) SaverSession(window);
                if (session != nullptr) {
                    session->Start();
                }
            }
            break;
        case WM_DESTROY:
            if (session != nullptr) {
                session->Stop();
                delete session;
                session = nullptr;
            }
            break;
        case WM_ERASEBKGND:
            // Never erased: until the first frame the window shows what lay beneath it.
            return 1;
        case WM_PAINT:
            // Something drew over the window: the update region is painted again and validated,
            // so the default handling finds nothing left to paint.
            if (session != nullptr) {
                session->OnPaint();
            }
            break;
        case WM_TIMER:
            if (session != nullptr) {
                session->OnTimer(static_cast<std::uint32_t>(wParam));
            }
            break;
        case WM_POWERBROADCAST: {
            DisplayPower power = DisplayPower::On;
            if (session != nullptr && DecodeDisplayPower(wParam, lParam, power)) {
                session->OnDisplayPower(power);
            }
            break;
        }
        case WM_QUERYNEWPALETTE:
            // The window is about to take the focus: its palette goes to the foreground.
            if (session != nullptr && session->OnPaletteChange(false)) {
                return TRUE;
            }
            break;
        case WM_PALETTECHANGED:
            // Another window realised its palette: the saver's colours are mapped again.
            if (session != nullptr && reinterpret_cast<HWND>(wParam) != window) {
                session->OnPaletteChange(true);
            }
            break;
        case WM_DISPLAYCHANGE: {
            // The framework moves the full-screen window over the new screen first; the water
            // then starts again at the window's new size.
            const LRESULT result = DefScreenSaverProc(window, message, wParam, lParam);
            if (session != nullptr) {
                session->OnDisplayChange();
            }
            return result;
        }
        default:
            break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}

#include "platform/VirtualScreen.h"

#include <windows.h>

PixelRect VirtualScreenRect() {
    PixelRect screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0,
                     0};
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        // Systems before multiple monitors know only the primary screen.
        screen.left = 0;
        screen.top = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    screen.right = screen.left + width;
    screen.bottom = screen.top + height;
    return screen;
}

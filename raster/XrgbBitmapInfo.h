// The header of a top-down 32-bit bitmap of 0x00RRGGBB pixels, the display's own format.
#pragma once

#include <windows.h>

inline BITMAPINFO TopDownXrgbInfo(LONG width, LONG rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;  // row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

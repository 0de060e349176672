// Painting a window's client area and reading its pixels back, for tests of what a window shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "raster/XrgbBitmapInfo.h"

inline void PaintClient(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    GdiFlush();
    ReleaseDC(window, dc);
}

inline COLORREF PixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// What the screen shows in the window's client area, as 0x00RRGGBB words row by row, read
// through a 32-bit section.
inline std::vector<std::uint32_t> ClientXrgb(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const BITMAPINFO info = TopDownXrgbInfo(width, height);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    GdiFlush();
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> shown(static_cast<const std::uint32_t*>(bits),
                                     static_cast<const std::uint32_t*>(bits) + width * height);
    for (std::uint32_t& pixel : shown) {
        pixel &= 0xFFFFFF;
    }
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return shown;
}

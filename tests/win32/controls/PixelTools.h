// Pixels read back from real device contexts: a 32-bit memory canvas, window captures, colours
// that print readably, and a count of the process's live GDI objects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << colour.r << ',' << colour.g << ',' << colour.b;
}

inline Rgb ToRgb(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Within tolerance on every channel (for pixels inside a blend, whose rounding is the
// platform's).
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A top-down 32-bit DIB section selected into a memory device context.
class Canvas {
  public:
    Canvas(int canvasWidth, int canvasHeight, COLORREF background)
        : width(canvasWidth), height(canvasHeight) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        savedBitmap = SelectObject(dc, bitmap);
        Fill(background);
    }
    ~Canvas() {
        SelectObject(dc, savedBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    Rgb At(int x, int y) const {
        GdiFlush();
        const std::uint32_t pixel =
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
        return Rgb{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF)};
    }

    // Every pixel of the colour, as "x,y" pairs in reading order.
    std::vector<POINT> PixelsOf(const Rgb& colour) const {
        std::vector<POINT> found;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) == colour) {
                    found.push_back(POINT{x, y});
                }
            }
        }
        return found;
    }

    bool Contains(const Rgb& colour) const { return !PixelsOf(colour).empty(); }

    // The pixels where this canvas and another of the same size differ.
    std::vector<POINT> DifferencesFrom(const Canvas& other) const {
        std::vector<POINT> found;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != other.At(x, y)) {
                    found.push_back(POINT{x, y});
                }
            }
        }
        return found;
    }

    const int width;
    const int height;
    HDC dc = nullptr;

  private:
    HBITMAP bitmap = nullptr;
    HGDIOBJ savedBitmap = nullptr;
    std::uint32_t* bits = nullptr;
};

// The whole window (non-client area included) as it stands in its device context.
inline void CaptureWindow(HWND window, Canvas& canvas) {
    HDC windowDC = GetWindowDC(window);
    BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, windowDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
}

inline SIZE WindowSize(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Wine's GetGuiResources reports nothing. Its GDI handles are indices into the process's handle
// table (a zero high word is accepted), so the live objects can be counted by probing every
// index.
inline int CountLiveGdiObjects() {
    int live = 0;
    for (std::uintptr_t handle = 1; handle <= 0xFFFF; ++handle) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(handle)) != 0) {
            ++live;
        }
    }
    return live;
}

#include "settings/DialogBanner.h"

#include "platform/SystemProcedure.h"

namespace {

constexpr int kDefaultDpi = 96;

// A 24-bit copy of the bitmap at width x height, drawn with the system's smoothing stretch.
HBITMAP StretchedCopy(HBITMAP source, int sourceWidth, int sourceHeight, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr) {
        return nullptr;
    }
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    bool drawn = false;
    if (from != nullptr && to != nullptr) {
        HGDIOBJ previousFrom = SelectObject(from, source);
        HGDIOBJ previousTo = SelectObject(to, copy);
        // HALFTONE averages the source pixels that fall on each target pixel; it needs the brush
        // origin set after it is chosen.
        SetStretchBltMode(to, HALFTONE);
        SetBrushOrgEx(to, 0, 0, nullptr);
        drawn = StretchBlt(to, 0, 0, width, height, from, 0, 0, sourceWidth, sourceHeight,
                           SRCCOPY) != FALSE;
        SelectObject(to, previousTo);
        SelectObject(from, previousFrom);
    }
    if (to != nullptr) {
        DeleteDC(to);
    }
    if (from != nullptr) {
        DeleteDC(from);
    }
    if (!drawn) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

void DialogBanner::ScaleTo(HWND control, UINT dpi) {
    if (scaled != nullptr || dpi == 0 || dpi == static_cast<UINT>(kDefaultDpi)) {
        return;
    }
    auto* bitmap = reinterpret_cast<HBITMAP>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof(size), &size) == 0) {
        return;
    }
    const int dpiValue = static_cast<int>(dpi);
    const int width = MulDiv(size.bmWidth, dpiValue, kDefaultDpi);
    const int height = MulDiv(size.bmHeight, dpiValue, kDefaultDpi);
    if (width <= 0 || height <= 0 || (width == size.bmWidth && height == size.bmHeight)) {
        return;
    }
    HBITMAP copy = StretchedCopy(bitmap, size.bmWidth, size.bmHeight, width, height);
    if (copy == nullptr) {
        return;
    }
    // The control takes the new bitmap's size.
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(copy));
    original = bitmap;
    scaled = copy;
}

void DialogBanner::Restore(HWND control) {
    if (scaled == nullptr) {
        return;
    }
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(original));
    DeleteObject(scaled);
    scaled = nullptr;
    original = nullptr;
}

UINT WindowDpi(HWND window) {
    using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
    // Windows 10 and later; looked up, so that the program still starts on older systems.
    const auto dpiForWindow =
        LookUpSystemProcedure<GetDpiForWindowProc>("user32.dll", "GetDpiForWindow");
    if (dpiForWindow != nullptr) {
        const UINT dpi = dpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(window);
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(window, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(kDefaultDpi);
}

// The desktop snapshot: every monitor as it is while the saver window is being created.
#include "background/BackgroundSources.h"
#include "background/MonitorLayout.h"
#include "background/SectionRows.h"

bool CaptureDesktop(Surface& target) {
    // The screen's own context is in screen coordinates on every system, so the virtual screen's
    // corner (negative with a monitor left of or above the primary) is where it says. Wine puts
    // the corner of a "DISPLAY" context at (0, 0) instead.
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    const PixelRect area = VirtualScreenRect();
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    bool captured = false;
    HBITMAP section = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HDC memory = CreateCompatibleDC(screen);
    if (memory != nullptr) {
        void* bits = nullptr;
        if (width > 0 && height > 0) {
            section = CreateRgb565Section(screen, width, height, &bits);
        }
        if (section != nullptr) {
            previousBitmap = SelectObject(memory, section);
            if (previousBitmap == HGDI_ERROR) {
                previousBitmap = nullptr;
            }
        }
        if (previousBitmap != nullptr &&
            BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
            captured = CopySectionToSurface(bits, width, height, target);
        }
    }

    if (previousBitmap != nullptr) {
        SelectObject(memory, previousBitmap);
    }
    if (section != nullptr) {
        DeleteObject(section);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return captured;
}

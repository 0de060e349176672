// The desktop snapshot: the display as it is while the saver window is being created.
#include "background/BackgroundSources.h"
#include "background/SectionRows.h"

bool CaptureDesktop(Surface& target) {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        return false;
    }
    bool captured = false;
    HBITMAP section = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HDC memory = CreateCompatibleDC(display);
    if (memory != nullptr) {
        const std::int32_t width = GetDeviceCaps(display, HORZRES);
        const std::int32_t height = GetDeviceCaps(display, VERTRES);
        void* bits = nullptr;
        if (width > 0 && height > 0) {
            section = CreateRgb565Section(display, width, height, &bits);
        }
        if (section != nullptr) {
            previousBitmap = SelectObject(memory, section);
            if (previousBitmap == HGDI_ERROR) {
                previousBitmap = nullptr;
            }
        }
        if (previousBitmap != nullptr &&
            BitBlt(memory, 0, 0, width, height, display, 0, 0, SRCCOPY)) {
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
    DeleteDC(display);
    return captured;
}

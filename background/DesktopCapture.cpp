// The desktop snapshot: every monitor as it is while the saver window is being created.
#include "background/BackgroundSources.h"
#include "background/Rgb565Section.h"
#include "platform/VirtualScreen.h"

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
    {
        const Rgb565Section section(screen, width, height);
        captured =
            section.Ready() &&
            BitBlt(section.Context(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY) &&
            section.CopyTo(target);
    }
    ReleaseDC(nullptr, screen);
    return captured;
}

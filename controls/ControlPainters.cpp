/*
 * Supplies a table of painters indexed by control kind, an off-screen buffer for one repaint, and
 * shades of the system face colour. Begin and End belong in pairs: Begin takes the device contexts
 * and the bitmap, and End gives them back. Both read the same copyWindow, so it should not change
 * in between.
 */
#include "controls/ControlPainters.h"

namespace {

SIZE WindowSize(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

const ControlPainter ControlPainters[kControlKindCount] = {
    PaintPushButton, PaintCheckBox, PaintRadioButton, PaintFramedBox, PaintDropCombo, PaintUpDown,
};

HDC PaintBuffer::Begin() {
    const SIZE size = WindowSize(control);
    windowDC = GetWindowDC(control);
    memoryDC = CreateCompatibleDC(windowDC);
    SetBkMode(memoryDC, TRANSPARENT);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, size.cx, size.cy);
    // Non-null savedBitmap also tells End that the buffer has its own bitmap selected.
    savedBitmap = bitmap != nullptr ? SelectObject(memoryDC, bitmap) : nullptr;
    if (savedBitmap == nullptr && bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (copyWindow == 1 && savedBitmap != nullptr) {
        BitBlt(memoryDC, 0, 0, size.cx, size.cy, windowDC, 0, 0, SRCCOPY);
    }
    return memoryDC;
}

void PaintBuffer::End() {
    // Without its bitmap the buffer holds nothing worth copying.
    if (savedBitmap != nullptr) {
        if (copyWindow == 1) {
            const SIZE size = WindowSize(control);
            BitBlt(windowDC, 0, 0, size.cx, size.cy, memoryDC, 0, 0, SRCCOPY);
        }
        // A bitmap can't be deleted while it is selected, so the saved one goes back first and
        // SelectObject returns the buffer's.
        DeleteObject(SelectObject(memoryDC, savedBitmap));
    }
    if (memoryDC != nullptr) {
        DeleteDC(memoryDC);
    }
    if (windowDC != nullptr) {
        ReleaseDC(control, windowDC);
    }
    windowDC = nullptr;
    memoryDC = nullptr;
    savedBitmap = nullptr;
}

COLORREF FaceColour() {
    return GetSysColor(COLOR_BTNFACE);
}

COLORREF DarkenedFace(int amount) {
    const COLORREF face = FaceColour();
    // Without the floor at 0, a channel of 20 less 32 would be -12 and wrap to 244 as a BYTE.
    const auto darken = [amount](int channel) {
        return static_cast<BYTE>(channel > amount ? channel - amount : 0);
    };
    return RGB(darken(GetRValue(face)), darken(GetGValue(face)), darken(GetBValue(face)));
}

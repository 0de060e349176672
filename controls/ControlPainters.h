// The painters of the skinned controls: each draws the whole control from its record into an
// off-screen buffer and copies the buffer onto the window in one step, so a repaint never
// flickers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/ControlSkinner.h"

using ControlPainter = void (*)(SkinnedControl& record);

// Indexed by ControlKind: push button, check box, radio button, framed box, drop-down combo box,
// up-down.
extern const ControlPainter ControlPainters[kControlKindCount];

// An off-screen copy of the whole window (non-client area included, origin at the window's
// top-left corner) for one repaint.
struct PaintBuffer {
    // Returns memoryDC. With copyWindow 1 the buffer starts as a copy of the window's image.
    HDC Begin();
    // With copyWindow 1 copies the buffer onto the window; frees everything Begin made.
    void End();

    HWND control = nullptr;
    HDC windowDC = nullptr;
    HDC memoryDC = nullptr;
    int copyWindow = 0;
    HGDIOBJ savedBitmap = nullptr;
};

// Two rings: 123,158,189 (disabled: face - 32), then the face colour when disabled or read-only,
// else the window colour. Leaves rect shrunk by one pixel on every side.
void DrawBoxFrame(HDC dc, RECT& rect, std::uint32_t state);

// One scroll bar of a framed box, the vertical or (with StateHorizontal) the horizontal one.
void DrawScrollBar(HDC dc, SkinnedControl& record);

// Whether the record's state has any of the bits.
inline bool HasState(const SkinnedControl& record, std::uint32_t bits) {
    return (record.state & bits) != 0;
}

// The system button-face colour, and that colour with amount taken off each channel (a channel
// smaller than amount becomes 0).
COLORREF FaceColour();
COLORREF DarkenedFace(int amount);

// The painters that make up ControlPainters.
void PaintPushButton(SkinnedControl& record);
void PaintCheckBox(SkinnedControl& record);
void PaintRadioButton(SkinnedControl& record);
void PaintFramedBox(SkinnedControl& record);
void PaintDropCombo(SkinnedControl& record);
void PaintUpDown(SkinnedControl& record);

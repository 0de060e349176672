// Small GDI helpers of the dialog look: every object they make is deleted again before the
// helper (or the value) is done with it.
#pragma once

#include <windows.h>

// A one-pixel solid pen selected into a device context while the value lives; the context's
// previous pen comes back and the pen is deleted at the end.
class SelectedPen {
  public:
    SelectedPen(HDC target, COLORREF colour);
    ~SelectedPen();
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

  private:
    HDC dc;
    HPEN pen;
    HGDIOBJ previousPen;
};

// A one-pixel line from (fromX, fromY) to (toX, toY), the end pixel not drawn.
void DrawLine(HDC dc, COLORREF colour, int fromX, int fromY, int toX, int toY);

// One-pixel frame and solid fill with a brush made for the call.
void FrameWithColour(HDC dc, const RECT& rect, COLORREF colour);
void FillWithColour(HDC dc, const RECT& rect, COLORREF colour);

// The rectangle grown (or, with a negative amount, shrunk) by amount pixels on every side.
RECT Inflated(const RECT& rect, int amount);

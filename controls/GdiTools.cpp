#include "controls/GdiTools.h"

SelectedPen::SelectedPen(HDC target, COLORREF colour)
    : dc(target), pen(CreatePen(PS_SOLID, 1, colour)), previousPen(nullptr) {
    if (pen != nullptr) {
        previousPen = SelectObject(dc, pen);
    }
}

SelectedPen::~SelectedPen() {
    if (previousPen != nullptr) {
        SelectObject(dc, previousPen);
    }
    if (pen != nullptr) {
        DeleteObject(pen);
    }
}

void DrawLine(HDC dc, COLORREF colour, int fromX, int fromY, int toX, int toY) {
    const SelectedPen pen(dc, colour);
    MoveToEx(dc, fromX, fromY, nullptr);
    LineTo(dc, toX, toY);
}

void FrameWithColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush != nullptr) {
        FrameRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

void FillWithColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush != nullptr) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

RECT Inflated(const RECT& rect, int amount) {
    return RECT{rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount};
}

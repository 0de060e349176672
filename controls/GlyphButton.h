// The two drawing primitives of the dialog look: a rectangle shaded between four corner colours,
// and the small gradient buttons (arrow buttons, scroll-bar thumbs, combo and up-down buttons).
#pragma once

#include <windows.h>

#include <cstdint>

// Colours of the four corners of a blend, in this order.
struct FourColours {
    COLORREF topLeft;
    COLORREF topRight;
    COLORREF bottomLeft;
    COLORREF bottomRight;
};

// Fills rect: one vertical blend when the top pair and the bottom pair are each equal, otherwise
// two triangles (top-left, top-right, bottom-left) and (bottom-right, top-right, bottom-left).
// Returns the success of the last GradientFill call.
bool GradientFill4(HDC dc, const RECT& rect, const FourColours& colours);

// Flag word of DrawGlyphButton. The low bits have the values of a skinned control's state bits,
// so a control's state word may be passed in them; other low bits are ignored.
constexpr std::uint32_t GlyphDisabled = 0x1;
constexpr std::uint32_t GlyphPressed = 0x2;
constexpr std::uint32_t GlyphHot = 0x4;
// The grip's lines run vertically, for a horizontal scroll bar's thumb.
constexpr std::uint32_t GlyphHorizontal = 0x20;
// The shape, chosen by the painter: one style, a direction, and the frame.
constexpr std::uint32_t GlyphChevron = 0x1000000;
constexpr std::uint32_t GlyphGrip = 0x2000000;
constexpr std::uint32_t GlyphTriangle = 0x4000000;
constexpr std::uint32_t GlyphLeft = 0x8000000;
constexpr std::uint32_t GlyphUp = 0x10000000;
constexpr std::uint32_t GlyphRight = 0x20000000;
constexpr std::uint32_t GlyphDown = 0x40000000;
constexpr std::uint32_t GlyphFramed = 0x80000000;
// Bits below the shape bits: the ones a control's state word may fill.
constexpr std::uint32_t GlyphStateBits = GlyphChevron - 1;

// Draws the button inside rect (right and bottom exclusive). The pens it makes are deleted and
// the context's previous pen is selected again before it returns.
void DrawGlyphButton(HDC dc, const RECT& rect, std::uint32_t flags);

/*
 * Draws 16-bit surfaces into a 32-bit bitmap in memory and compares the result pixel by pixel.
 * FillSurface gives surface pixels a colour computed from their position, Present copies a
 * rectangle of them, and ExpectDrawn computes the same colours again, so a shifted or flipped copy
 * shows up. The bitmap starts in one marker colour, which also reveals drawing outside the
 * expected rectangle.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "raster/Surface.h"

namespace {

constexpr COLORREF kUntouched = RGB(0x12, 0x34, 0x56);

// A top-down 32-bit DIB section selected into a memory device context, pixels readable directly.
class TargetBitmap {
  public:
    TargetBitmap(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // The negative height puts the top row first in memory, which At relies on when it finds
        // row y at y * width_.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        for (int i = 0; i < width * height; ++i) {
            static_cast<DWORD*>(bits_)[i] = 0x123456;  // kUntouched as 0x00RRGGBB
        }
    }
    ~TargetBitmap() {
        // A bitmap still selected into a device context cannot be deleted, so the previous one
        // goes back in first.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const {
        // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
        // directly.
        GdiFlush();
        const DWORD pixel = static_cast<const DWORD*>(bits_)[y * width_ + x];
        // The DIB pixel is 0x00RRGGBB while COLORREF has red in its lowest byte, so the channels
        // are taken apart and repacked.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    void* bits_ = nullptr;
};

// The RGB565 word an 8-bit-per-channel colour quantises to.
std::uint16_t ToRgb565(COLORREF colour) {
    // Dropping the low bits keeps the comparison independent of how 5 and 6 bit channels are
    // widened to 8 bits.
    return static_cast<std::uint16_t>(((GetRValue(colour) >> 3) << 11) |
                                      ((GetGValue(colour) >> 2) << 5) | (GetBValue(colour) >> 3));
}

// Code(2, 1) has red 11, green 11 and blue 6, the word 0x5966. Blue stays at or below 19 for the
// sizes used here, which keeps the words apart from the white padding. Red wraps after column 6;
// the filling and the check share this function, so they still agree.
std::uint16_t Code(int column, int row) {
    // Distinct in all three channels, never white.
    return static_cast<std::uint16_t>(((column * 5 + 1) << 11) | ((row * 9 + 2) << 5) |
                                      (column + row + 3));
}

void FillSurface(Surface& surface) {
    for (int row = 0; row < surface.height; ++row) {
        std::uint16_t* line = surface.Row(row);
        // The stride counts bytes, so half of it is the number of 16-bit words in a row, padding
        // included.
        for (int column = 0; column < surface.stride / 2; ++column) {
            // Padding columns are white: they must never reach the device context.
            line[column] = column < surface.width ? Code(column, row) : 0xFFFF;
        }
    }
}

// Every target pixel either shows surface pixel (column - dx + srcX, row - dy + srcY) inside the
// drawn rectangle, or is untouched.
void ExpectDrawn(const TargetBitmap& target, int dstX, int dstY, int srcX, int srcY, int width,
                 int height) {
    // With destination (3, 2), source (1, 4) and size 5 x 3, target pixel (7, 4) must show Code(5,
    // 6), and (8, 4) is already outside. A size of 0 x 0 puts no pixel inside, so the whole target
    // must be untouched.
    for (int row = 0; row < target.Height(); ++row) {
        for (int column = 0; column < target.Width(); ++column) {
            const bool inside =
                column >= dstX && column < dstX + width && row >= dstY && row < dstY + height;
            const COLORREF pixel = target.At(column, row);
            if (inside) {
                ASSERT_EQ(ToRgb565(pixel), Code(column - dstX + srcX, row - dstY + srcY))
                    << "at " << column << ", " << row;
            } else {
                ASSERT_EQ(pixel, kUntouched) << "at " << column << ", " << row;
            }
        }
    }
}

TEST(SurfacePresent, WholeSurfaceAtTheOriginTopRowFirstPaddingNeverShown) {
    for (int width : {5, 6, 7, 8, 13}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Surface surface;
        ASSERT_TRUE(surface.Create(width, 4));
        FillSurface(surface);
        TargetBitmap target(24, 8);
        EXPECT_TRUE(surface.Present(target.Dc(), kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                                    kOwnValue, kOwnValue));
        ExpectDrawn(target, 0, 0, 0, 0, width, 4);
    }
}

TEST(SurfacePresent, SurfaceAnchorIsTheDefaultSource) {
    Surface surface;
    ASSERT_TRUE(surface.Create(9, 6));
    FillSurface(surface);
    surface.x = 2;
    surface.y = 1;
    TargetBitmap target(16, 10);
    // With the anchor as source origin, width x height rows are read from row 1 on.
    EXPECT_TRUE(surface.Present(target.Dc(), kOwnValue, kOwnValue, kOwnValue, kOwnValue, 4, 3));
    // The anchor moves only the source: target (0, 0) shows Code(2, 1), and the drawing still
    // starts at the target's origin.
    ExpectDrawn(target, 0, 0, 2, 1, 4, 3);
}

TEST(SurfacePresent, OverridingArgumentsPickTheRectangle) {
    Surface surface;
    ASSERT_TRUE(surface.Create(10, 8));
    FillSurface(surface);
    TargetBitmap target(16, 12);
    EXPECT_TRUE(surface.Present(target.Dc(), 3, 2, 1, 4, 5, 3));
    ExpectDrawn(target, 3, 2, 1, 4, 5, 3);
}

TEST(SurfacePresent, FalseWhenNothingIsDrawn) {
    TargetBitmap target(8, 8);
    Surface empty;
    EXPECT_FALSE(empty.Present(target.Dc(), kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                               kOwnValue));
    Surface surface;
    ASSERT_TRUE(surface.Create(4, 4));
    // An explicit height of zero draws nothing; it does not stand for the surface's own height.
    EXPECT_FALSE(surface.Present(target.Dc(), 0, 0, 0, 0, 4, 0));
    EXPECT_FALSE(
        surface.Present(nullptr, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue));
    ExpectDrawn(target, 0, 0, 0, 0, 0, 0);
}

}  // namespace

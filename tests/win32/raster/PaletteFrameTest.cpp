// Presenting on a palette display. On the 24-bit display of the unit tests only what stays as it
// was is checked; the e2e palette test runs these again on an 8-bit display.
#include "raster/PaletteFrame.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "raster/FramePresenter.h"
#include "raster/PaletteDither.h"
#include "tests/win32/support/WindowPixels.h"

namespace {

constexpr int kSize = 64;

HWND MakeScreenWindow() {
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "palette",
                                  WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    MSG message;
    while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
    return window;
}

// A dark red with noise, as a photo has it.
void FillDarkRed(Surface& output) {
    std::srand(11);
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const int red = 192 + std::rand() % 41 - 20;
            const int other = 48 + std::rand() % 41 - 20;
            output.Row(row)[column] =
                static_cast<std::uint16_t>((red >> 3) << 11 | (other >> 2) << 5 | (other >> 3));
        }
    }
}

TEST(PaletteFrame, APaletteDisplayShowsTheFrameDitheredThroughThePalette) {
    HWND window = MakeScreenWindow();
    ASSERT_NE(window, nullptr);
    if (!PaletteFrame::PaletteDisplay(window)) {
        DestroyWindow(window);
        GTEST_SKIP() << "not a palette display";
    }
    Surface output;
    ASSERT_TRUE(output.Create(kSize, kSize));
    FillDarkRed(output);
    FramePresenter presenter;
    ASSERT_TRUE(presenter.Create(window, kSize, kSize));
    HDC dc = GetDC(window);
    presenter.Present(dc, output);
    GdiFlush();
    // Only the palette's colours, in the frame's mean: the platform's own mapping makes this
    // red pure red.
    double red = 0;
    double other = 0;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const COLORREF shown = GetPixel(dc, column, row);
            ASSERT_TRUE(GetRValue(shown) % 255 == 0 && GetGValue(shown) % 255 == 0 &&
                        GetBValue(shown) % 255 == 0)
                << column << ", " << row << ": " << std::hex << shown;
            red += GetRValue(shown);
            other += (GetGValue(shown) + GetBValue(shown)) / 2.0;
        }
    }
    EXPECT_NEAR(red / (kSize * kSize), 192, 8);
    EXPECT_NEAR(other / (kSize * kSize), 48, 8);

    // A repaint draws through the palette too.
    const COLORREF before = GetPixel(dc, 5, 7);
    PaintClient(window, RGB(0, 255, 0));
    presenter.Repaint(dc, output, RECT{0, 0, kSize, kSize});
    GdiFlush();
    EXPECT_EQ(GetPixel(dc, 5, 7), before);
    // The palette messages find the palette.
    EXPECT_TRUE(presenter.RealizePalette(window, false));
    EXPECT_TRUE(presenter.RealizePalette(window, true));
    ReleaseDC(window, dc);
    presenter.Release();
    EXPECT_FALSE(presenter.RealizePalette(window, false));
    DestroyWindow(window);
}

TEST(PaletteFrame, AnyOtherDisplayHasNoPalette) {
    HWND window = MakeScreenWindow();
    ASSERT_NE(window, nullptr);
    if (PaletteFrame::PaletteDisplay(window)) {
        DestroyWindow(window);
        GTEST_SKIP() << "a palette display";
    }
    FramePresenter presenter;
    presenter.Create(window, kSize, kSize);
    EXPECT_FALSE(presenter.RealizePalette(window, false));
    PaletteFrame palette;
    EXPECT_TRUE(palette.Create(kSize, kSize));
    palette.Release();
    EXPECT_FALSE(palette.Ready());
    DestroyWindow(window);
}

}  // namespace

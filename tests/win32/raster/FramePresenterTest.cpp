// Presentation in the display's format, on a real window of the display: the platform's own
// expansion of RGB565, the section path against it, presents of changes only, and repaints.
#include "raster/FramePresenter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "raster/ConversionKernel.h"
#include "raster/XrgbBitmapInfo.h"
#include "raster/XrgbRaster.h"
#include "tests/win32/support/WindowPixels.h"
#include "water/WaterField.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 256;
constexpr COLORREF kPainted = RGB(0x20, 0xC0, 0x40);
constexpr std::uint32_t kPaintedXrgb = 0x20C040;

// A visible topmost popup showing nothing of its own, for the presents to draw into.
class ScreenWindow {
  public:
    ScreenWindow() {
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "present",
                                  WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        MSG message;
        while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        dc_ = GetDC(window_);
    }
    ~ScreenWindow() {
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }
    HWND Window() const { return window_; }
    HDC Dc() const { return dc_; }

    // What the screen shows in the window, as 0x00RRGGBB words, read through a 32-bit section.
    std::vector<std::uint32_t> Shown() const { return ClientXrgb(window_); }

  private:
    HWND window_;
    HDC dc_;
};

// Every RGB565 value once: row r holds the values r * 256 to r * 256 + 255.
void FillEveryValue(Surface& output) {
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            output.Row(row)[column] = static_cast<std::uint16_t>(row * 256 + column);
        }
    }
}

std::uint32_t Expected(const Surface& output, int column, int row) {
    return XrgbFromRgb565(output.Row(row)[column]);
}

// Every pixel inside the rectangle shows the output, every other one the painted colour.
void ExpectShownOnlyIn(const ScreenWindow& screen, const Surface& output, const RECT& inside) {
    const std::vector<std::uint32_t> shown = screen.Shown();
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const bool in = column >= inside.left && column < inside.right && row >= inside.top &&
                            row < inside.bottom;
            ASSERT_EQ(shown[static_cast<std::size_t>(row * kWidth + column)],
                      in ? Expected(output, column, row) : kPaintedXrgb)
                << "at " << column << ", " << row;
        }
    }
}

constexpr RECT kWhole{0, 0, kWidth, kHeight};
constexpr RECT kNothing{0, 0, 0, 0};

class FramePresenterTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(output_.Create(kWidth, kHeight));
        FillEveryValue(output_);
    }
    ScreenWindow screen_;
    Surface output_;
    FramePresenter presenter_;
};

// The rule the conversion kernels hold to is the platform's: an RGB565 frame drawn the way the
// full-frame path draws it shows exactly the reference's expansion of every value.
TEST_F(FramePresenterTest, ThePlatformExpandsRgb565AsTheReference) {
    ASSERT_TRUE(output_.Present(screen_.Dc(), 0, 0, kOwnValue, kOwnValue, kOwnValue, kOwnValue));
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

TEST_F(FramePresenterTest, TheSectionShowsEveryValueAsTheFullFramePathDoes) {
    ASSERT_EQ(GetDeviceCaps(screen_.Dc(), BITSPIXEL), 32) << "the test display";
    ASSERT_TRUE(presenter_.Create(screen_.Window(), kWidth, kHeight));
    EXPECT_TRUE(presenter_.HasSection());
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

TEST_F(FramePresenterTest, AfterTheFirstFrameOnlyChangesArePresented) {
    ASSERT_TRUE(presenter_.Create(screen_.Window(), kWidth, kHeight));
    presenter_.Present(screen_.Dc(), output_);
    PaintClient(screen_.Window(), kPainted);
    // Nothing changed: nothing is drawn.
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, kNothing);
    // A block changes: exactly its pixels are drawn.
    for (int row = 100; row < 104; ++row) {
        for (int column = 40; column < 48; ++column) {
            output_.Row(row)[column] ^= 0x0841;
        }
    }
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, RECT{40, 100, 48, 104});
}

TEST_F(FramePresenterTest, AFrameThatCouldNotBeShownMakesTheNextPresentWhole) {
    ASSERT_TRUE(presenter_.Create(screen_.Window(), kWidth, kHeight));
    presenter_.Present(screen_.Dc(), output_);
    PaintClient(screen_.Window(), kPainted);
    output_.Row(7)[9] ^= 0xFFFF;
    presenter_.Skip(output_);
    ExpectShownOnlyIn(screen_, output_, kNothing);
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

TEST_F(FramePresenterTest, RepaintPaintsTheAreaFromTheOutputOnceAFrameWasShown) {
    for (bool section : {true, false}) {
        SCOPED_TRACE(section ? "section" : "full frame");
        FramePresenter presenter;
        ASSERT_EQ(presenter.Create(screen_.Window(), section ? kWidth : 0, kHeight), section);
        PaintClient(screen_.Window(), kPainted);
        presenter.Repaint(screen_.Dc(), output_, RECT{10, 20, 50, 30});
        ExpectShownOnlyIn(screen_, output_, kNothing);

        presenter.Present(screen_.Dc(), output_);
        PaintClient(screen_.Window(), kPainted);
        presenter.Repaint(screen_.Dc(), output_, RECT{10, 20, 50, 30});
        ExpectShownOnlyIn(screen_, output_, RECT{10, 20, 50, 30});
        // Areas reaching past the output are cut to it.
        PaintClient(screen_.Window(), kPainted);
        presenter.Repaint(screen_.Dc(), output_, RECT{-5, 250, 300, 400});
        ExpectShownOnlyIn(screen_, output_, RECT{0, 250, kWidth, kHeight});
    }
}

// A pass that draws into the section itself shows, frame by frame, what the RGB565 pass with the
// conversion shows; after the first frame only the rows it changed, and repaints come from it.
TEST_F(FramePresenterTest, APassDrawingIntoTheSectionShowsWhatTheConvertedOutputWould) {
    ASSERT_TRUE(presenter_.Create(screen_.Window(), kWidth, kHeight));
    Surface background;
    ASSERT_TRUE(background.Create(kWidth, kHeight));
    FillEveryValue(background);
    XrgbRaster expanded;
    ASSERT_TRUE(expanded.ExpandFrom(background));
    // Two fields over the same flat water: one draws the RGB565 output, one the section.
    std::vector<std::int16_t> heights(4 * kWidth * kHeight);
    WaterField rgb565;
    WaterField xrgb;
    ASSERT_TRUE(rgb565.Init(kWidth, kHeight, &heights[0], &heights[kWidth * kHeight]));
    ASSERT_TRUE(
        xrgb.Init(kWidth, kHeight, &heights[2 * kWidth * kHeight], &heights[3 * kWidth * kHeight]));
    auto frame = [&](bool present) {
        ASSERT_TRUE(rgb565.StepAndRefract(background.Row(0), 0, 0, kWidth, kHeight, output_.Row(0),
                                          0, 0, output_.stride));
        std::uint32_t* const section = presenter_.BeginDrawnFrame();
        ASSERT_NE(section, nullptr);
        const XrgbTarget target{expanded.pixels,          section, 0, 0, 4 * kWidth,
                                presenter_.SectionNotes()};
        ASSERT_TRUE(xrgb.StepAndRefractXrgb(background.Row(0), 0, 0, kWidth, kHeight, target));
        if (present) {
            presenter_.PresentDrawnFrame(screen_.Dc());
        } else {
            presenter_.SkipDrawnFrame();
        }
    };
    for (WaterField* field : {&rgb565, &xrgb}) {
        field->StampDrop(128, 120, 6, 3000);
    }
    frame(true);
    ExpectShownOnlyIn(screen_, output_, kWhole);
    // The rings spread a few rows a frame: rows far from them are not presented again.
    frame(true);
    PaintClient(screen_.Window(), kPainted);
    frame(true);
    const std::vector<std::uint32_t> shown = screen_.Shown();
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const std::uint32_t pixel = shown[static_cast<std::size_t>(row * kWidth + column)];
            if (row >= 116 && row < 124 && column >= 122 && column < 134) {
                ASSERT_EQ(pixel, Expected(output_, column, row)) << column << ", " << row;
            } else if (row < 90 || row >= 150) {
                ASSERT_EQ(pixel, kPaintedXrgb) << column << ", " << row;
            }
        }
    }
    PaintClient(screen_.Window(), kPainted);
    presenter_.Repaint(screen_.Dc(), output_, RECT{100, 100, 160, 140});
    ExpectShownOnlyIn(screen_, output_, RECT{100, 100, 160, 140});
    // A frame drawn while the window could not be drawn into comes out whole at the next one.
    frame(false);
    PaintClient(screen_.Window(), kPainted);
    frame(true);
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

TEST_F(FramePresenterTest, TheFullFrameVariableKeepsEveryFrameWhole) {
    ASSERT_TRUE(SetEnvironmentVariableA(kFullFrameVariable, "1"));
    const bool created = presenter_.Create(screen_.Window(), kWidth, kHeight);
    SetEnvironmentVariableA(kFullFrameVariable, nullptr);
    EXPECT_FALSE(created);
    EXPECT_FALSE(presenter_.HasSection());
    EXPECT_EQ(presenter_.BeginDrawnFrame(), nullptr);
    presenter_.Present(screen_.Dc(), output_);
    PaintClient(screen_.Window(), kPainted);
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

TEST_F(FramePresenterTest, ReleaseReturnsToTheFullFramePathAndMayBeRepeated) {
    ASSERT_TRUE(presenter_.Create(screen_.Window(), kWidth, kHeight));
    presenter_.Release();
    EXPECT_FALSE(presenter_.HasSection());
    presenter_.Release();
    EXPECT_FALSE(presenter_.Create(screen_.Window(), kWidth, -1));
    presenter_.Present(screen_.Dc(), output_);
    ExpectShownOnlyIn(screen_, output_, kWhole);
}

// A frame placed in part of the window (the main monitor of several): it shows at the part's
// corner and no further than the part, and the rest of the window turns black with each whole
// present and each repaint, never with a present of changes.
TEST_F(FramePresenterTest, APlacedFrameShowsInItsAreaAndBlackAroundIt) {
    constexpr RECT kArea{64, 32, 214, 232};     // 150 x 200 of the 256 x 256 frame
    constexpr RECT kChanged{140, 10, 160, 14};  // frame pixels, partly beyond the area's width
    const auto expectShown = [&](const Surface& output, bool surroundBlack,
                                 const RECT& frameDrawn) {
        const std::vector<std::uint32_t> shown = screen_.Shown();
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                const int frameColumn = column - kArea.left;
                const int frameRow = row - kArea.top;
                const bool inArea = column >= kArea.left && column < kArea.right &&
                                    row >= kArea.top && row < kArea.bottom;
                const bool drawn = inArea && frameColumn >= frameDrawn.left &&
                                   frameColumn < frameDrawn.right && frameRow >= frameDrawn.top &&
                                   frameRow < frameDrawn.bottom;
                const std::uint32_t expected = drawn ? Expected(output, frameColumn, frameRow)
                                               : inArea || !surroundBlack ? kPaintedXrgb
                                                                          : 0u;
                ASSERT_EQ(shown[static_cast<std::size_t>(row * kWidth + column)], expected)
                    << "at " << column << ", " << row;
            }
        }
    };
    for (bool section : {true, false}) {
        SCOPED_TRACE(section ? "section" : "full frame");
        FramePresenter presenter;
        ASSERT_EQ(presenter.Create(screen_.Window(), section ? kWidth : 0, kHeight), section);
        presenter.Place(kArea, kWhole);
        PaintClient(screen_.Window(), kPainted);
        presenter.Present(screen_.Dc(), output_);
        expectShown(output_, true, kWhole);

        PaintClient(screen_.Window(), kPainted);
        for (int row = kChanged.top; row < kChanged.bottom; ++row) {
            for (int column = kChanged.left; column < kChanged.right; ++column) {
                output_.Row(row)[column] ^= 0x0841;
            }
        }
        presenter.Present(screen_.Dc(), output_);
        expectShown(output_, false, section ? kChanged : kWhole);

        PaintClient(screen_.Window(), kPainted);
        presenter.Repaint(screen_.Dc(), output_, kWhole);
        expectShown(output_, true, kWhole);
    }
}

}  // namespace

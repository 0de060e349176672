// Half detail: what the reference shows for calm, displaced and unchanged cells, and every kernel
// against it on random frames, alone and split among 1 to 8 threads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "background/FitBackground.h"
#include "platform/WorkerPool.h"
#include "raster/HalfFrame.h"
#include "saver/SaverSession.h"

namespace {

// A half-size frame (its cells, the last frame's and the half picture) and the full-size
// picture and frame.
struct Scene {
    Surface output;
    Surface last;
    Surface background;
    Surface full;
    std::vector<std::uint32_t> fullXrgb;
    std::vector<std::uint32_t> target;

    Scene(std::int32_t width, std::int32_t height, std::uint32_t seed) {
        std::mt19937 random(seed);
        EXPECT_TRUE(output.Create(width, height) && last.Create(width, height) &&
                    background.Create(width, height) && full.Create(2 * width, 2 * height));
        for (std::int32_t row = 0; row < height; ++row) {
            for (std::int32_t column = 0; column < width; ++column) {
                const auto pixel = static_cast<std::uint16_t>(random());
                background.Row(row)[column] = pixel;
                // Calm cells, displaced ones, and cells that did not change since the last frame.
                const std::uint32_t kind = random() % 4;
                const auto shown = kind == 0 ? pixel : static_cast<std::uint16_t>(random());
                output.Row(row)[column] = shown;
                last.Row(row)[column] = kind == 1 ? shown : static_cast<std::uint16_t>(random());
            }
        }
        for (std::int32_t row = 0; row < 2 * height; ++row) {
            for (std::int32_t column = 0; column < 2 * width; ++column) {
                full.Row(row)[column] = static_cast<std::uint16_t>(random());
                fullXrgb.push_back(XrgbFromRgb565(full.Row(row)[column]));
                target.push_back(random() & 0xFFFFFF);
            }
        }
    }

    HalfFrame Frame(bool withLast) const {
        return HalfFrame{&output, withLast ? &last : nullptr, &background};
    }
};

TEST(HalfFrameReference, CalmCellsShowTheFullPictureChangedOnesTheirBlockOthersNothing) {
    Scene scene(4, 1, 1);
    const std::uint16_t background[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    // Calm; displaced; unchanged since the last frame; displaced to a pixel of its picture.
    const std::uint16_t output[4] = {0x1111, 0xF800, 0x07E0, 0x1111};
    const std::uint16_t last[4] = {0x0000, 0x0000, 0x07E0, 0x4444};
    for (std::int32_t cell = 0; cell < 4; ++cell) {
        scene.background.Row(0)[cell] = background[cell];
        scene.output.Row(0)[cell] = output[cell];
        scene.last.Row(0)[cell] = last[cell];
    }
    const std::vector<std::uint32_t> before = scene.target;
    RowChange notes[2] = {};
    ASSERT_TRUE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), scene.Frame(true),
                                  scene.fullXrgb.data(), scene.target.data(), 8, notes));
    for (std::int32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const std::uint32_t* shown = scene.target.data() + 8 * row;
        const std::uint32_t* full = scene.fullXrgb.data() + 8 * row;
        EXPECT_EQ(std::vector<std::uint32_t>(shown, shown + 2),
                  std::vector<std::uint32_t>(full, full + 2));
        EXPECT_EQ(shown[2], 0xFF0000u);
        EXPECT_EQ(shown[3], 0xFF0000u);
        EXPECT_EQ(shown[4], before[static_cast<std::size_t>(8 * row + 4)]);
        EXPECT_EQ(shown[5], before[static_cast<std::size_t>(8 * row + 5)]);
        EXPECT_EQ(shown[6], XrgbFromRgb565(0x1111));
        EXPECT_EQ(shown[7], XrgbFromRgb565(0x1111));
        EXPECT_EQ(notes[row].first, 0);
        EXPECT_EQ(notes[row].end, 8);
    }

    // Nothing changed: nothing drawn, nothing noted.
    scene.last.CopyTo(scene.output, 0, 0, 0, 0, 4, 1);
    const std::vector<std::uint32_t> drawn = scene.target;
    ASSERT_TRUE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), scene.Frame(true),
                                  scene.fullXrgb.data(), scene.target.data(), 8, notes));
    EXPECT_EQ(scene.target, drawn);
    EXPECT_FALSE(notes[0].Any());
    EXPECT_FALSE(notes[1].Any());
}

TEST(HalfFrameReference, The32BitFormExpandsWhatTheRgb565FormShows) {
    for (const bool withLast : {false, true}) {
        Scene scene(12, 5, withLast ? 3 : 4);
        Surface shown565;
        ASSERT_TRUE(shown565.Create(24, 10));
        for (std::int32_t row = 0; row < 10; ++row) {
            for (std::int32_t column = 0; column < 24; ++column) {
                shown565.Row(row)[column] = static_cast<std::uint16_t>(row * 977 + column * 31);
                scene.target[static_cast<std::size_t>(row * 24 + column)] =
                    XrgbFromRgb565(shown565.Row(row)[column]);
            }
        }
        std::vector<RowChange> notes(10);
        ASSERT_TRUE(DrawHalfFrameRgb565(scene.Frame(withLast), scene.full, shown565));
        ASSERT_TRUE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), scene.Frame(withLast),
                                      scene.fullXrgb.data(), scene.target.data(), 24,
                                      notes.data()));
        for (std::int32_t row = 0; row < 10; ++row) {
            for (std::int32_t column = 0; column < 24; ++column) {
                ASSERT_EQ(scene.target[static_cast<std::size_t>(row * 24 + column)],
                          XrgbFromRgb565(shown565.Row(row)[column]))
                    << row << ", " << column;
            }
        }
    }
}

TEST(HalfFrameReference, RefusesSizesThatDoNotMatch) {
    Scene scene(8, 3, 5);
    Surface narrow;
    ASSERT_TRUE(narrow.Create(4, 3));
    RowChange notes[6] = {};
    const HalfFrame mismatched{&scene.output, &narrow, &scene.background};
    EXPECT_FALSE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), mismatched, scene.fullXrgb.data(),
                                   scene.target.data(), 16, notes));
    EXPECT_FALSE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), scene.Frame(true),
                                   scene.fullXrgb.data(), scene.target.data(), 15, notes));
    EXPECT_FALSE(DrawHalfFrameRgb565(scene.Frame(true), scene.full, narrow));
}

TEST(HalvePicture, EachPixelIsTheRoundedMeanOfItsBlockChannelByChannel) {
    Surface full;
    ASSERT_TRUE(full.Create(4, 2));
    // Red 31, 0, 0, 0 -> 8 (7.75); green 1, 2, 0, 0 -> 1 (0.75); blue 1, 1, 0, 0 -> 1 (0.5 up).
    const std::uint16_t block[2][2] = {{0xF800 | 1 << 5 | 1, 2 << 5 | 1}, {0, 0}};
    for (std::int32_t row = 0; row < 2; ++row) {
        for (std::int32_t column = 0; column < 2; ++column) {
            full.Row(row)[column] = block[row][column];
            full.Row(row)[column + 2] = 0xFFFF;
        }
    }
    Surface half;
    ASSERT_TRUE(HalvePicture(full, half));
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.Row(0)[0], 8 << 11 | 1 << 5 | 1);
    EXPECT_EQ(half.Row(0)[1], 0xFFFF);
}

TEST(ExtendPicture, RepeatsTheLastColumnAndRowAndRefusesToShrink) {
    Surface picture;
    ASSERT_TRUE(picture.Create(3, 2));
    const std::uint16_t pixels[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (std::int32_t row = 0; row < 2; ++row) {
        for (std::int32_t column = 0; column < 3; ++column) {
            picture.Row(row)[column] = pixels[row][column];
        }
    }
    EXPECT_FALSE(ExtendPicture(picture, 2, 2));
    EXPECT_FALSE(ExtendPicture(picture, 3, 1));
    ASSERT_TRUE(ExtendPicture(picture, 3, 2));
    ASSERT_TRUE(ExtendPicture(picture, 4, 4));
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 4);
    const std::uint16_t extended[4][4] = {{1, 2, 3, 3}, {4, 5, 6, 6}, {4, 5, 6, 6}, {4, 5, 6, 6}};
    for (std::int32_t row = 0; row < 4; ++row) {
        for (std::int32_t column = 0; column < 4; ++column) {
            EXPECT_EQ(picture.Row(row)[column], extended[row][column]) << column << ", " << row;
        }
    }
    Surface empty;
    EXPECT_FALSE(ExtendPicture(empty, 4, 4));
}

// Still water at half detail over a picture fitted as the session fits it (at full detail's frame
// size, then extended to the even frame) shows, in every pixel of the area, what full detail
// shows: on one screen and on two monitors of odd sizes, in either form, with every kernel.
TEST(HalfFrameStillWater, ShowsFullDetailsPixelsAtOddSizesAndMonitorLayouts) {
    struct Case {
        std::int32_t width, height;
        std::vector<PixelRect> monitors;  // parts of the area; none: one screen
    };
    const Case cases[] = {
        {1365, 767, {}},
        {7, 5, {}},
        {1366, 768, {}},
        {2388, 769, {PixelRect{0, 0, 1365, 767}, PixelRect{1365, 0, 2388, 769}}},
        {103, 41, {PixelRect{0, 0, 37, 41}, PixelRect{37, 0, 103, 29}}},
    };
    std::mt19937 random(5);
    Surface picture;
    ASSERT_TRUE(picture.Create(37, 23));
    for (std::int32_t row = 0; row < picture.height; ++row) {
        for (std::int32_t column = 0; column < picture.width; ++column) {
            picture.Row(row)[column] = static_cast<std::uint16_t>(random());
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << ", " << c.monitors.size() << " monitors");
        const FieldSize full = FieldSizeFor(c.width, c.height, false);
        const FieldSize half = FieldSizeFor(c.width, c.height, true);
        // The session's parts: the monitor on the right edge takes the field's rounding columns.
        RectList parts;
        for (PixelRect part : c.monitors) {
            if (part.right == c.width) {
                part.right = full.frameWidth;
            }
            ASSERT_TRUE(parts.Append(part));
        }
        const auto fit = [&](Surface& background, Surface& output) {
            const Surface* pictures[] = {&picture};
            return c.monitors.empty()
                       ? FitBackground(picture, background, output, full.frameWidth,
                                       full.frameHeight)
                       : FitPicturesToParts(pictures, 1, background, output, full.frameWidth,
                                            full.frameHeight, parts);
        };
        Surface fullBackground;
        Surface fullOutput;
        Surface background;
        Surface output;
        ASSERT_TRUE(fit(fullBackground, fullOutput) && fit(background, output));
        ASSERT_TRUE(ExtendPicture(background, half.frameWidth, half.frameHeight) &&
                    ExtendPicture(output, half.frameWidth, half.frameHeight));
        HalfFrameSurfaces cells;
        ASSERT_TRUE(cells.Create(background));
        ASSERT_EQ(cells.background.width, half.fieldWidth);
        ASSERT_EQ(cells.background.height, half.fieldHeight);
        // Still water: the pass shows the half picture itself.
        cells.background.CopyTo(cells.Next(), kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                                kOwnValue);
        output.Clear(0x0841);
        ASSERT_TRUE(DrawHalfFrameRgb565(cells.Frame(), background, output));
        std::vector<std::uint32_t> fullXrgb;
        for (std::int32_t row = 0; row < half.frameHeight; ++row) {
            for (std::int32_t column = 0; column < half.frameWidth; ++column) {
                fullXrgb.push_back(XrgbFromRgb565(background.Row(row)[column]));
            }
        }
        std::vector<RowChange> notes(static_cast<std::size_t>(half.frameHeight));
        for (std::int32_t k = 0; k < HalfFrameKernelCount(); ++k) {
            if (!HalfFrameKernelAt(k).isSupported()) {
                continue;
            }
            SCOPED_TRACE(HalfFrameKernelAt(k).name);
            std::vector<std::uint32_t> section(fullXrgb.size(), 0x123456u);
            ASSERT_TRUE(DrawHalfFrameXrgb(HalfFrameKernelAt(k), cells.Frame(), fullXrgb.data(),
                                          section.data(), half.frameWidth, notes.data()));
            std::int64_t differing = 0;
            for (std::int32_t row = 0; row < c.height; ++row) {
                for (std::int32_t column = 0; column < c.width; ++column) {
                    const std::uint16_t shown = fullBackground.Row(row)[column];
                    differing +=
                        output.Row(row)[column] != shown ||
                                section[static_cast<std::size_t>(row * half.frameWidth + column)] !=
                                    XrgbFromRgb565(shown)
                            ? 1
                            : 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

class HalfFrameExactness : public testing::TestWithParam<std::int32_t> {
  protected:
    const HalfFrameKernel& Kernel() const { return HalfFrameKernelAt(GetParam()); }
};

std::vector<std::int32_t> EveryKernel() {
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i < HalfFrameKernelCount(); ++i) {
        if (HalfFrameKernelAt(i).isSupported()) {
            indices.push_back(i);
        }
    }
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Kernels, HalfFrameExactness, testing::ValuesIn(EveryKernel()),
                         [](const testing::TestParamInfo<std::int32_t>& kernel) {
                             return std::string(HalfFrameKernelAt(kernel.param).name);
                         });

// Widths that leave no tail and a tail of four cells, rows fewer and more than the threads, a
// first frame (no last one) and a following one; a frame row wider than the cells' two.
TEST_P(HalfFrameExactness, OneToEightThreadsDrawWhatTheReferenceDrawsOnOne) {
    for (std::int32_t threads = 1; threads <= kMostPoolThreads; ++threads) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkerPool pool;
        ASSERT_TRUE(pool.Start(threads));
        for (const std::int32_t width : {4, 8, 12, 36, 100}) {
            for (const std::int32_t height : {1, 3, 17}) {
                for (const bool withLast : {false, true}) {
                    SCOPED_TRACE(testing::Message() << width << " x " << height
                                                    << (withLast ? " after a frame" : " first"));
                    Scene byKernel(width, height,
                                   static_cast<std::uint32_t>(threads * 1000 + width + height));
                    const std::int32_t pitch = 2 * width + (width % 8 == 4 ? 6 : 0);
                    byKernel.fullXrgb.resize(static_cast<std::size_t>(2 * pitch * height), 7u);
                    byKernel.target.resize(byKernel.fullXrgb.size(), 0xABCDEFu);
                    std::vector<std::uint32_t> byReference = byKernel.target;
                    std::vector<RowChange> kernelNotes(static_cast<std::size_t>(2 * height));
                    std::vector<RowChange> referenceNotes(kernelNotes.size());
                    ASSERT_TRUE(DrawHalfFrameXrgb(Kernel(), byKernel.Frame(withLast),
                                                  byKernel.fullXrgb.data(), byKernel.target.data(),
                                                  pitch, kernelNotes.data(), &pool));
                    ASSERT_TRUE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(),
                                                  byKernel.Frame(withLast),
                                                  byKernel.fullXrgb.data(), byReference.data(),
                                                  pitch, referenceNotes.data()));
                    ASSERT_EQ(byKernel.target, byReference);
                    for (std::size_t row = 0; row < kernelNotes.size(); ++row) {
                        ASSERT_EQ(kernelNotes[row].Any(), referenceNotes[row].Any()) << row;
                        if (referenceNotes[row].Any()) {
                            ASSERT_EQ(kernelNotes[row].first, referenceNotes[row].first) << row;
                            ASSERT_EQ(kernelNotes[row].end, referenceNotes[row].end) << row;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

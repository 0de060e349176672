// Light on the water at half detail, as the saver draws it: the real effects on a half-size
// field over the halved picture, the pass lit at each strength by every kernel on 1 to 8
// threads, and the full-size frame drawn from its cells by every half-frame kernel, against the
// reference pass on one thread and the reference frame, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/WorkerPool.h"
#include "raster/HalfFrame.h"
#include "raster/XrgbRaster.h"
#include "tests/common/raster/EffectFrames.h"
#include "tests/common/water/WaterTestSupport.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace {

using LightAtHalfDetail = watertest::EveryKernel;
WATER_EVERY_KERNEL(LightAtHalfDetail);

// A full-size frame of the half field's cells, in both forms, and its notes.
struct FullFrame {
    std::vector<std::uint32_t> xrgb;
    std::vector<RowChange> notes;
    Surface rgb565;

    FullFrame(std::int32_t width, std::int32_t height)
        : xrgb(static_cast<std::size_t>(width * height)), notes(static_cast<std::size_t>(height)) {
        EXPECT_TRUE(rgb565.Create(width, height));
    }
};

bool SameFrames(const FullFrame& a, const FullFrame& b) {
    for (std::size_t row = 0; row < a.notes.size(); ++row) {
        const RowChange& x = a.notes[row];
        const RowChange& y = b.notes[row];
        if (x.Any() != y.Any() || (x.Any() && (x.first != y.first || x.end != y.end))) {
            return false;
        }
    }
    for (std::int32_t row = 0; row < a.rgb565.height; ++row) {
        if (!std::equal(a.rgb565.Row(row), a.rgb565.Row(row) + a.rgb565.width, b.rgb565.Row(row))) {
            return false;
        }
    }
    return a.xrgb == b.xrgb;
}

TEST_P(LightAtHalfDetail, EveryKernelAndThreadCountDrawsTheReferencesFullSizeFrames) {
    constexpr std::int32_t kCellWidth = 100;
    constexpr std::int32_t kCellHeight = 57;
    constexpr std::int32_t kWidth = 2 * kCellWidth;
    constexpr std::int32_t kHeight = 2 * kCellHeight;
    for (const std::int32_t threads : {1, 3, 8}) {
        for (const std::uint32_t strength : {1u, 3u, 5u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, strength " << strength);
            WorkerPool pool;
            ASSERT_TRUE(pool.Start(threads));
            rastertest::EffectFrames frames(kCellWidth, kCellHeight, 7,
                                            strength * 7 + static_cast<std::uint32_t>(threads),
                                            true, strength, 2);
            ASSERT_TRUE(frames.Ready());
            // A full-size picture with detail everywhere, and the half of it that the pass
            // refracts, as the saver makes them.
            Surface full;
            ASSERT_TRUE(full.Create(kWidth, kHeight));
            for (std::int32_t row = 0; row < kHeight; ++row) {
                for (std::int32_t column = 0; column < kWidth; ++column) {
                    full.Row(row)[column] =
                        static_cast<std::uint16_t>((column * 91 + row * 13) ^ (row << 9));
                }
            }
            HalfFrameSurfaces byReference;
            HalfFrameSurfaces byKernel;
            ASSERT_TRUE(byReference.Create(full) && byKernel.Create(full));
            XrgbRaster fullXrgb;
            ASSERT_TRUE(fullXrgb.ExpandFrom(full));
            FullFrame referenceFrame(kWidth, kHeight);
            FullFrame kernelFrame(kWidth, kHeight);
            for (std::int32_t frame = 0; frame < 12; ++frame) {
                SCOPED_TRACE(frame);
                frames.DropTicks();
                const watertest::HeightsSnapshot before;
                ASSERT_TRUE(TheWaterField().StepAndRefractWith(
                    ReferenceWaterKernel(), byReference.background.Row(0), 0, 0, kCellWidth,
                    kCellHeight, byReference.Next().Row(0), 0, 0, byReference.Next().stride));
                const watertest::HeightsSnapshot after;
                before.Restore();
                ASSERT_TRUE(TheWaterField().StepAndRefractWith(
                    Kernel(), byKernel.background.Row(0), 0, 0, kCellWidth, kCellHeight,
                    byKernel.Next().Row(0), 0, 0, byKernel.Next().stride, &pool));
                ASSERT_TRUE(after.SameAsField()) << "heights differ";

                ASSERT_TRUE(DrawHalfFrameXrgb(ReferenceHalfFrameKernel(), byReference.Frame(),
                                              fullXrgb.pixels, referenceFrame.xrgb.data(), kWidth,
                                              referenceFrame.notes.data()));
                ASSERT_TRUE(DrawHalfFrameRgb565(byReference.Frame(), full, referenceFrame.rgb565));
                ASSERT_TRUE(DrawHalfFrameXrgb(DispatchedHalfFrameKernel(), byKernel.Frame(),
                                              fullXrgb.pixels, kernelFrame.xrgb.data(), kWidth,
                                              kernelFrame.notes.data(), &pool));
                ASSERT_TRUE(DrawHalfFrameRgb565(byKernel.Frame(), full, kernelFrame.rgb565));
                ASSERT_TRUE(SameFrames(referenceFrame, kernelFrame)) << "frames differ";
                byReference.Advance();
                byKernel.Advance();
            }
            // The frames showed moving, lit water, not the still picture.
            std::int32_t shownAsBlocks = 0;
            for (std::int32_t row = 0; row < kHeight; ++row) {
                for (std::int32_t column = 0; column < kWidth; ++column) {
                    shownAsBlocks +=
                        referenceFrame.rgb565.Row(row)[column] != full.Row(row)[column];
                }
            }
            EXPECT_GT(shownAsBlocks, kWidth * kHeight / 50);
        }
    }
}

}  // namespace

/*
 * Checks that the rectangles reported for a converted frame cover what changed since the frame
 * before. The first tests hand made-up rows to MergeRowChanges; the later ones pass whole frames
 * through FrameChanges::Convert, which fills the section and leaves its report to be read with
 * RectCount and Rect. Create comes before Convert, because it sets how many rows there is room
 * for. The section and the FrameChanges object live through a whole run of frames, since each
 * report is relative to the call before.
 */
#include "raster/FrameChanges.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/WorkerPool.h"
#include "tests/common/raster/EffectFrames.h"

namespace {

using Rows = std::vector<RowChange>;

// Both factors are widened before the multiplication, so the product is not formed in 32 bits.
// With column 0 and row equal to the height, the result is the pixel count, which the tests use to
// size their buffers.
std::size_t At(std::int32_t column, std::int32_t row, std::int32_t width) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column);
}

// MergeRowChanges fills a fixed array of kMostChangeRects entries and returns how many it used;
// just that leading part is copied out, so rows without changes give an empty vector.
std::vector<ChangeRect> Merged(const Rows& rows) {
    ChangeRect rects[kMostChangeRects];
    const std::int32_t count =
        MergeRowChanges(rows.data(), static_cast<std::int32_t>(rows.size()), rects);
    return std::vector<ChangeRect>(rects, rects + count);
}

// Right and bottom are exclusive. The rectangle 2, 10, 9, 21 covers column 8 of row 20, but
// neither column 9 nor row 21.
bool Covered(const std::vector<ChangeRect>& rects, std::int32_t column, std::int32_t row) {
    for (const ChangeRect& r : rects) {
        if (column >= r.left && column < r.right && row >= r.top && row < r.bottom) {
            return true;
        }
    }
    return false;
}

TEST(MergeRowChanges, NearbyRowsShareARectangleDistantOnesDoNot) {
    // A row whose first equals its end has no changed columns, so 100 such rows must merge to
    // nothing.
    Rows rows(100, RowChange{0, 0});
    EXPECT_TRUE(Merged(rows).empty());

    rows[10] = {5, 9};
    rows[20] = {2, 6};  // 10 rows below: the same rectangle
    rows[60] = {40, 41};
    const std::vector<ChangeRect> rects = Merged(rows);
    ASSERT_EQ(rects.size(), 2u);
    // The shared rectangle is the union of both rows: left is the smaller of 5 and 2, right the
    // larger of 9 and 6, and bottom is one past row 20. Row 60 lies 40 rows further down and stays
    // apart.
    EXPECT_EQ(rects[0].left, 2);
    EXPECT_EQ(rects[0].top, 10);
    EXPECT_EQ(rects[0].right, 9);
    EXPECT_EQ(rects[0].bottom, 21);
    EXPECT_EQ(rects[1].left, 40);
    EXPECT_EQ(rects[1].top, 60);
    EXPECT_EQ(rects[1].right, 41);
    EXPECT_EQ(rects[1].bottom, 61);
}

TEST(MergeRowChanges, ManyRunsBecomeAFewRectanglesThatCoverEveryChange) {
    Rows rows(1000, RowChange{0, 0});
    // Steps of 37 to 59 rows (0, 37, 88, 144 and so on) leave wide gaps, which gives more separate
    // runs than there are rectangles to hold them.
    for (std::int32_t row = 0; row < 1000; row += 37 + row % 23) {
        // The run is 1 to 7 columns wide and so never empty: row 37 gets columns 37 to 39, stored
        // as 37 and 40.
        rows[static_cast<std::size_t>(row)] = {row % 50, row % 50 + 1 + row % 7};
    }
    const std::vector<ChangeRect> rects = Merged(rows);
    // The array must end up exactly full: fewer rectangles would mean more merging than the limit
    // calls for.
    EXPECT_EQ(rects.size(), static_cast<std::size_t>(kMostChangeRects));
    for (std::size_t i = 1; i < rects.size(); ++i) {
        // Bottom is exclusive, so equal values mean that two rectangles touch without sharing a
        // row.
        EXPECT_LE(rects[i - 1].bottom, rects[i].top) << "top to bottom, apart";
    }
    for (std::int32_t row = 0; row < 1000; ++row) {
        const RowChange& change = rows[static_cast<std::size_t>(row)];
        for (std::int32_t column = change.first; column < change.end; ++column) {
            ASSERT_TRUE(Covered(rects, column, row)) << column << ", " << row;
        }
    }
}

// A screen that receives only the reported rectangles must show every frame exactly, over long
// runs of the real effects; and a full comparison of consecutive frames finds no change outside
// them.
TEST(FrameChanges, ReportedRectanglesCarryEveryChangeOfLongEffectRuns) {
    struct Run {
        std::uint32_t effects;
        std::int32_t width, height, frames;
    };
    // The value 7 sets the bits of 1, 2 and 4 together; the next three runs take each of them
    // alone, and 0 sets none.
    for (const Run& run : {Run{7, 342, 192, 400}, Run{1, 200, 150, 200}, Run{2, 200, 150, 200},
                           Run{4, 200, 150, 200}, Run{0, 64, 48, 20}}) {
        SCOPED_TRACE(testing::Message() << "effects " << run.effects << " at " << run.width);
        rastertest::EffectFrames frames(run.width, run.height, run.effects, 20261218);
        ASSERT_TRUE(frames.Ready());
        // The buffers follow the field size that the frames report, not the size asked for in the
        // run.
        const std::int32_t width = frames.fieldWidth;
        const std::int32_t height = frames.fieldHeight;
        FrameChanges changes;
        ASSERT_TRUE(changes.Create(height));
        const std::size_t pixels = At(0, height, width);
        std::vector<std::uint32_t> section(pixels, 0);
        // The section takes the whole conversion, the screen just the reported rectangles, and
        // previous the full last frame. All start at zero, so in the first frame a black pixel
        // needs no rectangle but a pixel of another colour does.
        std::vector<std::uint32_t> screen(pixels, 0);
        std::vector<std::uint32_t> previous(pixels, 0);
        for (std::int32_t frame = 0; frame < run.frames; ++frame) {
            frames.Next();
            changes.Convert(DispatchedConversionKernel(), frames.outputSurface, section.data(),
                            width, width, height);
            // Frame 0 is exempt because the section starts blank, so the first picture itself
            // counts as a change.
            if (run.effects == 0 && frame > 0) {
                ASSERT_EQ(changes.RectCount(), 0) << "still water, frame " << frame;
            }
            std::vector<ChangeRect> rects;
            for (std::int32_t i = 0; i < changes.RectCount(); ++i) {
                rects.push_back(changes.Rect(i));
                const ChangeRect& r = rects.back();
                // This must hold before the copy below, which would otherwise index outside the
                // vectors; it also rejects empty rectangles.
                ASSERT_TRUE(r.left >= 0 && r.left < r.right && r.right <= width && r.top >= 0 &&
                            r.top < r.bottom && r.bottom <= height);
                for (std::int32_t row = r.top; row < r.bottom; ++row) {
                    for (std::int32_t column = r.left; column < r.right; ++column) {
                        const std::size_t at = At(column, row, width);
                        screen[at] = section[at];
                    }
                }
            }
            for (std::int32_t row = 0; row < height; ++row) {
                const std::uint16_t* output = frames.outputSurface.Row(row);
                for (std::int32_t column = 0; column < width; ++column) {
                    const std::size_t at = At(column, row, width);
                    const std::uint32_t expected = XrgbFromRgb565(output[column]);
                    // Checking the section first tells a wrong conversion from a change that no
                    // rectangle carried to the screen.
                    ASSERT_EQ(section[at], expected) << "frame " << frame;
                    ASSERT_EQ(screen[at], expected)
                        << "frame " << frame << " at " << column << ", " << row;
                    if (previous[at] != expected) {
                        ASSERT_TRUE(Covered(rects, column, row))
                            << "frame " << frame << " at " << column << ", " << row;
                    }
                    // Updated after the comparison, so that the next frame is measured against
                    // this one.
                    previous[at] = expected;
                }
            }
        }
    }
}

// The rows converted on 1 to 8 threads: the same section and the same rectangles as on one,
// frame after frame of the real effects, at odd sizes.
TEST(FrameChanges, OneToEightThreadsGiveTheSingleThreadSectionAndRectangles) {
    for (std::int32_t threads = 1; threads <= kMostPoolThreads; ++threads) {
        WorkerPool pool;
        ASSERT_TRUE(pool.Start(threads));
        // With 3 rows, pools of four or more threads have more threads than rows; 97 is prime, so
        // two or more threads cannot share it in equal bands.
        for (const std::int32_t height : {3, 7, 97}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, height " << height);
            rastertest::EffectFrames frames(342, height, 7, 20261219);
            ASSERT_TRUE(frames.Ready());
            const std::int32_t width = frames.fieldWidth;
            // Each side keeps its own object and section through all 40 frames, so neither can
            // pick up the other's results.
            FrameChanges single;
            FrameChanges banded;
            ASSERT_TRUE(single.Create(height));
            ASSERT_TRUE(banded.Create(height));
            std::vector<std::uint32_t> singleSection(At(0, height, width), 0);
            std::vector<std::uint32_t> bandedSection(singleSection);
            for (std::int32_t frame = 0; frame < 40; ++frame) {
                frames.Next();
                single.Convert(DispatchedConversionKernel(), frames.outputSurface,
                               singleSection.data(), width, width, height);
                banded.Convert(DispatchedConversionKernel(), frames.outputSurface,
                               bandedSection.data(), width, width, height, &pool);
                ASSERT_TRUE(singleSection == bandedSection) << "frame " << frame;
                // The counts must agree before the loop, which reads both objects up to the count
                // of the first. Comparing by index also requires the same order of rectangles.
                ASSERT_EQ(single.RectCount(), banded.RectCount()) << "frame " << frame;
                for (std::int32_t i = 0; i < single.RectCount(); ++i) {
                    const ChangeRect& a = single.Rect(i);
                    const ChangeRect& b = banded.Rect(i);
                    ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right &&
                                a.bottom == b.bottom)
                        << "frame " << frame << ", rectangle " << i;
                }
            }
        }
    }
}

TEST(FrameChanges, NothingWithoutRoomOrOutput) {
    Surface output;
    ASSERT_TRUE(output.Create(8, 4));
    output.Clear(0xFFFF);
    std::vector<std::uint32_t> target(32, 0);
    FrameChanges changes;
    // Before Create there is room for no rows, so the call leaves the target untouched and reports
    // nothing.
    changes.Convert(ReferenceConversionKernel(), output, target.data(), 8, 8, 4);
    EXPECT_EQ(changes.RectCount(), 0);
    EXPECT_EQ(target[0], 0u);
    ASSERT_TRUE(changes.Create(2));
    // Only the rows it has room for.
    changes.Convert(ReferenceConversionKernel(), output, target.data(), 8, 8, 4);
    ASSERT_EQ(changes.RectCount(), 1);
    EXPECT_EQ(changes.Rect(0).bottom, 2);
    // At a width of 8, index 15 is the last pixel of row 1 and index 16 the first of row 2, the
    // first row without room. White 0xFFFF becomes 0xFFFFFF, with the top byte zero.
    EXPECT_EQ(target[15], 0xFFFFFFu);
    EXPECT_EQ(target[16], 0u);
    Surface empty;
    // A surface without a raster must also clear the rectangle left by the call before.
    changes.Convert(ReferenceConversionKernel(), empty, target.data(), 8, 8, 4);
    EXPECT_EQ(changes.RectCount(), 0);
}

}  // namespace

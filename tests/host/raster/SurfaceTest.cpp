/*
 * Checks the life of a 16-bit raster (creating, clearing, releasing, handing over) and the clipped
 * copy between two of them. Rows are padded to a multiple of 8 bytes and 7 more bytes follow the
 * last row, so several tests mark those bytes first and look at them again after the operation.
 * The copy tests work out the wanted destination pixel by pixel in ExpectedDestination and compare
 * it with what CopyTo left. An empty surface has one fixed state, spelled out in ExpectEmpty,
 * which a failed Create, Release and TakeOver must all reach.
 */
#include "raster/Surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills the destination before a copy, so a pixel that still holds it was not written.
constexpr std::uint16_t kSentinel = 0xFFFF;
constexpr std::uint8_t kPaddingByte = 0xAB;

// A recognisable value for each source pixel; never kSentinel.
std::uint16_t PixelCode(std::int32_t column, std::int32_t row) {
    // Codes stay distinct up to a width of 256, and the added 1 keeps the first pixel from being
    // 0, the value of a fresh raster. Column 2 of row 1 gives 259.
    return static_cast<std::uint16_t>(row * 256 + column + 1);
}

void FillWithCodes(Surface& surface) {
    for (std::int32_t row = 0; row < surface.height; ++row) {
        for (std::int32_t column = 0; column < surface.width; ++column) {
            surface.Row(row)[column] = PixelCode(column, row);
        }
    }
}

// Marks every byte outside the pixels (row padding and the 7 trailing bytes).
void MarkPadding(Surface& surface) {
    // A pixel takes 2 bytes. At width 5 the stride is 16, so bytes 10 to 15 of each row are
    // marked; at width 4 there is no padding and the length is 0.
    for (std::int32_t row = 0; row < surface.height; ++row) {
        std::memset(surface.pixels + row * surface.stride + 2 * surface.width, kPaddingByte,
                    static_cast<std::size_t>(surface.stride - 2 * surface.width));
    }
    std::memset(surface.pixels + surface.stride * surface.height, kPaddingByte, 7);
}

// A failed ASSERT leaves this helper but not the test that called it, which goes on with its next
// line.
void ExpectPaddingMarked(const Surface& surface) {
    for (std::int32_t row = 0; row < surface.height; ++row) {
        for (std::int32_t byte = 2 * surface.width; byte < surface.stride; ++byte) {
            ASSERT_EQ(surface.pixels[row * surface.stride + byte], kPaddingByte)
                << "row " << row << " byte " << byte;
        }
    }
    for (std::int32_t byte = 0; byte < 7; ++byte) {
        ASSERT_EQ(surface.pixels[surface.stride * surface.height + byte], kPaddingByte);
    }
}

// The copy routine belongs to the empty state too: a routine set earlier must give way to
// ClippedCopy.
void ExpectEmpty(const Surface& surface) {
    EXPECT_EQ(surface.x, 0);
    EXPECT_EQ(surface.y, 0);
    EXPECT_EQ(surface.width, 0);
    EXPECT_EQ(surface.height, 0);
    EXPECT_EQ(surface.stride, 0);
    EXPECT_EQ(surface.pixels, nullptr);
    EXPECT_EQ(surface.blit, &ClippedCopy);
}

TEST(SurfaceCreate, StrideIsTwiceTheWidthRoundedUpToEight) {
    struct Case {
        std::int32_t width, height, stride;
    };
    // Width 5 needs 10 bytes and rounds up to 16, while 1368 needs 2736, already a multiple of 8.
    // With width 0 or height 0 there are no pixels, yet Create must succeed.
    for (const Case& c : {Case{1, 1, 8}, Case{4, 3, 8}, Case{5, 2, 16}, Case{1368, 2, 2736},
                          Case{0, 5, 0}, Case{7, 0, 16}, Case{3, 1, 8}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Surface surface;
        ASSERT_TRUE(surface.Create(c.width, c.height));
        EXPECT_EQ(surface.stride, c.stride);
        EXPECT_EQ(surface.width, c.width);
        EXPECT_EQ(surface.height, c.height);
        EXPECT_EQ(surface.x, 0);
        EXPECT_EQ(surface.y, 0);
        // Holds for the cases of zero size as well, because the 7 trailing bytes are still part of
        // the block.
        ASSERT_NE(surface.pixels, nullptr);
        for (std::int32_t row = 0; row < c.height; ++row) {
            for (std::int32_t column = 0; column < c.width; ++column) {
                ASSERT_EQ(surface.Row(row)[column], 0) << column << ", " << row;
            }
        }
        // The whole block, 7 trailing bytes included, belongs to the surface (ASan checks).
        surface.pixels[c.stride * c.height + 6] = 1;
    }
}

TEST(SurfaceCreate, SizesThatCannotBeAllocatedLeaveTheSurfaceEmpty) {
    // A width of 1 << 30 needs 2^31 bytes a row, one more than a signed 32-bit stride can hold.
    // Four pixels fewer give 2^31 - 8, which fits, so that case is ruled out by its size of about
    // 2^61 bytes instead.
    struct Case {
        std::int32_t width, height;
    };
    // Too wide for a 32-bit stride, negative, or far more memory than any machine has.
    for (const Case& c : {Case{-1, 4}, Case{4, -1}, Case{INT32_MAX, 1}, Case{1 << 30, 1},
                          Case{(1 << 30) - 4, 1 << 30}, Case{INT32_MIN, INT32_MIN}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Surface surface;
        // Starting from a valid raster with a moved anchor shows that a failed Create gives up the
        // old contents and does not leave them in place.
        ASSERT_TRUE(surface.Create(3, 3));
        surface.x = 9;
        EXPECT_FALSE(surface.Create(c.width, c.height));
        ExpectEmpty(surface);
    }
}

TEST(SurfaceCreate, CreatingAgainReplacesTheRasterWithABlackOne) {
    Surface surface;
    ASSERT_TRUE(surface.Create(6, 4));
    // Colour and anchors are changed first, since on an untouched surface leftovers from the old
    // raster could not be told from a reset.
    surface.Clear(0x1234);
    surface.x = 5;
    surface.y = 6;
    ASSERT_TRUE(surface.Create(9, 3));
    EXPECT_EQ(surface.x, 0);
    EXPECT_EQ(surface.y, 0);
    // Nine pixels take 18 bytes, rounded up to 24.
    EXPECT_EQ(surface.stride, 24);
    for (std::int32_t row = 0; row < 3; ++row) {
        for (std::int32_t column = 0; column < 9; ++column) {
            ASSERT_EQ(surface.Row(row)[column], 0);
        }
    }
}

TEST(SurfaceClear, WritesEveryPixelAndNoPadding) {
    // Widths 1 to 13 pass through each remainder of the four pixels that fit in 8 bytes, so the
    // padding takes the sizes 6, 4, 2 and 0. A clear that wrote whole 8-byte steps to the end of a
    // row would spoil the marks.
    for (std::int32_t width = 1; width <= 13; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Surface surface;
        ASSERT_TRUE(surface.Create(width, 2));
        MarkPadding(surface);
        surface.Clear(0xF81F);
        for (std::int32_t row = 0; row < 2; ++row) {
            for (std::int32_t column = 0; column < width; ++column) {
                ASSERT_EQ(surface.Row(row)[column], 0xF81F);
            }
        }
        ExpectPaddingMarked(surface);
    }
}

TEST(SurfaceRelease, EmptiesAndMayBeRepeated) {
    Surface surface;
    // A surface that never had a raster can be released as well.
    surface.Release();
    ExpectEmpty(surface);
    ASSERT_TRUE(surface.Create(5, 2));
    surface.x = 3;
    // A lambda without captures converts to a plain function pointer; Release must put ClippedCopy
    // back in its place.
    surface.blit = [](Surface&, Surface&) {};
    surface.Release();
    ExpectEmpty(surface);
    surface.Release();
    ExpectEmpty(surface);
}

// The session keeps the picture it started with: the raster moves whole, the old one is freed
// (AddressSanitizer sees a leak or a double free), and the source is left empty.
TEST(SurfaceTakeOver, MovesTheRasterAndEmptiesTheSource) {
    Surface source;
    ASSERT_TRUE(source.Create(6, 3));
    source.Clear(0x1234);
    source.x = 2;
    // Kept to compare addresses later: the same pointer proves that the raster changed owner and
    // was not copied.
    const std::uint8_t* raster = source.pixels;
    Surface kept;
    // The target already owns a raster of another size, so taking over has to free it.
    ASSERT_TRUE(kept.Create(9, 9));
    kept.TakeOver(source);
    ExpectEmpty(source);
    EXPECT_EQ(kept.pixels, raster);
    EXPECT_EQ(kept.width, 6);
    EXPECT_EQ(kept.height, 3);
    EXPECT_EQ(kept.stride, SurfaceStride(6));
    EXPECT_EQ(kept.x, 2);
    EXPECT_EQ(kept.Row(2)[5], 0x1234);
    // Taking over from itself must change nothing; freeing the old raster first would destroy the
    // one to be kept.
    kept.TakeOver(kept);
    EXPECT_EQ(kept.pixels, raster);
    // The source was emptied by the first call, so this hands over an empty surface and the target
    // must end up empty too.
    kept.TakeOver(source);
    ExpectEmpty(kept);
}

TEST(SurfaceEmpty, ClearAndCopiesDoNothing) {
    Surface empty;
    empty.Clear(0x1111);
    ExpectEmpty(empty);

    Surface full;
    ASSERT_TRUE(full.Create(4, 4));
    full.Clear(0x2222);
    // Six times kOwnValue overrides nothing. The copy is tried with the empty surface on either
    // side, and neither direction may give it a size or touch the full one.
    empty.CopyTo(full, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
    full.CopyTo(empty, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
    ExpectEmpty(empty);
    EXPECT_EQ(full.Row(3)[3], 0x2222);
}

struct CopyCase {
    const char* name;
    std::int32_t sourceWidth, sourceHeight;
    std::int32_t destinationWidth, destinationHeight;
    std::int32_t destinationX, destinationY;  // anchors set on the surfaces
    std::int32_t sourceX, sourceY;
    // CopyTo's overriding arguments (kOwnValue: keep).
    std::int32_t dstX, dstY, srcX, srcY, srcWidth, srcHeight;
};

// What the copy means: source pixel (c, r) of the effective extent lands on destination pixel
// (c + dx, r + dy) when that lies inside the destination.
std::vector<std::uint16_t> ExpectedDestination(const CopyCase& c) {
    // The subtraction is done in 64 bits because the anchors reach the ends of the 32-bit range:
    // INT32_MAX - (-5) would overflow. With srcX 3 and destination 0, dx is -3, so a srcWidth of
    // 10 puts source columns 3 to 9 on destination columns 0 to 6.
    const std::int64_t dx =
        static_cast<std::int64_t>(c.dstX != kOwnValue ? c.dstX : c.destinationX) -
        (c.srcX != kOwnValue ? c.srcX : c.sourceX);
    const std::int64_t dy =
        static_cast<std::int64_t>(c.dstY != kOwnValue ? c.dstY : c.destinationY) -
        (c.srcY != kOwnValue ? c.srcY : c.sourceY);
    // A size of zero or less keeps the loops below from running, so the whole destination is
    // expected to hold the sentinel.
    const std::int32_t width = c.srcWidth != kOwnValue ? c.srcWidth : c.sourceWidth;
    const std::int32_t height = c.srcHeight != kOwnValue ? c.srcHeight : c.sourceHeight;
    std::vector<std::uint16_t> expected(
        static_cast<std::size_t>(c.destinationWidth * c.destinationHeight), kSentinel);
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const std::int64_t x = column + dx;
            const std::int64_t y = row + dy;
            if (x >= 0 && x < c.destinationWidth && y >= 0 && y < c.destinationHeight) {
                expected[static_cast<std::size_t>(y * c.destinationWidth + x)] =
                    PixelCode(column, row);
            }
        }
    }
    return expected;
}

// Each CopyCase in the table below runs as a test of its own.
class SurfaceCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(SurfaceCopy, LandsWhereTheAnchorsSayClippedToTheDestination) {
    const CopyCase& c = GetParam();
    Surface source;
    Surface destination;
    ASSERT_TRUE(source.Create(c.sourceWidth, c.sourceHeight));
    ASSERT_TRUE(destination.Create(c.destinationWidth, c.destinationHeight));
    FillWithCodes(source);
    destination.Clear(kSentinel);
    // Marked after the clear and before the copy, so a broken mark points to the copy.
    MarkPadding(destination);
    // The anchors are set after Create, which resets them to 0.
    source.x = c.sourceX;
    source.y = c.sourceY;
    destination.x = c.destinationX;
    destination.y = c.destinationY;

    source.CopyTo(destination, c.dstX, c.dstY, c.srcX, c.srcY, c.srcWidth, c.srcHeight);

    const std::vector<std::uint16_t> expected = ExpectedDestination(c);
    for (std::int32_t row = 0; row < c.destinationHeight; ++row) {
        for (std::int32_t column = 0; column < c.destinationWidth; ++column) {
            ASSERT_EQ(destination.Row(row)[column],
                      expected[static_cast<std::size_t>(row * c.destinationWidth + column)])
                << "destination pixel " << column << ", " << row;
        }
    }
    ExpectPaddingMarked(destination);
    // Overriding arguments last only for the copy.
    EXPECT_EQ(source.x, c.sourceX);
    EXPECT_EQ(source.y, c.sourceY);
    EXPECT_EQ(source.width, c.sourceWidth);
    EXPECT_EQ(source.height, c.sourceHeight);
    EXPECT_EQ(destination.x, c.destinationX);
    EXPECT_EQ(destination.y, c.destinationY);
    EXPECT_EQ(destination.width, c.destinationWidth);
    EXPECT_EQ(destination.height, c.destinationHeight);
}

// In the table, O leaves the surface's own value in force, so a number in the last six columns is
// an override.
constexpr std::int32_t O = kOwnValue;

// The cases cover clipping at each edge, anchors far outside and overridden values. For the
// opposite extremes the true offset is INT32_MIN + 1 - INT32_MAX = -4294967294; in 32 bits it
// would wrap to 2 and land inside the destination. The names become test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceCopy,
    testing::Values(
        CopyCase{"LargerSourceTopLeft", 10, 10, 4, 4, 0, 0, 0, 0, O, O, O, O, O, O},
        CopyCase{"SmallerSourceTopLeft", 3, 2, 9, 5, 0, 0, 0, 0, O, O, O, O, O, O},
        CopyCase{"SameSize", 13, 7, 13, 7, 0, 0, 0, 0, O, O, O, O, O, O},
        CopyCase{"NegativeDestinationAnchor", 10, 10, 6, 6, -2, -3, 0, 0, O, O, O, O, O, O},
        CopyCase{"PositiveDestinationAnchor", 5, 5, 9, 8, 3, 4, 0, 0, O, O, O, O, O, O},
        CopyCase{"AnchorAtDestinationWidth", 5, 5, 6, 6, 6, 0, 0, 0, O, O, O, O, O, O},
        CopyCase{"AnchorAtDestinationHeight", 5, 5, 6, 6, 0, 6, 0, 0, O, O, O, O, O, O},
        CopyCase{"AnchorBeyondDestination", 5, 5, 6, 6, 40, 50, 0, 0, O, O, O, O, O, O},
        CopyCase{"SourceAnchorPastItsWidth", 5, 5, 6, 6, 0, 0, 5, 0, O, O, O, O, O, O},
        CopyCase{"SourceAnchorHuge", 5, 5, 6, 6, 0, 0, 1 << 30, 1 << 30, O, O, O, O, O, O},
        CopyCase{"AnchorsAtInt32Extremes", 5, 5, 6, 6, INT32_MAX, INT32_MAX, -5, -5, O, O, O, O, O,
                 O},
        CopyCase{"AnchorsAtOppositeExtremes", 5, 5, 6, 6, INT32_MIN + 1, 0, INT32_MAX, 0, O, O, O,
                 O, O, O},
        CopyCase{"SourceXShiftsAndWidthIsTheEndColumn", 12, 4, 10, 4, 0, 0, 0, 0, O, O, 3, O, 10,
                 O},
        CopyCase{"OverridingDestinationPosition", 4, 4, 8, 8, 0, 0, 0, 0, 2, 3, O, O, O, O},
        CopyCase{"OverridingSizeSmaller", 8, 8, 8, 8, 1, 1, 0, 0, O, O, O, O, 3, 2},
        CopyCase{"OverridingSourceY", 6, 9, 6, 9, 0, 0, 0, 0, O, O, O, 4, O, O},
        CopyCase{"OddWidthsAcrossFourPixelSteps", 7, 3, 11, 3, 2, 0, 0, 0, O, O, O, O, O, O},
        CopyCase{"ZeroSizeOverride", 4, 4, 4, 4, 0, 0, 0, 0, O, O, O, O, 0, 4},
        CopyCase{"NegativeSizeOverride", 4, 4, 4, 4, 0, 0, 0, 0, O, O, O, O, 4, -2}),
    [](const testing::TestParamInfo<CopyCase>& param) { return std::string(param.param.name); });

TEST(SurfaceCopyTo, CallsTheSourcesRoutineWithTheOverriddenValues) {
    // The routine is a plain function pointer and its lambda can capture nothing, so what it sees
    // goes into static variables.
    static Surface* seenDestination = nullptr;
    static Surface* seenSource = nullptr;
    static std::int32_t seen[6] = {};
    Surface source;
    Surface destination;
    source.blit = [](Surface& to, Surface& from) {
        seenDestination = &to;
        seenSource = &from;
        const std::int32_t values[6] = {to.x, to.y, from.x, from.y, from.width, from.height};
        std::memcpy(seen, values, sizeof(values));
    };
    // The size is set without a raster, which works here because the routine reads the fields and
    // no pixels.
    source.width = 20;
    source.height = 30;
    source.CopyTo(destination, 1, kOwnValue, 3, kOwnValue, 5, kOwnValue);
    EXPECT_EQ(seenDestination, &destination);
    EXPECT_EQ(seenSource, &source);
    // Overridden and own values alternate: 1, 3 and 5 come from the call, the zeros are untouched
    // anchors and 30 is the source's own height.
    const std::int32_t expected[6] = {1, 0, 3, 0, 5, 30};
    EXPECT_EQ(std::memcmp(seen, expected, sizeof(expected)), 0);
    // The call passed 5 as the width, so 20 shows that the field was put back afterwards.
    EXPECT_EQ(source.width, 20);
    EXPECT_EQ(source.x, 0);
    source.blit = ClippedCopy;
}

}  // namespace

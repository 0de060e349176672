// The pass's rules on small hand-made fields, for every kernel this CPU runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/common/water/WaterTestSupport.h"
#include "water/WaterArithmetic.h"
#include "water/WaterField.h"

namespace {

using watertest::CodedBackground;
using watertest::FieldFixture;
using watertest::OutputFixture;

using StepAndRefract = watertest::EveryKernel;
WATER_EVERY_KERNEL(StepAndRefract);

// The output of a whole-field pass when the pixels listed (column, row, source column, source
// row) are displaced and every other pixel shows its own background pixel.
struct Displaced {
    std::int32_t column, row, sourceColumn, sourceRow;
};

void ExpectPicture(const OutputFixture& output, const std::vector<std::uint16_t>& background,
                   std::int32_t width, std::int32_t height,
                   std::initializer_list<Displaced> displaced) {
    std::vector<std::uint16_t> expected(background);
    for (const Displaced& d : displaced) {
        expected[static_cast<std::size_t>(d.row * width + d.column)] =
            background[static_cast<std::size_t>(d.sourceRow * width + d.sourceColumn)];
    }
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            ASSERT_EQ(output.Pixel(column, row),
                      expected[static_cast<std::size_t>(row * width + column)])
                << column << ", " << row;
        }
    }
    EXPECT_TRUE(output.MarginsIntact());
}

TEST_P(StepAndRefract, FlatWaterStaysFlatAndShowsThePlainBackground) {
    for (const bool lit : {false, true}) {
        for (std::int32_t width : {4, 8, 12, 64}) {
            SCOPED_TRACE(testing::Message() << width << (lit ? " lit" : ""));
            FieldFixture water(width, 5);
            water.field.SetLightOnWater(lit);
            const std::vector<std::uint16_t> background = CodedBackground(width, 5);
            OutputFixture output(0, 0, 2 * width, width, 5);
            ASSERT_TRUE(Step(water, background, output));
            EXPECT_EQ(water.CurrentCells(), std::vector<std::int16_t>(water.first.size(), 0));
            EXPECT_EQ(water.PreviousCells(), std::vector<std::int16_t>(water.first.size(), 0));
            ExpectPicture(output, background, width, 5, {});
        }
    }
}

TEST(LightOnWater, AShadeMovesEachChannelTowardWhiteOrBlackByItsShareRounded) {
    struct Case {
        std::uint16_t pixel;
        std::int16_t shade;
        std::uint16_t lit;
    };
    // 0x8410 is red 16, green 32, blue 16; 0x0800 red 1 alone.
    for (const Case& c :
         {Case{0x8410, 0, 0x8410}, Case{0x8410, 32, 0xC618}, Case{0x8410, -16, 0x630C},
          Case{0x8410, 64, 0xFFFF}, Case{0x8410, -64, 0x0000}, Case{0xFFFF, 48, 0xFFFF},
          Case{0x0000, -18, 0x0000}, Case{0x0800, -32, 0x0800}, Case{0x0800, -33, 0x0000},
          Case{0x001F, 1, 0x003F}, Case{0x001F, 2, 0x085F}}) {
        EXPECT_EQ(water::LitPixel(c.pixel, c.shade), c.lit)
            << std::hex << c.pixel << " shade " << std::dec << c.shade;
    }
}

TEST(LightOnWater, TheShadeRisesWithTheSlopeTowardTheLightAndLevelsOut) {
    // Light from the upper left: water rising to the right, downwards or down the diagonal
    // faces it; the diagonal weighs as much as the other two together.
    EXPECT_GT(water::LightSlope(0, 0, -3), 0);
    EXPECT_GT(water::LightSlope(0, -3, 0), 0);
    EXPECT_GT(water::LightSlope(3, 0, 0), 0);
    EXPECT_EQ(water::LightSlope(2, 1, 1), 0);
    EXPECT_EQ(water::LightSlope(0, 0, 0), 0);
    EXPECT_EQ(water::LightSlope(-32768, 32767, 32767), -32768);
    // Soft on both sides of flat water; a highlight that gives way again on the steepest
    // slopes, which like the deepest shadow stay far from white and black.
    EXPECT_EQ(water::LightShade(0), 0);
    EXPECT_LE(water::LightShade(2), 2);
    EXPECT_GE(water::LightShade(-2), -2);
    EXPECT_EQ(water::LightShade(-32768), water::LightShade(-2 * water::kLightReach));
    EXPECT_EQ(water::LightShade(32767), water::LightShade(2 * water::kLightReach - 1));
    std::int16_t highlight = 0;
    for (std::int16_t slope = 1; slope < 2 * water::kLightReach; ++slope) {
        EXPECT_GE(water::LightShade(slope), 0) << slope;
        EXPECT_LE(water::LightShade(-slope), water::LightShade(1 - slope)) << -slope;
        highlight = std::max(highlight, water::LightShade(slope));
    }
    EXPECT_LE(highlight, 48);
    EXPECT_GE(highlight, 3 * water::LightShade(32767));
    EXPECT_GE(water::LightShade(-32768), -24);
    EXPECT_GE(highlight, -2 * water::LightShade(-32768));
}

// On a mid-grey picture the refraction alone shows nothing; lit, the sides of a bump facing the
// upper left shine and the others darken, in both forms of the pass.
TEST_P(StepAndRefract, LightShowsHighlightsAndShadeWhereRefractionAloneShowsNothing) {
    constexpr std::uint16_t kGrey = 0x8410;
    const std::vector<std::uint16_t> background(64 * 64, kGrey);
    const std::vector<std::uint32_t> expanded(background.size(), XrgbFromRgb565(kGrey));
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "unlit");
        FieldFixture water(64, 64);
        water.field.SetRefractionShift(4);
        water.field.SetLightOnWater(lit);
        water.Current(20, 20) = 1536;
        FieldFixture water32(water);
        OutputFixture output(0, 0, 128, 64, 64);
        ASSERT_TRUE(Step(water, background, output));
        OutputFixture output32(0, 0, 256, 64, 64, 4);
        std::vector<RowChange> notes(64);
        ASSERT_TRUE(water32.field.StepAndRefractXrgbWith(
            Kernel(), background.data(), 0, 0, 64, 64,
            XrgbTarget{expanded.data(), output32.XrgbPixels(), 0, 0, 256, notes.data()}));
        // The cells left of, above and up-left of the bump face the light and take the
        // brightest shade; right of, below and down-right of it, the darkest.
        struct Expected {
            std::int32_t column, row;
            std::uint16_t pixel;
        };
        const std::uint16_t kLitGrey = water::LitPixel(kGrey, water::LightShade(96));
        const std::uint16_t kDarkGrey = water::LitPixel(kGrey, water::LightShade(-96));
        ASSERT_GT(kLitGrey & 0x7E0, kGrey & 0x7E0);
        ASSERT_LT(kDarkGrey & 0x7E0, kGrey & 0x7E0);
        for (const Expected& e :
             {Expected{19, 20, kLitGrey}, Expected{20, 19, kLitGrey}, Expected{19, 19, kLitGrey},
              Expected{21, 20, kDarkGrey}, Expected{20, 21, kDarkGrey}, Expected{21, 21, kDarkGrey},
              Expected{21, 19, kGrey}, Expected{20, 20, kGrey}, Expected{40, 40, kGrey}}) {
            const std::uint16_t shown = lit ? e.pixel : kGrey;
            EXPECT_EQ(output.Pixel(e.column, e.row), shown) << e.column << ", " << e.row;
            std::uint32_t shown32 = 0;
            std::memcpy(&shown32, output32.At(e.column, e.row), 4);
            EXPECT_EQ(shown32, XrgbFromRgb565(shown)) << e.column << ", " << e.row;
        }
    }
}

TEST_P(StepAndRefract, ARaisedCellSpreadsToItsFourNeighboursAndDisplacesTheirPixels) {
    FieldFixture water(64, 64);
    water.field.SetDampingShift(4);
    water.field.SetRefractionShift(4);
    water.Current(20, 20) = 1536;
    const std::vector<std::int16_t> before = water.CurrentCells();
    const std::vector<std::uint16_t> background = CodedBackground(64, 64);
    OutputFixture output(0, 0, 128, 64, 64);
    ASSERT_TRUE(Step(water, background, output));

    // 1536 summed, halved to 768, less 0, less 768 >> 4 = 48.
    std::vector<std::int16_t> expected(64 * 64, 0);
    for (std::int32_t cell : {20 * 64 + 19, 20 * 64 + 21, 19 * 64 + 20, 21 * 64 + 20}) {
        expected[static_cast<std::size_t>(cell)] = 720;
    }
    EXPECT_EQ(water.CurrentCells(), expected);
    EXPECT_EQ(water.PreviousCells(), before);
    // (20, 19) and (20, 21) look 96 rows away, outside the buffer, and keep their own pixels.
    // (19, 20) looks 48 pixels left, which wraps into the row above; (21, 20) 48 to the right.
    ExpectPicture(output, background, 64, 64, {{19, 20, 35, 19}, {21, 20, 5, 21}});
}

TEST_P(StepAndRefract, NeighboursAreSummedInTheOrderOfTheCellsPositionInItsGroup) {
    struct Case {
        std::int32_t k;
        std::int16_t up, down, left, right;
        std::int16_t next;  // with a damping count of 15 and a previous height of 0
    };
    // In any other position's order each of these sums saturates differently.
    const Case cases[] = {
        {0, 32767, 32767, -32768, 0, 16383},  // L U D R: -1, 32766, 32766
        {1, 32767, 32767, 10, -32768, 4},     // U D R L: 32767, -1, 9
        {2, 32767, 32767, 10, -32768, 4},
        {3, 32767, 32767, -32768, 10, 4},  // U D L R: 32767, -1, 9
        {0, 16384, 16384, 16384, 16384, 16383},
        {1, 16384, 16384, 16384, 16384, 16383},
        {3, -16384, -16384, -16384, -16385, -16383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " U " << c.up << " L " << c.left);
        FieldFixture water(16, 5);
        water.field.SetDampingShift(15);
        const std::int32_t column = 4 + c.k;
        water.Current(column, 1) = c.up;
        water.Current(column, 3) = c.down;
        water.Current(column - 1, 2) = c.left;
        water.Current(column + 1, 2) = c.right;
        const std::vector<std::uint16_t> background = CodedBackground(16, 5);
        OutputFixture output(0, 0, 32, 16, 5);
        ASSERT_TRUE(Step(water, background, output));
        EXPECT_EQ(water.Current(column, 2), c.next);
    }
}

TEST_P(StepAndRefract, DampingTakesAwayTheShiftedValueWithItsCountClamped) {
    // With flat current water the value before damping is 0 - previous, saturated.
    const std::int16_t previous[] = {-1, -15, 1, 17, -16, -32768, 32767, 0};
    struct Case {
        std::int32_t shift;
        std::int16_t next[8];
    };
    const Case cases[] = {
        {4, {1, 15, 0, -15, 15, 30720, -30719, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {15, {1, 15, 0, -16, 16, 32767, -32766, 0}},
        {20, {1, 15, 0, -16, 16, 32767, -32766, 0}},
        {-1, {1, 15, 0, -16, 16, 32767, -32766, 0}},
        {INT32_MIN, {1, 15, 0, -16, 16, 32767, -32766, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        FieldFixture water(8, 3);
        water.field.SetDampingShift(c.shift);
        for (std::int32_t column = 0; column < 8; ++column) {
            water.Previous(column, 1) = previous[column];
        }
        const std::vector<std::uint16_t> background = CodedBackground(8, 3);
        OutputFixture output(0, 0, 16, 8, 3);
        ASSERT_TRUE(Step(water, background, output));
        for (std::int32_t column = 0; column < 8; ++column) {
            EXPECT_EQ(water.Current(column, 1), c.next[column]) << column;
        }
    }
}

TEST_P(StepAndRefract, HorizontalOffsetsAreHalfTheSlopeRoundedDown) {
    FieldFixture water(32, 32);
    water.field.SetRefractionShift(0);
    water.Current(10, 10) = 1;
    water.Current(20, 20) = 2;
    water.Current(5, 25) = 3;
    const std::vector<std::uint16_t> background = CodedBackground(32, 32);
    OutputFixture output(0, 0, 64, 32, 32);
    ASSERT_TRUE(Step(water, background, output));
    ExpectPicture(output, background, 32, 32,
                  {// dx = 1 (at 11, 10) keeps its pixel, dx = -1 takes the one to its left.
                   {9, 10, 8, 10},
                   {10, 9, 10, 8},
                   {10, 11, 10, 12},
                   // dx = 2 and -2 move a pixel; dy = 2 and -2 move two rows.
                   {21, 20, 22, 20},
                   {19, 20, 18, 20},
                   {20, 19, 20, 17},
                   {20, 21, 20, 23},
                   // dx = 3 moves one pixel, dx = -3 two.
                   {6, 25, 7, 25},
                   {4, 25, 2, 25},
                   {5, 24, 5, 21},
                   {5, 26, 5, 29}});
}

TEST_P(StepAndRefract, RefractionCountsOutside0To15ActAs15) {
    for (std::int32_t shift : {15, 16, 20, 64, -1, INT32_MIN}) {
        SCOPED_TRACE(shift);
        FieldFixture water(64, 64);
        water.field.SetRefractionShift(shift);
        water.Current(20, 20) = 1536;
        const std::vector<std::uint16_t> background = CodedBackground(64, 64);
        OutputFixture output(0, 0, 128, 64, 64);
        ASSERT_TRUE(Step(water, background, output));
        // Slopes become 0 or -1: one row up above the bump, one pixel left beside it.
        ExpectPicture(output, background, 64, 64, {{20, 19, 20, 18}, {19, 20, 18, 20}});
    }
}

TEST_P(StepAndRefract, OnlyGroupsWhoseFirstColumnLiesInTheRegionAreRefracted) {
    // A ramp along every row: each inner cell looks one pixel to its left.
    FieldFixture water(16, 6);
    water.field.SetRefractionShift(0);
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t column = 0; column < 16; ++column) {
            water.Current(column, row) = static_cast<std::int16_t>(column);
        }
    }
    const std::vector<std::uint16_t> background = CodedBackground(16, 6);
    struct Case {
        std::int32_t y0, h;
    };
    for (const Case& c : {Case{0, 6}, Case{2, 2}}) {
        SCOPED_TRACE(c.y0);
        FieldFixture stepped(water);
        // Output pixel (c, r) is field cell (c, r): x0 = outX = 2, y0 = outY.
        OutputFixture output(0, 0, 32, 16, 6);
        ASSERT_TRUE(stepped.field.StepAndRefractWith(Kernel(), background.data(), 2, c.y0, 8, c.h,
                                                     output.Pixels(), 2, c.y0, 32));
        for (std::int32_t row = 0; row < 6; ++row) {
            for (std::int32_t column = 0; column < 16; ++column) {
                SCOPED_TRACE(testing::Message() << column << ", " << row);
                const bool inRegion = column >= 2 && column <= 9 && row >= c.y0 && row < c.y0 + c.h;
                if (!inRegion) {
                    EXPECT_TRUE(output.Untouched(column, row));
                    continue;
                }
                const bool refracted = column >= 4 && column <= 7 && row >= 1 && row <= 4;
                EXPECT_EQ(
                    output.Pixel(column, row),
                    background[static_cast<std::size_t>(row * 16 + column - (refracted ? 1 : 0))]);
            }
        }
        EXPECT_TRUE(output.MarginsIntact());
    }
}

TEST_P(StepAndRefract, NeighboursWrapAlongTheFlatBufferExceptBeforeTheFirstCell) {
    FieldFixture water(16, 8);
    water.field.SetDampingShift(4);
    water.Current(15, 3) = 1000;  // last column of row 3: left neighbour of (0, 4)
    water.Current(0, 6) = 1000;   // first column of row 6: right neighbour of (15, 5)
    // Row 0 is not flat here; its last cell still is not the first cell's left neighbour.
    water.Current(15, 0) = 1000;
    const std::vector<std::uint16_t> background = CodedBackground(16, 8);
    OutputFixture output(0, 0, 32, 16, 8);
    ASSERT_TRUE(Step(water, background, output));
    // 1000 halved to 500, less 500 >> 4 = 31.
    EXPECT_EQ(water.Current(0, 4), 469);
    EXPECT_EQ(water.Current(15, 5), 469);
    EXPECT_EQ(water.Current(0, 1), 0);
    EXPECT_EQ(water.Current(15, 1), 469);  // row 0's cell is above it
}

TEST_P(StepAndRefract, TheOuterRowsKeepTheirHeightsAndThePlainBackground) {
    std::mt19937 random(7);
    FieldFixture water(24, 7);
    watertest::FillExtremeHeights(water.field.current, water.field.cellCount, random);
    watertest::FillExtremeHeights(water.field.previous, water.field.cellCount, random);
    water.field.SetRefractionShift(0);
    const std::vector<std::int16_t> oldPrevious = water.PreviousCells();
    const std::vector<std::uint16_t> background = CodedBackground(24, 7);
    OutputFixture output(0, 0, 48, 24, 7);
    ASSERT_TRUE(Step(water, background, output));
    for (std::int32_t column = 0; column < 24; ++column) {
        for (std::int32_t row : {0, 6}) {
            EXPECT_EQ(water.Current(column, row),
                      oldPrevious[static_cast<std::size_t>(row * 24 + column)]);
            EXPECT_EQ(output.Pixel(column, row),
                      background[static_cast<std::size_t>(row * 24 + column)]);
        }
    }
}

TEST_P(StepAndRefract, RefusesFieldsAndRegionsOutsideItsLimitsAndTouchesNothing) {
    struct FieldCase {
        std::int32_t width, height;
    };
    for (const FieldCase& f :
         {FieldCase{0, 0}, FieldCase{0, 5}, FieldCase{4, 2}, FieldCase{8, 1}, FieldCase{8, 0}}) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        std::vector<std::int16_t> first(static_cast<std::size_t>(f.width * f.height) + 1);
        std::vector<std::int16_t> second(first.size());
        WaterField field;
        ASSERT_TRUE(field.Init(f.width, f.height, first.data(), second.data()));
        const std::vector<std::uint16_t> background(first.size(), 0x1234);
        std::vector<std::uint16_t> picture(64, 0xBEEF);
        EXPECT_FALSE(field.StepAndRefractWith(Kernel(), background.data(), 0, 0, f.width, f.height,
                                              picture.data(), 0, 0, 2 * f.width));
        EXPECT_FALSE(field.StepAndRefract(background.data(), 0, 0, 4, 1, picture.data(), 0, 0, 8));
        EXPECT_EQ(picture, std::vector<std::uint16_t>(64, 0xBEEF));
        EXPECT_EQ(field.current, first.data());
    }

    FieldFixture water(16, 8);
    water.Current(5, 5) = 99;
    const std::vector<std::uint16_t> background = CodedBackground(16, 8);
    struct RegionCase {
        std::int32_t x0, y0, w, h;
    };
    for (const RegionCase& r :
         {RegionCase{-4, 0, 8, 8}, RegionCase{0, -1, 8, 8}, RegionCase{0, 0, 0, 8},
          RegionCase{0, 0, 6, 8}, RegionCase{0, 0, -4, 8}, RegionCase{0, 0, 16, 0},
          RegionCase{4, 0, 16, 8}, RegionCase{0, 4, 16, 5}, RegionCase{4, 0, INT32_MAX - 3, 8},
          RegionCase{0, 4, 16, INT32_MAX}, RegionCase{INT32_MIN, 0, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << r.x0 << ", " << r.y0 << ", " << r.w << ", " << r.h);
        OutputFixture output(0, 0, 32, 16, 8);
        EXPECT_FALSE(water.field.StepAndRefractWith(Kernel(), background.data(), r.x0, r.y0, r.w,
                                                    r.h, output.Pixels(), 0, 0, 32));
        EXPECT_EQ(output.bytes, OutputFixture(0, 0, 32, 16, 8).bytes);
        EXPECT_EQ(water.Current(5, 5), 99);
    }
    OutputFixture output(0, 0, 32, 16, 8);
    EXPECT_FALSE(
        water.field.StepAndRefractWith(Kernel(), nullptr, 0, 0, 16, 8, output.Pixels(), 0, 0, 32));
    EXPECT_FALSE(water.field.StepAndRefractWith(Kernel(), background.data(), 0, 0, 16, 8, nullptr,
                                                0, 0, 32));
    EXPECT_EQ(water.Current(5, 5), 99);
    EXPECT_FALSE(WaterField{}.StepAndRefractWith(Kernel(), background.data(), 0, 0, 4, 1,
                                                 output.Pixels(), 0, 0, 32));
}

}  // namespace

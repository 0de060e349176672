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

TEST(LightOnWater, ALightMovesEachChannelTowardTheSunsColourByItsShareRounded) {
    struct Case {
        std::uint16_t pixel;
        std::int16_t shade;
        std::uint16_t lit;
    };
    // 0x8410 is red 16, green 32, blue 16; the sun's colour is red 31, green 61, blue 25, so a
    // blue beyond it falls toward it.
    for (const Case& c :
         {Case{0x8410, 0, 0x8410}, Case{0x8410, 32, 0xC5F5}, Case{0x8410, 64, 0xFFB9},
          Case{0x0000, 64, 0xFFB9}, Case{0xFFFF, 64, 0xFFB9}, Case{0xFFFF, 0, 0xFFFF},
          Case{0x001F, 1, 0x003F}, Case{0x001F, 12, 0x317E}, Case{0x0000, 1, 0x0020}}) {
        EXPECT_EQ(water::LitPixel(c.pixel, c.shade), c.lit)
            << std::hex << c.pixel << " shade " << std::dec << c.shade;
    }
}

TEST(LightOnWater, TheSlopeTowardTheLightAndTheCurvatureCancelEveryTwoPixelPattern) {
    // Light from the upper left: water rising to the right, downwards or down the diagonal
    // faces it; the diagonal weighs as much as the other two together.
    EXPECT_GT(water::LightSlope(0, 0, -3), 0);
    EXPECT_GT(water::LightSlope(0, -3, 0), 0);
    EXPECT_GT(water::LightSlope(3, 0, 0), 0);
    EXPECT_EQ(water::LightSlope(2, 1, 1), 0);
    EXPECT_EQ(water::LightSlope(0, 0, 0), 0);
    EXPECT_EQ(water::LightSlope(-32768, 32767, 32767), -32768);
    // (cell, up, down, left, right, right2, down2): a crest gathers the light, a trough spreads
    // it, flat or evenly sloping water does neither; the checker, stripes across and stripes
    // down give 0 at any height.
    const auto curvature = [](std::int16_t cell, std::int16_t up, std::int16_t down,
                              std::int16_t left, std::int16_t right, std::int16_t right2,
                              std::int16_t down2) {
        return water::LightCurvature(cell, up, down, left, right, right2, down2, 0);
    };
    EXPECT_GT(curvature(100, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_GT(curvature(0, -50, 0, -50, 0, 0, 0), 0);
    EXPECT_LT(curvature(-100, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(curvature(7, 7, 7, 7, 7, 7, 7), 0);
    EXPECT_EQ(curvature(10, 0, 20, 0, 20, 30, 30), 0);
    // (Within the range where no difference saturates.)
    for (const std::int16_t a : std::initializer_list<std::int16_t>{1, 300, 16000}) {
        const auto b = static_cast<std::int16_t>(-a);
        EXPECT_EQ(curvature(a, b, b, b, b, a, a), 0) << a;  // the checker
        EXPECT_EQ(curvature(a, a, a, b, b, a, a), 0) << a;  // stripes across
        EXPECT_EQ(curvature(a, b, b, a, a, a, a), 0) << a;  // stripes down
    }
    EXPECT_EQ(water::LightCurvature(1600, 0, 0, 0, 0, 0, 0, 4), 200);
}

TEST(LightOnWater, TheLightOnlyBrightensGrowsWithCurvatureSlopeAndStrengthAndStaysBelowWhite) {
    const std::int16_t weight = water::LightWeight(water::kDefaultLightStrength);
    // Nothing where the water spreads the light or turns away from it: no dark side.
    for (const std::int16_t away : std::initializer_list<std::int16_t>{-32768, -500, -30, -1, 0}) {
        EXPECT_EQ(water::SunShade(away, away, weight), 0) << away;
        EXPECT_EQ(water::SunShade(away, 0, weight), 0) << away;
        EXPECT_EQ(water::SunShade(0, away, weight), 0) << away;
    }
    // Gentle curvature and slopes (the fine ripple inside a ring) stay unlit.
    EXPECT_EQ(water::SunShade(water::kCausticFrom, water::kGlintFrom, weight), 0);
    std::int16_t last = 0;
    for (std::int16_t curvature = 0; curvature < 400; ++curvature) {
        const std::int16_t shade = water::SunShade(curvature, 0, weight);
        EXPECT_GE(shade, last) << curvature;
        EXPECT_LE(shade, water::kWhitestLight) << curvature;
        last = shade;
    }
    EXPECT_EQ(last, water::kWhitestLight);
    EXPECT_EQ(water::SunShade(32767, 32767, weight), water::kWhitestLight);
    // A glint rises faster than a caustic: sharp and small.
    EXPECT_GT(water::SunShade(0, water::kGlintFrom + 8, weight),
              water::SunShade(water::kCausticFrom + 8, 0, weight));
    // Each stronger light is brighter where the light is soft; unknown strengths act as 3.
    for (std::int32_t strength = water::kFaintestLight; strength < water::kBrightestLight;
         ++strength) {
        EXPECT_LT(water::SunShade(20, 0, water::LightWeight(strength)),
                  water::SunShade(20, 0, water::LightWeight(strength + 1)))
            << strength;
    }
    EXPECT_EQ(water::LightWeight(water::kDefaultLightStrength), 16);
    for (const std::int32_t unknown : {0, 6, -1, 1000}) {
        EXPECT_EQ(water::LightWeight(unknown), weight) << unknown;
    }
}

// On a mid-grey picture the refraction alone shows nothing; lit, a raised cell gathers the light
// on it and beside it toward the light, and no pixel anywhere is darker than the grey, in both
// forms of the pass and at every strength.
TEST_P(StepAndRefract, LightBrightensTheCrestsWhereRefractionAloneShowsNothingAndDarkensNothing) {
    constexpr std::uint16_t kGrey = 0x8410;
    const std::vector<std::uint16_t> background(64 * 64, kGrey);
    const std::vector<std::uint32_t> expanded(background.size(), XrgbFromRgb565(kGrey));
    std::int32_t lastBrightness = 0;
    for (const std::int32_t light : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "light " << light);
        FieldFixture water(64, 64);
        water.field.SetRefractionShift(4);
        water.field.SetLightOnWater(light != 0);
        water.field.SetLightStrength(light);
        // Low enough that the brightest strengths still differ beside the crest.
        water.Current(20, 20) = 320;
        FieldFixture water32(water);
        OutputFixture output(0, 0, 128, 64, 64);
        ASSERT_TRUE(Step(water, background, output));
        OutputFixture output32(0, 0, 256, 64, 64, 4);
        std::vector<RowChange> notes(64);
        ASSERT_TRUE(water32.field.StepAndRefractXrgbWith(
            Kernel(), background.data(), 0, 0, 64, 64,
            XrgbTarget{expanded.data(), output32.XrgbPixels(), 0, 0, 256, notes.data()}));
        std::int32_t brightness = 0;
        for (std::int32_t row = 0; row < 64; ++row) {
            for (std::int32_t column = 0; column < 64; ++column) {
                const std::uint16_t shown = output.Pixel(column, row);
                // Every channel of the grey lies below the sun's: lit, each can only rise.
                ASSERT_GE(shown >> 11, kGrey >> 11) << column << ", " << row;
                ASSERT_GE(shown >> 5 & 0x3F, kGrey >> 5 & 0x3F) << column << ", " << row;
                ASSERT_GE(shown & 0x1F, kGrey & 0x1F) << column << ", " << row;
                brightness += (shown >> 5 & 0x3F) - (kGrey >> 5 & 0x3F);
                std::uint32_t shown32 = 0;
                std::memcpy(&shown32, output32.At(column, row), 4);
                ASSERT_EQ(shown32, XrgbFromRgb565(shown)) << column << ", " << row;
            }
        }
        // The crest, and the cells left of and above it, whose four-cell lines it ends.
        for (const auto& [column, row] :
             {std::pair{20, 20}, std::pair{19, 20}, std::pair{20, 19}}) {
            EXPECT_EQ(output.Pixel(column, row) > kGrey, light != 0) << column << ", " << row;
        }
        EXPECT_EQ(output.Pixel(40, 40), kGrey);
        EXPECT_EQ(output.Pixel(21, 21), kGrey);
        EXPECT_GT(brightness, light == 0 ? -1 : lastBrightness);
        lastBrightness = brightness;
    }
}

// The light measures its slopes and curvature by its own shift: on a mid-grey picture, where
// the displacement shows nothing, the refraction's shift changes nothing, and a smaller light
// shift brightens more.
TEST_P(StepAndRefract, TheLightReadsItsOwnShiftNotTheRefractions) {
    constexpr std::uint16_t kGrey = 0x8410;
    const std::vector<std::uint16_t> background(64 * 64, kGrey);
    auto litOutput = [&](std::int32_t refraction, std::int32_t lightShift) {
        FieldFixture water(64, 64);
        water.field.SetRefractionShift(refraction);
        water.field.SetLightShift(lightShift);
        water.field.SetLightOnWater(true);
        // Low enough that the light of the smallest shift is not held to its brightest.
        water.Current(20, 20) = 200;
        water.Current(40, 30) = -300;
        OutputFixture output(0, 0, 128, 64, 64);
        EXPECT_TRUE(Step(water, background, output));
        std::vector<std::uint16_t> pixels;
        for (std::int32_t row = 0; row < 64; ++row) {
            for (std::int32_t column = 0; column < 64; ++column) {
                pixels.push_back(output.Pixel(column, row));
            }
        }
        return pixels;
    };
    // The green channels' sum: lit, every channel of the grey can only rise.
    auto brightness = [](const std::vector<std::uint16_t>& pixels) {
        std::int32_t sum = 0;
        for (std::uint16_t pixel : pixels) {
            sum += pixel >> 5 & 0x3F;
        }
        return sum;
    };
    const std::vector<std::uint16_t> byFour = litOutput(4, 4);
    EXPECT_EQ(litOutput(6, 4), byFour);
    EXPECT_EQ(litOutput(2, 4), byFour);
    const std::vector<std::uint16_t> bySix = litOutput(4, 6);
    EXPECT_EQ(litOutput(6, 6), bySix);
    EXPECT_GT(brightness(byFour), brightness(bySix));
    EXPECT_GT(brightness(litOutput(6, 2)), brightness(byFour));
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

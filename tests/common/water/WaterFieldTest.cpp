#include "water/WaterField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/common/water/WaterTestSupport.h"

namespace {

using watertest::FieldFixture;

std::int32_t CellsHolding(const FieldFixture& water, std::int16_t value) {
    std::int32_t count = 0;
    for (std::int16_t cell : water.CurrentCells()) {
        count += cell == value ? 1 : 0;
    }
    return count;
}

TEST(WaterFieldInit, AcceptsWidthsThatAreMultiplesOfFourAndZeroesBothBuffers) {
    std::vector<std::int16_t> first(48, 7);
    std::vector<std::int16_t> second(48, -7);
    WaterField field;
    ASSERT_TRUE(field.Init(8, 6, first.data(), second.data()));
    EXPECT_EQ(field.current, first.data());
    EXPECT_EQ(field.previous, second.data());
    EXPECT_EQ(field.width, 8);
    EXPECT_EQ(field.height, 6);
    EXPECT_EQ(field.rowBytes, 16);
    EXPECT_EQ(field.twoRowBytes, 32);
    EXPECT_EQ(field.cellCount, 48);
    EXPECT_EQ(field.bufferBytes, 96);
    EXPECT_EQ(field.lastRowOffset, 80);
    EXPECT_EQ(field.dampingShift, 5);
    EXPECT_EQ(field.refractionShift, 3);
    EXPECT_EQ(field.lightShift, 3);
    EXPECT_EQ(first, std::vector<std::int16_t>(48, 0));
    EXPECT_EQ(second, std::vector<std::int16_t>(48, 0));

    // A later set-up restores the default shifts.
    field.SetDampingShift(8);
    field.SetRefractionShift(2);
    field.SetLightShift(7);
    ASSERT_TRUE(field.Init(4, 12, second.data(), first.data()));
    EXPECT_EQ(field.dampingShift, 5);
    EXPECT_EQ(field.refractionShift, 3);
    EXPECT_EQ(field.lightShift, 3);
    EXPECT_EQ(field.current, second.data());
}

TEST(WaterFieldInit, RefusesUnusableSizesAndChangesNothing) {
    std::vector<std::int16_t> first(64, 7);
    std::vector<std::int16_t> second(64, 7);
    std::vector<std::int16_t> kept(64, 0);
    struct Case {
        std::int32_t width, height;
        bool withBuffers;
    };
    for (const Case& c : {Case{6, 4, true}, Case{3, 4, true}, Case{-4, 4, true}, Case{-6, 4, true},
                          Case{8, -1, true}, Case{INT32_MIN, 4, true}, Case{65536, 65536, true},
                          Case{1 << 30, 0, true}, Case{8, 8, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        WaterField field;
        ASSERT_TRUE(field.Init(8, 8, kept.data(), kept.data()));
        field.SetDampingShift(9);
        EXPECT_FALSE(field.Init(c.width, c.height, c.withBuffers ? first.data() : nullptr,
                                c.withBuffers ? second.data() : nullptr));
        EXPECT_EQ(field.current, kept.data());
        EXPECT_EQ(field.width, 8);
        EXPECT_EQ(field.height, 8);
        EXPECT_EQ(field.cellCount, 64);
        EXPECT_EQ(field.bufferBytes, 128);
        EXPECT_EQ(field.dampingShift, 9);
        EXPECT_EQ(first, std::vector<std::int16_t>(64, 7));
        EXPECT_EQ(second, std::vector<std::int16_t>(64, 7));
    }
}

TEST(WaterFieldInit, EmptySizesAreAcceptedButCannotStep) {
    struct Case {
        std::int32_t width, height;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 10}, Case{8, 0}, Case{4, 2}, Case{8, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<std::int16_t> first(static_cast<std::size_t>(c.width * c.height) + 1, 3);
        std::vector<std::int16_t> second(first);
        WaterField field;
        ASSERT_TRUE(field.Init(c.width, c.height, first.data(), second.data()));
        EXPECT_FALSE(field.CanStep());
        field.StampDrop(0, 0, 5, 100);  // no inner rows (or no columns) to write
        EXPECT_EQ(std::count(first.begin(), first.end(), 100), 0);
        // The cell past the buffers is left alone.
        EXPECT_EQ(first.back(), 3);
        EXPECT_EQ(second.back(), 3);
    }
    WaterField field;
    EXPECT_TRUE(field.Init(0, 0, nullptr, nullptr));
    EXPECT_FALSE(WaterField{}.CanStep());
    FieldFixture smallest(4, 3);
    EXPECT_TRUE(smallest.field.CanStep());
}

TEST(WaterFieldShifts, AreStoredSignExtendedWithoutARangeTest) {
    WaterField field;
    for (std::int32_t value : {4, 0, -1, 20, INT32_MIN, INT32_MAX}) {
        field.SetDampingShift(value);
        field.SetRefractionShift(value);
        EXPECT_EQ(field.dampingShift, std::int64_t{value});
        EXPECT_EQ(field.refractionShift, std::int64_t{value});
        // The light follows the refraction unless set after it.
        EXPECT_EQ(field.lightShift, std::int64_t{value});
        field.SetLightShift(value ^ 1);
        EXPECT_EQ(field.lightShift, std::int64_t{value ^ 1});
        EXPECT_EQ(field.refractionShift, std::int64_t{value});
    }
}

TEST(StampDrop, RadiusTwoWritesTheThreeByThreeBlockOfCurrentOnly) {
    FieldFixture water(64, 64);
    water.field.StampDrop(10, 10, 2, 1536);
    for (std::int32_t row = 0; row < 64; ++row) {
        for (std::int32_t column = 0; column < 64; ++column) {
            const bool inBlock = column >= 9 && column <= 11 && row >= 9 && row <= 11;
            ASSERT_EQ(water.Current(column, row), inBlock ? 1536 : 0) << column << ", " << row;
        }
    }
    EXPECT_EQ(water.PreviousCells(), std::vector<std::int16_t>(64 * 64, 0));
}

TEST(StampDrop, DiscSizesFollowTheStrictDistanceTest) {
    const std::int32_t cells[] = {1, 9, 25, 45, 69, 109, 145};
    for (std::int32_t radius = 1; radius <= 7; ++radius) {
        FieldFixture water(32, 32);
        water.field.StampDrop(16, 16, radius, 1000);
        EXPECT_EQ(CellsHolding(water, 1000), cells[radius - 1]) << radius;
        // Symmetric about the centre although the loops are half-open.
        for (std::int32_t d = 0; d < radius; ++d) {
            EXPECT_EQ(water.Current(16 - d, 16), 1000);
            EXPECT_EQ(water.Current(16 + d, 16), 1000);
            EXPECT_EQ(water.Current(16, 16 - d), 1000);
            EXPECT_EQ(water.Current(16, 16 + d), 1000);
        }
        EXPECT_EQ(water.Current(16 - radius, 16), 0);
        EXPECT_EQ(water.Current(16 + radius, 16), 0);
    }
    FieldFixture water(32, 32);
    water.field.StampDrop(16, 16, 4, 1000);
    EXPECT_EQ(water.Current(13, 13), 0);  // a corner of the 7 x 7 block
    EXPECT_EQ(water.Current(14, 13), 1000);
}

TEST(StampDrop, IsClippedToColumnsOfTheFieldAndItsInnerRows) {
    FieldFixture water(16, 12);
    water.field.StampDrop(5, 1, 3, 900);  // its disc covers rows -1 to 3
    for (std::int32_t column = 0; column < 16; ++column) {
        EXPECT_EQ(water.Current(column, 0), 0);
    }
    EXPECT_EQ(CellsHolding(water, 900), 15);  // rows 1 to 3 of the 5 x 5 disc

    FieldFixture edge(16, 20);
    edge.field.StampDrop(0, 10, 3, 900);
    for (std::int32_t row = 0; row < 20; ++row) {
        for (std::int32_t column = 0; column < 16; ++column) {
            const bool written = column <= 2 && row >= 8 && row <= 12;
            ASSERT_EQ(edge.Current(column, row), written ? 900 : 0) << column << ", " << row;
        }
    }

    FieldFixture bottom(16, 8);
    bottom.field.StampDrop(15, 7, 2, 900);  // last column written, last row not
    EXPECT_EQ(bottom.Current(15, 6), 900);
    EXPECT_EQ(bottom.Current(14, 6), 900);
    EXPECT_EQ(bottom.Current(15, 7), 0);
    EXPECT_EQ(CellsHolding(bottom, 900), 2);
}

TEST(StampDrop, ReplacesWhateverTheCellsHoldAndKeepsTheLow16BitsOfTheWeight) {
    FieldFixture water(16, 16);
    water.Current(8, 8) = 32000;
    water.Current(9, 8) = -5;
    water.field.StampDrop(8, 8, 2, 1536);
    EXPECT_EQ(water.Current(8, 8), 1536);
    EXPECT_EQ(water.Current(9, 8), 1536);
    water.field.StampDrop(8, 8, 2, 768);
    EXPECT_EQ(water.Current(8, 8), 768);

    struct Case {
        std::int32_t weight;
        std::int16_t cell;
    };
    for (const Case& c : {Case{0x12345, 0x2345}, Case{0x18000, -32768}, Case{-1, -1},
                          Case{65535, -1}, Case{-32769, 32767}}) {
        water.field.StampDrop(4, 4, 1, c.weight);
        EXPECT_EQ(water.Current(4, 4), c.cell) << c.weight;
    }
}

TEST(StampDrop, NonPositiveRadiiAndFarDropsChangeNothing) {
    FieldFixture water(16, 16);
    struct Case {
        std::int32_t x, y, radius;
    };
    for (const Case& c :
         {Case{8, 8, 0}, Case{8, 8, -3}, Case{8, 8, INT32_MIN}, Case{-3, 8, 3}, Case{19, 8, 3},
          Case{8, 0, 1}, Case{8, 15, 1}, Case{INT32_MIN, 8, 5}, Case{INT32_MAX, INT32_MAX, 100}}) {
        water.field.StampDrop(c.x, c.y, c.radius, 1000);
        EXPECT_EQ(CellsHolding(water, 0), 256) << c.x << ", " << c.y << " r " << c.radius;
    }
    WaterField unset;
    unset.StampDrop(0, 0, 5, 1000);  // before set-up: nothing to write into
}

TEST(StampDrop, AHugeRadiusFillsTheInnerRowsAtOnce) {
    FieldFixture water(16, 10);
    water.field.StampDrop(8, 5, INT32_MAX, 1200);
    EXPECT_EQ(CellsHolding(water, 1200), 16 * 8);
    water.field.StampDrop(INT32_MIN, INT32_MIN, INT32_MAX, 700);  // too far even for that
    EXPECT_EQ(CellsHolding(water, 1200), 16 * 8);
}

}  // namespace

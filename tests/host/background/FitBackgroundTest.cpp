#include "background/FitBackground.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using PixelCode = std::function<std::uint16_t(std::int32_t column, std::int32_t row)>;

void Paint(Surface& surface, const PixelCode& code) {
    for (std::int32_t row = 0; row < surface.height; ++row) {
        for (std::int32_t column = 0; column < surface.width; ++column) {
            surface.Row(row)[column] = code(column, row);
        }
    }
}

std::uint16_t ColumnCode(std::int32_t column, std::int32_t) {
    return static_cast<std::uint16_t>(column);
}
std::uint16_t RowCode(std::int32_t, std::int32_t row) {
    return static_cast<std::uint16_t>(row);
}
std::uint16_t CellCode(std::int32_t column, std::int32_t row) {
    return static_cast<std::uint16_t>(row * 256 + column + 1);
}

struct Fitted {
    Surface background;
    Surface output;
};

// Fits a picture painted with code; the result is checked to be field-sized with output equal
// to background.
void Fit(std::int32_t pictureWidth, std::int32_t pictureHeight, const PixelCode& code,
         std::int32_t fieldWidth, std::int32_t fieldHeight, Fitted& fitted) {
    Surface picture;
    ASSERT_TRUE(picture.Create(pictureWidth, pictureHeight));
    Paint(picture, code);
    ASSERT_TRUE(FitBackground(picture, fitted.background, fitted.output, fieldWidth, fieldHeight));
    ASSERT_EQ(fitted.background.width, fieldWidth);
    ASSERT_EQ(fitted.background.height, fieldHeight);
    ASSERT_EQ(fitted.output.width, fieldWidth);
    ASSERT_EQ(fitted.output.height, fieldHeight);
    for (std::int32_t row = 0; row < fieldHeight; ++row) {
        for (std::int32_t column = 0; column < fieldWidth; ++column) {
            ASSERT_EQ(fitted.output.Row(row)[column], fitted.background.Row(row)[column])
                << column << ", " << row;
        }
    }
}

// The snapshot of a 1366-pixel display in the 1368-wide field: the factor 1368 / 1366 in single
// precision doubles columns 0 and 684 and stretches the last source column to the edge.
TEST(FitBackground, SnapshotWidenedByTwoColumns) {
    Fitted columns;
    Fit(1366, 768, ColumnCode, 1368, 768, columns);
    const Surface& background = columns.background;
    EXPECT_EQ(background.Row(0)[0], 0);
    EXPECT_EQ(background.Row(0)[1], 0);
    EXPECT_EQ(background.Row(0)[2], 1);
    EXPECT_EQ(background.Row(0)[683], 682);
    EXPECT_EQ(background.Row(0)[684], 683);
    EXPECT_EQ(background.Row(0)[685], 683);
    EXPECT_EQ(background.Row(0)[686], 684);
    EXPECT_EQ(background.Row(767)[1366], 1364);
    EXPECT_EQ(background.Row(767)[1367], 1365);
    // Every source column shows, in order, each at most twice.
    for (std::int32_t column = 1; column < 1368; ++column) {
        const int step = background.Row(400)[column] - background.Row(400)[column - 1];
        ASSERT_TRUE(step == 0 || step == 1) << column;
    }

    Fitted rows;
    Fit(1366, 768, RowCode, 1368, 768, rows);
    for (std::int32_t row = 0; row < 768; ++row) {
        ASSERT_EQ(rows.background.Row(row)[0], row);
        ASSERT_EQ(rows.background.Row(row)[1367], row);
    }
}

TEST(FitBackground, SingleFactorDecidesExactFractions) {
    // 1024 / 1280 is 0.800000011920929 in single precision: column 4 lies just below 5 / 0.8.
    Fitted fitted;
    Fit(1280, 3, ColumnCode, 1024, 3, fitted);
    EXPECT_EQ(fitted.background.Row(1)[4], 4);
    EXPECT_EQ(fitted.background.Row(1)[5], 6);
    EXPECT_EQ(fitted.background.Row(1)[0], 0);
    EXPECT_EQ(fitted.background.Row(1)[1023], 1278);
}

TEST(FitBackground, PictureOfTheFieldSizeIsCopied) {
    Fitted fitted;
    Fit(21, 13, CellCode, 21, 13, fitted);
    for (std::int32_t row = 0; row < 13; ++row) {
        for (std::int32_t column = 0; column < 21; ++column) {
            ASSERT_EQ(fitted.background.Row(row)[column], CellCode(column, row));
        }
    }
}

struct ScaleCase {
    std::int32_t pictureWidth, pictureHeight, fieldWidth, fieldHeight;
    // The source pixel that destination (column, row) shows.
    std::int32_t (*sourceColumn)(std::int32_t);
    std::int32_t (*sourceRow)(std::int32_t);
};

std::int32_t Twice(std::int32_t index) {
    return 2 * index;
}
std::int32_t Half(std::int32_t index) {
    return index / 2;
}

TEST(FitBackground, WholeNumberScales) {
    const ScaleCase cases[] = {
        {42, 26, 21, 13, Twice, Twice},  // twice the field: every second pixel
        {20, 15, 40, 30, Half, Half},    // half the field: 2 x 2 blocks
        {40, 26, 20, 26, Twice, [](std::int32_t row) { return row; }},
    };
    for (const ScaleCase& scale : cases) {
        SCOPED_TRACE(testing::Message() << scale.pictureWidth << "x" << scale.pictureHeight
                                        << " to " << scale.fieldWidth << "x" << scale.fieldHeight);
        Fitted fitted;
        Fit(scale.pictureWidth, scale.pictureHeight, CellCode, scale.fieldWidth, scale.fieldHeight,
            fitted);
        for (std::int32_t row = 0; row < scale.fieldHeight; ++row) {
            for (std::int32_t column = 0; column < scale.fieldWidth; ++column) {
                ASSERT_EQ(fitted.background.Row(row)[column],
                          CellCode(scale.sourceColumn(column), scale.sourceRow(row)))
                    << column << ", " << row;
            }
        }
    }
}

TEST(FitBackground, SurfacesThatCannotBeMadeOrAnEmptyPictureFail) {
    Surface picture;
    ASSERT_TRUE(picture.Create(8, 8));
    Paint(picture, CellCode);
    const std::int32_t sizes[][2] = {{-4, 8}, {8, -1}, {INT32_MAX, 2}};
    for (const auto& size : sizes) {
        Surface background;
        Surface output;
        EXPECT_FALSE(FitBackground(picture, background, output, size[0], size[1]))
            << size[0] << "x" << size[1];
        EXPECT_EQ(output.pixels, nullptr);
    }

    // Nothing to resample: the clamp would land on index -1.
    Surface empty;
    Surface background;
    Surface output;
    EXPECT_FALSE(FitBackground(empty, background, output, 8, 8));
    EXPECT_EQ(background.pixels, nullptr);
    EXPECT_EQ(output.pixels, nullptr);
}

}  // namespace

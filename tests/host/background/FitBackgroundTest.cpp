#include "background/FitBackground.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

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

// Fits into parts and checks the output equals the background.
void FitParts(std::int32_t pictureWidth, std::int32_t pictureHeight, const PixelCode& code,
              std::int32_t fieldWidth, std::int32_t fieldHeight,
              std::initializer_list<PixelRect> rects, Fitted& fitted) {
    Surface picture;
    ASSERT_TRUE(picture.Create(pictureWidth, pictureHeight));
    Paint(picture, code);
    RectList parts;
    for (const PixelRect& rect : rects) {
        ASSERT_TRUE(parts.Append(rect));
    }
    ASSERT_TRUE(FitBackgroundToParts(picture, fitted.background, fitted.output, fieldWidth,
                                     fieldHeight, parts));
    ASSERT_EQ(fitted.background.width, fieldWidth);
    ASSERT_EQ(fitted.background.height, fieldHeight);
    for (std::int32_t row = 0; row < fieldHeight; ++row) {
        ASSERT_EQ(std::memcmp(fitted.output.Row(row), fitted.background.Row(row),
                              static_cast<std::size_t>(2 * fieldWidth)),
                  0)
            << "row " << row;
    }
}

// The pixels of a rectangle of the background equal those of a whole fitted surface.
void ExpectRectShows(const Surface& background, const PixelRect& rect, const Surface& fitted) {
    ASSERT_EQ(fitted.width, rect.right - rect.left);
    ASSERT_EQ(fitted.height, rect.bottom - rect.top);
    for (std::int32_t row = 0; row < fitted.height; ++row) {
        for (std::int32_t column = 0; column < fitted.width; ++column) {
            ASSERT_EQ(background.Row(rect.top + row)[rect.left + column], fitted.Row(row)[column])
                << "part pixel " << column << ", " << row;
        }
    }
}

// One part over the whole field is the single-monitor fit, byte for byte, at every scale.
TEST(FitBackgroundToParts, OneWholePartIsTheSingleMonitorFit) {
    const std::int32_t sizes[][4] = {
        {1366, 768, 1368, 768}, {1280, 3, 1024, 3}, {21, 13, 21, 13},
        {42, 26, 21, 13},       {20, 15, 40, 30},   {683, 384, 2392, 768},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message()
                     << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3]);
        Fitted single;
        Fit(size[0], size[1], CellCode, size[2], size[3], single);
        Fitted parts;
        FitParts(size[0], size[1], CellCode, size[2], size[3], {{0, 0, size[2], size[3]}}, parts);
        ExpectRectShows(parts.background, {0, 0, size[2], size[3]}, single.background);
    }
}

// Side by side, of different heights: each monitor shows the whole picture as a single monitor
// of its size would; the field outside every part is black.
TEST(FitBackgroundToParts, EachPartShowsThePictureFittedToItAlone) {
    const PixelRect left{0, 0, 1366, 768};
    const PixelRect right{1366, 0, 2392, 600};
    Fitted parts;
    FitParts(683, 384, CellCode, 2392, 768, {left, right}, parts);
    for (const PixelRect& part : {left, right}) {
        Fitted single;
        Fit(683, 384, CellCode, part.right - part.left, part.bottom - part.top, single);
        ExpectRectShows(parts.background, part, single.background);
    }
    for (std::int32_t row = 600; row < 768; ++row) {
        for (std::int32_t column = 1366; column < 2392; ++column) {
            ASSERT_EQ(parts.background.Row(row)[column], 0) << column << ", " << row;
        }
    }
}

TEST(FitBackgroundToParts, PartsReachingBeyondTheFieldAreClippedNoPartsLeaveItBlack) {
    // Clipped to (0, 2)-(12, 8) and fitted there.
    Fitted clipped;
    FitParts(6, 3, CellCode, 12, 8, {{-5, 2, 30, 40}, {20, 0, 40, 8}}, clipped);
    Fitted single;
    Fit(6, 3, CellCode, 12, 6, single);
    ExpectRectShows(clipped.background, {0, 2, 12, 8}, single.background);
    EXPECT_EQ(clipped.background.Row(0)[11], 0);
    EXPECT_EQ(clipped.background.Row(1)[0], 0);

    Fitted none;
    FitParts(6, 3, CellCode, 12, 8, {}, none);
    for (std::int32_t row = 0; row < 8; ++row) {
        for (std::int32_t column = 0; column < 12; ++column) {
            ASSERT_EQ(none.background.Row(row)[column], 0);
        }
    }

    Surface empty;
    RectList parts;
    ASSERT_TRUE(parts.Append({0, 0, 8, 8}));
    EXPECT_FALSE(FitBackgroundToParts(empty, none.background, none.output, 8, 8, parts));
}

// The main monitor's part of a snapshot: its pixels from the part's corner, clipped to the
// picture; a part beside the picture gives nothing.
TEST(CopyPicturePart, CopiesThePartClippedToThePicture) {
    Surface picture;
    ASSERT_TRUE(picture.Create(10, 6));
    Paint(picture, CellCode);
    const struct {
        PixelRect rect;
        PixelRect copied;  // in picture pixels
    } cases[] = {
        {{3, 1, 8, 5}, {3, 1, 8, 5}},
        {{0, 0, 10, 6}, {0, 0, 10, 6}},
        {{-4, 2, 4, 20}, {0, 2, 4, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << ", " << c.rect.top);
        Surface part;
        ASSERT_TRUE(CopyPicturePart(picture, c.rect, part));
        ASSERT_EQ(part.width, c.copied.right - c.copied.left);
        ASSERT_EQ(part.height, c.copied.bottom - c.copied.top);
        for (std::int32_t row = 0; row < part.height; ++row) {
            for (std::int32_t column = 0; column < part.width; ++column) {
                ASSERT_EQ(part.Row(row)[column],
                          CellCode(c.copied.left + column, c.copied.top + row));
            }
        }
    }
    Surface part;
    EXPECT_FALSE(CopyPicturePart(picture, {10, 0, 20, 6}, part));
    EXPECT_FALSE(CopyPicturePart(picture, {2, -5, 8, 0}, part));
    EXPECT_EQ(part.pixels, nullptr);
    Surface empty;
    EXPECT_FALSE(CopyPicturePart(empty, {0, 0, 4, 4}, part));
}

struct LayoutCase {
    const char* name;
    std::vector<PixelRect> monitors;
    PixelRect client;
    std::int32_t fieldWidth, fieldHeight;
    std::vector<PixelRect> parts;
};

using Corners = std::array<std::int32_t, 4>;

Corners CornersOf(const PixelRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

TEST(MonitorPartsOfField, EachMonitorsShareOfTheClientInFieldPixels) {
    const LayoutCase cases[] = {
        {"one monitor: the whole field, rounding columns included",
         {{0, 0, 1366, 768}},
         {0, 0, 1366, 768},
         1368,
         768,
         {{0, 0, 1368, 768}}},
        {"side by side",
         {{0, 0, 1366, 768}, {1366, 0, 2390, 768}},
         {0, 0, 2390, 768},
         2392,
         768,
         {{0, 0, 1366, 768}, {1366, 0, 2392, 768}}},
        {"second monitor left of the primary: negative origin",
         {{0, 0, 1366, 768}, {-1024, 0, 0, 768}},
         {-1024, 0, 1366, 768},
         2392,
         768,
         {{1024, 0, 2392, 768}, {0, 0, 1024, 768}}},
        {"different heights: a corner outside every monitor",
         {{0, 0, 1366, 768}, {1366, 0, 2390, 600}},
         {0, 0, 2390, 768},
         2392,
         768,
         {{0, 0, 1366, 768}, {1366, 0, 2392, 600}}},
        {"taller primary, a monitor above and to its left",
         {{0, 0, 1280, 1024}, {-1024, -300, 0, 468}},
         {-1024, -300, 1280, 1024},
         2304,
         1324,
         {{1024, 300, 2304, 1324}, {0, 0, 1024, 768}}},
        {"a preview inside one monitor of two",
         {{0, 0, 1366, 768}, {1366, 0, 2390, 768}},
         {1500, 100, 1653, 212},
         156,
         112,
         {{0, 0, 156, 112}}},
        {"a window across a monitor's edge: only the share it covers",
         {{0, 0, 1366, 768}, {1366, 0, 2390, 768}},
         {1300, 0, 1400, 768},
         100,
         768,
         {{0, 0, 66, 768}, {66, 0, 100, 768}}},
        {"extreme coordinates do not overflow",
         {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
         {0, 0, 10, 10},
         12,
         10,
         {{0, 0, 12, 10}}},
        {"an empty client area has no parts", {{0, 0, 1366, 768}}, {5, 5, 5, 9}, 0, 4, {}},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        RectList monitors;
        for (const PixelRect& monitor : layout.monitors) {
            ASSERT_TRUE(monitors.Append(monitor));
        }
        RectList parts;
        ASSERT_TRUE(parts.Append({1, 2, 3, 4}));  // cleared first
        ASSERT_TRUE(MonitorPartsOfField(monitors, layout.client, layout.fieldWidth,
                                        layout.fieldHeight, parts));
        std::vector<Corners> found;
        for (std::int32_t i = 0; i < parts.Size(); ++i) {
            found.push_back(CornersOf(parts[i]));
        }
        std::vector<Corners> expected;
        for (const PixelRect& part : layout.parts) {
            expected.push_back(CornersOf(part));
        }
        EXPECT_EQ(found, expected);
    }
}

}  // namespace

// Folder mode on three monitors with two pictures: each part shows its own picture fitted to it
// alone, and the third part the first picture again.
TEST(FitPicturesToParts, EachPartShowsItsOwnPictureInTurn) {
    Surface first;
    Surface second;
    ASSERT_TRUE(first.Create(40, 30));
    ASSERT_TRUE(second.Create(17, 9));
    Paint(first, CellCode);
    Paint(second, [](std::int32_t column, std::int32_t row) {
        return static_cast<std::uint16_t>(0x8000 | (row * 64 + column));
    });
    const PixelRect parts[] = {{0, 0, 64, 48}, {64, 0, 100, 30}, {100, 0, 132, 48}};
    RectList partList;
    for (const PixelRect& part : parts) {
        ASSERT_TRUE(partList.Append(part));
    }
    const Surface* pictures[] = {&first, &second};
    Fitted fitted;
    ASSERT_TRUE(
        FitPicturesToParts(pictures, 2, fitted.background, fitted.output, 132, 48, partList));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Surface& picture = i == 1 ? second : first;
        Fitted single;
        ASSERT_TRUE(FitBackground(picture, single.background, single.output,
                                  parts[i].right - parts[i].left, parts[i].bottom - parts[i].top));
        ExpectRectShows(fitted.background, parts[i], single.background);
    }
    EXPECT_EQ(std::memcmp(fitted.output.pixels, fitted.background.pixels,
                          static_cast<std::size_t>(fitted.background.stride * 48)),
              0);

    // No picture, or an empty one among them, fits nothing.
    Surface empty;
    const Surface* withEmpty[] = {&first, &empty};
    Fitted none;
    EXPECT_FALSE(FitPicturesToParts(withEmpty, 2, none.background, none.output, 132, 48, partList));
    EXPECT_FALSE(FitPicturesToParts(pictures, 0, none.background, none.output, 132, 48, partList));
    EXPECT_EQ(none.background.pixels, nullptr);
}

namespace {

TEST(ShrinkPicture, EachSideShrinksOnItsOwnToTheBound) {
    Surface picture;
    ASSERT_TRUE(picture.Create(40, 30));
    Paint(picture, CellCode);
    ASSERT_TRUE(ShrinkPicture(picture, 20, 100));
    ASSERT_EQ(picture.width, 20);
    ASSERT_EQ(picture.height, 30);
    for (std::int32_t row = 0; row < 30; ++row) {
        for (std::int32_t column = 0; column < 20; ++column) {
            ASSERT_EQ(picture.Row(row)[column], CellCode(2 * column, row)) << column << ", " << row;
        }
    }
    // Fitting the kept copy to a field it can fill gives what fitting the original gives.
    Surface original;
    ASSERT_TRUE(original.Create(40, 30));
    Paint(original, CellCode);
    Fitted fromOriginal;
    Fitted fromShrunk;
    ASSERT_TRUE(FitBackground(original, fromOriginal.background, fromOriginal.output, 20, 15));
    ASSERT_TRUE(FitBackground(picture, fromShrunk.background, fromShrunk.output, 20, 15));
    for (std::int32_t row = 0; row < 15; ++row) {
        EXPECT_EQ(std::memcmp(fromOriginal.background.Row(row), fromShrunk.background.Row(row), 40),
                  0)
            << row;
    }
}

TEST(ShrinkPicture, APictureWithinTheBoundIsLeftAsItIs) {
    for (const auto& bound : {std::array<std::int32_t, 2>{40, 30}, {1000, 1000}, {0, 5}}) {
        Surface picture;
        ASSERT_TRUE(picture.Create(40, 30));
        Paint(picture, CellCode);
        const std::uint16_t* pixels = picture.Row(0);
        ASSERT_TRUE(ShrinkPicture(picture, bound[0], bound[1]));
        EXPECT_EQ(picture.Row(0), pixels);
        EXPECT_EQ(picture.width, 40);
        EXPECT_EQ(picture.height, 30);
    }
    Surface empty;
    EXPECT_TRUE(ShrinkPicture(empty, 5, 5));
    EXPECT_EQ(empty.pixels, nullptr);
}

}  // namespace

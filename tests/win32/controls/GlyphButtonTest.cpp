// The gradient fill and the glyph buttons, drawn into memory device contexts and read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/GlyphButton.h"
#include "tests/win32/controls/PixelTools.h"

namespace {

const COLORREF kBackground = RGB(1, 2, 3);
const Rgb kArrow{74, 97, 132};
const Rgb kDisabledArrow{206, 203, 198};
const Rgb kGripLight{239, 247, 255};
const Rgb kGripDark{140, 178, 255};

// An unframed 17 x 17 button: the inner blend is (1, 1, 16, 16), so the centre is (8, 8).
const RECT kButton{0, 0, 17, 17};
constexpr int kCentre = 8;

bool RowsAreUniform(const Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 1; x < canvas.width; ++x) {
            if (canvas.At(x, y) != canvas.At(0, y)) {
                return false;
            }
        }
    }
    return true;
}

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(const Canvas& canvas, const Rgb& colour) {
    PixelSet found;
    for (const POINT& point : canvas.PixelsOf(colour)) {
        found.insert({point.x, point.y});
    }
    return found;
}

// Pixel art centred on the button's centre: '#' marks a pixel of the arrow colour.
PixelSet ArtAt(const std::vector<std::string>& art, int centreX, int centreY) {
    PixelSet pixels;
    const int half = static_cast<int>(art.size()) / 2;
    int row = 0;
    for (const std::string& line : art) {
        int column = 0;
        for (const char pixel : line) {
            if (pixel == '#') {
                pixels.insert({centreX + column - half, centreY + row - half});
            }
            ++column;
        }
        ++row;
    }
    return pixels;
}

void Draw(Canvas& canvas, std::uint32_t flags, const RECT& rect = kButton) {
    canvas.Fill(kBackground);
    DrawGlyphButton(canvas.dc, rect, flags);
}

TEST(GradientFill4, BlendsVerticallyOnlyWhenTopAndBottomPairsAreEqual) {
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF green = RGB(0, 255, 0);
    const COLORREF blue = RGB(0, 0, 255);
    struct Case {
        FourColours colours;
        bool uniformRows;
    };
    const Case cases[] = {
        {{red, red, blue, blue}, true},
        {{red, red, blue, green}, false},
        {{red, green, blue, blue}, false},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 12, kBackground);
        EXPECT_TRUE(GradientFill4(canvas.dc, RECT{0, 0, 20, 12}, c.colours));
        EXPECT_EQ(RowsAreUniform(canvas), c.uniformRows);
        EXPECT_EQ(canvas.At(0, 0), ToRgb(c.colours.topLeft));
    }
    // The blend stays inside its rectangle.
    Canvas canvas(20, 12, kBackground);
    GradientFill4(canvas.dc, RECT{2, 3, 10, 9}, {red, green, blue, red});
    EXPECT_EQ(canvas.At(1, 5), ToRgb(kBackground));
    EXPECT_EQ(canvas.At(10, 5), ToRgb(kBackground));
    EXPECT_EQ(canvas.At(5, 2), ToRgb(kBackground));
    EXPECT_EQ(canvas.At(5, 9), ToRgb(kBackground));
}

// Two triangles meet on the top-right to bottom-left diagonal, so equal colours there shade
// from one corner to the opposite one.
TEST(GradientFill4, EqualDiagonalColoursShadeCornerToCorner) {
    Canvas canvas(16, 16, kBackground);
    GradientFill4(canvas.dc, RECT{0, 0, 16, 16},
                  {RGB(255, 255, 255), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0)});
    for (int x = 0; x < 16; ++x) {
        EXPECT_TRUE(Near(canvas.At(x, 15 - x), Rgb{128, 128, 128}, 10))
            << "at " << x << ": " << canvas.At(x, 15 - x);
    }
    EXPECT_EQ(canvas.At(0, 0), (Rgb{255, 255, 255}));
    EXPECT_TRUE(Near(canvas.At(15, 15), Rgb{0, 0, 0}, 20)) << canvas.At(15, 15);
}

// The state picks one palette entry; disabled wins over pressed, pressed over hot, and the other
// low bits are ignored.
TEST(DrawGlyphButton, StateSelectsThePaletteEntry) {
    struct Case {
        std::uint32_t flags;
        Rgb corners[4];
        Rgb innerTopLeft;
    };
    const Rgb disabled[4] = {{247, 247, 247}, {247, 243, 239}, {247, 243, 239}, {247, 243, 239}};
    const Rgb pressed[4] = {{189, 195, 222}, {173, 182, 222}, {222, 227, 255}, {222, 227, 247}};
    const Rgb hot[4] = {{206, 219, 239}, {198, 207, 239}, {198, 207, 231}, {189, 203, 231}};
    const Rgb normal[4] = {{231, 239, 255}, {222, 231, 255}, {222, 227, 255}, {222, 227, 247}};
    const auto make = [](std::uint32_t flags, const Rgb(&corners)[4], Rgb inner) {
        return Case{flags, {corners[0], corners[1], corners[2], corners[3]}, inner};
    };
    const Case cases[] = {
        make(GlyphDisabled, disabled, {247, 247, 247}),
        make(GlyphDisabled | GlyphPressed | GlyphHot, disabled, {247, 247, 247}),
        make(GlyphDisabled | GlyphHot, disabled, {247, 247, 247}),
        make(GlyphPressed, pressed, {107, 142, 247}),
        make(GlyphPressed | GlyphHot, pressed, {107, 142, 247}),
        make(GlyphHot, hot, {255, 255, 255}),
        make(0, normal, {231, 235, 255}),
        make(0x10 | 0x10000 | 0x800000, normal, {231, 235, 255}),
    };
    Canvas canvas(17, 17, kBackground);
    for (const Case& c : cases) {
        Draw(canvas, c.flags);
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        EXPECT_EQ(canvas.At(0, 0), c.corners[0]);
        EXPECT_EQ(canvas.At(16, 0), c.corners[1]);
        EXPECT_EQ(canvas.At(0, 16), c.corners[2]);
        EXPECT_EQ(canvas.At(16, 16), c.corners[3]);
        EXPECT_EQ(canvas.At(1, 1), c.innerTopLeft);
    }
}

// A white frame inside the rectangle and a soft right and bottom edge with cut corners.
TEST(DrawGlyphButton, FrameSurroundsTheButton) {
    const RECT rect{2, 3, 22, 20};  // L 2, T 3, R 22, B 20
    const struct {
        std::uint32_t flags;
        Rgb edge;
        Rgb corner;
    } cases[] = {{GlyphFramed, {156, 182, 214}, {231, 239, 255}},
                 {GlyphFramed | GlyphDisabled, {206, 207, 189}, {247, 247, 247}}};
    Canvas canvas(24, 24, kBackground);
    for (const auto& c : cases) {
        Draw(canvas, c.flags, rect);
        const Rgb white{255, 255, 255};
        const Rgb none = ToRgb(kBackground);
        // White frame (3, 3, 21, 19), except where the edge crosses its bottom corners.
        EXPECT_EQ(canvas.At(3, 3), white);
        EXPECT_EQ(canvas.At(20, 3), white);
        EXPECT_EQ(canvas.At(3, 17), white);
        EXPECT_EQ(canvas.At(12, 18), white);
        EXPECT_EQ(canvas.At(20, 10), white);
        // The edge: (21, 5) down to (21, 17), to (19, 19), to (4, 19), to (2, 17) exclusive.
        EXPECT_EQ(canvas.At(21, 5), c.edge);
        EXPECT_EQ(canvas.At(21, 16), c.edge);
        EXPECT_EQ(canvas.At(21, 17), c.edge);
        EXPECT_EQ(canvas.At(20, 18), c.edge);
        EXPECT_EQ(canvas.At(19, 19), c.edge);
        EXPECT_EQ(canvas.At(5, 19), c.edge);
        EXPECT_EQ(canvas.At(4, 19), c.edge);
        EXPECT_EQ(canvas.At(3, 18), c.edge);
        EXPECT_EQ(canvas.At(2, 17), none);
        EXPECT_EQ(canvas.At(21, 4), none);
        EXPECT_EQ(canvas.At(2, 3), none);
        EXPECT_EQ(canvas.At(21, 19), none);
        // The blend starts inside the white frame: (4, 4, 20, 18).
        EXPECT_EQ(canvas.At(4, 4), c.corner);
    }
}

TEST(DrawGlyphButton, ChevronsPointTheirWay) {
    const struct {
        std::uint32_t direction;
        std::vector<std::string> art;
    } cases[] = {
        {GlyphLeft,
         {"...........", "......#....", ".....###...", "....###....", "...###.....", "..###......",
          "...###.....", "....###....", ".....###...", "......#....", "..........."}},
        {GlyphUp,
         {"...........", "...........", ".....#.....", "....###....", "...#####...", "..###.###..",
          ".###...###.", "..#.....#..", "...........", "...........", "..........."}},
        {GlyphRight,
         {"...........", "....#......", "...###.....", "....###....", ".....###...", "......###..",
          ".....###...", "....###....", "...###.....", "....#......", "..........."}},
        {GlyphDown,
         {"...........", "...........", "..#.....#..", ".###...###.", "..###.###..", "...#####...",
          "....###....", ".....#.....", "...........", "...........", "..........."}},
    };
    Canvas canvas(17, 17, kBackground);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << std::hex << c.direction);
        Draw(canvas, GlyphChevron | c.direction);
        EXPECT_EQ(PixelsOf(canvas, kArrow), ArtAt(c.art, kCentre, kCentre));
        Draw(canvas, GlyphChevron | c.direction | GlyphDisabled);
        EXPECT_EQ(PixelsOf(canvas, kDisabledArrow), ArtAt(c.art, kCentre, kCentre));
    }
}

TEST(DrawGlyphButton, TrianglesPointTheirWayWithAGapInTheWidestLine) {
    const struct {
        std::uint32_t direction;
        std::vector<std::string> art;
    } cases[] = {
        {GlyphLeft, {"....#..", "...##..", "..###..", ".###...", "..###..", "...##..", "....#.."}},
        {GlyphUp, {".......", "...#...", "..###..", ".#####.", "###.###", ".......", "......."}},
        {GlyphRight, {"..#....", "..##...", "..###..", "...###.", "..###..", "..##...", "..#...."}},
        {GlyphDown, {".......", ".......", "###.###", ".#####.", "..###..", "...#...", "......."}},
    };
    Canvas canvas(17, 17, kBackground);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << std::hex << c.direction);
        Draw(canvas, GlyphTriangle | c.direction);
        EXPECT_EQ(PixelsOf(canvas, kArrow), ArtAt(c.art, kCentre, kCentre));
    }
}

// The grip: light lines at the even offsets, dark ones at the odd, across the thumb.
TEST(DrawGlyphButton, GripLinesRunAcrossTheThumb) {
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        PixelSet light;
        PixelSet dark;
        for (int d = -4; d <= 2; d += 2) {
            for (int along = -3; along < 3; ++along) {
                light.insert(horizontal ? std::make_pair(kCentre + d, kCentre + along)
                                        : std::make_pair(kCentre + along, kCentre + d));
            }
        }
        for (int d = -3; d <= 3; d += 2) {
            for (int along = -2; along < 4; ++along) {
                dark.insert(horizontal ? std::make_pair(kCentre + d, kCentre + along)
                                       : std::make_pair(kCentre + along, kCentre + d));
            }
        }
        Canvas canvas(17, 17, kBackground);
        Draw(canvas, GlyphGrip | (horizontal ? GlyphHorizontal : 0));
        EXPECT_EQ(PixelsOf(canvas, kGripLight), light);
        EXPECT_EQ(PixelsOf(canvas, kGripDark), dark);
    }
}

// The first matching rule decides the shape: the grip over any arrow, the chevron over the
// triangle, left over the later directions; no style or no direction draws no arrow.
TEST(DrawGlyphButton, ShapePrecedence) {
    const struct {
        std::uint32_t flags;
        std::uint32_t drawsAs;
    } cases[] = {
        {GlyphGrip | GlyphChevron | GlyphLeft, GlyphGrip},
        {GlyphGrip | GlyphTriangle | GlyphDown, GlyphGrip},
        {GlyphChevron | GlyphTriangle | GlyphUp, GlyphChevron | GlyphUp},
        {GlyphChevron | GlyphLeft | GlyphRight, GlyphChevron | GlyphLeft},
        {GlyphTriangle | GlyphUp | GlyphDown, GlyphTriangle | GlyphUp},
        {GlyphChevron | GlyphRight | GlyphDown, GlyphChevron | GlyphRight},
        {GlyphLeft, 0},
        {GlyphChevron, 0},
    };
    Canvas canvas(17, 17, kBackground);
    Canvas expected(17, 17, kBackground);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        Draw(canvas, c.flags);
        Draw(expected, c.drawsAs);
        EXPECT_TRUE(canvas.DifferencesFrom(expected).empty());
    }
    Draw(canvas, GlyphGrip | GlyphChevron | GlyphLeft);
    EXPECT_FALSE(canvas.Contains(kArrow));
    Draw(canvas, GlyphChevron | GlyphLeft | GlyphRight);
    Draw(expected, GlyphChevron | GlyphRight);
    EXPECT_FALSE(canvas.DifferencesFrom(expected).empty());
}

TEST(DrawGlyphButton, LeavesTheContextsPenAndNoObjects) {
    Canvas canvas(40, 40, kBackground);
    HPEN callersPen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HGDIOBJ original = SelectObject(canvas.dc, callersPen);
    const std::uint32_t shapes[] = {GlyphFramed | GlyphChevron | GlyphUp, GlyphTriangle | GlyphLeft,
                                    GlyphFramed | GlyphGrip | GlyphHorizontal, GlyphGrip,
                                    GlyphDisabled | GlyphChevron};
    DrawGlyphButton(canvas.dc, RECT{0, 0, 40, 40}, shapes[0]);
    const int before = CountLiveGdiObjects();
    ASSERT_GT(before, 0) << "the GDI handle table cannot be probed";
    for (int i = 0; i < 200; ++i) {
        DrawGlyphButton(canvas.dc, RECT{0, 0, 40, 40}, shapes[i % 5]);
        ASSERT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), callersPen);
    }
    EXPECT_EQ(CountLiveGdiObjects(), before);
    SelectObject(canvas.dc, original);
    DeleteObject(callersPen);
}

}  // namespace

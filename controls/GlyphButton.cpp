#include "controls/GlyphButton.h"

#include "controls/GdiTools.h"
#include "platform/SystemProcedure.h"

namespace {

// Palettes by state entry: 0 disabled, 1 pressed, 2 hot, 3 normal.
constexpr FourColours GlyphOuterColours[4] = {
    {RGB(247, 243, 239), RGB(231, 231, 222), RGB(231, 227, 222), RGB(231, 227, 222)},
    {RGB(165, 174, 222), RGB(189, 203, 247), RGB(115, 130, 222), RGB(181, 199, 247)},
    {RGB(181, 199, 239), RGB(148, 174, 231), RGB(132, 162, 222), RGB(140, 166, 222)},
    {RGB(214, 227, 255), RGB(189, 203, 247), RGB(173, 195, 247), RGB(181, 199, 247)},
};
// Single pixels at the corners of the outer blend.
constexpr FourColours GlyphCornerColours[4] = {
    {RGB(247, 247, 247), RGB(247, 243, 239), RGB(247, 243, 239), RGB(247, 243, 239)},
    {RGB(189, 195, 222), RGB(173, 182, 222), RGB(222, 227, 255), RGB(222, 227, 247)},
    {RGB(206, 219, 239), RGB(198, 207, 239), RGB(198, 207, 231), RGB(189, 203, 231)},
    {RGB(231, 239, 255), RGB(222, 231, 255), RGB(222, 227, 255), RGB(222, 227, 247)},
};
constexpr FourColours GlyphInnerColours[4] = {
    {RGB(247, 247, 247), RGB(239, 239, 231), RGB(239, 235, 231), RGB(231, 231, 222)},
    {RGB(107, 142, 247), RGB(132, 150, 247), RGB(140, 158, 239), RGB(214, 223, 239)},
    {RGB(255, 255, 255), RGB(206, 227, 255), RGB(198, 223, 255), RGB(189, 219, 255)},
    {RGB(231, 235, 255), RGB(189, 207, 255), RGB(181, 203, 255), RGB(173, 203, 247)},
};

constexpr COLORREF kFrameEdgeColour = RGB(156, 182, 214);
constexpr COLORREF kDisabledFrameEdgeColour = RGB(206, 207, 189);
constexpr COLORREF kArrowColour = RGB(74, 97, 132);
constexpr COLORREF kDisabledArrowColour = RGB(206, 203, 198);
constexpr COLORREF kGripLightColour = RGB(239, 247, 255);
constexpr COLORREF kGripDarkColour = RGB(140, 178, 255);

// Arrow directions in the order their bits are tried.
enum Direction { Left, Up, Right, Down, kDirections };
constexpr std::uint32_t kDirectionBits[kDirections] = {GlyphLeft, GlyphUp, GlyphRight, GlyphDown};

struct Offset {
    int dx;
    int dy;
};
// Three polylines of three points each, as offsets from the centre.
constexpr Offset kChevrons[kDirections][3][3] = {
    {{{1, -4}, {-3, 0}, {2, 5}}, {{1, -3}, {-2, 0}, {2, 4}}, {{2, -3}, {-1, 0}, {3, 4}}},
    {{{-4, 1}, {0, -3}, {5, 2}}, {{-3, 1}, {0, -2}, {4, 2}}, {{-3, 2}, {0, -1}, {4, 3}}},
    {{{-1, -4}, {3, 0}, {-2, 5}}, {{-1, -3}, {2, 0}, {-2, 4}}, {{-2, -3}, {1, 0}, {-3, 4}}},
    {{{-4, -2}, {0, 2}, {5, -3}}, {{-3, -2}, {0, 1}, {4, -3}}, {{-3, -3}, {0, 0}, {4, -4}}},
};

// A triangle as runs of pixels across its axis: at offset `along` from the centre, the pixels
// from `from` to `to` (inclusive). Left and up share their runs, as do right and down; the
// widest run has a gap at its middle.
struct TriangleRun {
    int along;
    int from;
    int to;
};
constexpr TriangleRun kTriangleTowardStart[] = {
    {-2, 0, 0}, {-1, -1, 1}, {0, -2, 2}, {1, -3, -1}, {1, 1, 3}};
constexpr TriangleRun kTriangleTowardEnd[] = {
    {2, 0, 0}, {1, -1, 1}, {0, -2, 2}, {-1, -3, -1}, {-1, 1, 3}};

int StateEntry(std::uint32_t flags) {
    if ((flags & GlyphDisabled) != 0) {
        return 0;
    }
    if ((flags & GlyphPressed) != 0) {
        return 1;
    }
    if ((flags & GlyphHot) != 0) {
        return 2;
    }
    return 3;
}

TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour) {
    TRIVERTEX vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
    vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
    vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
    vertex.Alpha = 0;
    return vertex;
}

// Light lines at the even offsets, dark ones at the odd, across the thumb's long axis.
void DrawGrip(HDC dc, int cx, int cy, bool horizontal) {
    {
        const SelectedPen light(dc, kGripLightColour);
        for (int d = -4; d <= 2; d += 2) {
            if (horizontal) {
                MoveToEx(dc, cx + d, cy - 3, nullptr);
                LineTo(dc, cx + d, cy + 3);
            } else {
                MoveToEx(dc, cx - 3, cy + d, nullptr);
                LineTo(dc, cx + 3, cy + d);
            }
        }
    }
    const SelectedPen dark(dc, kGripDarkColour);
    for (int d = -3; d <= 3; d += 2) {
        if (horizontal) {
            MoveToEx(dc, cx + d, cy - 2, nullptr);
            LineTo(dc, cx + d, cy + 4);
        } else {
            MoveToEx(dc, cx - 2, cy + d, nullptr);
            LineTo(dc, cx + 4, cy + d);
        }
    }
}

void DrawChevron(HDC dc, int cx, int cy, Direction direction) {
    for (const auto& stroke : kChevrons[direction]) {
        POINT points[3];
        for (int i = 0; i < 3; ++i) {
            points[i] = POINT{cx + stroke[i].dx, cy + stroke[i].dy};
        }
        Polyline(dc, points, 3);
    }
}

void DrawTriangle(HDC dc, int cx, int cy, Direction direction) {
    const bool towardStart = direction == Left || direction == Up;
    const bool columns = direction == Left || direction == Right;
    for (const TriangleRun& run : towardStart ? kTriangleTowardStart : kTriangleTowardEnd) {
        if (columns) {
            MoveToEx(dc, cx + run.along, cy + run.from, nullptr);
            LineTo(dc, cx + run.along, cy + run.to + 1);
        } else {
            MoveToEx(dc, cx + run.from, cy + run.along, nullptr);
            LineTo(dc, cx + run.to + 1, cy + run.along);
        }
    }
}

using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// GradientFill lives in msimg32.dll, which Windows 95 and NT 4.0 lack: a static import would stop
// the program from starting there, so it is looked up once, by full path in the system folder.
BOOL PlatformGradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh,
                          ULONG meshCount, ULONG mode) {
    static const GradientFillProc gradientFill = [] {
        char path[MAX_PATH + 16] = {};
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return GradientFillProc{nullptr};
        }
        lstrcatA(path, "\\msimg32.dll");
        return ProcedureOf<GradientFillProc>(LoadLibraryA(path), "GradientFill");
    }();
    return gradientFill != nullptr &&
           gradientFill(dc, vertices, vertexCount, mesh, meshCount, mode) != FALSE;
}

}  // namespace

bool GradientFill4(HDC dc, const RECT& rect, const FourColours& colours) {
    TRIVERTEX vertices[4] = {
        Vertex(rect.left, rect.top, colours.topLeft),
        Vertex(rect.right, rect.top, colours.topRight),
        Vertex(rect.left, rect.bottom, colours.bottomLeft),
        Vertex(rect.right, rect.bottom, colours.bottomRight),
    };
    if (colours.topLeft == colours.topRight && colours.bottomLeft == colours.bottomRight) {
        GRADIENT_RECT blend{0, 3};
        return PlatformGradientFill(dc, vertices, 4, &blend, 1, GRADIENT_FILL_RECT_V) != FALSE;
    }
    GRADIENT_TRIANGLE first{0, 1, 2};
    PlatformGradientFill(dc, vertices, 4, &first, 1, GRADIENT_FILL_TRIANGLE);
    GRADIENT_TRIANGLE second{3, 1, 2};
    return PlatformGradientFill(dc, vertices, 4, &second, 1, GRADIENT_FILL_TRIANGLE) != FALSE;
}

void DrawGlyphButton(HDC dc, const RECT& rect, std::uint32_t flags) {
    const bool disabled = (flags & GlyphDisabled) != 0;
    RECT r = rect;
    if ((flags & GlyphFramed) != 0) {
        const LONG left = rect.left;
        const LONG top = rect.top;
        const LONG right = rect.right;
        const LONG bottom = rect.bottom;
        r = RECT{left + 1, top, right - 1, bottom - 1};
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The soft right and bottom edge with cut corners, just outside the white frame.
        const POINT edge[] = {{right - 1, top + 2},
                              {right - 1, bottom - 3},
                              {right - 3, bottom - 1},
                              {left + 2, bottom - 1},
                              {left, bottom - 3}};
        {
            const SelectedPen pen(dc, disabled ? kDisabledFrameEdgeColour : kFrameEdgeColour);
            Polyline(dc, edge, 5);
        }
        r = RECT{left + 2, top + 1, right - 2, bottom - 2};
    }

    const int entry = StateEntry(flags);
    GradientFill4(dc, r, GlyphOuterColours[entry]);
    const FourColours& corners = GlyphCornerColours[entry];
    SetPixelV(dc, r.left, r.top, corners.topLeft);
    SetPixelV(dc, r.right - 1, r.top, corners.topRight);
    SetPixelV(dc, r.left, r.bottom - 1, corners.bottomLeft);
    SetPixelV(dc, r.right - 1, r.bottom - 1, corners.bottomRight);
    r = Inflated(r, -1);
    GradientFill4(dc, r, GlyphInnerColours[entry]);

    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    if ((flags & GlyphGrip) != 0) {
        DrawGrip(dc, cx, cy, (flags & GlyphHorizontal) != 0);
        return;
    }
    int direction = 0;
    while (direction < kDirections && (flags & kDirectionBits[direction]) == 0) {
        ++direction;
    }
    if (direction == kDirections) {
        return;
    }
    const SelectedPen pen(dc, disabled ? kDisabledArrowColour : kArrowColour);
    if ((flags & GlyphChevron) != 0) {
        DrawChevron(dc, cx, cy, static_cast<Direction>(direction));
    } else if ((flags & GlyphTriangle) != 0) {
        DrawTriangle(dc, cx, cy, static_cast<Direction>(direction));
    }
}

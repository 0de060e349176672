// The painters on real controls: each paints through its buffer onto the window, and the window
// is read back into a memory device context.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/ControlPainters.h"
#include "controls/ControlSkinner.h"
#include "tests/win32/controls/ControlHost.h"
#include "tests/win32/controls/PixelTools.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

Rgb Face() {
    return ToRgb(GetSysColor(COLOR_BTNFACE));
}

Rgb FaceLess(int amount) {
    const Rgb face = Face();
    const auto less = [amount](int channel) { return std::max(channel - amount, 0); };
    return Rgb{less(face.r), less(face.g), less(face.b)};
}

Rgb WindowColour() {
    return ToRgb(GetSysColor(COLOR_WINDOW));
}

PixelSet AsSet(const std::vector<POINT>& points) {
    PixelSet set;
    for (const POINT& point : points) {
        set.insert({point.x, point.y});
    }
    return set;
}

// A control of the host, attached, with its look read back after each paint.
struct Painted {
    Painted(ControlHost& host, const char* className, const char* text, DWORD style, int width,
            int height, DWORD exStyle = 0)
        : window(host.Add(className, text, style, 10, 10, width, height, exStyle)),
          record(ControlSkinner::Attach(window)),
          canvas(WindowSize(window).cx, WindowSize(window).cy, RGB(1, 2, 3)) {}
    ~Painted() { DestroyWindow(window); }

    const Canvas& As(std::uint32_t state) {
        PaintAs(*record, state);
        CaptureWindow(window, canvas);
        return canvas;
    }

    // The pixels that the text changes in the given state.
    PixelSet InkOf(const char* text, std::uint32_t state) {
        SetWindowTextA(window, "");
        Canvas blank(canvas.width, canvas.height, RGB(1, 2, 3));
        PaintAs(*record, state);
        CaptureWindow(window, blank);
        SetWindowTextA(window, text);
        As(state);
        return AsSet(canvas.DifferencesFrom(blank));
    }

    HWND window;
    SkinnedControl* record;
    Canvas canvas;
};

// The pixels that DrawTextA changes with the control's font in rect.
PixelSet ReferenceInk(HWND control, const char* text, RECT rect, UINT format, SIZE size) {
    Canvas blank(size.cx, size.cy, RGB(255, 255, 255));
    Canvas written(size.cx, size.cy, RGB(255, 255, 255));
    HGDIOBJ previous =
        SelectObject(written.dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SetBkMode(written.dc, TRANSPARENT);
    SetTextColor(written.dc, RGB(0, 0, 0));
    DrawTextA(written.dc, text, -1, &rect, format);
    SelectObject(written.dc, previous);
    return AsSet(written.DifferencesFrom(blank));
}

// Where a check box or radio button label goes: measured with DT_CALCRECT from its starting
// rectangle, then centred by the platform in a rectangle from there one pixel taller than the
// measured text.
PixelSet LabelInk(HWND control, const char* text, RECT start, SIZE size) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT measured = start;
    DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, previous);
    DeleteDC(dc);
    const RECT label{start.left, start.top, measured.right,
                     start.top + (measured.bottom - measured.top) + 1};
    return ReferenceInk(control, text, label, DT_SINGLELINE | DT_VCENTER, size);
}

// The darkest of the pixels (the fully covered ones of a text).
Rgb Darkest(const Canvas& canvas, const PixelSet& pixels) {
    Rgb darkest{255, 255, 255};
    for (const auto& [x, y] : pixels) {
        const Rgb colour = canvas.At(x, y);
        if (colour.r + colour.g + colour.b < darkest.r + darkest.g + darkest.b) {
            darkest = colour;
        }
    }
    return darkest;
}

class ControlPainters : public testing::Test {
  protected:
    ControlHost host;
};

// The normal 75 x 23 push button from the outside in.
TEST_F(ControlPainters, PushButtonRingByRing) {
    Painted button(host, "Button", "OK", BS_PUSHBUTTON, 75, 23);
    ASSERT_NE(button.record, nullptr);
    const Canvas& c = button.As(0);
    const int w = 75;
    const int h = 23;
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(c.At(x, 0), Face()) << x;
        EXPECT_EQ(c.At(x, h - 1), Face()) << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(c.At(0, y), Face()) << y;
        EXPECT_EQ(c.At(w - 1, y), Face()) << y;
    }
    const Rgb border{0, 60, 115};
    for (int x = 3; x <= w - 4; ++x) {
        EXPECT_EQ(c.At(x, 1), border) << x;
        EXPECT_EQ(c.At(x, h - 2), border) << x;
    }
    for (int y = 3; y <= h - 4; ++y) {
        EXPECT_EQ(c.At(1, y), border) << y;
        EXPECT_EQ(c.At(w - 2, y), border) << y;
    }
    // The white to 226,223,214 blend in (2, 2, 73, 21), under the face blend in (4, 4, 71, 19).
    for (int x = 3; x <= w - 4; ++x) {
        EXPECT_EQ(c.At(x, 2), (Rgb{255, 255, 255})) << x;
        EXPECT_TRUE(Near(c.At(x, h - 3), Rgb{226, 223, 214}, 3)) << x << ": " << c.At(x, h - 3);
    }
    EXPECT_TRUE(Near(c.At(3, 11), Rgb{240, 239, 234}, 6)) << c.At(3, 11);
    EXPECT_EQ(c.At(4, 4), (Rgb{252, 252, 251}));
    EXPECT_EQ(c.At(w - 5, 4), (Rgb{252, 252, 251}));
    EXPECT_TRUE(Near(c.At(4, h - 5), Rgb{236, 235, 230}, 3)) << c.At(4, h - 5);
    // The twelve corner pixels.
    for (const POINT& p : {POINT{1, 1}, POINT{1, h - 2}, POINT{w - 2, h - 2}, POINT{w - 2, 1}}) {
        EXPECT_EQ(c.At(p.x, p.y), Face()) << p.x << ',' << p.y;
    }
    for (const POINT& p : {POINT{2, 2}, POINT{2, h - 3}, POINT{w - 3, h - 3}, POINT{w - 3, 2}}) {
        EXPECT_EQ(c.At(p.x, p.y), (Rgb{82, 125, 165})) << p.x << ',' << p.y;
    }
    for (const POINT& p :
         {POINT{1, 2}, POINT{2, 1}, POINT{w - 3, 1}, POINT{w - 2, 2}, POINT{w - 3, h - 2},
          POINT{w - 2, h - 3}, POINT{2, h - 2}, POINT{1, h - 3}}) {
        EXPECT_EQ(c.At(p.x, p.y), (Rgb{123, 150, 173})) << p.x << ',' << p.y;
    }
    // Black text, centred in (4, 4, 71, 19).
    const PixelSet ink = button.InkOf("OK", 0);
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(Darkest(button.canvas, ink), (Rgb{0, 0, 0}));
    EXPECT_EQ(ink, ReferenceInk(button.window, "OK", RECT{4, 4, 71, 19},
                                DT_SINGLELINE | DT_VCENTER | DT_CENTER, SIZE{w, h}));
}

// The outer and face blends by state; disabled fills instead and greys the ring and corners.
TEST_F(ControlPainters, PushButtonColoursByState) {
    Painted button(host, "Button", "", BS_PUSHBUTTON, 75, 23);
    const struct {
        std::uint32_t state;
        Rgb outer;  // near the outer blend's top-left corner
        Rgb face;   // the face blend's top-left corner
        Rgb ring;
        Rgb innerCorner;
    } cases[] = {
        {StatePressed | StateHot | StateFocused,
         {209, 204, 193},
         {231, 227, 222},
         {0, 60, 115},
         {82, 125, 165}},
        {StateHot | StateChecked, {255, 240, 207}, {231, 227, 222}, {0, 60, 115}, {82, 125, 165}},
        {StateHot, {255, 240, 207}, {252, 252, 251}, {0, 60, 115}, {82, 125, 165}},
        {StateChecked | StateFocused,
         {214, 203, 189},
         {231, 227, 222},
         {0, 60, 115},
         {82, 125, 165}},
        {StateIndeterminate, {214, 203, 189}, {231, 227, 222}, {0, 60, 115}, {82, 125, 165}},
        {StateFocused, {206, 231, 255}, {252, 252, 251}, {0, 60, 115}, {82, 125, 165}},
        {StateDefault, {206, 231, 255}, {252, 252, 251}, {0, 60, 115}, {82, 125, 165}},
        {0, {255, 255, 255}, {252, 252, 251}, {0, 60, 115}, {82, 125, 165}},
        {StateDisabled | StateHot, {245, 244, 234}, {245, 244, 234}, FaceLess(32), FaceLess(21)},
        {StateDisabled | StateChecked,
         {245, 244, 234},
         {231, 227, 222},
         FaceLess(32),
         FaceLess(21)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << k.state);
        const Canvas& c = button.As(k.state);
        EXPECT_TRUE(Near(c.At(3, 2), k.outer, 2)) << c.At(3, 2);
        EXPECT_EQ(c.At(4, 4), k.face);
        EXPECT_EQ(c.At(30, 1), k.ring);
        EXPECT_EQ(c.At(2, 2), k.innerCorner);
        const Rgb sideCorner = (k.state & StateDisabled) != 0 ? FaceLess(17) : Rgb{123, 150, 173};
        EXPECT_EQ(c.At(1, 2), sideCorner);
    }
}

// Pressing moves the text by one pixel right and down; focus grows its rectangle by one pixel,
// which only clipping shows, so the text is too wide for the button.
TEST_F(ControlPainters, PushButtonTextRectangle) {
    const char* wide = "MMMMMMMMMMMMMMMMMMMMMMMM";
    Painted button(host, "Button", wide, BS_PUSHBUTTON, 75, 23);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    const struct {
        std::uint32_t state;
        RECT textRect;
    } cases[] = {
        {0, {4, 4, 71, 19}},
        {StatePressed, {5, 5, 72, 20}},
        {StateFocused, {3, 3, 72, 20}},
        {StateFocused | StatePressed, {4, 4, 73, 21}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << k.state);
        EXPECT_EQ(button.InkOf(wide, k.state),
                  ReferenceInk(button.window, wide, k.textRect, format, SIZE{75, 23}));
    }
    // The focus rectangle stays on (3, 3, 72, 20) when the button is pressed. (The default
    // button's blend is the focused one, so only the focus rectangle differs.)
    SetWindowTextA(button.window, "");
    Canvas unfocused(75, 23, 0);
    for (const std::uint32_t pressed : {0u, StatePressed}) {
        button.As(StateDefault | pressed);
        CaptureWindow(button.window, unfocused);
        const PixelSet focus =
            AsSet(button.As(StateDefault | pressed | StateFocused).DifferencesFrom(unfocused));
        ASSERT_FALSE(focus.empty());
        for (const auto& [x, y] : focus) {
            EXPECT_TRUE(x == 3 || x == 71 || y == 3 || y == 19) << x << ',' << y;
        }
    }
}

// Black text normally; grey when indeterminate (even when enabled) or disabled.
TEST_F(ControlPainters, PushButtonTextColour) {
    Painted button(host, "Button", "Wide", BS_AUTO3STATE | BS_PUSHLIKE, 75, 23);
    ASSERT_EQ(button.record->kind, PushButton);
    const struct {
        std::uint32_t state;
        Rgb text;
    } cases[] = {
        {0, {0, 0, 0}},
        {StateChecked, {0, 0, 0}},
        {StateIndeterminate, {165, 162, 148}},
        {StateDisabled, {165, 162, 148}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << k.state);
        const PixelSet ink = button.InkOf("Wide", k.state);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(Darkest(button.canvas, ink), k.text);
    }
}

// The box sits at the left, rows 5 to 17 at height 23, and the text on one line in a rectangle
// from (16, 6), whatever the text-placement styles say.
TEST_F(ControlPainters, CheckBoxGeometry) {
    for (const DWORD placement :
         {0ul, static_cast<unsigned long>(BS_LEFTTEXT | BS_RIGHT | BS_MULTILINE | BS_BOTTOM)}) {
        SCOPED_TRACE(testing::Message() << "placement " << std::hex << placement);
        Painted box(host, "Button", "Rain Effect", BS_AUTOCHECKBOX | placement, 120, 23);
        ASSERT_EQ(box.record->kind, CheckBox);
        const Canvas& c = box.As(0);
        const Rgb frame{24, 81, 132};
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(c.At(i, 5), frame) << i;
            EXPECT_EQ(c.At(i, 17), frame) << i;
            EXPECT_EQ(c.At(0, 5 + i), frame) << i;
            EXPECT_EQ(c.At(12, 5 + i), frame) << i;
            EXPECT_EQ(c.At(i, 4), Face()) << i;
            EXPECT_EQ(c.At(i, 18), Face()) << i;
        }
        EXPECT_EQ(c.At(13, 10), Face());
        // The face blend's top-left corner inside the frame.
        EXPECT_EQ(c.At(1, 6), (Rgb{222, 223, 214}));
        const PixelSet ink = box.InkOf("Rain Effect", 0);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(ink, LabelInk(box.window, "Rain Effect", RECT{16, 6, 10, 15}, SIZE{120, 23}));
    }
}

// The inner square (3, 8, 10, 15) at height 23 and the mark over it.
TEST_F(ControlPainters, CheckBoxInnerSquareAndMark) {
    Painted box(host, "Button", "", BS_AUTO3STATE, 60, 23);
    const int top = 8;
    PixelSet mark;
    const int markRows[] = {2, 3, 4, 3, 2, 1, 0};
    for (int column = 0; column < 7; ++column) {
        for (int i = 0; i < 3; ++i) {
            mark.insert({3 + column, top + markRows[column] + i});
        }
    }
    const Rgb green{33, 162, 33};
    const struct {
        std::uint32_t state;
        Rgb square;  // where there is no mark
        bool marked;
        Rgb markColour;
    } cases[] = {
        {StateHot, {231, 231, 231}, false, {}},
        {StateHot | StateChecked, {247, 247, 247}, true, green},
        {StateIndeterminate, {115, 195, 115}, false, {}},
        {StateIndeterminate | StateHot, {33, 162, 33}, false, {}},
        {StateIndeterminate | StateHot | StatePressed, {24, 138, 24}, false, {}},
        {StateIndeterminate | StateDisabled, {206, 203, 189}, false, {}},
        {StateDisabled | StateChecked, {255, 255, 255}, true, {206, 203, 189}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << k.state);
        const Canvas& c = box.As(k.state);
        for (int y = top; y < top + 7; ++y) {
            for (int x = 3; x < 10; ++x) {
                const bool onMark = k.marked && mark.count({x, y}) != 0;
                EXPECT_EQ(c.At(x, y), onMark ? k.markColour : k.square) << x << ',' << y;
            }
        }
    }
    // Pressed and hot: no square fill, the pressed blend shows through.
    const Canvas& c = box.As(StatePressed | StateHot);
    EXPECT_NE(c.At(6, 11), (Rgb{231, 231, 231}));
}

TEST_F(ControlPainters, CheckBoxWithoutTextDrawsNoFocusRectangle) {
    Painted box(host, "Button", "", BS_AUTOCHECKBOX, 60, 23);
    Canvas unfocused(60, 23, 0);
    box.As(0);
    CaptureWindow(box.window, unfocused);
    EXPECT_TRUE(box.As(StateFocused).DifferencesFrom(unfocused).empty());
    SetWindowTextA(box.window, "Fancy");
    box.As(0);
    CaptureWindow(box.window, unfocused);
    EXPECT_FALSE(box.As(StateFocused).DifferencesFrom(unfocused).empty());
}

// At height 23 the outer ellipse starts at row 4 (its outline is the face colour), the ring at
// row 5; the label's rectangle starts at (16, 6).
TEST_F(ControlPainters, RadioButtonGeometryAndDot) {
    Painted radio(host, "Button", "Desktop Snapshot", BS_AUTORADIOBUTTON | BS_LEFTTEXT, 140, 23);
    ASSERT_EQ(radio.record->kind, RadioButton);
    const Canvas& c = radio.As(0);
    const Rgb ring{33, 85, 132};
    const Rgb back{181, 195, 206};
    int firstRingRow = -1;
    int lastRingRow = -1;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (y < 4 || y > 18) {
                EXPECT_EQ(c.At(x, y), Face()) << x << ',' << y;
            }
            if (c.At(x, y) == ring) {
                firstRingRow = firstRingRow < 0 ? y : firstRingRow;
                lastRingRow = y;
            }
            if (c.At(x, y) == back) {
                EXPECT_GE(y, 5) << x;
                EXPECT_LE(y, 17) << x;
            }
        }
    }
    EXPECT_EQ(firstRingRow, 5);
    EXPECT_EQ(lastRingRow, 17);
    EXPECT_EQ(radio.InkOf("Desktop Snapshot", 0),
              LabelInk(radio.window, "Desktop Snapshot", RECT{16, 6, 10, 15}, SIZE{140, 23}));
    SetWindowTextA(radio.window, "");

    // The green dot (grey when disabled) in the middle when checked; the hot circle when hot
    // and not pressed.
    const auto green = [](const Rgb& colour) {
        return colour.g - colour.r >= 60 && colour.g - colour.b >= 60;
    };
    EXPECT_FALSE(green(radio.As(0).At(6, 11))) << radio.canvas.At(6, 11);
    EXPECT_TRUE(green(radio.As(StateChecked).At(6, 11))) << radio.canvas.At(6, 11);
    EXPECT_TRUE(Near(radio.As(StateChecked | StateDisabled).At(6, 11), Rgb{198, 195, 189}, 12))
        << radio.canvas.At(6, 11);
    EXPECT_TRUE(radio.As(StateHot).Contains(Rgb{247, 239, 222}));
    EXPECT_FALSE(radio.As(StateHot | StatePressed).Contains(Rgb{247, 239, 222}));
    EXPECT_EQ(radio.As(StateDisabled).At(6, 11), (Rgb{255, 255, 255}));
}

// Two rings over the control's own drawing; the inner one greys when read-only or disabled.
TEST_F(ControlPainters, FramedBoxRings) {
    Painted edit(host, "Edit", "text", ES_AUTOHSCROLL, 120, 21, WS_EX_CLIENTEDGE);
    ASSERT_EQ(edit.record->kind, FramedBox);
    const struct {
        std::uint32_t state;
        Rgb outer;
        Rgb inner;
    } cases[] = {
        {0, {123, 158, 189}, WindowColour()},
        {StateReadOnly, {123, 158, 189}, Face()},
        {StateDisabled, FaceLess(32), Face()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << k.state);
        const Canvas& c = edit.As(k.state);
        EXPECT_EQ(c.At(0, 0), k.outer);
        EXPECT_EQ(c.At(119, 20), k.outer);
        EXPECT_EQ(c.At(60, 0), k.outer);
        EXPECT_EQ(c.At(1, 1), k.inner);
        EXPECT_EQ(c.At(118, 19), k.inner);
        EXPECT_EQ(c.At(1, 10), k.inner);
    }
}

// The vertical bar first, then the horizontal one, which leaves StateHorizontal set; with only
// a vertical bar it is left clear.
TEST_F(ControlPainters, FramedBoxScrollBarsLeaveTheLastOrientation) {
    Painted both(host, "Edit", "", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, 120, 80,
                 WS_EX_CLIENTEDGE);
    both.As(0);
    EXPECT_NE(both.record->state & StateHorizontal, 0u);
    Painted vertical(host, "ListBox", "", WS_VSCROLL | WS_BORDER | LBS_DISABLENOSCROLL, 120, 80);
    vertical.As(StateHorizontal);
    EXPECT_EQ(vertical.record->state & StateHorizontal, 0u);
}

// The thumb shows its grip only when it is longer than an arrow button; a bar that cannot
// scroll shows grey arrows and no thumb.
TEST_F(ControlPainters, ScrollBarThumbAndDisabledArrows) {
    const Rgb arrow{74, 97, 132};
    const Rgb greyArrow{206, 203, 198};
    const Rgb gripLight{239, 247, 255};
    const Rgb edges[] = {{156, 182, 214}, {206, 207, 189}};
    const struct {
        int items;
        bool unavailable;
        bool grip;
    } cases[] = {{0, true, false}, {200, false, false}, {12, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.items << " items");
        Painted list(host, "ListBox", "",
                     WS_VSCROLL | WS_BORDER | LBS_DISABLENOSCROLL | LBS_NOINTEGRALHEIGHT, 100, 120);
        SendMessageA(list.window, WM_SETREDRAW, FALSE, 0);
        for (int i = 0; i < k.items; ++i) {
            SendMessageA(list.window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
        }
        SendMessageA(list.window, WM_SETREDRAW, TRUE, 0);
        SCROLLBARINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetScrollBarInfo(list.window, OBJID_VSCROLL, &info));
        ASSERT_EQ((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, k.unavailable);
        // The bar is long enough for two whole arrow buttons (Wine reports the thumb's length as
        // dxyLineButton).
        const int arrowLength = GetSystemMetrics(SM_CYVSCROLL);
        if (!k.unavailable) {
            ASSERT_EQ(info.xyThumbBottom - info.xyThumbTop > arrowLength, k.grip)
                << "the list does not give the thumb length this case needs";
        }
        const Canvas& c = list.As(0);
        EXPECT_EQ(c.Contains(arrow), !k.unavailable);
        EXPECT_EQ(c.Contains(greyArrow), k.unavailable);
        EXPECT_EQ(c.Contains(gripLight), k.grip);
        // Between the two arrow buttons only a thumb has a frame edge.
        RECT window{};
        GetWindowRect(list.window, &window);
        const RECT bar = info.rcScrollBar;
        bool edgeBetweenArrows = false;
        for (int y = bar.top - window.top + arrowLength; y < bar.bottom - window.top - arrowLength;
             ++y) {
            for (int x = bar.left - window.left; x < bar.right - window.left; ++x) {
                edgeBetweenArrows |= c.At(x, y) == edges[0] || c.At(x, y) == edges[1];
            }
        }
        EXPECT_EQ(edgeBetweenArrows, !k.unavailable);
    }
}

TEST_F(ControlPainters, DropComboFrameAndButton) {
    Painted combo(host, "ComboBox", "", CBS_DROPDOWNLIST, 120, 200);
    ASSERT_EQ(combo.record->kind, DropCombo);
    const SIZE size = WindowSize(combo.window);
    const int v = GetSystemMetrics(SM_CYVTHUMB);
    for (const auto& [state, outer, inner] :
         {std::make_tuple(0u, Rgb{123, 158, 189}, WindowColour()),
          std::make_tuple(StateDisabled, FaceLess(32), Face())}) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << state);
        const Canvas& c = combo.As(state);
        EXPECT_EQ(c.At(0, 0), outer);
        EXPECT_EQ(c.At(1, 1), inner);
        // The drop button's own frame column and its chevron.
        EXPECT_EQ(c.At(size.cx - 2 - v, size.cy / 2), inner);
        bool chevronInButton = false;
        for (int y = 2; y < size.cy - 2; ++y) {
            for (int x = size.cx - 1 - v; x < size.cx - 2; ++x) {
                chevronInButton |=
                    c.At(x, y) == (state == 0 ? Rgb{74, 97, 132} : Rgb{206, 203, 198});
            }
        }
        EXPECT_TRUE(chevronInButton);
    }
}

// An up-down against its buddy's left edge: each draws the joining column on the side that
// touches the other.
TEST_F(ControlPainters, UpDownAgainstItsBuddysLeftEdge) {
    HWND buddy = host.Add("Edit", "5", 0, 100, 10, 60, 22, WS_EX_CLIENTEDGE);
    ASSERT_NE(ControlSkinner::Attach(buddy), nullptr);
    HWND upDown = host.Add(UPDOWN_CLASSA, "", UDS_ALIGNLEFT, 0, 0, 0, 0);
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SkinnedControl* record = ControlSkinner::Attach(upDown);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->state & StateAtBuddyLeft, 0u);
    SkinnedControl* buddyRecord = ControlSkinner::Find(buddy);
    ASSERT_NE(buddyRecord->state & StateUpDownAtLeft, 0u);

    const SIZE upDownSize = WindowSize(upDown);
    Canvas upDownLook(upDownSize.cx, upDownSize.cy, 0);
    PaintAs(*record, record->state);
    CaptureWindow(upDown, upDownLook);
    const SIZE buddySize = WindowSize(buddy);
    Canvas buddyLook(buddySize.cx, buddySize.cy, 0);
    PaintAs(*buddyRecord, buddyRecord->state);
    CaptureWindow(buddy, buddyLook);

    const int w = upDownSize.cx;
    const int h = upDownSize.cy;
    EXPECT_EQ(upDownLook.At(0, 0), (Rgb{123, 158, 189}));
    EXPECT_EQ(upDownLook.At(w - 1, 0), (Rgb{123, 158, 189}));
    EXPECT_EQ(upDownLook.At(w - 1, h - 1), (Rgb{123, 158, 189}));
    EXPECT_EQ(buddyLook.At(0, 0), (Rgb{123, 158, 189}));
    EXPECT_EQ(buddyLook.At(0, buddySize.cy - 1), (Rgb{123, 158, 189}));
    for (int y = 1; y < h - 1; ++y) {
        EXPECT_EQ(upDownLook.At(w - 1, y), WindowColour()) << y;
        EXPECT_EQ(upDownLook.At(0, y), (Rgb{123, 158, 189})) << y;
    }
    for (int y = 1; y < buddySize.cy - 1; ++y) {
        EXPECT_EQ(buddyLook.At(0, y), (Rgb{255, 255, 255})) << y;
    }

    // The buddy's disabled state comes over; a read-only buddy greys the column.
    buddyRecord->state |= StateDisabled;
    PaintAs(*record, record->state & ~StateDisabled);
    EXPECT_NE(record->state & StateDisabled, 0u);
    CaptureWindow(upDown, upDownLook);
    EXPECT_EQ(upDownLook.At(w - 1, h / 2), Face());
    EXPECT_EQ(upDownLook.At(0, 0), FaceLess(32));
    buddyRecord->state = (buddyRecord->state & ~StateDisabled) | StateReadOnly;
    PaintAs(*record, record->state);
    EXPECT_EQ(record->state & StateDisabled, 0u);
    CaptureWindow(upDown, upDownLook);
    EXPECT_EQ(upDownLook.At(w - 1, h / 2), Face());
    EXPECT_EQ(upDownLook.At(0, 0), (Rgb{123, 158, 189}));
    DestroyWindow(upDown);
    DestroyWindow(buddy);
}

// Only the half under the pointer shows hot or pressed.
TEST_F(ControlPainters, UpDownHalves) {
    Painted upDown(host, UPDOWN_CLASSA, "", 0, 20, 40);
    ASSERT_EQ(upDown.record->kind, UpDown);
    // The pressed palette's corner colour, at the top-left corner of each half's outer blend.
    const Rgb pressedCorner{189, 195, 222};
    const Rgb normalCorner{231, 239, 255};
    // Alone: filled (0, 0, 20, 40), then split (1, 1, 19, 39) at y = 20.
    const POINT firstHalf{1, 1};
    const POINT secondHalf{1, 20};
    const Canvas& overFirst = upDown.As(StatePressed | StateFirstHalf);
    EXPECT_EQ(overFirst.At(firstHalf.x, firstHalf.y), pressedCorner);
    EXPECT_EQ(overFirst.At(secondHalf.x, secondHalf.y), normalCorner);
    const Canvas& overSecond = upDown.As(StatePressed);
    EXPECT_EQ(overSecond.At(firstHalf.x, firstHalf.y), normalCorner);
    EXPECT_EQ(overSecond.At(secondHalf.x, secondHalf.y), pressedCorner);
    const Canvas& disabled = upDown.As(StateDisabled | StateFirstHalf);
    EXPECT_EQ(disabled.At(firstHalf.x, firstHalf.y), (Rgb{247, 247, 247}));
    EXPECT_EQ(disabled.At(secondHalf.x, secondHalf.y), (Rgb{247, 247, 247}));
    EXPECT_EQ(disabled.At(0, 0), WindowColour());
}

// Every repaint frees what it made.
TEST_F(ControlPainters, ThousandRepaintsLeaveTheGdiObjectCount) {
    std::vector<HWND> windows = {
        host.Add("Button", "OK", BS_DEFPUSHBUTTON, 10, 10, 75, 23),
        host.Add("Button", "Rain", BS_AUTOCHECKBOX, 10, 40, 75, 23),
        host.Add("Button", "Snap", BS_AUTORADIOBUTTON, 10, 70, 75, 23),
        host.Add("Edit", "", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, 100, 10, 120, 80,
                 WS_EX_CLIENTEDGE),
        host.Add("ComboBox", "", CBS_DROPDOWNLIST, 100, 100, 120, 200),
        host.Add(UPDOWN_CLASSA, "", UDS_HORZ, 240, 10, 40, 20),
    };
    std::vector<SkinnedControl*> records;
    for (HWND window : windows) {
        records.push_back(ControlSkinner::Attach(window));
        ASSERT_NE(records.back(), nullptr);
    }
    const std::uint32_t states[] = {
        0, StateHot | StateFocused, StatePressed | StateChecked | StateFirstHalf,
        StateDisabled | StateIndeterminate, StateDefault | StateReadOnly};
    for (SkinnedControl* record : records) {
        PaintAs(*record, 0);
    }
    const int before = CountLiveGdiObjects();
    ASSERT_GT(before, 0) << "the GDI handle table cannot be probed";
    for (std::size_t i = 0; i < 1000; ++i) {
        PaintAs(*records[i % records.size()], states[(i / records.size()) % 5]);
    }
    EXPECT_EQ(CountLiveGdiObjects(), before);
    for (HWND window : windows) {
        DestroyWindow(window);
    }
}

}  // namespace

// Painters of the framed box, the drop-down combo box and the up-down. The first two draw only
// their frame (and scroll bars) over what the control itself drew, so their buffers start as a
// copy of the window.
#include <windows.h>

#include <commctrl.h>

#include "controls/ControlPainters.h"
#include "controls/GdiTools.h"
#include "controls/GlyphButton.h"

namespace {

// Outline of an enabled control. OuterFrameColour hands it to DrawBoxFrame and PaintUpDown alike,
// so a box and the up-down joined to it get the same outline.
constexpr COLORREF kBoxFrameColour = RGB(123, 158, 189);
constexpr COLORREF kTrackEdgeColour = RGB(239, 239, 231);
constexpr COLORREF kTrackColour = RGB(255, 255, 255);
// Masks the record's state directly in DrawScrollBar, which relies on these glyph flags having the
// same bit positions as the matching control states.
constexpr std::uint32_t kGlyphStateFlags = GlyphDisabled | GlyphPressed | GlyphHot;

COLORREF OuterFrameColour(std::uint32_t state) {
    return (state & StateDisabled) != 0 ? DarkenedFace(32) : kBoxFrameColour;
}

// The window rectangle moved to (0, 0).
RECT WindowRectAtOrigin(HWND window) {
    // Starts empty, so a failed query yields a zero-sized rectangle. A window at (100, 50)-(300,
    // 80) yields {0, 0, 200, 30}.
    RECT rect{};
    GetWindowRect(window, &rect);
    return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

// The length of the bar's arrow buttons, dxyLineButton. Wine reports the thumb's length there
// instead; a value equal to the thumb's length is therefore taken from the system metrics, laid
// out as the platform lays out the bar (halved on a bar too short for two whole buttons).
LONG ArrowButtonLength(const SCROLLBARINFO& info, const RECT& bar, bool horizontal) {
    // When the two lengths differ, the reported one is used as it stands.
    if (info.dxyLineButton != info.xyThumbBottom - info.xyThumbTop) {
        return info.dxyLineButton;
    }
    const LONG length = horizontal ? bar.right - bar.left : bar.bottom - bar.top;
    const LONG metric = GetSystemMetrics(horizontal ? SM_CXHSCROLL : SM_CYVSCROLL);
    // With a metric of 17, a bar 30 long is under 34 and gets two buttons of 15; a bar of 34 or
    // more gets 17 each.
    return length < 2 * metric ? length / 2 : metric;
}

// Repaints one side column of the frame from row 1 to height - 2, as LineTo leaves out its end
// point. The corner pixels keep the frame colour. The pen is a stock object, so it is deselected
// but not deleted.
void DrawColumnWithStockWhitePen(HDC dc, LONG x, LONG height) {
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, x, 1, nullptr);
    LineTo(dc, x, height - 1);
    SelectObject(dc, previousPen);
}

}  // namespace

// Draws two nested one-pixel rings, the outline and an inner one. The caller's rect is changed to
// the inner ring's, so a caller that needs the full size must save it first. It takes a state
// rather than a record so that PaintDropCombo can pass a masked one.
void DrawBoxFrame(HDC dc, RECT& rect, std::uint32_t state) {
    FrameWithColour(dc, rect, OuterFrameColour(state));
    rect = Inflated(rect, -1);
    const bool greyed = (state & (StateDisabled | StateReadOnly)) != 0;
    FrameRect(dc, &rect, GetSysColorBrush(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
}

// Draws the one bar that StateHorizontal selects, in window coordinates, so the caller must set or
// clear that bit first. If the bar cannot be queried, nothing is drawn and the copied window shows
// through.
void DrawScrollBar(HDC dc, SkinnedControl& record) {
    const bool horizontal = HasState(record, StateHorizontal);
    SCROLLBARINFO info{};
    // GetScrollBarInfo fails unless cbSize is filled in beforehand.
    info.cbSize = sizeof(info);
    static_assert(sizeof(SCROLLBARINFO) == 60, "the scroll bar query's structure size");
    if (!GetScrollBarInfo(record.control, horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &info)) {
        return;
    }
    RECT window{};
    GetWindowRect(record.control, &window);
    RECT bar = info.rcScrollBar;
    // The query answers in screen coordinates, while the buffer's origin is the window's top-left
    // corner.
    OffsetRect(&bar, -window.left, -window.top);
    // The thumb's position counts from the client area's origin along the bar's axis.
    POINT corner{info.rcScrollBar.left, info.rcScrollBar.top};
    ScreenToClient(record.control, &corner);
    // The distance from the window's edge to the client area's along the bar. With a client area
    // that starts 2 pixels in, d is 2 and a thumb reported at 40 is drawn at 42.
    const LONG d = horizontal ? bar.left - corner.x : bar.top - corner.y;
    const LONG thumbStart = info.xyThumbTop + d;
    const LONG thumbEnd = info.xyThumbBottom + d;
    const LONG s = ArrowButtonLength(info, bar, horizontal);

    if (horizontal) {
        GradientFill4(dc, bar, {kTrackEdgeColour, kTrackEdgeColour, kTrackColour, kTrackColour});
        DrawLine(dc, kTrackEdgeColour, bar.left, bar.bottom - 1, bar.right, bar.bottom - 1);
    } else {
        GradientFill4(dc, bar, {kTrackEdgeColour, kTrackColour, kTrackEdgeColour, kTrackColour});
        DrawLine(dc, kTrackEdgeColour, bar.right - 1, bar.top, bar.right - 1, bar.bottom);
    }

    // Element 0 of rgstate describes the bar as a whole; the later ones describe its parts.
    const bool unavailable = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    // The arrows are greyed when either the control or just this bar is disabled.
    const std::uint32_t glyphState =
        (record.state & kGlyphStateFlags) | (unavailable ? GlyphDisabled : 0);
    const std::uint32_t arrow = GlyphFramed | GlyphChevron | glyphState;
    if (horizontal) {
        DrawGlyphButton(dc, RECT{bar.left, bar.top, bar.left + s, bar.bottom}, arrow | GlyphLeft);
        DrawGlyphButton(dc, RECT{bar.right - s, bar.top, bar.right, bar.bottom},
                        arrow | GlyphRight);
    } else {
        DrawGlyphButton(dc, RECT{bar.left, bar.top, bar.right, bar.top + s}, arrow | GlyphUp);
        DrawGlyphButton(dc, RECT{bar.left, bar.bottom - s, bar.right, bar.bottom},
                        arrow | GlyphDown);
    }
    // A bar with nothing to scroll keeps its greyed arrows but shows no thumb.
    if (unavailable) {
        return;
    }
    std::uint32_t thumb = GlyphFramed | glyphState;
    if (horizontal) {
        thumb |= GlyphHorizontal;
    }
    // The grip needs a thumb longer than an arrow button: with s at 17, a thumb of 17 has none and
    // one of 18 has it.
    if (thumbEnd - thumbStart > s) {
        thumb |= GlyphGrip;
    }
    DrawGlyphButton(dc,
                    horizontal ? RECT{thumbStart, bar.top, thumbEnd, bar.bottom}
                               : RECT{bar.left, thumbStart, bar.right, thumbEnd},
                    thumb);
}

// Frames the box, opens the frame towards neighbouring up-downs, then draws whichever scroll bars
// the window style has. The order matters, since the white columns must cover the outline that
// DrawBoxFrame has just drawn.
void PaintFramedBox(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 1;
    HDC dc = buffer.Begin();
    RECT rect = WindowRectAtOrigin(record.control);
    // Taken before DrawBoxFrame shrinks rect, as the joining columns lie on the window's outermost
    // pixels.
    const LONG w = rect.right;
    const LONG h = rect.bottom;
    DrawBoxFrame(dc, rect, record.state);
    // Join the box to the up-downs against it.
    if (HasState(record, StateUpDownAtLeft)) {
        DrawColumnWithStockWhitePen(dc, 0, h);
    }
    if (HasState(record, StateUpDownAtRight)) {
        DrawColumnWithStockWhitePen(dc, w - 1, h);
    }
    const LONG style = GetWindowLongA(record.control, GWL_STYLE);
    if ((style & WS_VSCROLL) != 0) {
        // StateHorizontal serves here as the argument that tells DrawScrollBar which bar to draw.
        // It is written to the record itself and keeps its last value after painting.
        record.state &= ~StateHorizontal;
        DrawScrollBar(dc, record);
    }
    if ((style & WS_HSCROLL) != 0) {
        record.state |= StateHorizontal;
        DrawScrollBar(dc, record);
    }
    buffer.copyWindow = 1;
    buffer.End();
}

// Draws the frame, then the drop button over the right end of the copied window.
void PaintDropCombo(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 1;
    HDC dc = buffer.Begin();
    RECT rect = WindowRectAtOrigin(record.control);
    const LONG w = rect.right;
    const LONG h = rect.bottom;
    // A combo box is never read-only, so its inner ring follows the disabled state alone.
    DrawBoxFrame(dc, rect, record.state & StateDisabled);
    const HBRUSH inner =
        GetSysColorBrush(HasState(record, StateDisabled) ? COLOR_BTNFACE : COLOR_WINDOW);
    const int v = GetSystemMetrics(SM_CYVTHUMB);
    // The button below starts one pixel further right than this frame, so the frame's left column
    // stays as a gap. With w = 100 and v = 17, the gap is column 81 and the button covers 82 to
    // 97.
    const RECT buttonFrame{w - 2 - v, 2, w - 2, h - 2};
    FrameRect(dc, &buttonFrame, inner);
    DrawGlyphButton(dc, RECT{w - 1 - v, 2, w - 2, h - 2},
                    (record.state & GlyphStateBits) | GlyphChevron | GlyphDown);
    buffer.copyWindow = 1;
    buffer.End();
}

// Paints the whole client area, so the buffer starts without a copy. With a skinned buddy it takes
// over the buddy's disabled state and outline; otherwise it draws just the two halves on a plain
// background.
void PaintUpDown(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 0;
    HDC dc = buffer.Begin();
    RECT rect{};
    GetClientRect(record.control, &rect);
    const LONG w = rect.right;
    const LONG h = rect.bottom;

    if (HasState(record, StateAtBuddyLeft | StateAtBuddyRight)) {
        const HWND buddy = reinterpret_cast<HWND>(SendMessageA(record.control, UDM_GETBUDDY, 0, 0));
        // A buddy that is missing or has no record leaves the up-down unframed, with its own
        // disabled state untouched.
        const SkinnedControl* buddyRecord =
            buddy != nullptr ? ControlSkinner::Find(buddy) : nullptr;
        if (buddyRecord != nullptr) {
            if ((buddyRecord->state & StateDisabled) != 0) {
                // Stored in the record before the frame colour, greyed and the glyph states are
                // worked out from it below.
                record.state |= StateDisabled;
            } else {
                record.state &= ~StateDisabled;
            }
            FrameWithColour(dc, rect, OuterFrameColour(record.state));
            const bool greyed =
                HasState(record, StateDisabled) || (buddyRecord->state & StateReadOnly) != 0;
            // The column that touches the buddy: the right one when the up-down stands at the
            // buddy's left, else the left one. Drawing it in the colour of the buddy's inner ring
            // removes the line between the two, as PaintFramedBox does on its side.
            const LONG x = HasState(record, StateAtBuddyLeft) ? w - 1 : 0;
            DrawLine(dc, greyed ? FaceColour() : GetSysColor(COLOR_WINDOW), x, 1, x, h - 1);
            rect = Inflated(rect, -1);
        }
    }
    // Fills all that the frame left, and the next step keeps a one-pixel margin of it round the
    // buttons.
    FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
    rect = Inflated(rect, -1);

    // Only the half under the pointer shows hot or pressed.
    const std::uint32_t state = record.state & GlyphStateBits;
    const std::uint32_t pointerBits = StatePressed | StateHot;
    // StateFirstHalf says that the pointer's half is the up or left one; the other half loses the
    // pressed and hot bits but keeps the rest, such as disabled.
    const std::uint32_t secondState =
        HasState(record, StateFirstHalf) ? state & ~pointerBits : state;
    const std::uint32_t firstState =
        HasState(record, StateFirstHalf) ? state : state & ~pointerBits;
    if (HasState(record, StateHorizontal)) {
        // An odd pixel goes to the second half: from 1 to 18 the middle is 9, which gives 8 and 9
        // pixels.
        const LONG middle = rect.left + (rect.right - rect.left) / 2;
        DrawGlyphButton(dc, RECT{middle, rect.top, rect.right, rect.bottom},
                        secondState | GlyphTriangle | GlyphRight);
        DrawGlyphButton(dc, RECT{rect.left, rect.top, middle, rect.bottom},
                        firstState | GlyphTriangle | GlyphLeft);
    } else {
        const LONG middle = rect.top + (rect.bottom - rect.top) / 2;
        DrawGlyphButton(dc, RECT{rect.left, middle, rect.right, rect.bottom},
                        secondState | GlyphTriangle | GlyphDown);
        DrawGlyphButton(dc, RECT{rect.left, rect.top, rect.right, middle},
                        firstState | GlyphTriangle | GlyphUp);
    }
    // Set just before End in each painter here, even where Begin was given 0.
    buffer.copyWindow = 1;
    buffer.End();
}

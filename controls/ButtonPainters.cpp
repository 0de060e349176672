// Painters of the three button kinds. They draw every pixel of the client area, so their buffers
// start empty.
#include "controls/ControlPainters.h"
#include "controls/GdiTools.h"
#include "controls/GlyphButton.h"

namespace {

// Rows are picked by PushButtonEntry, so the two must keep the same order.
constexpr FourColours PushButtonColours[] = {
    // Outer blend: pressed, hot, checked or indeterminate, focused or default, normal.
    {RGB(209, 204, 193), RGB(209, 204, 193), RGB(242, 241, 238), RGB(242, 241, 238)},
    {RGB(255, 240, 207), RGB(255, 240, 207), RGB(229, 151, 0), RGB(229, 151, 0)},
    {RGB(214, 203, 189), RGB(214, 207, 198), RGB(247, 243, 239), RGB(247, 243, 239)},
    {RGB(206, 231, 255), RGB(206, 231, 255), RGB(105, 130, 238), RGB(105, 130, 238)},
    {RGB(255, 255, 255), RGB(255, 255, 255), RGB(226, 223, 214), RGB(226, 223, 214)},
    // Face blend: pushed in, normal.
    {RGB(231, 227, 222), RGB(231, 231, 231), RGB(231, 227, 222), RGB(231, 227, 222)},
    {RGB(252, 252, 251), RGB(252, 252, 251), RGB(236, 235, 230), RGB(236, 235, 230)},
};
// Row numbers of PushButtonColours: five outer blends, then two face blends. It is unscoped so
// that PushOuterEntry can return an entry as a plain int index.
enum PushButtonEntry {
    kOuterPressed,
    kOuterHot,
    kOuterChecked,
    kOuterFocused,
    kOuterNormal,
    kFacePushedIn,
    kFaceNormal,
};

// The box or circle face: pressed, hot, normal.
constexpr FourColours CheckColours[] = {
    {RGB(181, 178, 165), RGB(214, 215, 206), RGB(214, 215, 206), RGB(247, 239, 222)},
    {RGB(255, 243, 206), RGB(255, 203, 99), RGB(255, 203, 99), RGB(255, 178, 49)},
    {RGB(222, 223, 214), RGB(247, 243, 239), RGB(247, 243, 239), RGB(255, 255, 255)},
};
// Has the same row order as CheckColours, because FaceEntry indexes both tables.
constexpr FourColours RadioColours[] = {
    {RGB(181, 178, 165), RGB(214, 215, 206), RGB(214, 215, 206), RGB(247, 239, 222)},
    {RGB(255, 223, 156), RGB(255, 195, 82), RGB(255, 203, 99), RGB(255, 186, 57)},
    {RGB(222, 223, 214), RGB(247, 243, 239), RGB(247, 243, 239), RGB(255, 255, 255)},
};
// The radio dot: disabled, enabled.
constexpr FourColours RadioDotColours[] = {
    {RGB(214, 215, 206), RGB(198, 195, 189), RGB(198, 195, 189), RGB(198, 190, 181)},
    {RGB(173, 223, 165), RGB(41, 170, 33), RGB(41, 170, 33), RGB(16, 146, 16)},
};

constexpr COLORREF kPushBorderColour = RGB(0, 60, 115);
constexpr COLORREF kDisabledPushFillColour = RGB(245, 244, 234);
constexpr COLORREF kPushInnerCornerColour = RGB(82, 125, 165);
constexpr COLORREF kPushEdgeCornerColour = RGB(123, 150, 173);
constexpr COLORREF kPushGreyTextColour = RGB(165, 162, 148);
constexpr COLORREF kPushTextColour = RGB(0, 0, 0);

// The outer size, frame included. Taking off the frame leaves 11 pixels, and two more on each side
// leave an inner square of 7, just wide enough for the seven columns of the check mark.
constexpr int kCheckBoxSize = 13;
constexpr COLORREF kCheckFrameColour = RGB(24, 81, 132);
constexpr COLORREF kCheckMarkColour = RGB(33, 162, 33);
constexpr COLORREF kDisabledCheckMarkColour = RGB(206, 203, 189);
// A checked box under the pointer uses this shade behind its mark; an unchecked one uses the next.
constexpr COLORREF kHotCheckedSquareColour = RGB(247, 247, 247);
constexpr COLORREF kHotSquareColour = RGB(231, 231, 231);
// The inner square of an indeterminate box: disabled, pressed, hot, normal.
constexpr COLORREF kIndeterminateSquareColours[] = {RGB(206, 203, 189), RGB(24, 138, 24),
                                                    RGB(33, 162, 33), RGB(115, 195, 115)};
// Where each of the check mark's seven columns starts below the inner square's top row; each is
// three pixels high.
constexpr int kCheckMarkRows[] = {2, 3, 4, 3, 2, 1, 0};
// The lowest column starts at row 4 and so ends at row 6, the last row of the inner square.
constexpr int kCheckMarkHeight = 3;

// Size of the backing disc, whose outline is drawn in the face colour; the visible ring inside it
// is 13 pixels wide.
constexpr int kRadioSize = 15;
constexpr COLORREF kRadioBackColour = RGB(181, 195, 206);
constexpr COLORREF kRadioRingColour = RGB(33, 85, 132);
constexpr COLORREF kRadioHotColour = RGB(247, 239, 222);
constexpr COLORREF kRadioDotRingColour = RGB(156, 203, 148);
constexpr COLORREF kDisabledRadioDotRingColour = RGB(214, 211, 206);

// The labels of check boxes and radio buttons start here, after the box or circle.
constexpr int kLabelLeft = 16;
// Counts the terminating null, so a longer caption is cut to 255 characters.
constexpr int kTextCapacity = 256;

RECT ClientRect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// The control's own font (WM_GETFONT) selected while the value lives.
class SelectedFont {
  public:
    // The members are initialised in the order they are declared, and previousFont depends on dc
    // and font being set before it. A control that answers null uses the system font; then nothing
    // is selected and the device context keeps the font it has.
    SelectedFont(HDC target, HWND control)
        : dc(target),
          font(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0))),
          previousFont(font != nullptr ? SelectObject(dc, font) : nullptr) {}
    // Only puts the old font back. The selected one belongs to the control and must not be deleted
    // here.
    ~SelectedFont() {
        if (previousFont != nullptr) {
            SelectObject(dc, previousFont);
        }
    }
    // A copy would restore the previous font a second time.
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

  private:
    HDC dc;
    HFONT font;
    HGDIOBJ previousFont;
};

// A solid brush selected while the value lives, for the filled shapes.
class SelectedBrush {
  public:
    // Unlike the font above, the brush is created and owned here. If it cannot be created, the
    // device context keeps its current brush.
    SelectedBrush(HDC target, COLORREF colour)
        : dc(target), brush(CreateSolidBrush(colour)), previousBrush(nullptr) {
        if (brush != nullptr) {
            previousBrush = SelectObject(dc, brush);
        }
    }
    // The brush must leave the device context before it is deleted, as a GDI object must not be
    // deleted while selected.
    ~SelectedBrush() {
        if (previousBrush != nullptr) {
            SelectObject(dc, previousBrush);
        }
        if (brush != nullptr) {
            DeleteObject(brush);
        }
    }
    SelectedBrush(const SelectedBrush&) = delete;
    SelectedBrush& operator=(const SelectedBrush&) = delete;

  private:
    HDC dc;
    HBRUSH brush;
    HGDIOBJ previousBrush;
};

// Blend over the ellipse inscribed in rect, or fill it white when disabled.
void FillEllipse(HDC dc, const RECT& rect, const FourColours* colours) {
    HRGN ellipse = CreateEllipticRgn(rect.left, rect.top, rect.right, rect.bottom);
    // Stops here because selecting a null region would lift the clipping and fill the whole
    // rectangle.
    if (ellipse == nullptr) {
        return;
    }
    // The device context takes its own copy of the region, so the handle still has to be deleted
    // below.
    SelectClipRgn(dc, ellipse);
    if (colours == nullptr) {
        FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        GradientFill4(dc, rect, *colours);
    }
    // Lifts the clipping, or everything drawn later would be confined to this ellipse. It removes
    // any clip region set before the call too, rather than restoring it.
    SelectClipRgn(dc, nullptr);
    DeleteObject(ellipse);
}

// The whole outline of the ellipse in rect: an arc whose start and end point are the same.
void DrawWholeArc(HDC dc, const RECT& rect, COLORREF colour) {
    const SelectedPen pen(dc, colour);
    Arc(dc, rect.left, rect.top, rect.right, rect.bottom, rect.left, rect.top, rect.left, rect.top);
}

// The label of a check box or radio button, on one line after the box: measured from textRect's
// top-left corner, then drawn one pixel taller than the text, with the focus rectangle round it.
void DrawLabel(HDC dc, const SkinnedControl& record, RECT textRect) {
    char text[kTextCapacity] = {};
    const int length = GetWindowTextA(record.control, text, kTextCapacity);
    // Without a caption there is no focus rectangle either, since it is drawn round the text.
    if (length <= 0) {
        return;
    }
    // Has to be selected before measuring, so that the rectangle fits the font the text is drawn
    // in.
    const SelectedFont font(dc, record.control);
    SetTextColor(dc, GetSysColor(HasState(record, StateDisabled) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // DT_CALCRECT draws nothing and replaces the right and bottom edges with those of the text.
    // Callers therefore need to give only a meaningful top-left corner.
    DrawTextA(dc, text, length, &textRect, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    const LONG measuredHeight = textRect.bottom - textRect.top;
    textRect.bottom = textRect.top + measuredHeight + 1;
    DrawTextA(dc, text, length, &textRect, DT_SINGLELINE | DT_VCENTER);
    if (HasState(record, StateFocused)) {
        const RECT focus = Inflated(textRect, 1);
        DrawFocusRect(dc, &focus);
    }
}

// Chooses the outer blend by priority, the first match winning: a pressed button under the pointer
// looks pressed, and a checked one with the focus looks checked.
int PushOuterEntry(const SkinnedControl& record) {
    if (HasState(record, StatePressed)) {
        return kOuterPressed;
    }
    if (HasState(record, StateHot)) {
        return kOuterHot;
    }
    if (HasState(record, StateChecked | StateIndeterminate)) {
        return kOuterChecked;
    }
    if (HasState(record, StateFocused | StateDefault)) {
        return kOuterFocused;
    }
    return kOuterNormal;
}

// Face colours: pressed, hot, normal.
int FaceEntry(const SkinnedControl& record) {
    // Pressed is tested first, as a button being pressed is usually hot as well.
    if (HasState(record, StatePressed)) {
        return 0;
    }
    return HasState(record, StateHot) ? 1 : 2;
}

// Uses SetPixelV, which does not report the colour it set; the result is not needed here.
void SetPixels(HDC dc, const POINT* points, int count, COLORREF colour) {
    for (int i = 0; i < count; ++i) {
        SetPixelV(dc, points[i].x, points[i].y, colour);
    }
}

}  // namespace

// Paints from the outside in, each layer covering the middle of the last: a face-coloured ring,
// the border, the outer blend and the face blend. Corner pixels, focus rectangle and text follow.
// On a 75 by 23 button the border starts at 1, the outer blend at 2 and the face at 4, which
// leaves a face of 67 by 15.
void PaintPushButton(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 0;
    HDC dc = buffer.Begin();
    const RECT client = ClientRect(record.control);
    const LONG w = client.right;
    const LONG h = client.bottom;
    const bool disabled = HasState(record, StateDisabled);

    RECT rect = client;
    FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    rect = Inflated(rect, -1);
    FrameWithColour(dc, rect, disabled ? DarkenedFace(32) : kPushBorderColour);
    rect = Inflated(rect, -1);
    if (disabled) {
        FillWithColour(dc, rect, kDisabledPushFillColour);
    } else {
        // Only a ring two pixels wide stays visible once the face is drawn over it, and that ring
        // shows the hot, focused or default state.
        GradientFill4(dc, rect, PushButtonColours[PushOuterEntry(record)]);
    }
    rect = Inflated(rect, -2);
    // A checked or indeterminate button looks pushed in even when disabled. Any other disabled
    // button gets no face blend and keeps its flat fill.
    if (HasState(record, StatePressed | StateChecked | StateIndeterminate)) {
        GradientFill4(dc, rect, PushButtonColours[kFacePushedIn]);
    } else if (!disabled) {
        GradientFill4(dc, rect, PushButtonColours[kFaceNormal]);
    }

    // Rounded corners, one pixel at a time.
    const POINT edgeCorners[] = {{1, 1}, {1, h - 2}, {w - 2, h - 2}, {w - 2, 1}};
    const POINT innerCorners[] = {{2, 2}, {2, h - 3}, {w - 3, h - 3}, {w - 3, 2}};
    const POINT sideCorners[] = {{1, 2},         {2, 1},         {w - 3, 1}, {w - 2, 2},
                                 {w - 3, h - 2}, {w - 2, h - 3}, {2, h - 2}, {1, h - 3}};
    SetPixels(dc, edgeCorners, 4, FaceColour());
    SetPixels(dc, innerCorners, 4, disabled ? DarkenedFace(21) : kPushInnerCornerColour);
    SetPixels(dc, sideCorners, 8, disabled ? DarkenedFace(17) : kPushEdgeCornerColour);

    // Four pixels in on each side, the same area as the face.
    RECT textRect = Inflated(client, -4);
    if (HasState(record, StateFocused)) {
        // Growing the rectangle equally on all sides leaves its centre alone, so the text does not
        // move when the focus comes or goes.
        textRect = Inflated(textRect, 1);
        // DrawFocusRect inverts pixels, and a second call on the same place would erase it. The
        // freshly painted background avoids that.
        DrawFocusRect(dc, &textRect);
    }
    char text[kTextCapacity] = {};
    const int length = GetWindowTextA(record.control, text, kTextCapacity);
    if (length > 0) {
        if (HasState(record, StatePressed)) {
            // Done after the focus rectangle is drawn, so a press shifts only the text.
            OffsetRect(&textRect, 1, 1);
        }
        const SelectedFont font(dc, record.control);
        // An indeterminate button shows grey text although it is enabled.
        SetTextColor(dc, disabled || HasState(record, StateIndeterminate) ? kPushGreyTextColour
                                                                          : kPushTextColour);
        DrawTextA(dc, text, length, &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    buffer.copyWindow = 1;
    buffer.End();
}

// Draws the frame and face, then the inner square, then the mark, and last the label. The mark
// must come after the square, since a hot box fills the square behind it.
void PaintCheckBox(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 0;
    HDC dc = buffer.Begin();
    const RECT client = ClientRect(record.control);
    const bool disabled = HasState(record, StateDisabled);
    const bool pressed = HasState(record, StatePressed);
    const bool hot = HasState(record, StateHot);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    // Centres the box vertically: in a client area 20 high, t is 3 and the box takes rows 3 to 15.
    const LONG t = (client.bottom - kCheckBoxSize) / 2;
    RECT box{0, t, kCheckBoxSize, t + kCheckBoxSize};
    FrameWithColour(dc, box, disabled ? DarkenedFace(32) : kCheckFrameColour);
    box = Inflated(box, -1);
    if (disabled) {
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        GradientFill4(dc, box, CheckColours[FaceEntry(record)]);
    }
    // The 7 by 7 middle of the box. Filling it leaves two pixels of the face blend visible all
    // round.
    const RECT square = Inflated(box, -2);
    if (HasState(record, StateIndeterminate)) {
        // Disabled outranks pressed, which outranks hot, in the order of the table's entries.
        const int entry = disabled ? 0 : pressed ? 1 : hot ? 2 : 3;
        // Takes precedence over the plain hot square below, as the indeterminate colours already
        // include a hot one.
        FillWithColour(dc, square, kIndeterminateSquareColours[entry]);
    } else if (hot && !pressed) {
        FillWithColour(dc, square,
                       HasState(record, StateChecked) ? kHotCheckedSquareColour : kHotSquareColour);
    }
    if (HasState(record, StateChecked)) {
        const SelectedPen pen(dc, disabled ? kDisabledCheckMarkColour : kCheckMarkColour);
        LONG x = square.left;
        for (const int row : kCheckMarkRows) {
            MoveToEx(dc, x, square.top + row, nullptr);
            // LineTo leaves out its end point, so exactly three pixels are set. The third column,
            // with row 4, covers rows 4, 5 and 6 of the square.
            LineTo(dc, x, square.top + row + kCheckMarkHeight);
            ++x;
        }
    }
    // Only the left and top matter, because DrawLabel measures the other two edges.
    DrawLabel(dc, record, RECT{kLabelLeft, square.top - 2, square.right, square.bottom});
    buffer.copyWindow = 1;
    buffer.End();
}

// Builds the button from discs laid over each other: backing, ring, face, hot centre and dot. The
// fixed coordinates are all relative to column 0 and row t, so a change of size must be carried
// through each of them.
void PaintRadioButton(SkinnedControl& record) {
    PaintBuffer buffer;
    buffer.control = record.control;
    buffer.copyWindow = 0;
    HDC dc = buffer.Begin();
    const RECT client = ClientRect(record.control);
    const bool disabled = HasState(record, StateDisabled);
    const bool pressed = HasState(record, StatePressed);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    // In a client area 21 high, t is 3 and the backing disc spans rows 3 to 17.
    const LONG t = (client.bottom - kRadioSize) / 2;
    {
        // The inner scope puts the old pen and brush back before the ring is drawn. The
        // face-coloured outline blends into the background, and the disc's box starts at -1 so
        // that the ring inside it begins at column 0.
        const SelectedPen pen(dc, FaceColour());
        const SelectedBrush brush(dc, disabled ? DarkenedFace(16) : kRadioBackColour);
        Ellipse(dc, -1, t, 14, t + 15);
    }
    DrawWholeArc(dc, RECT{0, t + 1, 13, t + 14}, disabled ? DarkenedFace(32) : kRadioRingColour);
    // A null table makes FillEllipse paint the face white, as the disabled check box does.
    FillEllipse(dc, RECT{1, t + 2, 13, t + 14},
                disabled ? nullptr : &RadioColours[FaceEntry(record)]);
    // Covers the middle of the face, so the hot blend remains as a ring. Pen and brush share a
    // colour to give one solid disc, and a pressed button skips it.
    if (HasState(record, StateHot) && !pressed) {
        const SelectedPen pen(dc, kRadioHotColour);
        const SelectedBrush brush(dc, kRadioHotColour);
        Ellipse(dc, 3, t + 4, 10, t + 11);
    }
    if (HasState(record, StateChecked)) {
        // Comes after the hot disc, which would otherwise cover the dot.
        DrawWholeArc(dc, RECT{4, t + 5, 9, t + 10},
                     disabled ? kDisabledRadioDotRingColour : kRadioDotRingColour);
        // The blend goes over the ring just drawn and hides the part of it that lies inside this
        // ellipse.
        FillEllipse(dc, RECT{4, t + 5, 10, t + 11}, &RadioDotColours[disabled ? 0 : 1]);
    }
    // The right edge given here lies left of the label's start; DrawLabel replaces it with the
    // measured one before it draws.
    DrawLabel(dc, record, RECT{kLabelLeft, t + 2, 10, t + 11});
    buffer.copyWindow = 1;
    buffer.End();
}

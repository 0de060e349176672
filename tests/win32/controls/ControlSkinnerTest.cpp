// The skinner on real controls of the test thread: which windows it takes over, how it follows
// their state from the messages, when it repaints, and that it gives everything back.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/ControlSkinner.h"
#include "tests/win32/controls/ControlHost.h"
#include "tests/win32/controls/PixelTools.h"

namespace {

const COLORREF kMarker = RGB(255, 0, 255);

// Paints a marker over the control; a repaint by its painter covers it again.
void Mark(HWND control) {
    HDC dc = GetWindowDC(control);
    HBRUSH brush = CreateSolidBrush(kMarker);
    const SIZE size = WindowSize(control);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(control, dc);
}

bool StillMarked(HWND control) {
    HDC dc = GetWindowDC(control);
    const COLORREF pixel = GetPixel(dc, WindowSize(control).cx / 2, 1);
    ReleaseDC(control, dc);
    return pixel == kMarker;
}

// Counts the messages that reach the procedure the skinner finds in place (ownProc).
struct MessageCounter {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == counted) {
            ++count;
        }
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    static void Install(HWND window, UINT message) {
        counted = message;
        count = 0;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    static inline UINT counted = 0;
    static inline int count = 0;
    static inline WNDPROC original = nullptr;
};

// Turns the skinner off again whatever the test did.
struct SkinnerOff {
    ~SkinnerOff() { ControlSkinner::Apply(nullptr, 0); }
};

LONG_PTR ProcOf(HWND window) {
    return GetWindowLongPtrA(window, GWLP_WNDPROC);
}

class ControlSkinnerTest : public testing::Test {
  protected:
    ControlHost host;
};

// (An edit control takes WS_BORDER out of its own style as it is made and draws that border
// itself, so only its edge styles can make it a framed box.)
TEST_F(ControlSkinnerTest, ClassifiesByClassAndStyle) {
    const struct {
        const char* className;
        DWORD style;
        DWORD exStyle;
        std::int32_t kind;
    } cases[] = {
        {"Button", BS_PUSHBUTTON, 0, PushButton},
        {"Button", BS_DEFPUSHBUTTON, 0, PushButton},
        {"Button", BS_AUTOCHECKBOX, 0, CheckBox},
        {"Button", BS_3STATE, 0, CheckBox},
        {"Button", BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, PushButton},
        {"Button", BS_AUTORADIOBUTTON, 0, RadioButton},
        {"Button", BS_RADIOBUTTON | BS_PUSHLIKE, 0, PushButton},
        {"Button", BS_GROUPBOX, 0, kNotSkinned},
        {"Button", BS_OWNERDRAW, 0, kNotSkinned},
        {"Static", SS_LEFT, 0, kNotSkinned},
        {"Edit", 0, 0, kNotSkinned},
        {"Edit", 0, WS_EX_CLIENTEDGE, FramedBox},
        {"Edit", 0, WS_EX_STATICEDGE, FramedBox},
        {"ListBox", 0, 0, kNotSkinned},
        {"ListBox", WS_BORDER, 0, FramedBox},
        {"ComboBox", CBS_SIMPLE, 0, kNotSkinned},
        {"ComboBox", CBS_DROPDOWN, 0, DropCombo},
        {"ComboBox", CBS_DROPDOWNLIST, 0, DropCombo},
        {UPDOWN_CLASSA, 0, 0, UpDown},
        {TRACKBAR_CLASSA, 0, 0, kNotSkinned},
        {"ScrollBar", SBS_VERT, 0, kNotSkinned},
        {PROGRESS_CLASSA, WS_BORDER, 0, kNotSkinned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.className << " style " << std::hex << c.style << " ex " << c.exStyle);
        HWND window = host.Add(c.className, "x", c.style, 10, 10, 80, 60, c.exStyle);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ClassifyControl(window), c.kind);
        const LONG_PTR proc = ProcOf(window);
        SkinnedControl* record = ControlSkinner::Attach(window);
        EXPECT_EQ(record != nullptr, c.kind != kNotSkinned);
        EXPECT_EQ(ProcOf(window) != proc, c.kind != kNotSkinned);
        if (record != nullptr) {
            EXPECT_EQ(record->kind, c.kind);
            EXPECT_EQ(record->control, window);
        }
        DestroyWindow(window);
    }
    // A combo box's drop-down list is a framed box whatever its style.
    HWND combo = host.Add("ComboBox", "", CBS_DROPDOWNLIST, 10, 10, 80, 100);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    EXPECT_EQ(ClassifyControl(info.hwndList), FramedBox);
    EXPECT_EQ(ClassifyControl(host.window), kNotSkinned);
    DestroyWindow(combo);
}

// The state word a window starts with.
TEST_F(ControlSkinnerTest, AttachReadsTheState) {
    HWND plain = host.Add("Button", "a", BS_PUSHBUTTON, 10, 10, 60, 20);
    HWND byDefault = host.Add("Button", "b", BS_DEFPUSHBUTTON | WS_DISABLED, 10, 40, 60, 20);
    HWND checked = host.Add("Button", "c", BS_AUTOCHECKBOX, 10, 70, 60, 20);
    HWND third = host.Add("Button", "d", BS_AUTO3STATE, 10, 100, 60, 20);
    HWND readOnly = host.Add("Edit", "e", ES_READONLY, 100, 10, 60, 20, WS_EX_CLIENTEDGE);
    HWND horizontal = host.Add(UPDOWN_CLASSA, "", UDS_HORZ, 100, 40, 40, 20);
    SendMessageA(checked, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(third, BM_SETCHECK, BST_INDETERMINATE, 0);
    SetFocus(host.window);
    SetFocus(plain);
    const struct {
        HWND window;
        std::uint32_t state;
    } cases[] = {
        {plain, StateFocused},     {byDefault, StateDefault | StateDisabled},
        {checked, StateChecked},   {third, StateIndeterminate},
        {readOnly, StateReadOnly}, {horizontal, StateHorizontal},
    };
    for (const auto& c : cases) {
        SkinnedControl* record = ControlSkinner::Attach(c.window);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->state, c.state) << std::hex << record->state;
    }
}

// The state follows the messages that pass the replaced procedure.
TEST_F(ControlSkinnerTest, StateFollowsMessages) {
    HWND box = host.Add("Button", "Rain", BS_AUTOCHECKBOX, 10, 10, 80, 20);
    HWND push = host.Add("Button", "OK", BS_PUSHBUTTON, 100, 10, 80, 20);
    HWND edit = host.Add("Edit", "", 0, 10, 40, 80, 20, WS_EX_CLIENTEDGE);
    HWND combo = host.Add("ComboBox", "", CBS_DROPDOWNLIST, 10, 70, 80, 100);
    for (HWND window : {box, push, edit, combo}) {
        ASSERT_NE(ControlSkinner::Attach(window), nullptr);
    }
    const struct {
        HWND window;
        UINT message;
        WPARAM wParam;
        std::uint32_t set;
        std::uint32_t clear;
    } steps[] = {
        {box, BM_SETCHECK, BST_CHECKED, StateChecked, StateIndeterminate},
        {box, BM_SETCHECK, BST_INDETERMINATE, StateIndeterminate, StateChecked},
        {box, BM_SETCHECK, 7, 0, StateChecked | StateIndeterminate},
        {box, BM_SETSTATE, TRUE, StatePressed, 0},
        {box, BM_SETSTATE, FALSE, 0, StatePressed},
        {push, BM_SETSTYLE, BS_DEFPUSHBUTTON, StateDefault, 0},
        {push, BM_SETSTYLE, BS_PUSHBUTTON, 0, StateDefault},
        {box, WM_ENABLE, FALSE, StateDisabled, 0},
        {box, WM_ENABLE, TRUE, 0, StateDisabled},
        {box, WM_SETFOCUS, 0, StateFocused, 0},
        {box, WM_KILLFOCUS, 0, 0, StateFocused},
        {edit, EM_SETREADONLY, TRUE, StateReadOnly, 0},
        {edit, EM_SETREADONLY, FALSE, 0, StateReadOnly},
        {edit, WM_NCMOUSEMOVE, HTBORDER, StateHot, 0},
        {edit, WM_MOUSELEAVE, 0, 0, StateHot},
        {combo, WM_LBUTTONDOWN, MK_LBUTTON, StatePressed, 0},
        {combo, WM_LBUTTONUP, 0, 0, StatePressed},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "message " << std::hex << step.message << " wParam " << step.wParam);
        SendMessageA(step.window, step.message, step.wParam, 0);
        const std::uint32_t state = ControlSkinner::Find(step.window)->state;
        EXPECT_EQ(state & step.set, step.set);
        EXPECT_EQ(state & step.clear, 0u);
    }
    // Checking the real box reaches its own procedure too.
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(combo, WM_LBUTTONUP, 0, 0);
}

// The first move makes the control hot and repaints it; later moves only reach the control's own
// procedure, once each; a move with the left button held makes nothing hot; leaving clears it.
TEST_F(ControlSkinnerTest, HotOnTheFirstMoveOnly) {
    HWND button = host.Add("Button", "OK", BS_PUSHBUTTON, 10, 10, 75, 23);
    MessageCounter::Install(button, WM_MOUSEMOVE);
    SkinnedControl* record = ControlSkinner::Attach(button);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->ownProc, MessageCounter::Proc);

    Mark(button);
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(record->state & StateHot, 0u);
    EXPECT_TRUE(StillMarked(button));
    EXPECT_EQ(MessageCounter::count, 1);

    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_NE(record->state & StateHot, 0u);
    EXPECT_FALSE(StillMarked(button));
    EXPECT_EQ(MessageCounter::count, 2);

    Mark(button);
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(7, 5));
    EXPECT_TRUE(StillMarked(button));
    EXPECT_EQ(MessageCounter::count, 4);

    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(record->state & StateHot, 0u);
    EXPECT_FALSE(StillMarked(button));
    Mark(button);
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(StillMarked(button));
}

// Once hot, an up-down repaints on a move only when the pointer crosses into the other half.
TEST_F(ControlSkinnerTest, UpDownRepaintsWhenCrossingHalves) {
    HWND upDown = host.Add(UPDOWN_CLASSA, "", 0, 10, 10, 20, 40);
    SkinnedControl* record = ControlSkinner::Attach(upDown);
    ASSERT_NE(record, nullptr);
    const struct {
        int y;
        bool repaints;
        bool firstHalf;
    } moves[] = {
        {5, true, true},   {8, false, true},   {20, false, true},
        {21, true, false}, {35, false, false}, {3, true, true},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "y " << move.y);
        Mark(upDown);
        SendMessageA(upDown, WM_MOUSEMOVE, 0, MAKELPARAM(10, move.y));
        EXPECT_EQ(!StillMarked(upDown), move.repaints);
        EXPECT_EQ((record->state & StateFirstHalf) != 0, move.firstHalf);
        EXPECT_NE(record->state & StateHot, 0u);
    }
    // A horizontal one splits left and right.
    HWND across = host.Add(UPDOWN_CLASSA, "", UDS_HORZ, 10, 60, 40, 20);
    SkinnedControl* acrossRecord = ControlSkinner::Attach(across);
    SendMessageA(across, WM_MOUSEMOVE, 0, MAKELPARAM(20, 3));
    EXPECT_NE(acrossRecord->state & StateFirstHalf, 0u);
    SendMessageA(across, WM_MOUSEMOVE, 0, MAKELPARAM(21, 3));
    EXPECT_EQ(acrossRecord->state & StateFirstHalf, 0u);
}

// Switching on takes in every window the thread has, the drop-down lists of combo boxes (top-level
// windows) included, and the hook takes in the windows made later; switching off gives every
// window its own procedure back.
TEST_F(ControlSkinnerTest, SwitchingOnAndOff) {
    const SkinnerOff off;
    HWND button = host.Add("Button", "OK", BS_PUSHBUTTON, 10, 10, 75, 23);
    HWND group = host.Add("Button", "Group", BS_GROUPBOX, 100, 10, 100, 60);
    HWND edit = host.Add("Edit", "", 0, 10, 40, 80, 20, WS_EX_CLIENTEDGE);
    HWND combo = host.Add("ComboBox", "", CBS_DROPDOWNLIST, 10, 70, 80, 100);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    const std::vector<HWND> taken = {button, edit, combo, info.hwndList};
    std::vector<LONG_PTR> procs;
    for (HWND window : taken) {
        procs.push_back(ProcOf(window));
    }

    EXPECT_NE(ControlSkinner::Apply(nullptr, 1), 0);
    for (HWND window : taken) {
        EXPECT_NE(ControlSkinner::Find(window), nullptr);
        EXPECT_EQ(ProcOf(window), reinterpret_cast<LONG_PTR>(SkinnedControlProc));
    }
    EXPECT_EQ(ControlSkinner::Find(group), nullptr);
    EXPECT_EQ(ControlSkinner::Find(host.window), nullptr);
    EXPECT_EQ(ControlSkinner::Apply(nullptr, 1), 0);
    EXPECT_EQ(ControlSkinner::Apply(nullptr, 2), 0);

    HWND later = host.Add("Button", "Later", BS_AUTORADIOBUTTON, 10, 120, 80, 20);
    SkinnedControl* laterRecord = ControlSkinner::Find(later);
    ASSERT_NE(laterRecord, nullptr);
    EXPECT_EQ(laterRecord->kind, RadioButton);

    EXPECT_NE(ControlSkinner::Apply(nullptr, 0), 0);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(ControlSkinner::Find(taken[i]), nullptr);
        EXPECT_EQ(ProcOf(taken[i]), procs[i]);
    }
    EXPECT_EQ(ControlSkinner::Find(later), nullptr);
    EXPECT_EQ(ControlSkinner::Apply(nullptr, 0), 0);
    // Off, nothing new is taken in.
    HWND afterwards = host.Add("Button", "After", BS_PUSHBUTTON, 100, 120, 80, 20);
    EXPECT_EQ(ControlSkinner::Find(afterwards), nullptr);
}

// Destroying an attached window frees its record (after its own procedure has seen WM_DESTROY);
// switching off afterwards leaves it alone.
TEST_F(ControlSkinnerTest, DestroyingAWindowFreesItsRecord) {
    const SkinnerOff off;
    HWND button = host.Add("Button", "OK", BS_PUSHBUTTON, 10, 10, 75, 23);
    MessageCounter::Install(button, WM_DESTROY);
    ASSERT_NE(ControlSkinner::Apply(nullptr, 1), 0);
    ASSERT_NE(ControlSkinner::Find(button), nullptr);
    DestroyWindow(button);
    EXPECT_EQ(MessageCounter::count, 1);
    EXPECT_EQ(ControlSkinner::Find(button), nullptr);
    EXPECT_NE(ControlSkinner::Apply(nullptr, 0), 0);
}

// Detaching puts back exactly the procedure that was there; attached again, the window starts
// afresh from its present state.
TEST_F(ControlSkinnerTest, DetachRestoresTheOwnProcedure) {
    HWND box = host.Add("Button", "Rain", BS_AUTOCHECKBOX, 10, 10, 80, 20);
    MessageCounter::Install(box, WM_NULL);
    const LONG_PTR own = ProcOf(box);
    SkinnedControl* record = ControlSkinner::Attach(box);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ControlSkinner::Attach(box), nullptr);
    EXPECT_EQ(ControlSkinner::Apply(box, 1), 0);
    record->state |= StateHot;

    EXPECT_NE(ControlSkinner::Apply(box, 0), 0);
    EXPECT_EQ(ProcOf(box), own);
    EXPECT_EQ(ControlSkinner::Find(box), nullptr);
    EXPECT_EQ(ControlSkinner::Apply(box, 0), 0);
    EXPECT_FALSE(ControlSkinner::Detach(box));

    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    const INT_PTR again = ControlSkinner::Apply(box, 1);
    ASSERT_NE(again, 0);
    EXPECT_EQ(reinterpret_cast<SkinnedControl*>(again)->state, StateChecked);
    EXPECT_EQ(reinterpret_cast<SkinnedControl*>(again)->ownProc, MessageCounter::Proc);
    ControlSkinner::Detach(box);
}

}  // namespace

/*
 * Subclasses the standard controls of one thread so that ControlPainters draws them. Apply
 * attaches the windows that exist and hooks the thread for later ones; Attach classifies a window,
 * links a record for it into skinnedControls and swaps in SkinnedControlProc. That procedure asks
 * the rules of the record's kind and, where those defer, the common rules; they update the state
 * bits and answer with action bits, which decide whether the control's own procedure, the default
 * one and the painter run. Messages sent along the way can detach a window and free its record, so
 * the code looks records up again with Find after such calls.
 */
#include "controls/ControlSkinner.h"

#include <commctrl.h>

#include "controls/ControlPainters.h"
#include "platform/WindowsFamily.h"

namespace {

// Actions that the message rules ask of SkinnedControlProc, one bit each; with ActReturnValue
// the low 16 bits are the message's result.
constexpr std::uint32_t ActCommon = 0x10000;
// The steps are carried out in the order of their bits: own procedure, default procedure, painter,
// own procedure after painting. ActReturnValue then overrides whatever result those calls gave.
constexpr std::uint32_t ActOwnFirst = 0x20000;
constexpr std::uint32_t ActDefaultFirst = 0x40000;
constexpr std::uint32_t ActPaint = 0x80000;
constexpr std::uint32_t ActOwnAfter = 0x100000;
constexpr std::uint32_t ActReturnValue = 0x800000;
constexpr std::uint32_t kReturnValueBits = 0xFFFF;
// A kind rule that leaves the message to the common rules and to the control's own procedure.
constexpr std::uint32_t ActCommonOwnFirst = ActCommon | ActOwnFirst;

// The low byte of GetVersion's word is the major version.
constexpr BYTE kFirstNtMajorVersionWithItsOwnLook = 4;

// Invalidate, erase and update the whole window, frame included, at once.
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ERASENOW | RDW_UPDATENOW;
static_assert(kRedrawAll == 0x705, "the repaint flags");

// BS_PUSHLIKE lies outside this mask, so ClassifyControl tests it separately from the button type.
constexpr std::uint32_t kButtonTypeMask = 0x1F;
constexpr std::uint32_t kComboTypeMask = 3;
constexpr std::uint32_t kSimpleCombo = 1;

// Window classes, compared ignoring case; the first match's index decides.
constexpr const char* kControlClasses[] = {
    "Button",        "Edit",          "msctls_hotkey32", "SysIPAddress32",    "ListBox",
    "SysListView32", "SysTreeView32", "ComboBox",        "SysDateTimePick32", "msctls_updown32",
    "ScrollBar",     "SysMonthCal32", "SysTabControl32", "msctls_progress32", "msctls_trackbar32",
};
// These are positions in kControlClasses, so reordering that table means changing them too.
// Indexes 1 to 6 are the box classes, which ClassifyControl tests as a range.
enum ClassIndex {
    kButtonClass = 0,
    kLastBoxClass = 6,
    kComboClass = 7,
    kDateTimeClass = 8,
    kUpDownClass = 9,
    kNoClass = -1,
};
// A combo box's drop-down list, a top-level window of the thread.
constexpr char kComboListClass[] = "ComboLBox";

// Process-wide, used from the one thread that has the skinner on.
SkinnedControl* skinnedControls = nullptr;
// Doubles as the on/off flag of the skinner: Apply without a window takes non-null to mean on.
HHOOK creationHook = nullptr;

int ClassIndexOf(const char* className) {
    int index = 0;
    for (const char* known : kControlClasses) {
        if (lstrcmpiA(className, known) == 0) {
            return index;
        }
        ++index;
    }
    return kNoClass;
}

std::uint32_t WindowStyle(HWND window) {
    return static_cast<std::uint32_t>(GetWindowLongA(window, GWL_STYLE));
}

void SetBit(std::uint32_t& state, std::uint32_t bit, bool set) {
    if (set) {
        state |= bit;
    } else {
        state &= ~bit;
    }
}

// Rules every kind shares: focus, enabling and the hot state.
std::uint32_t HandleCommonMessage(SkinnedControl& record, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_SETFOCUS:
            record.state |= StateFocused;
            return ActOwnFirst | ActPaint;
        case WM_KILLFOCUS:
            record.state &= ~StateFocused;
            return ActOwnFirst | ActPaint;
        // WM_ENABLE carries 0 in wParam when the window is being disabled, hence the inverted
        // test.
        case WM_ENABLE:
            SetBit(record.state, StateDisabled, wParam == 0);
            return ActOwnFirst | ActPaint;
        case WM_MOUSEMOVE: {
            // A control that is hot already, or a move with the left button held, needs no new
            // tracking and no repaint. ActOwnAfter still delivers the message when the kind rule
            // did not ask for ActOwnFirst.
            if ((record.state & StateHot) != 0 || (wParam & MK_LBUTTON) != 0) {
                return ActOwnAfter;
            }
            // A leave request ends once WM_MOUSELEAVE has been delivered, so it is made anew each
            // time the control turns hot here.
            TRACKMOUSEEVENT leave{};
            leave.cbSize = sizeof(leave);
            leave.dwFlags = TME_LEAVE;
            leave.hwndTrack = record.control;
            TrackMouseEvent(&leave);
            record.state |= StateHot;
            return ActOwnFirst | ActPaint;
        }
        case WM_MOUSELEAVE:
            if ((record.state & StateHot) == 0) {
                return ActOwnAfter;
            }
            record.state &= ~StateHot;
            return ActOwnFirst | ActPaint;
        default:
            return ActOwnFirst;
    }
}

std::uint32_t HandleButtonMessage(SkinnedControl& record, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_SETTEXT:
        case WM_PAINT:
            // The default procedure stores the text or validates without drawing, so the
            // native look is never drawn.
            return ActDefaultFirst | ActPaint;
        // Answering 1 claims that the background is erased. The control's own procedure never sees
        // the message, so it can't fill the button before the painter draws.
        case WM_ERASEBKGND:
            return ActReturnValue | 1;
        // The two bits exclude each other: BST_CHECKED sets the first and clears the second,
        // BST_INDETERMINATE does the reverse, and BST_UNCHECKED clears both.
        case BM_SETCHECK:
            SetBit(record.state, StateChecked, wParam == BST_CHECKED);
            SetBit(record.state, StateIndeterminate, wParam == BST_INDETERMINATE);
            return ActOwnFirst | ActPaint;
        case BM_SETSTATE:
            SetBit(record.state, StatePressed, wParam != 0);
            return ActOwnFirst | ActPaint;
        case BM_SETSTYLE:
            SetBit(record.state, StateDefault, (wParam & BS_DEFPUSHBUTTON) != 0);
            return ActOwnFirst | ActPaint;
        default:
            return ActCommonOwnFirst;
    }
}

// The control draws its content first; the frame and scroll bars go over it.
std::uint32_t HandleFramedBoxMessage(SkinnedControl& record, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_PAINT:
        case WM_NCPAINT:
        case WM_HSCROLL:
        case WM_VSCROLL:
            return ActOwnFirst | ActPaint;
        case WM_NCMOUSEMOVE:
            // Only the first move over the frame repaints; later ones pass through until the hot
            // bit is cleared.
            if ((record.state & StateHot) != 0) {
                return ActCommonOwnFirst;
            }
            record.state |= StateHot;
            return ActDefaultFirst | ActPaint;
        case EM_SETREADONLY:
            SetBit(record.state, StateReadOnly, wParam != 0);
            return ActOwnFirst | ActPaint;
        // A hot box is handled here without ActCommon, so the common leave rule does not run and
        // the message goes to the default procedure instead of the control's own.
        case WM_MOUSELEAVE:
            if ((record.state & StateHot) == 0) {
                return ActCommonOwnFirst;
            }
            record.state &= ~StateHot;
            return ActDefaultFirst | ActPaint;
        default:
            return ActCommonOwnFirst;
    }
}

std::uint32_t HandleDropComboMessage(SkinnedControl& record, UINT message) {
    switch (message) {
        case WM_PAINT:
        case WM_NCPAINT:
            return ActOwnFirst | ActPaint;
        // The bit changes before the control's own procedure runs, so a repaint triggered while
        // that procedure handles the click already shows the pressed state.
        case WM_LBUTTONDOWN:
            record.state |= StatePressed;
            return ActOwnFirst | ActPaint;
        case WM_LBUTTONUP:
            record.state &= ~StatePressed;
            return ActOwnFirst | ActPaint;
        default:
            return ActCommonOwnFirst;
    }
}

// Whether the pointer at lParam is over the up-down's first half; the change, if any, goes into
// StateFirstHalf. Returns true when the half changed.
bool UpdatePointerHalf(SkinnedControl& record, LPARAM lParam) {
    RECT client{};
    GetClientRect(record.control, &client);
    const std::uint32_t x = LOWORD(lParam);
    const std::uint32_t y = HIWORD(lParam);
    // The midpoint is rounded down and belongs to the first half: in a client area 17 pixels wide,
    // 17 / 2 is 8, so x from 0 to 8 is the first half and 9 onwards the second.
    const bool firstHalf = (record.state & StateHorizontal) != 0
                               ? static_cast<std::int64_t>(x) <= (client.right - client.left) / 2
                               : static_cast<std::int64_t>(y) <= (client.bottom - client.top) / 2;
    // Moves within one half report no change, which spares the up-down a repaint for every mouse
    // move.
    if (firstHalf == ((record.state & StateFirstHalf) != 0)) {
        return false;
    }
    SetBit(record.state, StateFirstHalf, firstHalf);
    return true;
}

// The up-down is drawn by its painter alone.
std::uint32_t HandleUpDownMessage(SkinnedControl& record, UINT message, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
        case WM_NCPAINT:
            return ActDefaultFirst | ActPaint;
        case WM_ERASEBKGND:
            return ActReturnValue | 1;
        case WM_MOUSEMOVE:
            // With the half unchanged, the common rules alone decide: they ask for a repaint if
            // the control is just turning hot and otherwise for ActOwnAfter. Either way the
            // control's own procedure gets the move once.
            return UpdatePointerHalf(record, lParam) ? ActCommon | ActOwnFirst | ActPaint
                                                     : ActCommon;
        case WM_LBUTTONDOWN:
            record.state |= StatePressed;
            return ActOwnFirst | ActPaint;
        case WM_LBUTTONUP:
            record.state &= ~StatePressed;
            return ActOwnFirst | ActPaint;
        default:
            return ActCommonOwnFirst;
    }
}

// The rules may change record.state but send no message to the control themselves, except for the
// tracking request in the common rules; calling the procedures and painting is left to
// SkinnedControlProc.
std::uint32_t HandleKindMessage(SkinnedControl& record, UINT message, WPARAM wParam,
                                LPARAM lParam) {
    switch (record.kind) {
        case PushButton:
        case CheckBox:
        case RadioButton:
            return HandleButtonMessage(record, message, wParam);
        case FramedBox:
            return HandleFramedBoxMessage(record, message, wParam);
        case DropCombo:
            return HandleDropComboMessage(record, message);
        case UpDown:
            return HandleUpDownMessage(record, message, lParam);
        default:
            return ActCommonOwnFirst;
    }
}

// Reads the initial state that no later message would report. It must run after Attach has stored
// ownProc, because the queries sent here arrive in SkinnedControlProc, which passes them on to
// ownProc. Style bits go into the record before the first query; after it, only a freshly found
// record may be touched.
void AttachKindState(SkinnedControl& record, std::uint32_t style) {
    switch (record.kind) {
        case PushButton:
        case CheckBox:
        case RadioButton: {
            if ((style & kButtonTypeMask) == BS_DEFPUSHBUTTON) {
                record.state |= StateDefault;
            }
            const HWND window = record.control;
            const LRESULT check = SendMessageA(window, BM_GETCHECK, 0, 0);
            // The message passed the control's new procedure, which may have let it go.
            SkinnedControl* current = ControlSkinner::Find(window);
            if (current == nullptr) {
                return;
            }
            if (check == BST_CHECKED) {
                current->state |= StateChecked;
            } else if (check == BST_INDETERMINATE) {
                current->state |= StateIndeterminate;
            }
            return;
        }
        case FramedBox:
            if ((style & ES_READONLY) != 0) {
                record.state |= StateReadOnly;
            }
            return;
        case UpDown: {
            if ((style & UDS_HORZ) != 0) {
                record.state |= StateHorizontal;
            }
            const HWND window = record.control;
            const HWND buddy = reinterpret_cast<HWND>(SendMessageA(window, UDM_GETBUDDY, 0, 0));
            SkinnedControl* current = ControlSkinner::Find(window);
            // The buddy must be a framed box because the bits set below mean something else on
            // other kinds: 0x10000 is StateUpDownAtLeft on a box but StateDefault on a button.
            if (current == nullptr || buddy == nullptr || ClassifyControl(buddy) != FramedBox) {
                return;
            }
            // Both sides are marked or neither: a buddy that has no record yet leaves the up-down
            // without its edge bit as well.
            SkinnedControl* buddyRecord = ControlSkinner::Find(buddy);
            if (buddyRecord == nullptr) {
                return;
            }
            if ((style & UDS_ALIGNLEFT) != 0) {
                current->state |= StateAtBuddyLeft;
                buddyRecord->state |= StateUpDownAtLeft;
            } else if ((style & UDS_ALIGNRIGHT) != 0) {
                current->state |= StateAtBuddyRight;
                buddyRecord->state |= StateUpDownAtRight;
            }
            return;
        }
        default:
            return;
    }
}

// Takes out the record without touching its window; false when it is not in the list.
bool Unlink(const SkinnedControl* record) {
    // Walking the addresses of the next pointers lets the head and a later record be removed by
    // the same assignment. The record is not freed; that remains the caller's job.
    for (SkinnedControl** link = &skinnedControls; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return true;
        }
    }
    return false;
}

// Attaches (or detaches) a window and all its descendants. EnumChildWindows already reaches
// every descendant, so the deeper ones are visited more than once, which does nothing more.
BOOL CALLBACK ApplyToWindowTree(HWND window, LPARAM attach) {
    if (attach != 0) {
        ControlSkinner::Attach(window);
    } else {
        ControlSkinner::Detach(window);
    }
    EnumChildWindows(window, ApplyToWindowTree, attach);
    // TRUE keeps the enumeration going, whether or not this window was attached or detached.
    return TRUE;
}

// EnumThreadWindows yields only non-child windows; the controls inside them are reached by
// ApplyToWindowTree.
void ApplyToThreadWindows(bool attach) {
    EnumThreadWindows(GetCurrentThreadId(), ApplyToWindowTree, attach ? 1 : 0);
}

}  // namespace

bool UsesControlSkinner() {
    const DWORD version = GetVersion();
    // The family test is needed because Windows 95 also reports major version 4. NT 3.51 has 3 in
    // the low byte, so the result is true; NT 4.0 has 4, so it is false.
    return IsWindows9xFamilyVersion(version) ||
           LOBYTE(LOWORD(version)) < kFirstNtMajorVersionWithItsOwnLook;
}

namespace ControlSkinner {

INT_PTR Apply(HWND window, std::int32_t on) {
    if (window != nullptr) {
        if (on != 0) {
            return reinterpret_cast<INT_PTR>(Attach(window));
        }
        return Detach(window) ? 1 : 0;
    }
    if (on == 1) {
        if (creationHook != nullptr) {
            return 0;
        }
        // Windows that exist already won't get another WM_CREATE, so they are attached by
        // enumeration, and the hook covers those created afterwards.
        ApplyToThreadWindows(true);
        creationHook =
            SetWindowsHookExA(WH_CALLWNDPROC, CreationHookProc, nullptr, GetCurrentThreadId());
        return reinterpret_cast<INT_PTR>(creationHook);
    }
    if (on == 0) {
        if (creationHook == nullptr) {
            return 0;
        }
        ApplyToThreadWindows(false);
        const BOOL unhooked = UnhookWindowsHookEx(creationHook);
        // Cleared whatever the unhook result, so that the next call with on 1 is not taken for a
        // repeat.
        creationHook = nullptr;
        return unhooked;
    }
    return 0;
}

SkinnedControl* Attach(HWND window) {
    // A second attach would store SkinnedControlProc as the window's own procedure, and each
    // message would then call itself without end.
    if (Find(window) != nullptr) {
        return nullptr;
    }
    const std::int32_t kind = ClassifyControl(window);
    // Turns away kNotSkinned and guarantees that kind is a valid index into ControlPainters later
    // on.
    if (kind < 0 || kind >= kControlKindCount) {
        return nullptr;
    }
    const std::uint32_t style = WindowStyle(window);
    auto* record =
        static_cast<SkinnedControl*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SkinnedControl)));
    if (record == nullptr) {
        return nullptr;
    }
    // HeapAlloc was not asked to clear the memory, so every field has to be set here; a field
    // added to SkinnedControl needs its own line.
    record->control = window;
    record->kind = kind;
    record->state = (style & WS_DISABLED) != 0 ? StateDisabled : 0;
    record->ownProc = nullptr;
    record->next = skinnedControls;
    // The record is linked before the procedure is swapped, because SkinnedControlProc treats a
    // window without a record as let go and sends its messages to DefWindowProcA.
    skinnedControls = record;
    // A window that got the focus before it was attached won't receive another WM_SETFOCUS for it,
    // so the bit is read directly.
    if (GetFocus() == window) {
        record->state |= StateFocused;
    }

    const LONG_PTR ownProc =
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinnedControlProc));
    if (ownProc == 0) {
        // Not ours to replace (another process's window, say): leave it alone.
        Unlink(record);
        HeapFree(GetProcessHeap(), 0, record);
        return nullptr;
    }
    // Has to be in place before anything is sent to the window, as SkinnedControlProc calls
    // through it.
    record->ownProc = reinterpret_cast<WNDPROC>(ownProc);

    AttachKindState(*record, style);
    // The queries in AttachKindState may have let the window go, which would leave record
    // dangling. The redraw below also runs synchronously, hence the second lookup for the result.
    if (Find(window) == nullptr) {
        return nullptr;
    }
    RedrawWindow(window, nullptr, nullptr, kRedrawAll);
    return Find(window);
}

bool Detach(HWND window) {
    SkinnedControl* record = Find(window);
    if (record == nullptr) {
        return false;
    }
    Unlink(record);
    // The procedure is restored while the record still exists, since ownProc is read from it; the
    // redraw comes last so that the control draws itself in its native look.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->ownProc));
    HeapFree(GetProcessHeap(), 0, record);
    RedrawWindow(window, nullptr, nullptr, kRedrawAll);
    return true;
}

// The pointer stays valid only until the window is detached, so callers must not keep it across
// calls that can send messages.
SkinnedControl* Find(HWND window) {
    for (SkinnedControl* record = skinnedControls; record != nullptr; record = record->next) {
        if (record->control == window) {
            return record;
        }
    }
    return nullptr;
}

}  // namespace ControlSkinner

std::int32_t ClassifyControl(HWND window) {
    char className[260] = {};
    if (GetClassNameA(window, className, sizeof(className)) == 0) {
        return kNotSkinned;
    }
    // The list of a combo box counts as a framed box by its class alone, without the border test
    // that the other boxes go through.
    if (lstrcmpiA(className, kComboListClass) == 0) {
        return FramedBox;
    }
    const int index = ClassIndexOf(className);
    const std::uint32_t style = WindowStyle(window);
    if (index == kButtonClass) {
        // A check box or radio button with BS_PUSHLIKE looks like a push button: a style of 0x1003
        // has type 3, BS_AUTOCHECKBOX, and the push-like bit, so it becomes a PushButton.
        const bool pushLike = (style & BS_PUSHLIKE) != 0;
        switch (style & kButtonTypeMask) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                return PushButton;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                return pushLike ? PushButton : CheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return pushLike ? PushButton : RadioButton;
            // Group boxes and owner-drawn buttons end up here and keep their own look.
            default:
                return kNotSkinned;
        }
    }
    // A box without a border or an edge has no frame to replace, so it is left alone.
    if (index > kButtonClass && index <= kLastBoxClass) {
        const std::uint32_t exStyle =
            static_cast<std::uint32_t>(GetWindowLongA(window, GWL_EXSTYLE));
        const bool framed =
            (style & WS_BORDER) != 0 || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
        return framed ? FramedBox : kNotSkinned;
    }
    if (index == kComboClass || index == kDateTimeClass) {
        // A simple combo box shows its list all the time; the date-time picker's up-down style
        // has the same value.
        return (style & kComboTypeMask) == kSimpleCombo ? kNotSkinned : DropCombo;
    }
    if (index == kUpDownClass) {
        return UpDown;
    }
    // Scroll bars, month calendars, tabs, progress bars and trackbars have no painter.
    return kNotSkinned;
}

LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam) {
    // The hook contract requires a negative code to be passed on without processing.
    if (code >= 0) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call != nullptr && call->message == WM_CREATE) {
            ControlSkinner::Attach(call->hwnd);
        }
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

LRESULT CALLBACK SkinnedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SkinnedControl* record = ControlSkinner::Find(window);
    if (record == nullptr) {
        // Only a message already on its way when the window was let go can get here.
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Copied out because the calls below can free the record while the procedure is still needed.
    const WNDPROC ownProc = record->ownProc;
    // The control cleans up through its own procedure first; detaching afterwards frees the
    // record, and the messages that follow, such as WM_NCDESTROY, go straight to that procedure.
    if (message == WM_DESTROY) {
        const LRESULT result = CallWindowProcA(ownProc, window, message, wParam, lParam);
        ControlSkinner::Detach(window);
        return result;
    }

    std::uint32_t actions = HandleKindMessage(*record, message, wParam, lParam);
    if ((actions & ActCommon) != 0) {
        // Both answers are merged. WM_SETFOCUS on a button gives 0x30000 from its kind and 0xA0000
        // from the common rules, together 0xB0000: call the own procedure, then paint.
        actions |= HandleCommonMessage(*record, message, wParam);
    }
    // A message reaches the control's own procedure at most once.
    if ((actions & ActOwnFirst) != 0) {
        actions &= ~ActOwnAfter;
    }

    LRESULT result = 0;
    if ((actions & ActOwnFirst) != 0) {
        result = CallWindowProcA(ownProc, window, message, wParam, lParam);
    }
    if ((actions & ActDefaultFirst) != 0) {
        result = DefWindowProcA(window, message, wParam, lParam);
    }
    if ((actions & (ActPaint | ActOwnAfter)) != 0) {
        // The calls above may have destroyed or let go the window.
        record = ControlSkinner::Find(window);
        if (record != nullptr && (actions & ActPaint) != 0) {
            // Painting follows the procedure calls so that the skin covers whatever they drew.
            ControlPainters[record->kind](*record);
        }
        if (record != nullptr && (actions & ActOwnAfter) != 0) {
            result = CallWindowProcA(ownProc, window, message, wParam, lParam);
        }
    }
    if ((actions & ActReturnValue) != 0) {
        return static_cast<LRESULT>(actions & kReturnValueBits);
    }
    return result;
}

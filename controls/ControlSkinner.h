// The control skinner: while it is on for a thread, it takes over the standard controls of that
// thread's windows (by class and style), follows their state from the messages that pass, and
// after the messages that change their look paints them through the painter of their kind.
#pragma once

#include <windows.h>

#include <cstdint>

// Kinds of control that have a painter; the value indexes ControlPainters.
enum ControlKind : std::int32_t {
    PushButton = 0,
    CheckBox = 1,
    RadioButton = 2,
    FramedBox = 3,
    DropCombo = 4,
    UpDown = 5,
};
constexpr std::int32_t kControlKindCount = 6;
// ClassifyControl's answer for a window that keeps its own look.
constexpr std::int32_t kNotSkinned = -1;

// State flags of a skinned control; some bits mean different things on different kinds.
constexpr std::uint32_t StateDisabled = 0x1;
// A button pushed in, or the left button held on a combo box or up-down.
constexpr std::uint32_t StatePressed = 0x2;
constexpr std::uint32_t StateHot = 0x4;
constexpr std::uint32_t StateFocused = 0x10;
// UpDown: a horizontal up-down. FramedBox: the scroll bar being drawn is the horizontal one.
constexpr std::uint32_t StateHorizontal = 0x20;
// Button kinds: the default push button.
constexpr std::uint32_t StateDefault = 0x10000;
// UpDown: the pointer is over the first (top or left) half.
constexpr std::uint32_t StateFirstHalf = 0x10000;
// FramedBox: an up-down sits against the box's left edge.
constexpr std::uint32_t StateUpDownAtLeft = 0x10000;
// Button kinds: checked.
constexpr std::uint32_t StateChecked = 0x20000;
// FramedBox: an up-down sits against the box's right edge.
constexpr std::uint32_t StateUpDownAtRight = 0x20000;
// Button kinds: the third state.
constexpr std::uint32_t StateIndeterminate = 0x40000;
// UpDown: sits against its buddy's left or right edge.
constexpr std::uint32_t StateAtBuddyLeft = 0x100000;
constexpr std::uint32_t StateAtBuddyRight = 0x200000;
// FramedBox: read-only.
constexpr std::uint32_t StateReadOnly = 0x10000000;

// One attached window. The records of the process form one list, newest first.
struct SkinnedControl {
    HWND control;
    std::int32_t kind;
    std::uint32_t state;
    WNDPROC ownProc;
    SkinnedControl* next;
};

// True on the Windows 95/98/Me family and on NT versions below 4, where the settings dialog
// turns the skinner on for its thread while it is open.
bool UsesControlSkinner();

namespace ControlSkinner {

// With a window: on non-zero attaches it (the result is the new record, or 0 when it was not
// attached); on zero detaches it (0 when it had no record). With no window: on 1 turns the
// skinner on for the calling thread and returns the hook handle, on 0 turns it off and returns
// the unhook result; either returns 0 when the skinner already was in that state, and any other
// on returns 0.
INT_PTR Apply(HWND window, std::int32_t on);

// Takes the window over when it has a painter and no record yet; the new record or null.
SkinnedControl* Attach(HWND window);
// Gives the window its own procedure back and frees its record; false when it had none.
bool Detach(HWND window);
// The window's record, or null.
SkinnedControl* Find(HWND window);

}  // namespace ControlSkinner

// The window's ControlKind, or kNotSkinned.
std::int32_t ClassifyControl(HWND window);

// The thread's call-window-procedure hook: attaches every window that gets WM_CREATE.
LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam);

// The procedure of every attached window.
LRESULT CALLBACK SkinnedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

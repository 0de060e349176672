// Reports one control of a dialog of another process, as the e2e tests see it from outside:
//   control_probe TITLE ID
// finds the top-level dialog ("#32770") titled TITLE and prints "control <left> <top> <right>
// <bottom> enabled=<0|1> checked=<n> text=<window text>" (screen coordinates), or "none".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kAnswerTimeoutMs = 2000;

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                             &answer)) {
        return 0;
    }
    return static_cast<LRESULT>(answer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: control_probe TITLE ID\n");
        return 2;
    }
    HWND dialog = FindWindowA("#32770", argv[1]);
    HWND control = dialog == nullptr ? nullptr : GetDlgItem(dialog, std::atoi(argv[2]));
    if (control == nullptr) {
        std::printf("none\n");
        return 0;
    }
    RECT rect{};
    GetWindowRect(control, &rect);
    // The system carries WM_GETTEXT across processes.
    char text[1024] = {};
    Ask(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    const auto checked = static_cast<int>(Ask(control, BM_GETCHECK, 0, 0));
    std::printf("control %ld %ld %ld %ld enabled=%d checked=%d text=%s\n", rect.left, rect.top,
                rect.right, rect.bottom, IsWindowEnabled(control) ? 1 : 0, checked, text);
    return 0;
}

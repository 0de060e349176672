// Reports the top-level windows of a class and title, as the e2e tests see them from outside:
//   window_probe CLASS TITLE
// prints one line per window: "window <handle> <left> <top> <right> <bottom> topmost=<0|1>
// visible=<0|1> pid=<process id>", then "count <n>".
//   window_probe desktop
// prints "desktop <handle>", the desktop window's handle.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Only server-side queries: nothing here sends a message to the window, so a busy or stopped
// saver cannot hold the probe up.
void Report(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    std::printf("window %lu %ld %ld %ld %ld topmost=%d visible=%d pid=%lu\n",
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)), rect.left,
                rect.top, rect.right, rect.bottom, (exStyle & WS_EX_TOPMOST) != 0 ? 1 : 0,
                IsWindowVisible(window) ? 1 : 0, static_cast<unsigned long>(processId));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("desktop %lu\n",
                    static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetDesktopWindow())));
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_probe CLASS TITLE | window_probe desktop\n");
        return 2;
    }
    int count = 0;
    for (HWND window = FindWindowExA(nullptr, nullptr, argv[1], argv[2]); window != nullptr;
         window = FindWindowExA(nullptr, window, argv[1], argv[2])) {
        Report(window);
        ++count;
    }
    std::printf("count %d\n", count);
    return 0;
}

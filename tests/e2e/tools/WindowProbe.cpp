// Reports the top-level windows of a class and title, as the e2e tests see them from outside:
//   window_probe CLASS TITLE
// prints one line per window: "window <handle> <left> <top> <right> <bottom> topmost=<0|1>
// visible=<0|1> pid=<process id>", then "count <n>".
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Query {
    const char* className;
    const char* title;
    int count;
};

BOOL CALLBACK Report(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<Query*>(parameter);
    char className[256] = {};
    char title[256] = {};
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    if (std::strcmp(className, query->className) != 0 || std::strcmp(title, query->title) != 0) {
        return TRUE;
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    std::printf("window %lu %ld %ld %ld %ld topmost=%d visible=%d pid=%lu\n",
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)), rect.left,
                rect.top, rect.right, rect.bottom, (exStyle & WS_EX_TOPMOST) != 0 ? 1 : 0,
                IsWindowVisible(window) ? 1 : 0, static_cast<unsigned long>(processId));
    ++query->count;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_probe CLASS TITLE\n");
        return 2;
    }
    Query query{argv[1], argv[2], 0};
    EnumWindows(Report, reinterpret_cast<LPARAM>(&query));
    std::printf("count %d\n", query.count);
    return 0;
}

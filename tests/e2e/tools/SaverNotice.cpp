// Tells the running full-screen saver what Windows tells it and Wine never does:
//   saver_notice display off|on|dimmed   the display's power state (Windows 8 and later)
//   saver_notice layout                  the display's layout changed (WM_DISPLAYCHANGE)
// Exits 0 once the saver's window has handled the message, 1 when no saver runs or it failed.
#include <windows.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr GUID kConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
constexpr UINT kAnswerWithinMs = 5000;

bool Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerWithinMs,
                               &answer) != 0;
}

// The system hands the setting to the window in the window's own memory, so it is written there.
bool SendDisplayState(HWND window, DWORD state) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    unsigned char bytes[offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD)] = {};
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
    setting->PowerSetting = kConsoleDisplayState;
    setting->DataLength = sizeof(DWORD);
    std::memcpy(setting->Data, &state, sizeof state);
    void* remote = VirtualAllocEx(process, nullptr, sizeof bytes, MEM_COMMIT, PAGE_READWRITE);
    bool sent = false;
    if (remote != nullptr) {
        sent = WriteProcessMemory(process, remote, bytes, sizeof bytes, nullptr) &&
               Deliver(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                       reinterpret_cast<LPARAM>(remote));
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return sent;
}

bool SendLayoutChange(HWND window) {
    HDC screen = GetDC(nullptr);
    const int bitsPerPixel = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return Deliver(window, WM_DISPLAYCHANGE, static_cast<WPARAM>(bitsPerPixel),
                   MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace

int main(int argc, char** argv) {
    HWND saver = FindWindowA("WindowsScreenSaverClass", "Screen Saver");
    if (saver == nullptr) {
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "display") == 0) {
        const char* state = argv[2];
        const DWORD value = std::strcmp(state, "off") == 0      ? 0
                            : std::strcmp(state, "on") == 0     ? 1
                            : std::strcmp(state, "dimmed") == 0 ? 2
                                                                : 3;
        return value != 3 && SendDisplayState(saver, value) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "layout") == 0) {
        return SendLayoutChange(saver) ? 0 : 1;
    }
    return 2;
}

// How much of a picture a run can use: the largest size any monitor can take, which bounds both
// what is decoded of a large picture and what is kept for a later change of the display.
#include "background/BackgroundSources.h"

#include <algorithm>

#include "platform/SystemProcedure.h"

namespace {

// Both looked up: Windows 95 and NT 4.0 have neither.
using EnumDisplayDevicesProc = BOOL(WINAPI*)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);
using EnumDisplayMonitorsProc = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);

// Display devices and modes to look at: far more than any system lists.
constexpr DWORD kMostDisplayDevices = 64;
constexpr DWORD kMostDisplayModes = 4096;

void Widen(PictureBound& bound, std::int32_t width, std::int32_t height) {
    bound.width = std::max(bound.width, width);
    bound.height = std::max(bound.height, height);
}

// Every mode of one display device (null: the one a system without the device list has).
void WidenByModes(PictureBound& bound, const char* deviceName) {
    for (DWORD mode = 0; mode < kMostDisplayModes; ++mode) {
        DEVMODEA settings{};
        settings.dmSize = sizeof settings;
        if (!EnumDisplaySettingsA(deviceName, mode, &settings)) {
            return;
        }
        Widen(bound, static_cast<std::int32_t>(settings.dmPelsWidth),
              static_cast<std::int32_t>(settings.dmPelsHeight));
    }
}

BOOL CALLBACK WidenByMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context) {
    Widen(*reinterpret_cast<PictureBound*>(context), rect->right - rect->left,
          rect->bottom - rect->top);
    return TRUE;
}

}  // namespace

PictureBound LargestMonitorBound() {
    // Every monitor shows the whole picture on its own (the snapshot is no file and is kept as
    // taken), so the widest and the tallest mode of any display device is all a change can use.
    PictureBound bound{0, 0};
    const auto enumerateDevices =
        LookUpSystemProcedure<EnumDisplayDevicesProc>("user32.dll", "EnumDisplayDevicesA");
    if (enumerateDevices == nullptr) {
        WidenByModes(bound, nullptr);
    }
    for (DWORD device = 0; enumerateDevices != nullptr && device < kMostDisplayDevices; ++device) {
        DISPLAY_DEVICEA display{};
        display.cb = sizeof display;
        if (!enumerateDevices(nullptr, device, &display, 0)) {
            break;
        }
        WidenByModes(bound, display.DeviceName);
    }
    // The monitors as they are now, and the primary screen, wherever the modes say less.
    const auto enumerateMonitors =
        LookUpSystemProcedure<EnumDisplayMonitorsProc>("user32.dll", "EnumDisplayMonitors");
    if (enumerateMonitors != nullptr) {
        enumerateMonitors(nullptr, nullptr, WidenByMonitor, reinterpret_cast<LPARAM>(&bound));
    }
    Widen(bound, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return bound;
}

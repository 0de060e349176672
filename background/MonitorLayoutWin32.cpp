/*
 * Relates a window's client area to monitor rectangles in shared screen coordinates. User32
 * procedures are looked up by name on each call, so no state is kept between calls, and a failed
 * lookup or system call ends in false. ReadMonitors collects rectangles through a callback, while
 * MonitorRect describes the one monitor its function object picks.
 */
#include "background/MonitorLayout.h"

#include <algorithm>

#include "platform/SystemProcedure.h"

namespace {

using EnumDisplayMonitorsProc = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoProc = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using MonitorFromWindowProc = HMONITOR(WINAPI*)(HWND, DWORD);
using MonitorFromPointProc = HMONITOR(WINAPI*)(POINT, DWORD);

template <typename Procedure>
Procedure LookUpUser32(const char* name) {
    return LookUpSystemProcedure<Procedure>("user32.dll", name);
}

PixelRect FromRect(const RECT& rect) {
    return PixelRect{rect.left, rect.top, rect.right, rect.bottom};
}

// The callback receives a single LPARAM, so the list and the outcome travel together. It lives on
// ReadMonitors' stack, which suffices because the enumeration ends before that function returns.
struct Enumeration {
    RectList* monitors;
    bool complete;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    auto* enumeration = reinterpret_cast<Enumeration*>(data);
    if (!enumeration->monitors->Append(FromRect(*rect))) {
        enumeration->complete = false;
        // FALSE stops the enumeration at the first rectangle that does not fit.
        return FALSE;
    }
    return TRUE;
}

bool ReadMonitors(RectList& monitors) {
    const auto enumerate = LookUpUser32<EnumDisplayMonitorsProc>("EnumDisplayMonitors");
    if (enumerate == nullptr) {
        return false;
    }
    monitors.Clear();
    Enumeration enumeration{&monitors, true};
    return enumerate(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&enumeration)) &&
           enumeration.complete;
}

// The rectangle of the monitor from find, in screen coordinates.
template <typename Find>
bool MonitorRect(Find find, RECT& rect) {
    const auto getMonitorInfo = LookUpUser32<GetMonitorInfoProc>("GetMonitorInfoA");
    if (getMonitorInfo == nullptr) {
        return false;
    }
    HMONITOR monitor = find();
    MONITORINFO info{};
    // GetMonitorInfo needs the size filled in beforehand, as it tells which form of the structure
    // is passed.
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !getMonitorInfo(monitor, &info)) {
        return false;
    }
    // The whole monitor, including any part the taskbar covers.
    rect = info.rcMonitor;
    return true;
}

}  // namespace

bool MonitorPartsOfWindow(HWND window, std::int32_t fieldWidth, std::int32_t fieldHeight,
                          RectList& parts) {
    RectList monitors;
    RECT client{};
    POINT origin{0, 0};
    if (!ReadMonitors(monitors) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &origin)) {
        return false;
    }
    // A client rectangle starts at 0,0, so its right and bottom are its size: origin 100,50 and
    // client 800 x 600 give 100,50,900,650.
    const PixelRect screenClient{origin.x, origin.y, origin.x + client.right,
                                 origin.y + client.bottom};
    return MonitorPartsOfField(monitors, screenClient, fieldWidth, fieldHeight, parts);
}

bool WindowMonitorSize(HWND window, std::int32_t& width, std::int32_t& height) {
    const auto monitorFromWindow = LookUpUser32<MonitorFromWindowProc>("MonitorFromWindow");
    RECT monitor{};
    if (monitorFromWindow == nullptr ||
        !MonitorRect([&] { return monitorFromWindow(window, MONITOR_DEFAULTTONEAREST); },
                     monitor)) {
        return false;
    }
    // Coordinates may be negative left of the primary monitor: -1280 to 0 still gives 1280.
    width = monitor.right - monitor.left;
    height = monitor.bottom - monitor.top;
    return true;
}

bool PrimaryMonitorPartOfWindow(HWND window, PixelRect& part) {
    // The primary monitor is the one whose corner is the screen's origin.
    const auto monitorFromPoint = LookUpUser32<MonitorFromPointProc>("MonitorFromPoint");
    RECT primary{};
    RECT client{};
    POINT origin{0, 0};
    if (monitorFromPoint == nullptr ||
        !MonitorRect(
            [&] {
                return monitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
            },
            primary) ||
        !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
        return false;
    }
    // Subtracting the origin turns screen into client coordinates, then the client area clips
    // them. With a primary 1920 wide, origin x -300 and client width 1000, the part runs from 300
    // to 1000.
    part.left = std::max<std::int32_t>(primary.left - origin.x, 0);
    part.top = std::max<std::int32_t>(primary.top - origin.y, 0);
    part.right = std::min<std::int32_t>(primary.right - origin.x, client.right);
    part.bottom = std::min<std::int32_t>(primary.bottom - origin.y, client.bottom);
    // Without overlap the edges cross: origin x 2000 gives left 0 and right -80. The part is
    // written even then, so it holds meaning only on true.
    return part.left < part.right && part.top < part.bottom;
}

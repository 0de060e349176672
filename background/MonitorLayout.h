// The display's monitors as the platform reports them. The monitor functions are looked up at run
// time: systems before multiple monitors (Windows 95, NT 4.0) lack them and know one screen.
#pragma once

#include <windows.h>

#include <cstdint>

#include "background/FitBackground.h"

// The part of the window's field that each monitor shows (MonitorPartsOfField). False when the
// system cannot list its monitors or memory runs out.
bool MonitorPartsOfWindow(HWND window, std::int32_t fieldWidth, std::int32_t fieldHeight,
                          RectList& parts);

// The size of the monitor that holds the largest share of the window (the nearest one when the
// window lies on none). False when the system cannot tell.
bool WindowMonitorSize(HWND window, std::int32_t& width, std::int32_t& height);

// The primary monitor's share of the window's client area, in client pixels. False when the
// system cannot tell (one screen, which is then all of it) or the window does not reach it.
bool PrimaryMonitorPartOfWindow(HWND window, PixelRect& part);

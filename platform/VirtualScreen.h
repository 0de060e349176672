// The desktop over every monitor, as the platform reports it.
#pragma once

#include "platform/PixelRect.h"

// The bounding rectangle of every monitor in screen coordinates (its corner is negative when a
// monitor lies left of or above the primary); the primary screen on systems without multiple
// monitors (Windows 95, NT 4.0).
PixelRect VirtualScreenRect();

// The 16-bit bitmap section that the picture sources draw into, and its hand-over to a surface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/Surface.h"

// A top-down RGB565 section of width x height on the device context; null on failure. bits
// receives the section's first row.
HBITMAP CreateRgb565Section(HDC deviceContext, std::int32_t width, std::int32_t height,
                            void** bits);

// Creates the target at width x height and copies each section row, 2 * width rounded up to a
// multiple of 4 bytes, into the start of the target row (never shorter: its stride is a
// multiple of 8). False, with the target empty, when the target cannot be created.
bool CopySectionToSurface(const void* bits, std::int32_t width, std::int32_t height,
                          Surface& target);

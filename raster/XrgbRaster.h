// A 32-bit raster of the display's own pixels (0x00RRGGBB) in ordinary memory, rows of exactly
// width pixels: the background expanded once for the pass that draws into the 32-bit section.
#pragma once

#include <cstdint>

#include "raster/Surface.h"

struct XrgbRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t* pixels = nullptr;

    XrgbRaster() = default;
    ~XrgbRaster() { Release(); }
    XrgbRaster(const XrgbRaster&) = delete;
    XrgbRaster& operator=(const XrgbRaster&) = delete;

    // Replaces any earlier raster with the source's pixels expanded as the platform shows them
    // (XrgbFromRgb565), at the source's size; false (and empty) when it cannot be allocated.
    bool ExpandFrom(const Surface& source);
    void Release();
};

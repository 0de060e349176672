// The bit-field bitmap header that hands an RGB565 raster to the device-independent-bitmap calls.
#pragma once

#include <windows.h>

struct Rgb565BitmapInfo {
    BITMAPINFOHEADER header;
    DWORD redMask;
    DWORD greenMask;
    DWORD blueMask;

    // A top-down header (negative height, so row 0 is the top row) for a raster whose rows are
    // pitchPixels wide.
    static Rgb565BitmapInfo TopDown(LONG pitchPixels, LONG rows) {
        Rgb565BitmapInfo info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = pitchPixels;
        info.header.biHeight = -rows;
        info.header.biPlanes = 1;
        info.header.biBitCount = 16;
        info.header.biCompression = BI_BITFIELDS;
        info.redMask = 0xF800;
        info.greenMask = 0x07E0;
        info.blueMask = 0x001F;
        return info;
    }

    const BITMAPINFO* AsBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

static_assert(sizeof(Rgb565BitmapInfo) == 52, "header followed by three masks");

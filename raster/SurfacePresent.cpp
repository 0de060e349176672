#include <windows.h>

#include "raster/Rgb565BitmapInfo.h"
#include "raster/Surface.h"

bool Surface::Present(HDC deviceContext, std::int32_t dstX, std::int32_t dstY, std::int32_t srcX,
                      std::int32_t srcY, std::int32_t presentWidth,
                      std::int32_t presentHeight) const {
    if (pixels == nullptr) {
        return false;
    }
    if (dstX == kOwnValue)
        dstX = 0;
    if (dstY == kOwnValue)
        dstY = 0;
    if (srcX == kOwnValue)
        srcX = x;
    if (srcY == kOwnValue)
        srcY = y;
    if (presentWidth == kOwnValue)
        presentWidth = width;
    if (presentHeight == kOwnValue)
        presentHeight = height;

    // The bitmap is as wide as the row pitch so the platform reads the raster in place; only
    // presentWidth columns of it are drawn, which keeps the padding off the screen.
    const Rgb565BitmapInfo info = Rgb565BitmapInfo::TopDown(stride / 2, presentHeight);
    const int lines = SetDIBitsToDevice(
        deviceContext, dstX, dstY, static_cast<DWORD>(presentWidth),
        static_cast<DWORD>(presentHeight), srcX, 0, 0, static_cast<UINT>(presentHeight),
        pixels + static_cast<std::intptr_t>(srcY) * stride, info.AsBitmapInfo(), DIB_RGB_COLORS);
    return lines != 0;
}

// A 16-bit RGB565 raster in ordinary memory: the background, the output frame, the temporary
// picture and the two water height buffers are all Surfaces.
#pragma once

#include <cstdint>

#include "platform/PlatformHandles.h"

// Passed for a position or size argument, stands for the surface's own value (or 0 for a
// destination position of Surface::Present).
constexpr std::int32_t kOwnValue = INT32_MIN;

struct Surface;

// A surface's copy routine: (destination, source).
using BlitRoutine = void (*)(Surface& destination, Surface& source);

// Copies the source's pixels so that its first pixel lands on destination pixel
// (destination.x - source.x, destination.y - source.y), clipped to the destination.
void ClippedCopy(Surface& destination, Surface& source);

struct Surface {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;         // bytes per row: 2 * width rounded up to a multiple of 8
    std::uint8_t* pixels = nullptr;  // height rows of stride bytes, top row first, plus 7 bytes
    BlitRoutine blit = ClippedCopy;

    Surface() = default;
    ~Surface() { Release(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Replaces any earlier raster with a black one; false (and empty) when it cannot be allocated.
    bool Create(std::int32_t newWidth, std::int32_t newHeight);
    void Release();
    // Releases this raster and takes other's in its place, leaving other empty.
    void TakeOver(Surface& other);
    void Clear(std::uint16_t colour);
    void CopyTo(Surface& destination, std::int32_t dstX, std::int32_t dstY, std::int32_t srcX,
                std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight);

#ifdef _WIN32
    // Draws width x height pixels from (srcX, srcY) at (dstX, dstY) of the device context; true
    // when the platform drew at least one line.
    bool Present(HDC deviceContext, std::int32_t dstX, std::int32_t dstY, std::int32_t srcX,
                 std::int32_t srcY, std::int32_t presentWidth, std::int32_t presentHeight) const;
#endif

    std::uint16_t* Row(std::int32_t row) {
        return reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::intptr_t>(row) * stride);
    }
    const std::uint16_t* Row(std::int32_t row) const {
        return reinterpret_cast<const std::uint16_t*>(pixels +
                                                      static_cast<std::intptr_t>(row) * stride);
    }
};

// Row pitch in bytes for a width: 2 * width rounded up to a multiple of 8.
constexpr std::int32_t SurfaceStride(std::int32_t width) {
    return (2 * width + 7) & ~7;
}

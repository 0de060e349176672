#include "raster/Surface.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Moves four pixels with one 8-byte store while more than four remain, then the last one to
// four singly; rows start on 8-byte boundaries because the stride is a multiple of 8.
void CopyPixels(std::uint16_t* destination, const std::uint16_t* source, std::int32_t count) {
    std::int32_t done = 0;
    for (; count - done > 4; done += 4) {
        std::memcpy(destination + done, source + done, 8);
    }
    for (; done < count; ++done) {
        destination[done] = source[done];
    }
}

void FillPixels(std::uint16_t* destination, std::uint16_t colour, std::int32_t count) {
    const std::uint64_t four = colour * 0x0001000100010001ULL;
    std::int32_t done = 0;
    for (; count - done > 4; done += 4) {
        std::memcpy(destination + done, &four, 8);
    }
    for (; done < count; ++done) {
        destination[done] = colour;
    }
}

// Clips one axis of a copy. offset is destination anchor minus source anchor; returns the count
// to copy (not positive: nothing) with the first source and destination index.
std::int32_t ClipAxis(std::int32_t offset, std::int32_t sourceCount, std::int32_t destinationCount,
                      std::int32_t& sourceFirst, std::int32_t& destinationFirst) {
    std::int64_t count = sourceCount;
    if (offset < 0) {
        sourceFirst = -offset;  // offset > INT32_MIN: anchors are differences of two int32s
        destinationFirst = 0;
        count += offset;
        if (count <= 0) {
            return 0;
        }
    } else {
        if (offset >= destinationCount) {
            return 0;
        }
        sourceFirst = 0;
        destinationFirst = offset;
    }
    const std::int64_t room = static_cast<std::int64_t>(destinationCount) - destinationFirst;
    return static_cast<std::int32_t>(count < room ? count : room);
}

}  // namespace

bool Surface::Create(std::int32_t newWidth, std::int32_t newHeight) {
    // A negative size, or one whose stride or block cannot be addressed, is an allocation that
    // fails.
    constexpr std::int32_t kWidestRow = (INT32_MAX - 7) / 2;
    const bool addressable = newWidth >= 0 && newHeight >= 0 && newWidth <= kWidestRow;
    x = 0;
    y = 0;
    width = newWidth;
    height = newHeight;
    stride = addressable ? SurfaceStride(newWidth) : 0;
    ::operator delete[](pixels, std::nothrow);
    pixels = nullptr;

    void* block = nullptr;
    if (addressable) {
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(newHeight) + 7u;
        if (bytes <= static_cast<std::uint64_t>(PTRDIFF_MAX)) {
            block = ::operator new[](static_cast<std::size_t>(bytes), std::nothrow);
        }
    }
    if (block == nullptr) {
        Release();
        return false;
    }
    pixels = static_cast<std::uint8_t*>(block);
    Clear(0);
    return true;
}

void Surface::Release() {
    ::operator delete[](pixels, std::nothrow);
    pixels = nullptr;
    x = 0;
    y = 0;
    width = 0;
    height = 0;
    stride = 0;
    blit = ClippedCopy;
}

void Surface::TakeOver(Surface& other) {
    if (&other == this) {
        return;
    }
    Release();
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    stride = other.stride;
    pixels = other.pixels;
    blit = other.blit;
    other.pixels = nullptr;
    other.Release();
}

void Surface::Clear(std::uint16_t colour) {
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        FillPixels(Row(row), colour, width);
    }
}

void Surface::CopyTo(Surface& destination, std::int32_t dstX, std::int32_t dstY, std::int32_t srcX,
                     std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight) {
    const std::int32_t savedDstX = destination.x;
    const std::int32_t savedDstY = destination.y;
    const std::int32_t savedX = x;
    const std::int32_t savedY = y;
    const std::int32_t savedWidth = width;
    const std::int32_t savedHeight = height;

    if (dstX != kOwnValue)
        destination.x = dstX;
    if (dstY != kOwnValue)
        destination.y = dstY;
    if (srcX != kOwnValue)
        x = srcX;
    if (srcY != kOwnValue)
        y = srcY;
    if (srcWidth != kOwnValue)
        width = srcWidth;
    if (srcHeight != kOwnValue)
        height = srcHeight;

    blit(destination, *this);

    destination.x = savedDstX;
    destination.y = savedDstY;
    x = savedX;
    y = savedY;
    width = savedWidth;
    height = savedHeight;
}

void ClippedCopy(Surface& destination, Surface& source) {
    if (destination.pixels == nullptr || source.pixels == nullptr) {
        return;
    }
    // Anchors can be any int32 (kOwnValue aside), so their difference is taken in 64 bits and
    // anything beyond the int32 range cannot overlap.
    const std::int64_t dy64 = static_cast<std::int64_t>(destination.y) - source.y;
    const std::int64_t dx64 = static_cast<std::int64_t>(destination.x) - source.x;
    if (dy64 <= INT32_MIN || dy64 > INT32_MAX || dx64 <= INT32_MIN || dx64 > INT32_MAX) {
        return;
    }
    std::int32_t sourceRow = 0;
    std::int32_t destinationRow = 0;
    const std::int32_t rows = ClipAxis(static_cast<std::int32_t>(dy64), source.height,
                                       destination.height, sourceRow, destinationRow);
    std::int32_t sourceColumn = 0;
    std::int32_t destinationColumn = 0;
    const std::int32_t columns = ClipAxis(static_cast<std::int32_t>(dx64), source.width,
                                          destination.width, sourceColumn, destinationColumn);
    if (rows <= 0 || columns <= 0) {
        return;
    }
    for (std::int32_t row = 0; row < rows; ++row) {
        CopyPixels(destination.Row(destinationRow + row) + destinationColumn,
                   source.Row(sourceRow + row) + sourceColumn, columns);
    }
}

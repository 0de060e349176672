/*
 * Makes a section for GDI to draw into and copies the drawn rows to a surface. The caller owns the
 * returned bitmap and must keep it until the copy is done, because bits points into its memory.
 */
#include "background/SectionRows.h"

#include <cstring>

#include "raster/Rgb565BitmapInfo.h"

namespace {

std::int32_t SectionRowBytes(std::int32_t width) {
    // Width 5 needs 10 bytes and gives 12; an even width needs no padding.
    return (2 * width + 3) & ~3;
}

}  // namespace

HBITMAP CreateRgb565Section(HDC deviceContext, std::int32_t width, std::int32_t height,
                            void** bits) {
    const Rgb565BitmapInfo info = Rgb565BitmapInfo::TopDown(width, height);
    return CreateDIBSection(deviceContext, info.AsBitmapInfo(), DIB_RGB_COLORS, bits, nullptr, 0);
}

bool CopySectionToSurface(const void* bits, std::int32_t width, std::int32_t height,
                          Surface& target) {
    if (!target.Create(width, height)) {
        return false;
    }
    // GDI may still be drawing into the section in a batch.
    GdiFlush();
    const std::int32_t rowBytes = SectionRowBytes(width);
    const auto* sectionRow = static_cast<const std::uint8_t*>(bits);
    for (std::int32_t row = 0; row < height; ++row) {
        std::memcpy(target.Row(row), sectionRow, static_cast<std::size_t>(rowBytes));
        sectionRow += rowBytes;
    }
    return true;
}

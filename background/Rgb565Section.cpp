/*
 * Holds a GDI drawing target for as long as the object lives, then hands its pixels to a surface.
 * The constructor acquires context, section and selection in turn and stops at the first failure,
 * leaving later members null, which the destructor tests before releasing. Callers draw through
 * the context between construction and the copy.
 */
#include "background/Rgb565Section.h"

#include <cstring>

#include "raster/Rgb565BitmapInfo.h"

namespace {

std::int32_t SectionRowBytes(std::int32_t width) {
    // Rounds up to whole 4-byte units, as DIB rows are laid out: width 3 needs 6 bytes and gives
    // 8.
    return (2 * width + 3) & ~3;
}

}  // namespace

Rgb565Section::Rgb565Section(HDC reference, std::int32_t width, std::int32_t height)
    : width_(width), height_(height) {
    // A size that rounds to 0, or that the caller could not express (-1), is no picture.
    if (reference == nullptr || width <= 0 || height <= 0) {
        return;
    }
    memory_ = CreateCompatibleDC(reference);
    if (memory_ == nullptr) {
        return;
    }
    const Rgb565BitmapInfo info = Rgb565BitmapInfo::TopDown(width, height);
    section_ = CreateDIBSection(reference, info.AsBitmapInfo(), DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (section_ == nullptr) {
        return;
    }
    previousBitmap_ = SelectObject(memory_, section_);
    // Both failure values end up as null, the one value that readiness and the destructor test.
    if (previousBitmap_ == HGDI_ERROR) {
        previousBitmap_ = nullptr;
    }
}

Rgb565Section::~Rgb565Section() {
    // GDI does not delete a bitmap that is still selected into a context.
    if (previousBitmap_ != nullptr) {
        SelectObject(memory_, previousBitmap_);
    }
    if (section_ != nullptr) {
        DeleteObject(section_);
    }
    if (memory_ != nullptr) {
        DeleteDC(memory_);
    }
}

bool Rgb565Section::CopyTo(Surface& target) const {
    if (!Ready() || !target.Create(width_, height_)) {
        return false;
    }
    // GDI may still be drawing into the section in a batch.
    GdiFlush();
    const std::int32_t rowBytes = SectionRowBytes(width_);
    const auto* sectionRow = static_cast<const std::uint8_t*>(bits_);
    for (std::int32_t row = 0; row < height_; ++row) {
        std::memcpy(target.Row(row), sectionRow, static_cast<std::size_t>(rowBytes));
        sectionRow += rowBytes;
    }
    return true;
}

#include "raster/PaletteFrame.h"

#include <cstddef>
#include <cstring>

#include "raster/PaletteDither.h"

namespace {

// A logical palette of the dither's colours: the header's one entry and the rest after it.
union DitherPalette {
    LOGPALETTE header;
    unsigned char bytes[sizeof(LOGPALETTE) + (kDitherColours - 1) * sizeof(PALETTEENTRY)];
};

// An 8-bit bitmap's header and its colour table.
struct DitherBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kDitherColours];
};

}  // namespace

bool PaletteFrame::PaletteDevice(HDC deviceContext) {
    return deviceContext != nullptr &&
           (GetDeviceCaps(deviceContext, RASTERCAPS) & RC_PALETTE) != 0 &&
           GetDeviceCaps(deviceContext, BITSPIXEL) * GetDeviceCaps(deviceContext, PLANES) <= 8;
}

bool PaletteFrame::PaletteDisplay(HWND window) {
    HDC windowDc = GetDC(window);
    if (windowDc == nullptr) {
        return false;
    }
    const bool palette = PaletteDevice(windowDc);
    ReleaseDC(window, windowDc);
    return palette;
}

bool PaletteFrame::Create(std::int32_t width, std::int32_t height) {
    Release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    DitherPalette logical{};
    logical.header.palVersion = 0x300;
    logical.header.palNumEntries = kDitherColours;
    DitherBitmapInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = -height;  // row 0 is the top row
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = kDitherColours;
    PALETTEENTRY entries[kDitherColours];
    for (std::int32_t i = 0; i < kDitherColours; ++i) {
        const DitherColour colour = DitherPaletteColour(i);
        entries[i] = PALETTEENTRY{colour.red, colour.green, colour.blue, 0};
        info.colours[i] = RGBQUAD{colour.blue, colour.green, colour.red, 0};
    }
    std::memcpy(logical.bytes + offsetof(LOGPALETTE, palPalEntry), entries, sizeof entries);
    palette_ = CreatePalette(&logical.header);
    if (palette_ == nullptr || !section_.Create(*reinterpret_cast<const BITMAPINFO*>(&info))) {
        Release();
        return false;
    }
    bits_ = static_cast<std::uint8_t*>(section_.Bits());
    width_ = width;
    height_ = height;
    pitch_ = (width + 3) & ~3;
    return true;
}

void PaletteFrame::Release() {
    section_.Release();
    if (palette_ != nullptr) {
        DeleteObject(palette_);
    }
    palette_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    pitch_ = 0;
}

void PaletteFrame::Update(const Surface& output) {
    if (!Ready()) {
        return;
    }
    // GDI may still be reading the section in a batch.
    GdiFlush();
    const std::int32_t width = output.width < width_ ? output.width : width_;
    const std::int32_t height = output.height < height_ ? output.height : height_;
    DitherFrame(output, bits_, pitch_, width, height);
}

UINT PaletteFrame::Realize(HDC deviceContext, bool background) const {
    if (palette_ == nullptr || deviceContext == nullptr) {
        return 0;
    }
    SelectPalette(deviceContext, palette_, background ? TRUE : FALSE);
    return RealizePalette(deviceContext);
}

bool PaletteFrame::Draw(HDC deviceContext, std::int32_t originX, std::int32_t originY,
                        std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom) const {
    if (!Ready() || left >= right || top >= bottom) {
        return false;
    }
    // The palette stays selected in the window's context only for the draw: the context is
    // released after every frame.
    HPALETTE previous = SelectPalette(deviceContext, palette_, FALSE);
    RealizePalette(deviceContext);
    const bool drawn = BitBlt(deviceContext, originX + left, originY + top, right - left,
                              bottom - top, section_.Context(), left, top, SRCCOPY) != FALSE;
    if (previous != nullptr) {
        SelectPalette(deviceContext, previous, TRUE);
    }
    return drawn;
}

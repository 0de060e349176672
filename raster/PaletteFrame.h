// Presenting on a palette display (8 bits a pixel): the frame dithered to the eight colours of
// PaletteDither into an 8-bit section, and drawn through a logical palette of those colours that
// is selected and realised in the window's device context. Every other display never makes one.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>

#include "raster/MemorySection.h"
#include "raster/Surface.h"

class PaletteFrame {
  public:
    PaletteFrame() = default;
    ~PaletteFrame() { Release(); }
    PaletteFrame(const PaletteFrame&) = delete;
    PaletteFrame& operator=(const PaletteFrame&) = delete;

    // True when the device context's display works through a palette (8 bits a pixel or
    // fewer); there a bitmap in the display's own format holds only the palette's colours.
    static bool PaletteDevice(HDC deviceContext);
    // True when the window's display works through a palette; then makes the palette and the
    // section for frames of width x height, and false when they cannot be made.
    static bool PaletteDisplay(HWND window);
    bool Create(std::int32_t width, std::int32_t height);
    void Release();
    bool Ready() const { return section_.Ready(); }

    // Dithers the first width x height pixels of the output into the section.
    void Update(const Surface& output);
    // Draws the section's [left, right) x [top, bottom) through the palette, its corner at
    // (originX + left, originY + top) of the device context. False when the platform drew
    // nothing.
    bool Draw(HDC deviceContext, std::int32_t originX, std::int32_t originY, std::int32_t left,
              std::int32_t top, std::int32_t right, std::int32_t bottom) const;
    // Realises the palette in the device context (in the foreground, or the background when
    // another window has the focus): the number of system palette entries that changed.
    UINT Realize(HDC deviceContext, bool background) const;

  private:
    HPALETTE palette_ = nullptr;
    MemorySection section_;
    std::uint8_t* bits_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t pitch_ = 0;
};
#endif

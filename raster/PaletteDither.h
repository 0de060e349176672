// Frames for a palette display (8 bits a pixel): each RGB565 pixel becomes one of the eight
// colours at the corners of the colour cube, by an ordered dither of each channel, so that the
// mean colour of any area stays that of the frame. The eight are among the colours every palette
// display keeps for itself, so they show exactly whatever else shares the palette. The dither is
// tied to the screen position: a pixel that does not change keeps its colour.
#pragma once

#include <cstdint>

#include "raster/Surface.h"

constexpr std::int32_t kDitherColours = 8;

struct DitherColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Index i holds red when bit 0 is set, green for bit 1, blue for bit 2.
DitherColour DitherPaletteColour(std::int32_t index);

// Dithers the first width pixels of rows 0 to height - 1 of the frame into indices to the
// palette, rows targetPitch bytes apart.
void DitherFrame(const Surface& frame, std::uint8_t* target, std::int32_t targetPitch,
                 std::int32_t width, std::int32_t height);

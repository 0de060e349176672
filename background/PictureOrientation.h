// A photo's orientation: the EXIF tag of a JPEG (the camera stores its pixels as the sensor saw
// them and says how to turn them), and the turn itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/Surface.h"

// Orientations as EXIF numbers them: how the stored pixels are turned to show upright.
constexpr std::int32_t kUprightOrientation = 1;
constexpr std::int32_t kLastOrientation = 8;

// The orientation of a JPEG's first EXIF block (tag 274 of its first image directory), 1 to 8.
// The bytes are outside input: anything that is not a JPEG, has no such block or tag, or is cut
// short or malformed anywhere on the way gives 1.
std::int32_t ReadJpegOrientation(const std::uint8_t* bytes, std::size_t size);

// Turns the picture upright for an orientation 2 to 8 (mirrors, half and quarter turns; 5 to 8
// swap width and height). Orientation 1, or one outside 1 to 8, leaves it as it is. False, with
// the picture unchanged, when the turned raster cannot be allocated.
bool OrientPicture(Surface& picture, std::int32_t orientation);

// Pictures the platform's picture loader refuses (PNG, TIFF, and what codecs a system adds),
// decoded by the Windows Imaging Component where the system has one (XP SP3, Vista and later).
#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstdint>

#include "raster/Surface.h"

// The most pixels a decoded picture may have (8192 x 8192): its 16-bit section and surface then
// take 128 MB each, which a 32-bit process can still find. Larger pictures are refused before
// anything of their size is allocated.
constexpr std::int64_t kMostDecodedPixels = std::int64_t{1} << 26;

// The first frame of the stream's picture at its pixel size, converted to 32 bits by the
// component and then drawn by the platform into the 16-bit section. False, with nothing left
// behind, where the component is missing or cannot decode the stream, or the picture is larger
// than kMostDecodedPixels.
bool LoadPictureWithImagingComponent(Surface& target, IStream* stream);

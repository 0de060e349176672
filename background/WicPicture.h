// Pictures the platform's picture loader refuses (PNG, TIFF, and what codecs a system adds),
// decoded by the Windows Imaging Component where the system has one (XP SP3, Vista and later).
#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstdint>

#include "background/PictureHeader.h"
#include "raster/Surface.h"

// The first frame of the stream's picture at its pixel size (a large one reduced by the
// component's scaler to the size DecodedPictureSize gives for the bound), converted to 32 bits
// by the component and then drawn by the platform into the 16-bit section. False, with nothing
// left behind, where the component is missing or cannot decode the stream, or the picture is
// larger than kMostPicturePixels.
bool LoadPictureWithImagingComponent(Surface& target, IStream* stream,
                                     const PictureBound& bound = {});

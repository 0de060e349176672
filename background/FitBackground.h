// Fitting a picture of any size to the field: the background the water refracts and the output
// frame that starts as a copy of it.
#pragma once

#include <cstdint>

#include "platform/GrowableList.h"
#include "platform/PixelRect.h"
#include "raster/Surface.h"

using RectList = GrowableList<PixelRect>;

// Creates background and output at fieldWidth x fieldHeight and fills both with the picture,
// copied when it has the field's size and otherwise stretched by nearest neighbour, ignoring the
// aspect ratio. False when either surface cannot be created, or when the picture is empty
// (nothing to fit; background and output are then left as they were).
bool FitBackground(Surface& picture, Surface& background, Surface& output, std::int32_t fieldWidth,
                   std::int32_t fieldHeight);

// Shrinks the picture, by the same nearest-neighbour stretch, to at most maxWidth x maxHeight,
// each side on its own; a picture within both is left as it is. False, with the picture
// unchanged, when the smaller raster cannot be allocated.
bool ShrinkPicture(Surface& picture, std::int32_t maxWidth, std::int32_t maxHeight);

// As FitBackground, but the picture is stretched into each part of the field on its own (parts
// lie within the field; a later part paints over an earlier one where they overlap), and the
// field outside every part stays black. One part covering the whole field gives exactly what
// FitBackground gives.
bool FitBackgroundToParts(Surface& picture, Surface& background, Surface& output,
                          std::int32_t fieldWidth, std::int32_t fieldHeight, const RectList& parts);

// Copies the picture's pixels inside rect (clipped to the picture) into target, from its corner.
// False when rect misses the picture or target cannot be created.
bool CopyPicturePart(Surface& picture, const PixelRect& rect, Surface& target);

// As FitBackgroundToParts, with a picture for each part: part i shows pictures[i modulo
// pictureCount]. False, as there, when a surface cannot be created or any picture is empty.
bool FitPicturesToParts(const Surface* const* pictures, std::int32_t pictureCount,
                        Surface& background, Surface& output, std::int32_t fieldWidth,
                        std::int32_t fieldHeight, const RectList& parts);

// The part of the field each monitor shows, in field pixels, from the monitors' rectangles and
// the window's client rectangle, all in screen coordinates: each monitor's share of the client
// area, moved to the client's origin. The columns that the field adds beyond the client's width
// go to the monitor on the client's right edge, so one monitor under the whole client area owns
// the whole field. Monitors outside the client area have no part. False when memory runs out.
bool MonitorPartsOfField(const RectList& monitors, const PixelRect& client, std::int32_t fieldWidth,
                         std::int32_t fieldHeight, RectList& parts);

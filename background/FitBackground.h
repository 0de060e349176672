// Fitting a picture of any size to the field: the background the water refracts and the output
// frame that starts as a copy of it.
#pragma once

#include <cstdint>

#include "raster/Surface.h"

// Creates background and output at fieldWidth x fieldHeight and fills both with the picture,
// copied when it has the field's size and otherwise stretched by nearest neighbour, ignoring the
// aspect ratio. False when either surface cannot be created, or when the picture is empty
// (nothing to fit; background and output are then left as they were).
bool FitBackground(Surface& picture, Surface& background, Surface& output, std::int32_t fieldWidth,
                   std::int32_t fieldHeight);

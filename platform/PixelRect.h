// A rectangle of pixels.
#pragma once

#include <cstdint>

// Pixels [left, right) x [top, bottom): left and top inclusive, right and bottom exclusive.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The figure of the fancy effect: its radii, recomputed from the field size on every tick.
#pragma once

#include <cstdint>

struct FancyRadii {
    std::int32_t outer;  // R1: the fixed circle
    std::int32_t inner;  // R2: the rolling circle, or the ring's offset is R1 - R2
    std::int32_t pen;    // R3: the pen's distance from the inner circle's centre
};

// R1 is outerPercent of half the smaller side, R2 innerPercent of R1, R3 penPercent of R2.
FancyRadii FancyRadiiFor(std::int32_t fieldWidth, std::int32_t fieldHeight,
                         std::int32_t outerPercent, std::int32_t innerPercent,
                         std::int32_t penPercent);

// The lane arithmetic of the pass in plain integers: saturating 16-bit addition and subtraction
// and the arithmetic right shift with its clamped count.
#pragma once

#include <cstdint>

namespace water {

inline std::int16_t Saturate(std::int32_t value) {
    return static_cast<std::int16_t>(value > INT16_MAX ? INT16_MAX
                                                       : (value < INT16_MIN ? INT16_MIN : value));
}

inline std::int16_t AddSat(std::int16_t a, std::int16_t b) {
    return Saturate(a + b);
}
inline std::int16_t SubSat(std::int16_t a, std::int16_t b) {
    return Saturate(a - b);
}

// A shift count as a 64-bit SIMD shift reads it: unsigned, and anything above 15 fills the lane
// with its sign, as 15 does. So negative counts act as 15 too.
inline std::int32_t LaneShiftCount(std::int64_t count) {
    return static_cast<std::uint64_t>(count) > 15 ? 15 : static_cast<std::int32_t>(count);
}

// Arithmetic right shift (rounding toward minus infinity) by a count of 0 to 15.
inline std::int16_t ShiftRight(std::int16_t value, std::int32_t count) {
    return static_cast<std::int16_t>(value >> count);
}

// Light on the water, in the RGB565 pixels the pass shows, from a light at the upper left.
// The slope toward the light is read across both halves of the water's checkerboard (each
// height is made from its four neighbours only, so the two halves ripple apart): with dy and
// dx the cell's displacing slopes and diagonal = (DR -s UL) >> refraction, where UL and DR are
// the cells up-left and down-right of it along the flat buffer (0 beyond either end), the
// slope is (diagonal -s dx) -s dy, positive where the water faces the light, 0 on flat water.
// Its three differences span the same distance along the light, two on one half and one on the
// other, so the halves weigh the same and their two-pixel checker cancels.
inline std::int16_t LightSlope(std::int16_t diagonal, std::int16_t dy, std::int16_t dx) {
    return SubSat(SubSat(diagonal, dx), dy);
}

// The shade of a slope s, in 64ths of the way from the pixel to white (positive) or to black
// (negative), by steps of 2: entry i holds that of s = 2 (i - kLightReach), and slopes beyond
// the table take its nearest end. Facing away, a soft shadow, -16 (1 - e^(-(s / 16)^2));
// facing the light, a soft brightening, 10 (1 - e^(-(s / 14)^2)), and a whiter highlight
// around s = 28, 34 e^(-((s - 28) / 9)^2), rounded. Gentle slopes (the fine ripple inside a
// ring) stay nearly unshaded, and the steep flanks of a wake are neither black nor white.
constexpr std::int32_t kLightReach = 32;
inline constexpr std::int16_t kLightShades[2 * kLightReach] = {
    -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16,
    -16, -16, -15, -15, -14, -14, -13, -11, -10, -9,  -7,  -5,  -4,  -2,  -1,  0,
    0,   0,   1,   2,   3,   5,   7,   9,   13,  18,  24,  31,  37,  42,  44,  42,
    38,  32,  25,  20,  16,  13,  11,  11,  10,  10,  10,  10,  10,  10,  10,  10,
};

// The index of a slope's shade in kLightShades: half the slope, rounded down, within the table.
inline std::int32_t LightShadeIndex(std::int16_t slope) {
    const std::int32_t step = ShiftRight(slope, 1);
    const std::int32_t reach = step < -kLightReach      ? -kLightReach
                               : step > kLightReach - 1 ? kLightReach - 1
                                                        : step;
    return reach + kLightReach;
}

inline std::int16_t LightShade(std::int16_t slope) {
    return kLightShades[LightShadeIndex(slope)];
}

// A pixel under a shade: each channel c of range 0 .. most moves toward most (a positive shade)
// or 0 (a negative one) by |shade| 64ths of the way, c + (((target - c) |shade| + 32) >> 6),
// rounded to nearest with halves up. A shade of 0 leaves the pixel as it is.
inline std::uint16_t LitPixel(std::uint16_t pixel, std::int16_t shade) {
    const std::int32_t amount = shade < 0 ? -shade : shade;
    const auto channel = [&](std::int32_t value, std::int32_t most) {
        const std::int32_t target = shade > 0 ? most : 0;
        return static_cast<std::uint16_t>(value + (((target - value) * amount + 32) >> 6));
    };
    return static_cast<std::uint16_t>(channel(pixel >> 11, 31) << 11 |
                                      channel(pixel >> 5 & 0x3F, 63) << 5 |
                                      channel(pixel & 0x1F, 31));
}

}  // namespace water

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

// Light on the water, in the RGB565 pixels the pass shows. A light from the upper left brightens
// water that rises toward the lower right (it faces the light) and darkens water that falls
// toward it, by the same slopes that displace the picture: with dy = (U -s D) >> refraction and
// dx = (L -s R) >> refraction, the shade is (0 -s dx) -s dy, 0 on flat water.
inline std::int16_t LightShade(std::int16_t dy, std::int16_t dx) {
    return SubSat(SubSat(0, dx), dy);
}

// A pixel under a shade: green (6 bits) gains shade steps, red and blue (5 bits) half of it
// rounded toward zero; each channel gains its steps with 16-bit saturation and is clamped to
// its range. A shade of 0 leaves the pixel as it is.
inline std::uint16_t LitPixel(std::uint16_t pixel, std::int16_t shade) {
    const std::int16_t half =
        ShiftRight(static_cast<std::int16_t>(shade - ShiftRight(shade, 15)), 1);
    const auto channel = [](std::int32_t value, std::int16_t steps, std::int16_t most) {
        const std::int16_t sum = AddSat(static_cast<std::int16_t>(value), steps);
        return static_cast<std::uint16_t>(sum < 0 ? 0 : (sum > most ? most : sum));
    };
    return static_cast<std::uint16_t>(channel(pixel >> 11, half, 31) << 11 |
                                      channel(pixel >> 5 & 0x3F, shade, 63) << 5 |
                                      channel(pixel & 0x1F, half, 31));
}

}  // namespace water

// The lane arithmetic of the pass in plain integers: saturating 16-bit addition and subtraction
// and the arithmetic right shift with its clamped count.
#pragma once

#include <algorithm>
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

// Light on the water, in the RGB565 pixels the pass shows: sunlight from the upper left, seen
// through the moving surface on the bottom beneath it. It only brightens: caustics where the
// surface curves to focus the light, and glints where it faces the light most.
//
// The slope toward the light is read across both halves of the water's checkerboard (each
// height is made from its four neighbours only, so the two halves ripple apart): with the
// light's shift l (the refraction's, except at half detail), dy = (U -s D) >> l, dx = (L -s R)
// >> l (the displacing slopes, when l is the refraction's) and diagonal = (DR -s UL) >> l, where
// UL and DR are the cells up-left and down-right of it along the flat buffer (0 beyond either
// end), the slope is (diagonal -s dx) -s dy, positive where the water faces the light, 0 on flat
// water.
// Its three differences span the same distance along the light, two on one half and one on the
// other, so the halves weigh the same and their two-pixel checker cancels.
inline std::int16_t LightSlope(std::int16_t diagonal, std::int16_t dy, std::int16_t dx) {
    return SubSat(SubSat(diagonal, dx), dy);
}

// How much the surface at a cell focuses the light: its curvature, positive on a crest (a lens
// that gathers the light into the bottom below it). Each direction takes two differences of
// four cells in a line, the cell C and the next one against the cells beyond them, so that both
// halves of the checkerboard weigh the same and every two-pixel pattern (across, down or the
// checker) gives 0: across = (C -s L) +s (R -s R2), down = (C -s U) +s (D -s D2), where R2 is two
// cells right along the flat buffer, D2 two rows down (0 beyond the buffer's end) and L the
// step's left neighbour; the curvature is (across +s down) >> l, the light's shift.
inline std::int16_t LightCurvature(std::int16_t cell, std::int16_t up, std::int16_t down,
                                   std::int16_t left, std::int16_t right, std::int16_t right2,
                                   std::int16_t down2, std::int32_t light) {
    const std::int16_t across = AddSat(SubSat(cell, left), SubSat(right, right2));
    const std::int16_t downward = AddSat(SubSat(cell, up), SubSat(down, down2));
    return ShiftRight(AddSat(across, downward), light);
}

// The strengths of the light ("Light Strength" 1 to 5, 3 the default) and their weights in
// 16ths of the middle one's.
constexpr std::int32_t kFaintestLight = 1;
constexpr std::int32_t kBrightestLight = 5;
constexpr std::int32_t kDefaultLightStrength = 3;
inline constexpr std::int16_t kLightWeights[kBrightestLight] = {6, 11, 16, 22, 28};

// The light's weight at a strength; any other strength takes the default's.
inline std::int16_t LightWeight(std::int32_t strength) {
    const bool known = strength >= kFaintestLight && strength <= kBrightestLight;
    return kLightWeights[(known ? strength : kDefaultLightStrength) - 1];
}

// The light of a cell, in 64ths of the way from its pixel to the light's colour (LitPixel), 0 to
// kWhitestLight: a caustic where the curvature passes kCausticFrom, growing with the square of
// the excess, and a glint where the slope toward the light passes kGlintFrom, the same way but
// eight times as steep. Each excess is held to 0 .. 127 first; their sum, held to 64, is weighed
// by the strength's weight (in 16ths) and held to kWhitestLight. Below both thresholds (flat water,
// the fine ripple inside a ring, every surface that turns away or spreads the light) the pixel
// shows as it is.
constexpr std::int16_t kCausticFrom = 2;
constexpr std::int32_t kCausticShift = 5;
constexpr std::int16_t kGlintFrom = 24;
constexpr std::int32_t kGlintShift = 2;
constexpr std::int16_t kWhitestLight = 56;

inline std::int16_t Excess(std::int16_t value, std::int16_t from) {
    const std::int16_t excess = SubSat(value, from);
    return excess < 0 ? std::int16_t{0} : (excess > 127 ? std::int16_t{127} : excess);
}

inline std::int16_t SunShade(std::int16_t curvature, std::int16_t slope, std::int16_t weight) {
    const std::int32_t caustic = Excess(curvature, kCausticFrom);
    const std::int32_t glint = Excess(slope, kGlintFrom);
    const std::int32_t sum = std::min<std::int32_t>(
        (caustic * caustic >> kCausticShift) + (glint * glint >> kGlintShift), 64);
    return static_cast<std::int16_t>(std::min<std::int32_t>(sum * weight >> 4, kWhitestLight));
}

// The colour of the light: a warm white, 255, 247, 206 as the platform widens it.
constexpr std::int32_t kSunRed = 31;
constexpr std::int32_t kSunGreen = 61;
constexpr std::int32_t kSunBlue = 25;

// A pixel under its light: each channel c moves toward the light's by shade 64ths of the way
// (shade 0 to 64), c + (((sun - c) shade + 32) >> 6), rounded to nearest with halves up. A
// shade of 0 leaves the pixel as it is.
inline std::uint16_t LitPixel(std::uint16_t pixel, std::int16_t shade) {
    const auto channel = [&](std::int32_t value, std::int32_t sun) {
        return static_cast<std::uint16_t>(value + (((sun - value) * shade + 32) >> 6));
    };
    return static_cast<std::uint16_t>(channel(pixel >> 11, kSunRed) << 11 |
                                      channel(pixel >> 5 & 0x3F, kSunGreen) << 5 |
                                      channel(pixel & 0x1F, kSunBlue));
}

}  // namespace water

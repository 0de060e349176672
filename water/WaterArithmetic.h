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

}  // namespace water

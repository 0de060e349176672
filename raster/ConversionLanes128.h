// The expansion of RGB565 pixels to 0x00RRGGBB in 128-bit registers, shared by the conversion
// kernel and the water pass's 32-bit form.
#pragma once

#include <emmintrin.h>

#include "platform/SimdAttributes.h"

namespace raster {

// A channel of width bits at bit lowest of each 16-bit lane, its top bits repeated below it, as
// the low byte of the lane: (lane >> (lowest + bits - 8)) masked, or'ed with the repeated bits.
template <int kLowest, int kBits>
TARNWICK_SSE2_INLINE __m128i Channel(__m128i pixels) {
    constexpr int kTop = kLowest + kBits;  // one past the channel's highest bit
    const __m128i high =
        kTop >= 8 ? _mm_srli_epi16(pixels, kTop - 8) : _mm_slli_epi16(pixels, 8 - kTop);
    const __m128i repeated = _mm_srli_epi16(pixels, kTop - (8 - kBits));
    const __m128i highMask = _mm_set1_epi16(static_cast<short>(0xFF << (8 - kBits) & 0xFF));
    const __m128i lowMask = _mm_set1_epi16(static_cast<short>((1 << (8 - kBits)) - 1));
    return _mm_or_si128(_mm_and_si128(high, highMask), _mm_and_si128(repeated, lowMask));
}

// Eight RGB565 pixels as two registers of four 0x00RRGGBB words.
struct Expanded {
    __m128i low;
    __m128i high;
};

TARNWICK_SSE2_INLINE Expanded Expand(__m128i pixels) {
    const __m128i greenBlue =
        _mm_or_si128(_mm_slli_epi16(Channel<5, 6>(pixels), 8), Channel<0, 5>(pixels));
    const __m128i red = Channel<11, 5>(pixels);
    return Expanded{_mm_unpacklo_epi16(greenBlue, red), _mm_unpackhi_epi16(greenBlue, red)};
}

}  // namespace raster

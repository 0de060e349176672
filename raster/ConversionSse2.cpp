// Eight pixels at a time in 128-bit registers.
#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#include "platform/SimdAttributes.h"
#include "platform/SseSupport.h"
#include "raster/ConversionKernel.h"
#include "raster/ConversionLanes128.h"

namespace raster {

namespace {

// One bit per pixel (bit k for pixel k) that is set where the new pixel differs from the old.
TARNWICK_SSE2_INLINE int Differences(const Expanded& now, __m128i oldLow, __m128i oldHigh) {
    const int sameLow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now.low, oldLow)));
    const int sameHigh = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now.high, oldHigh)));
    return ~(sameLow | sameHigh << 4) & 0xFF;
}

// Widens [first, end) to the pixels of differ, a mask of eight pixels from index at.
inline void NoteDifferences(int differ, std::int32_t at, std::int32_t& first, std::int32_t& end) {
    if (differ == 0) {
        return;
    }
    if (first < 0) {
        first = at + __builtin_ctz(static_cast<unsigned>(differ));
    }
    end = at + 32 - __builtin_clz(static_cast<unsigned>(differ));
}

__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY RowChange
ConvertRowSse2(const std::uint16_t* source, std::uint32_t* target, std::int32_t count) {
    std::int32_t first = -1;
    std::int32_t end = 0;
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const Expanded now = Expand(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        __m128i* out = reinterpret_cast<__m128i*>(target + i);
        const int differ = Differences(now, _mm_loadu_si128(out), _mm_loadu_si128(out + 1));
        // Pixels that hold their value already are not stored again: their cache lines stay
        // clean and need no writing back.
        if (differ != 0) {
            _mm_storeu_si128(out, now.low);
            _mm_storeu_si128(out + 1, now.high);
            NoteDifferences(differ, i, first, end);
        }
    }
    // The last one to seven pixels through the same lanes, from a zero-padded copy.
    if (i < count) {
        alignas(16) std::uint16_t tail[8] = {};
        alignas(16) std::uint32_t old[8] = {};
        const std::int32_t left = count - i;
        for (std::int32_t k = 0; k < left; ++k) {
            tail[k] = source[i + k];
            old[k] = target[i + k];
        }
        const Expanded now = Expand(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
        const __m128i* before = reinterpret_cast<const __m128i*>(old);
        const int differ = Differences(now, _mm_load_si128(before), _mm_load_si128(before + 1)) &
                           ((1 << left) - 1);
        _mm_store_si128(reinterpret_cast<__m128i*>(old), now.low);
        _mm_store_si128(reinterpret_cast<__m128i*>(old) + 1, now.high);
        for (std::int32_t k = 0; k < left; ++k) {
            target[i + k] = old[k];
        }
        NoteDifferences(differ, i, first, end);
    }
    return first < 0 ? RowChange{0, 0} : RowChange{first, end};
}

}  // namespace

extern const ConversionKernel kSse2Conversion{"sse2", Sse2KernelsRun, ConvertRowSse2};

}  // namespace raster

#endif

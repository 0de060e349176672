// Eight pixels at a time in 128-bit registers: each channel in 16-bit lanes, where the weighted
// sum (at most 63 * 256 + 128) cannot overflow.
#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#include "platform/SimdAttributes.h"
#include "platform/SseSupport.h"
#include "raster/BlendKernel.h"

namespace raster {

namespace {

struct Weights {
    __m128i from;  // kWholeBlend - weight in every lane
    __m128i to;    // weight
    __m128i half;  // 128
};

// The channel of kBits at bit kLowest of from and to, blended, back at its place.
template <int kLowest, int kBits>
TARNWICK_SSE2_INLINE __m128i BlendedChannel(__m128i from, __m128i to, const Weights& weights) {
    const __m128i mask = _mm_set1_epi16(static_cast<short>((1 << kBits) - 1));
    const __m128i a = _mm_and_si128(_mm_srli_epi16(from, kLowest), mask);
    const __m128i b = _mm_and_si128(_mm_srli_epi16(to, kLowest), mask);
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(a, weights.from), _mm_mullo_epi16(b, weights.to)),
        weights.half);
    return _mm_slli_epi16(_mm_srli_epi16(sum, 8), kLowest);
}

TARNWICK_SSE2_INLINE __m128i Blended(__m128i from, __m128i to, const Weights& weights) {
    return _mm_or_si128(_mm_or_si128(BlendedChannel<11, 5>(from, to, weights),
                                     BlendedChannel<5, 6>(from, to, weights)),
                        BlendedChannel<0, 5>(from, to, weights));
}

__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void BlendRowSse2(const std::uint16_t* from,
                                                                        const std::uint16_t* to,
                                                                        std::uint16_t* target,
                                                                        std::int32_t count,
                                                                        std::int32_t weight) {
    const Weights weights{_mm_set1_epi16(static_cast<short>(kWholeBlend - weight)),
                          _mm_set1_epi16(static_cast<short>(weight)), _mm_set1_epi16(128)};
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), Blended(a, b, weights));
    }
    // The last one to seven pixels through the same lanes, from zero-padded copies.
    if (i < count) {
        alignas(16) std::uint16_t a[8] = {};
        alignas(16) std::uint16_t b[8] = {};
        const std::int32_t left = count - i;
        for (std::int32_t k = 0; k < left; ++k) {
            a[k] = from[i + k];
            b[k] = to[i + k];
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(a),
                        Blended(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(b)), weights));
        for (std::int32_t k = 0; k < left; ++k) {
            target[i + k] = a[k];
        }
    }
}

}  // namespace

extern const BlendKernel kSse2Blend{"sse2", Sse2KernelsRun, BlendRowSse2};

}  // namespace raster

#endif

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "platform/SseSupport.h"
#include "water/SweepCells128.h"
#include "water/WaterKernel.h"

#define WATER_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace water {

namespace {

WATER_AVX2_INLINE __m256i Load16(const std::int16_t* cells) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
}

// As cells128::NextHeights, on four groups; each 128-bit half holds two of them, and the blends'
// lane patterns repeat in both halves.
WATER_AVX2_INLINE __m256i NextHeights(__m256i up, __m256i down, __m256i left, __m256i right,
                                      __m256i previous, __m128i damping) {
    constexpr int kFirst = 0x11;   // k = 0
    constexpr int kMiddle = 0x66;  // k = 1, 2
    constexpr int kLast = 0x88;    // k = 3
    __m256i sum = _mm256_adds_epi16(up, _mm256_blend_epi16(down, left, kFirst));
    sum = _mm256_adds_epi16(
        sum, _mm256_blend_epi16(_mm256_blend_epi16(right, left, kLast), down, kFirst));
    sum = _mm256_adds_epi16(sum, _mm256_blend_epi16(right, left, kMiddle));
    const __m256i v = _mm256_subs_epi16(_mm256_srai_epi16(sum, 1), previous);
    return _mm256_subs_epi16(v, _mm256_sra_epi16(v, damping));
}

// As cells128::SourceOffsets, for the eight lanes of an interleaving of a 256-bit register.
WATER_AVX2_INLINE __m256i SourceOffsets(__m256i dyAndHalfDx, __m256i biasedOwn, __m256i rowAndPixel,
                                        __m256i biasedCount) {
    const __m256i offset = _mm256_madd_epi16(dyAndHalfDx, rowAndPixel);
    const __m256i inside = _mm256_cmpgt_epi32(biasedCount, _mm256_add_epi32(biasedOwn, offset));
    return _mm256_and_si256(offset, inside);
}

// Stores 16 32-bit pixels over output, each half of eight only where one of them differs;
// returns one bit per cell that changed.
WATER_AVX2_INLINE std::uint32_t StoreXrgb(const std::uint32_t* pixels, std::uint8_t* output) {
    std::uint32_t changed = 0;
    for (int i = 0; i < 2; ++i) {
        __m256i* const at = reinterpret_cast<__m256i*>(output) + i;
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels) + i);
        const int same = _mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(now, _mm256_loadu_si256(at))));
        if (same != 0xFF) {
            _mm256_storeu_si256(at, now);
            changed |= static_cast<std::uint32_t>(~same & 0xFF) << (8 * i);
        }
    }
    return changed;
}

// cells128::Excess on 16 lanes.
WATER_AVX2_INLINE __m256i Excess(__m256i value, std::int16_t from) {
    return _mm256_min_epi16(
        _mm256_max_epi16(_mm256_subs_epi16(value, _mm256_set1_epi16(from)), _mm256_setzero_si256()),
        _mm256_set1_epi16(127));
}

// What the light of 16 cells comes from: their curvature and diagonal (cells128::LightCurvature
// and cells128::LightDiagonal).
struct LightTerms {
    __m256i curvature;
    __m256i diagonal;
};

WATER_AVX2_INLINE LightTerms LightTermsOf(__m256i up, __m256i down, __m256i left, __m256i right,
                                          __m128i light, std::int32_t q, const SweepSpan& span) {
    const std::int16_t* const current = span.current;
    const std::int32_t downTwo = q + 2 * span.width;
    const __m256i down2 =
        downTwo >= span.cellCount ? _mm256_setzero_si256() : Load16(current + downTwo);
    const __m256i cell = Load16(current + q);
    const __m256i across = _mm256_adds_epi16(_mm256_subs_epi16(cell, left),
                                             _mm256_subs_epi16(right, Load16(current + q + 2)));
    const __m256i downward =
        _mm256_adds_epi16(_mm256_subs_epi16(cell, up), _mm256_subs_epi16(down, down2));
    return LightTerms{_mm256_sra_epi16(_mm256_adds_epi16(across, downward), light),
                      _mm256_set_m128i(cells128::LightDiagonal<8>(span, q + 8),
                                       cells128::LightDiagonal<8>(span, q))};
}

// cells128::SunShades on 16 lanes.
WATER_AVX2_INLINE __m256i SunShades(const LightTerms& terms, __m256i dy, __m256i dx,
                                    const SweepSpan& span) {
    const __m256i slope = _mm256_subs_epi16(_mm256_subs_epi16(terms.diagonal, dx), dy);
    const __m256i caustic = Excess(terms.curvature, kCausticFrom);
    const __m256i glint = Excess(slope, kGlintFrom);
    const __m256i sum = _mm256_min_epi16(
        _mm256_adds_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(caustic, caustic), kCausticShift),
                          _mm256_srli_epi16(_mm256_mullo_epi16(glint, glint), kGlintShift)),
        _mm256_set1_epi16(64));
    return _mm256_min_epi16(
        _mm256_srai_epi16(_mm256_mullo_epi16(sum, _mm256_set1_epi16(span.lightWeight)), 4),
        _mm256_set1_epi16(kWhitestLight));
}

// Writes the output pixels of 16 cells from flat index q, in the pass's form, lit or not.
template <PassForm kForm, bool kLit>
WATER_AVX2_INLINE void Refract(__m256i up, __m256i down, __m256i left, __m256i right,
                               __m128i refraction, std::int32_t q, const SweepSpan& span,
                               std::uint8_t* output, SpanChanges& changes) {
    const __m256i dy = _mm256_sra_epi16(_mm256_subs_epi16(up, down), refraction);
    const __m256i dx = _mm256_sra_epi16(_mm256_subs_epi16(left, right), refraction);
    const __m256i halfDx = _mm256_srai_epi16(dx, 1);
    // Lit, a cell is still where its curvature and diagonal are 0 as well: its light is then 0
    // (see cells128::Refract).
    LightTerms light{_mm256_setzero_si256(), _mm256_setzero_si256()};
    __m256i lightDy = dy;
    __m256i lightDx = dx;
    if constexpr (kLit) {
        const __m128i lightCount = _mm_cvtsi32_si128(span.lightCount);
        lightDy = _mm256_sra_epi16(_mm256_subs_epi16(up, down), lightCount);
        lightDx = _mm256_sra_epi16(_mm256_subs_epi16(left, right), lightCount);
        light = LightTermsOf(up, down, left, right, lightCount, q, span);
    }
    const __m256i moving = _mm256_or_si256(
        _mm256_or_si256(dy, halfDx),
        kLit ? _mm256_or_si256(light.curvature, light.diagonal) : _mm256_setzero_si256());
    if (_mm256_testz_si256(moving, moving)) {
        if constexpr (kForm == PassForm::kXrgb) {
            changes.Add(StoreXrgb(span.xrgbBackground + q, output), q - span.first);
        } else {
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(output),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span.background + q)));
        }
        return;
    }
    const __m256i rowAndPixel = _mm256_set1_epi32((1 << 16) | span.width);
    const __m256i biasedCount = _mm256_set1_epi32(cells128::Biased(span.cellCount));
    // Unpacking works within 128-bit halves: the low interleaving holds cells 0-3 and 8-11.
    const __m256i biasedLow = _mm256_add_epi32(_mm256_set1_epi32(cells128::Biased(q)),
                                               _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11));
    const __m256i biasedHigh = _mm256_add_epi32(biasedLow, _mm256_set1_epi32(4));
    alignas(32) std::int32_t offset[16];
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(offset),
        SourceOffsets(_mm256_unpacklo_epi16(dy, halfDx), biasedLow, rowAndPixel, biasedCount));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(offset + 8),
        SourceOffsets(_mm256_unpackhi_epi16(dy, halfDx), biasedHigh, rowAndPixel, biasedCount));
    if constexpr (kLit) {
        // Lit in two halves of eight, with the 128-bit lanes of the shade.
        alignas(32) std::uint16_t pixels[16];
        cells128::FetchPixels<16, true>(span.background + q, offset, pixels);
        const __m128i* const fetched = reinterpret_cast<const __m128i*>(pixels);
        const __m256i shade = SunShades(light, lightDy, lightDx, span);
        const __m128i low = cells128::Light(_mm_load_si128(fetched), _mm256_castsi256_si128(shade));
        const __m128i high =
            cells128::Light(_mm_load_si128(fetched + 1), _mm256_extracti128_si256(shade, 1));
        if constexpr (kForm == PassForm::kXrgb) {
            changes.Add(cells128::StoreExpanded<8>(low, output) |
                            cells128::StoreExpanded<8>(high, output + 32) << 8,
                        q - span.first);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output) + 1, high);
        }
    } else if constexpr (kForm == PassForm::kXrgb) {
        alignas(32) std::uint32_t pixels[16];
        cells128::FetchPixels<16, true>(span.xrgbBackground + q, offset, pixels);
        changes.Add(StoreXrgb(pixels, output), q - span.first);
    } else {
        cells128::FetchPixels<16, true>(span.background + q, offset, output);
    }
}

template <bool kRefract, PassForm kForm, bool kLit>
WATER_AVX2_INLINE void Sweep(const SweepSpan& spanFields) {
    // A copy whose fields stay in registers (see cells128::SweepCells).
    const SweepSpan span = spanFields;
    const std::int16_t* const current = span.current;
    const std::int32_t width = span.width;
    const __m128i damping = _mm_cvtsi32_si128(span.dampingCount);
    const __m128i refraction = _mm_cvtsi32_si128(span.refractionCount);
    std::int32_t q = span.first;
    const std::int32_t end = span.first + span.count;
    std::uint8_t* output = span.output;
    SpanChanges changes;
    for (; end - q >= 16; q += 16) {
        if constexpr (kRefract) {
            cells128::FetchAhead<16, kForm, kLit>(span, q);
        }
        __m256i left = Load16(current + q - 1);
        if (q == span.first) {
            left = _mm256_insert_epi16(left, span.firstLeft, 0);
        }
        const __m256i up = Load16(current + q - width);
        const __m256i down = Load16(current + q + width);
        const __m256i right = Load16(current + q + 1);
        std::int16_t* const previous = span.previous + q;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(previous),
                            NextHeights(up, down, left, right, Load16(previous), damping));
        if constexpr (kRefract) {
            Refract<kForm, kLit>(up, down, left, right, refraction, q, span, output, changes);
            output += 16 * kPixelBytes<kForm>;
        }
    }
    if (q < end) {
        cells128::SweepCells<kRefract, kForm, kLit>(span, q, end, output, changes);
    }
    if constexpr (kRefract && kForm == PassForm::kXrgb) {
        changes.AddTo(span);
    }
}

struct Avx2Sweep {
    template <bool kRefract, PassForm kForm, bool kLit>
    __attribute__((target("avx2"))) TARNWICK_KERNEL_ENTRY static void Sweep(const SweepSpan& span) {
        water::Sweep<kRefract, kForm, kLit>(span);
    }
};

void RunAvx2(const WaterField& field, const WaterPass& pass) {
    RunSweep(field, pass, RoutinesOf<Avx2Sweep>());
}

bool Avx2Supported() {
    // The run-time check also asks whether the system saves the 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && SystemSupportsSse();
}

}  // namespace

extern const WaterKernel kAvx2Kernel{"avx2", Avx2Supported, RunAvx2};

}  // namespace water

#endif

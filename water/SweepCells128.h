// The sweep on 8 (or 4) cells at a time in 128-bit registers, shared by the SSE2 kernel and by
// the tails of wider kernels.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/SimdAttributes.h"
#include "raster/ConversionLanes128.h"
#include "water/SweepSpan.h"
#include "water/WaterArithmetic.h"

namespace water {
namespace cells128 {

template <int kCells>
TARNWICK_SSE2_INLINE __m128i Load(const void* cells) {
    static_assert(kCells == 8 || kCells == 4, "a register holds two groups or one");
    if constexpr (kCells == 8) {
        return _mm_loadu_si128(static_cast<const __m128i*>(cells));
    } else {
        return _mm_loadl_epi64(static_cast<const __m128i*>(cells));
    }
}

template <int kCells>
TARNWICK_SSE2_INLINE void Store(void* cells, __m128i values) {
    if constexpr (kCells == 8) {
        _mm_storeu_si128(static_cast<__m128i*>(cells), values);
    } else {
        _mm_storel_epi64(static_cast<__m128i*>(cells), values);
    }
}

TARNWICK_SSE2_INLINE __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

struct Neighbours {
    __m128i up;
    __m128i down;
    __m128i left;
    __m128i right;
};

// The neighbours summed with saturation in each lane's order (k 0: L U D R; 1, 2: U D R L;
// 3: U D L R; lanes 4 to 7 repeat 0 to 3), halved, less the previous height, less the damping.
// Two operands of a saturating addition commute, so 0 + L + U equals U + L.
TARNWICK_SSE2_INLINE __m128i NextHeights(const Neighbours& n, __m128i previous, __m128i damping) {
    const __m128i first = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i middle = _mm_set_epi16(0, -1, -1, 0, 0, -1, -1, 0);
    const __m128i last = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i sum = _mm_adds_epi16(n.up, Select(first, n.left, n.down));
    sum = _mm_adds_epi16(sum, Select(first, n.down, Select(last, n.left, n.right)));
    sum = _mm_adds_epi16(sum, Select(middle, n.left, n.right));
    const __m128i v = _mm_subs_epi16(_mm_srai_epi16(sum, 1), previous);
    return _mm_subs_epi16(v, _mm_sra_epi16(v, damping));
}

struct Slopes {
    __m128i dy;      // rows
    __m128i dx;      // half pixels
    __m128i halfDx;  // pixels: dx halved and rounded down (its byte offset with bit 0 cleared)
};

TARNWICK_SSE2_INLINE Slopes SlopesOf(const Neighbours& n, __m128i refraction) {
    const __m128i dx = _mm_sra_epi16(_mm_subs_epi16(n.left, n.right), refraction);
    return Slopes{_mm_sra_epi16(_mm_subs_epi16(n.up, n.down), refraction), dx,
                  _mm_srai_epi16(dx, 1)};
}

// (DR -s UL) >> the light's shift of kCells cells from flat index q (see LightSlope): the cells
// up-left and down-right of them along the flat buffer, where the first cell of row 1 and the last
// of the last swept row find 0 beyond the buffer's ends.
template <int kCells>
TARNWICK_SSE2_INLINE __m128i LightDiagonal(const SweepSpan& span, std::int32_t q) {
    const std::int16_t* const current = span.current;
    const std::int32_t width = span.width;
    const __m128i upLeft = q == width ? _mm_slli_si128(Load<kCells>(current + q - width), 2)
                                      : Load<kCells>(current + q - width - 1);
    const __m128i downRight = q + kCells + width == span.cellCount
                                  ? _mm_srli_si128(Load<kCells>(current + q + width), 2)
                                  : Load<kCells>(current + q + width + 1);
    return _mm_sra_epi16(_mm_subs_epi16(downRight, upLeft), _mm_cvtsi32_si128(span.lightCount));
}

// LightCurvature of kCells cells from flat index q, whose up, down, left and right neighbours
// the step has loaded: the cells two right of them along the flat buffer, and two rows down (0
// beyond the buffer's end, which only the last swept row reaches, with all of its cells).
template <int kCells>
TARNWICK_SSE2_INLINE __m128i LightCurvature(const SweepSpan& span, std::int32_t q,
                                            const Neighbours& n, __m128i light) {
    const std::int16_t* const current = span.current;
    const std::int32_t downTwo = q + 2 * span.width;
    const __m128i down2 =
        downTwo >= span.cellCount ? _mm_setzero_si128() : Load<kCells>(current + downTwo);
    const __m128i cell = Load<kCells>(current + q);
    const __m128i across = _mm_adds_epi16(_mm_subs_epi16(cell, n.left),
                                          _mm_subs_epi16(n.right, Load<kCells>(current + q + 2)));
    const __m128i downward =
        _mm_adds_epi16(_mm_subs_epi16(cell, n.up), _mm_subs_epi16(n.down, down2));
    return _mm_sra_epi16(_mm_adds_epi16(across, downward), light);
}

// Excess in each lane (see water::Excess).
TARNWICK_SSE2_INLINE __m128i Excess(__m128i value, std::int16_t from) {
    return _mm_min_epi16(
        _mm_max_epi16(_mm_subs_epi16(value, _mm_set1_epi16(from)), _mm_setzero_si128()),
        _mm_set1_epi16(127));
}

// SunShade in each lane, of the curvature and LightSlope of diagonal, dy and dx.
TARNWICK_SSE2_INLINE __m128i SunShades(__m128i curvature, __m128i diagonal, __m128i dy, __m128i dx,
                                       __m128i weight) {
    const __m128i slope = _mm_subs_epi16(_mm_subs_epi16(diagonal, dx), dy);
    const __m128i caustic = Excess(curvature, kCausticFrom);
    const __m128i glint = Excess(slope, kGlintFrom);
    const __m128i sum = _mm_min_epi16(
        _mm_adds_epi16(_mm_srli_epi16(_mm_mullo_epi16(caustic, caustic), kCausticShift),
                       _mm_srli_epi16(_mm_mullo_epi16(glint, glint), kGlintShift)),
        _mm_set1_epi16(64));
    return _mm_min_epi16(_mm_srai_epi16(_mm_mullo_epi16(sum, weight), 4),
                         _mm_set1_epi16(kWhitestLight));
}

// A channel's values moved toward sun by shade 64ths of the way, rounded (see LitPixel).
TARNWICK_SSE2_INLINE __m128i LitChannel(__m128i value, std::int16_t sun, __m128i shade) {
    const __m128i moved = _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(sun), value), shade);
    return _mm_add_epi16(value, _mm_srai_epi16(_mm_add_epi16(moved, _mm_set1_epi16(32)), 6));
}

// LitPixel in each lane: RGB565 pixels under their light.
TARNWICK_SSE2_INLINE __m128i Light(__m128i pixels, __m128i shade) {
    const __m128i most5 = _mm_set1_epi16(0x1F);
    const __m128i red = LitChannel(_mm_srli_epi16(pixels, 11), kSunRed, shade);
    const __m128i green = LitChannel(_mm_and_si128(_mm_srli_epi16(pixels, 5), _mm_set1_epi16(0x3F)),
                                     kSunGreen, shade);
    const __m128i blue = LitChannel(_mm_and_si128(pixels, most5), kSunBlue, shade);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
}

// x + 2^31 in each 32-bit lane: signed comparisons of biased values order them as unsigned, so
// that one comparison tells whether an index lies in 0 .. count - 1.
inline std::int32_t Biased(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) ^ 0x80000000u);
}

// The offset from each cell to the background pixel it shows, as two registers of four 32-bit
// lanes: dy * width + floor(dx / 2) when the cell's index plus that lies in the buffer, else 0.
// biasedOwn holds the biased indices of the lanes.
TARNWICK_SSE2_INLINE __m128i SourceOffsets(__m128i dyAndHalfDx, __m128i biasedOwn,
                                           __m128i rowAndPixel, __m128i biasedCount) {
    const __m128i offset = _mm_madd_epi16(dyAndHalfDx, rowAndPixel);
    const __m128i inside = _mm_cmpgt_epi32(biasedCount, _mm_add_epi32(biasedOwn, offset));
    return _mm_and_si128(offset, inside);
}

// Each 32-bit lane of an interleaving of dy and halfDx holds the pair (dy, halfDx), so one
// multiply-add by (width, 1) forms a cell's offset.
TARNWICK_SSE2_INLINE __m128i RowAndPixel(std::int32_t width) {
    return _mm_set1_epi32((1 << 16) | width);
}

// Output pixels of kCells cells from the background pixels at own[k + offset[slot of k]]; with
// kHalvesInterleaved the offsets of cells 4 to 7 and 8 to 11 have changed places.
template <int kCells, bool kHalvesInterleaved, typename Pixel, std::size_t kSlots>
TARNWICK_SSE2_INLINE void FetchPixels(const Pixel* own, std::int32_t (&offset)[kSlots],
                                      void* pixels) {
    static_assert(static_cast<std::size_t>(kCells) <= kSlots, "an offset for every cell");
    // The offsets are read back from memory: the load ports are idle here, while taking lanes
    // out of registers one by one would queue on the shuffle port. own is pinned in a register
    // so that each fetch is one load with the cell's displacement.
    asm("" : "+m"(offset), "+r"(own));
#pragma GCC unroll 16
    for (int k = 0; k < kCells; ++k) {
        const int slot = kHalvesInterleaved ? (k & 3) | (k & 4) << 1 | (k & 8) >> 1 : k;
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<int>(sizeof(Pixel)) * k,
                    &(own + k)[offset[slot]], sizeof(Pixel));
    }
}

// Stores kCells (4, 8 or 16) 32-bit pixels over output, each register of four only where one
// of them differs (its cache line then stays clean); returns one bit per cell that changed.
template <int kCells>
TARNWICK_SSE2_INLINE std::uint32_t StoreXrgb(const std::uint32_t* pixels, std::uint8_t* output) {
    std::uint32_t changed = 0;
#pragma GCC unroll 4
    for (int i = 0; i < kCells / 4; ++i) {
        __m128i* const at = reinterpret_cast<__m128i*>(output) + i;
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels) + i);
        const int same =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, _mm_loadu_si128(at))));
        if (same != 0xF) {
            _mm_storeu_si128(at, now);
            changed |= static_cast<std::uint32_t>(~same & 0xF) << (4 * i);
        }
    }
    return changed;
}

// Stores four 32-bit pixels over output only where one of them differs; returns one bit per
// pixel that changed.
TARNWICK_SSE2_INLINE std::uint32_t StoreXrgb4(__m128i pixels, std::uint8_t* output) {
    __m128i* const at = reinterpret_cast<__m128i*>(output);
    const int same =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(pixels, _mm_loadu_si128(at))));
    if (same == 0xF) {
        return 0;
    }
    _mm_storeu_si128(at, pixels);
    return static_cast<std::uint32_t>(~same & 0xF);
}

// Expands kCells (4 or 8) RGB565 pixels into 32-bit ones over output, as StoreXrgb4 stores
// them; returns one bit per pixel that changed.
template <int kCells>
TARNWICK_SSE2_INLINE std::uint32_t StoreExpanded(__m128i pixels, std::uint8_t* output) {
    const raster::Expanded expanded = raster::Expand(pixels);
    std::uint32_t changed = StoreXrgb4(expanded.low, output);
    if constexpr (kCells == 8) {
        changed |= StoreXrgb4(expanded.high, output + 16) << 4;
    }
    return changed;
}

// Writes the output pixels of kCells cells from flat index q, in the pass's form (the 32-bit
// one notes its changes), lit or not. Still water (no cell displaced, and with kLit none
// lit) shows the background as it is.
template <int kCells, PassForm kForm, bool kLit>
TARNWICK_SSE2_INLINE void Refract(const Neighbours& n, __m128i refraction, std::int32_t q,
                                  const SweepSpan& span, std::uint8_t* output,
                                  SpanChanges& changes) {
    constexpr int kAllStill = kCells == 8 ? 0xFFFF : 0x00FF;
    const Slopes slopes = SlopesOf(n, refraction);
    // Lit, a cell is still where its curvature and diagonal are 0 as well: its light is then 0.
    // A displacement of 0 means U >= D and L >= R (a shift of a negative difference is never 0),
    // so the light's own dy and dx are 0 or more, and the slope toward the light at most 0.
    Slopes lightSlopes = slopes;
    __m128i curvature = _mm_setzero_si128();
    __m128i diagonal = _mm_setzero_si128();
    if constexpr (kLit) {
        const __m128i light = _mm_cvtsi32_si128(span.lightCount);
        lightSlopes = SlopesOf(n, light);
        curvature = LightCurvature<kCells>(span, q, n, light);
        diagonal = LightDiagonal<kCells>(span, q);
    }
    const __m128i moving =
        _mm_or_si128(_mm_or_si128(slopes.dy, slopes.halfDx), _mm_or_si128(curvature, diagonal));
    const bool still =
        (_mm_movemask_epi8(_mm_cmpeq_epi16(moving, _mm_setzero_si128())) & kAllStill) == kAllStill;
    if (still) {
        if constexpr (kForm == PassForm::kXrgb) {
            changes.Add(StoreXrgb<kCells>(span.xrgbBackground + q, output), q - span.first);
        } else {
            Store<kCells>(output, Load<kCells>(span.background + q));
        }
        return;
    }
    const __m128i rowAndPixel = RowAndPixel(span.width);
    const __m128i biasedCount = _mm_set1_epi32(Biased(span.cellCount));
    const __m128i biasedLow = _mm_add_epi32(_mm_set1_epi32(Biased(q)), _mm_set_epi32(3, 2, 1, 0));
    const __m128i biasedHigh = _mm_add_epi32(biasedLow, _mm_set1_epi32(4));
    alignas(16) std::int32_t offset[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(offset),
                    SourceOffsets(_mm_unpacklo_epi16(slopes.dy, slopes.halfDx), biasedLow,
                                  rowAndPixel, biasedCount));
    _mm_store_si128(reinterpret_cast<__m128i*>(offset + 4),
                    SourceOffsets(_mm_unpackhi_epi16(slopes.dy, slopes.halfDx), biasedHigh,
                                  rowAndPixel, biasedCount));
    if constexpr (kLit) {
        alignas(16) std::uint16_t pixels[8];
        FetchPixels<kCells, false>(span.background + q, offset, pixels);
        const __m128i shade = SunShades(curvature, diagonal, lightSlopes.dy, lightSlopes.dx,
                                        _mm_set1_epi16(span.lightWeight));
        const __m128i lit = Light(Load<kCells>(pixels), shade);
        if constexpr (kForm == PassForm::kXrgb) {
            changes.Add(StoreExpanded<kCells>(lit, output), q - span.first);
        } else {
            Store<kCells>(output, lit);
        }
    } else if constexpr (kForm == PassForm::kXrgb) {
        alignas(16) std::uint32_t pixels[std::size_t{kCells}];
        FetchPixels<kCells, false>(span.xrgbBackground + q, offset, pixels);
        changes.Add(StoreXrgb<kCells>(pixels, output), q - span.first);
    } else {
        FetchPixels<kCells, false>(span.background + q, offset, output);
    }
}

// Steps kCells cells from flat index q, and with kRefract writes their output pixels.
template <int kCells, bool kRefract, PassForm kForm, bool kLit>
TARNWICK_SSE2_INLINE void StepCells(const SweepSpan& span, std::int32_t q, __m128i left,
                                    __m128i damping, __m128i refraction, std::uint8_t* output,
                                    SpanChanges& changes) {
    const std::int16_t* const current = span.current;
    const Neighbours n{Load<kCells>(current + q - span.width),
                       Load<kCells>(current + q + span.width), left, Load<kCells>(current + q + 1)};
    Store<kCells>(span.previous + q, NextHeights(n, Load<kCells>(span.previous + q), damping));
    if constexpr (kRefract) {
        Refract<kCells, kForm, kLit>(n, refraction, q, span, output, changes);
    }
}

// Asks for the cache line of background that the cell kFetchAheadRows rows below cell q
// fetches from, in the pass's form, once a line: for the one q of each line's worth of cells
// that lies in its first kStep cells, as a routine stepping kStep cells at a time meets them.
template <int kStep, PassForm kForm, bool kLit>
TARNWICK_SSE2_INLINE void FetchAhead(const SweepSpan& span, std::int32_t q) {
    constexpr bool kWide = kForm == PassForm::kXrgb && !kLit;
    constexpr std::int32_t kLineCells = kWide ? 16 : 32;
    static_assert(kLineCells % kStep == 0, "one q in the first kStep cells of every line");
    if ((q & (kLineCells - 1)) >= kStep) {
        return;
    }
    const std::int64_t cell = q + std::int64_t{kFetchAheadRows} * span.width;
    if (cell < span.cellCount) {
        const void* const at = kWide ? static_cast<const void*>(span.xrgbBackground + cell)
                                     : static_cast<const void*>(span.background + cell);
        _mm_prefetch(static_cast<const char*>(at), _MM_HINT_T0);
    }
}

// Sweeps cells q to end - 1 (a multiple of 4 of them), 8 at a time and a last 4; output is the
// pixel of cell q.
template <bool kRefract, PassForm kForm, bool kLit>
TARNWICK_SSE2_INLINE void SweepCells(const SweepSpan& spanFields, std::int32_t q, std::int32_t end,
                                     std::uint8_t* output, SpanChanges& changes) {
    // A copy whose fields stay in registers: stores through the output's bytes could otherwise
    // alias them.
    const SweepSpan span = spanFields;
    const __m128i damping = _mm_cvtsi32_si128(span.dampingCount);
    const __m128i refraction = _mm_cvtsi32_si128(span.refractionCount);
    while (q < end) {
        // Cells q - 1 to q + 6: inside the buffer even for the last group, whose row below
        // follows it.
        __m128i left = Load<8>(span.current + q - 1);
        if (q == span.first) {
            left = _mm_insert_epi16(left, span.firstLeft, 0);
        }
        if (end - q >= 8) {
            if constexpr (kRefract) {
                FetchAhead<8, kForm, kLit>(span, q);
            }
            StepCells<8, kRefract, kForm, kLit>(span, q, left, damping, refraction, output,
                                                changes);
            q += 8;
            if constexpr (kRefract) {
                output += 8 * kPixelBytes<kForm>;
            }
        } else {
            StepCells<4, kRefract, kForm, kLit>(span, q, left, damping, refraction, output,
                                                changes);
            q += 4;
            if constexpr (kRefract) {
                output += 4 * kPixelBytes<kForm>;
            }
        }
    }
}

// A kernel's routine over a whole span: heights alone, or heights and output in one form, lit or
// not.
template <bool kRefract, PassForm kForm, bool kLit>
TARNWICK_SSE2_INLINE void SweepSpanCells(const SweepSpan& span) {
    SpanChanges changes;
    SweepCells<kRefract, kForm, kLit>(span, span.first, span.first + span.count, span.output,
                                      changes);
    if constexpr (kRefract && kForm == PassForm::kXrgb) {
        changes.AddTo(span);
    }
}

}  // namespace cells128
}  // namespace water

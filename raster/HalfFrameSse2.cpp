// Half detail eight cells at a time in 128-bit registers: each register of frame pixels holds two
// cells of one frame row.
#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#include "platform/SimdAttributes.h"
#include "platform/SseSupport.h"
#include "raster/ConversionLanes128.h"
#include "raster/HalfFrame.h"
#include "raster/HalfFrameCells.h"

namespace raster {

namespace {

// Each 16-bit lane (one per cell) of a mask widened to the two 32-bit lanes of its cell's
// pixels: four registers of two cells each.
struct CellPixels {
    __m128i pair[4];
};

TARNWICK_SSE2_INLINE CellPixels Doubled(__m128i low, __m128i high) {
    return CellPixels{{_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                       _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)}};
}

TARNWICK_SSE2_INLINE CellPixels DoubledMask(__m128i mask16) {
    return Doubled(_mm_unpacklo_epi16(mask16, mask16), _mm_unpackhi_epi16(mask16, mask16));
}

TARNWICK_SSE2_INLINE __m128i Select(__m128i mask, __m128i whereSet, __m128i elsewhere) {
    return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, elsewhere));
}

__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY RowChange
DrawRowSse2(const HalfFrameRow<std::uint32_t>& row) {
    RowChange change{0, 0};
    std::int32_t firstCell = -1;
    std::int32_t endCell = 0;
    const __m128i all = _mm_set1_epi16(-1);
    std::int32_t i = 0;
    for (; i + 8 <= row.count; i += 8) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.output + i));
        const __m128i changed =
            row.last == nullptr
                ? all
                : _mm_xor_si128(
                      all,
                      _mm_cmpeq_epi16(
                          cells, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.last + i))));
        // One bit per cell.
        const int changedCells = _mm_movemask_epi8(_mm_packs_epi16(changed, _mm_setzero_si128()));
        if (changedCells == 0) {
            continue;
        }
        if (firstCell < 0) {
            firstCell = i + __builtin_ctz(static_cast<unsigned>(changedCells));
        }
        endCell = i + 32 - __builtin_clz(static_cast<unsigned>(changedCells));

        const __m128i calm = _mm_cmpeq_epi16(
            cells, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.background + i)));
        const Expanded expanded = Expand(cells);
        const CellPixels blocks = Doubled(expanded.low, expanded.high);
        const CellPixels calmPixels = DoubledMask(calm);
        const CellPixels changedPixels = DoubledMask(changed);
        // The whole group is written, a cell that did not change with what the frame holds: one
        // test a group rather than one a pair of cells, which water that moves in patches
        // mispredicts.
        const bool everyCell = changedCells == 0xFF;
        for (std::int32_t half = 0; half < 2; ++half) {
            const __m128i* full = reinterpret_cast<const __m128i*>(row.full[half] + 2 * i);
            __m128i* target = reinterpret_cast<__m128i*>(row.target[half] + 2 * i);
            for (std::int32_t pair = 0; pair < 4; ++pair) {
                __m128i pixels =
                    Select(calmPixels.pair[pair], _mm_loadu_si128(full + pair), blocks.pair[pair]);
                if (!everyCell) {
                    pixels =
                        Select(changedPixels.pair[pair], pixels, _mm_loadu_si128(target + pair));
                }
                _mm_storeu_si128(target + pair, pixels);
            }
        }
    }
    if (firstCell >= 0) {
        change = RowChange{2 * firstCell, 2 * endCell};
    }
    // The last four cells (rows are whole groups of four) one by one.
    DrawHalfFrameCells(row, i, change);
    return change;
}

}  // namespace

extern const HalfFrameKernel kSse2HalfFrame{"sse2", Sse2KernelsRun, DrawRowSse2};

}  // namespace raster

#endif

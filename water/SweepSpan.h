// The shared frame of the SIMD kernels. A portable driver splits the pass into spans of
// consecutive cells and hands them to a kernel's two routines: one that only steps the heights,
// and one that also writes the span's output pixels. Inside a span the kernel is free to work
// on as many cells at a time as its registers hold.
#pragma once

#include <cstdint>

#include "water/PassOutput.h"
#include "water/WaterKernel.h"

struct WaterField;

namespace water {

struct SweepSpan {
    const std::int16_t* current;
    std::int16_t* previous;
    std::int32_t first;         // flat index of the first cell, a multiple of 4
    std::int32_t count;         // cells in the span, a positive multiple of 4
    std::int32_t width;         // of the field
    std::int16_t firstLeft;     // left neighbour of the first cell
    std::int32_t dampingCount;  // 0 to 15
    std::int32_t refractionCount;
    std::int32_t lightCount;   // the light's shift, 0 to 15, for the lit routines
    std::int16_t lightWeight;  // LightWeight of the field's strength, for the lit routines
    // Used only by the refracting routines; the span then lies inside one row of the region.
    const std::uint16_t* background;
    std::int32_t cellCount;  // of the field
    // Output pixel of the first cell; each cell writes the next 2 bytes (RGB565) or 4 (XRGB).
    std::uint8_t* output;
    // The 32-bit form's: the expanded background, and the note of the span's output row, which
    // the routine widens by the output columns it changes (noteColumn is the first cell's).
    const std::uint32_t* xrgbBackground;
    RowChange* note;
    std::int32_t noteColumn;
};

struct SweepRoutines {
    void (*stepHeights)(const SweepSpan& span);
    // Steps the heights and writes every output pixel of the span, in each form of the pass
    // ([form][lit]): the background pixel its displacement selects when that lies inside the
    // buffer, its own background pixel otherwise; lit, that pixel under the cell's shade.
    void (*stepAndRefract[2][2])(const SweepSpan& span);
};

// The routines of a kernel whose sweep is the member template Kernel::Sweep<kRefract, kForm,
// kLit>: every form of the pass from one template.
template <typename Kernel>
constexpr SweepRoutines RoutinesOf() {
    return SweepRoutines{Kernel::template Sweep<false, PassForm::kRgb565, false>,
                         {{Kernel::template Sweep<true, PassForm::kRgb565, false>,
                           Kernel::template Sweep<true, PassForm::kRgb565, true>},
                          {Kernel::template Sweep<true, PassForm::kXrgb, false>,
                           Kernel::template Sweep<true, PassForm::kXrgb, true>}}};
}

inline constexpr int FormIndex(PassForm form) {
    return form == PassForm::kXrgb ? 1 : 0;
}

// Bytes of one output pixel in a form.
template <PassForm kForm>
constexpr int kPixelBytes = kForm == PassForm::kXrgb ? 4 : 2;

// The cells of a span whose 32-bit pixel changed, gathered in registers while the span is swept
// and added to its row's note at the end.
struct SpanChanges {
    std::int32_t first = -1;  // cell of the span
    std::int32_t end = 0;

    // changed holds one bit per cell from cell at on.
    void Add(std::uint32_t changed, std::int32_t at) {
        if (changed == 0) {
            return;
        }
        if (first < 0) {
            first = at + __builtin_ctz(changed);
        }
        end = at + 32 - __builtin_clz(changed);
    }
    void AddTo(const SweepSpan& span) const {
        if (first >= 0) {
            NoteChanges(*span.note, span.noteColumn + first, span.noteColumn + end);
        }
    }
};

// As they sweep, the refracting routines ask for the background this many rows below the cells
// they step: most displacements reach a few rows up or down, and the hardware's prefetch of the
// sweep's own streams does not bring the rows that the scattered fetches reach, so a row asked
// for ahead is in cache by the time they reach it (rows above were asked for already).
constexpr std::int32_t kFetchAheadRows = 12;

// Rows wider than this do not fit a displacement's row term in the kernels' 16-bit multiplier.
constexpr std::int32_t kWidestSweepRow = 32764;

// Runs the background copy and the sweep with the kernel's routines. Rows too wide for them, and
// output rows that overlap (where the order of every write shows), go to the reference.
void RunSweep(const WaterField& field, const WaterPass& pass, const SweepRoutines& routines);

}  // namespace water

// The shared frame of the SIMD kernels. A portable driver splits the pass into spans of
// consecutive cells and hands them to a kernel's two routines: one that only steps the heights,
// and one that also writes the span's output pixels. Inside a span the kernel is free to work
// on as many cells at a time as its registers hold.
#pragma once

#include <cstdint>

struct WaterField;
struct WaterPass;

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
    // Used only by the refracting routine; the span then lies inside one row of the region.
    const std::uint16_t* background;
    std::int32_t cellCount;  // of the field
    std::uint8_t* output;    // output pixel of the first cell; each cell writes the next 2 bytes
};

struct SweepRoutines {
    void (*stepHeights)(const SweepSpan& span);
    // Steps the heights and writes every output pixel of the span: the background pixel its
    // displacement selects when that lies inside the buffer, its own background pixel otherwise.
    void (*stepAndRefract)(const SweepSpan& span);
};

// Rows wider than this do not fit a displacement's row term in the kernels' 16-bit multiplier.
constexpr std::int32_t kWidestSweepRow = 32764;

// Runs the background copy and the sweep with the kernel's routines. Rows too wide for them, and
// output rows that overlap (where the order of every write shows), go to the reference.
void RunSweep(const WaterField& field, const WaterPass& pass, const SweepRoutines& routines);

}  // namespace water

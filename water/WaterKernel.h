// The implementations of the step-and-refract pass: a portable reference that states the
// arithmetic plainly, and SIMD kernels that must match it bit for bit. The program uses the
// dispatched one; tests and benchmarks run each by name.
#pragma once

#include <cstdint>

#include "raster/ConversionKernel.h"

struct WaterField;

// What a pass draws: RGB565 pixels, or the display's own 32-bit pixels (each one
// XrgbFromRgb565 of the RGB565 pixel the first form would leave there), with a note of the
// pixels it changed in each row.
enum class PassForm { kRgb565, kXrgb };

// The arguments of one pass, already checked against the field, and the band of field rows
// [firstRow, endRow) that one call does: the background copy of the region's rows and the sweep
// of the rows in it. Bands of rows are independent: each cell reads only current and the
// background, and writes only its own cell of previous and its own output pixel.
struct WaterPass {
    const std::uint16_t* background;
    std::int32_t x0;
    std::int32_t y0;
    std::int32_t w;
    std::int32_t h;
    std::uint16_t* output;
    std::int32_t outX;
    std::int32_t outY;
    std::int32_t outStride;
    std::int32_t firstRow;
    std::int32_t endRow;
    // The 32-bit form, when xrgbOutput is set: output and outStride are then unused, and
    // xrgbStride (bytes) steps the rows of xrgbOutput. Every pixel of the region is written
    // once, from xrgbBackground (the background expanded pixel by pixel, in the same layout),
    // and rowChanges[r - y0] notes the output columns of region row r whose pixel changed, as
    // a conversion over the previous frame would.
    const std::uint32_t* xrgbBackground = nullptr;
    std::uint32_t* xrgbOutput = nullptr;
    std::int32_t xrgbStride = 0;
    RowChange* rowChanges = nullptr;

    PassForm Form() const { return xrgbOutput != nullptr ? PassForm::kXrgb : PassForm::kRgb565; }
};

// Whether two output rows of the pass share bytes: then the order of every write shows, and the
// pass must run whole, in one sweep.
inline bool OutputRowsOverlap(const WaterPass& pass) {
    const bool xrgb = pass.Form() == PassForm::kXrgb;
    const std::int64_t stride = xrgb ? pass.xrgbStride : pass.outStride;
    return pass.h > 1 && (stride < 0 ? -stride : stride) < (xrgb ? 4 : 2) * std::int64_t{pass.w};
}

struct WaterKernel {
    const char* name;
    bool (*isSupported)();  // whether this CPU (and its system) can run the kernel
    // The background copy and the sweep of the pass's band of rows, in the pass's form; the
    // caller checks the arguments and swaps the buffers.
    void (*run)(const WaterField& field, const WaterPass& pass);
};

// Every kernel of this build, the reference first, the rest in rising order of preference.
std::int32_t WaterKernelCount();
const WaterKernel& WaterKernelAt(std::int32_t index);

// The kernel of that name if this CPU can run it, otherwise null.
const WaterKernel* FindWaterKernel(const char* name);

// The most preferred kernel this CPU can run, chosen on the first call.
const WaterKernel& DispatchedWaterKernel();

const WaterKernel& ReferenceWaterKernel();

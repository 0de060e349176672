// The simulated water: two buffers of signed 16-bit heights, one cell per pixel, and the shift
// counts of damping, refraction and the light. The field points into memory that its caller owns.
#pragma once

#include <cstdint>

#include "raster/ConversionKernel.h"

class WorkerPool;
struct WaterKernel;
struct WaterPass;

// Where the 32-bit form of the pass draws: the display's own pixels, 0x00RRGGBB.
struct XrgbTarget {
    const std::uint32_t* background;  // the background expanded pixel by pixel, field layout
    std::uint32_t* output;
    std::int32_t outX;
    std::int32_t outY;
    std::int32_t outStride;  // bytes per output row
    RowChange* rowChanges;   // h notes, one per region row
};

struct WaterField {
    std::int16_t* current = nullptr;   // present heights: drops land here, slopes come from here
    std::int16_t* previous = nullptr;  // one step older; the pass overwrites it, then swaps
    std::int32_t width = 0;            // cells per row, a multiple of 4
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;       // 2 * width
    std::int32_t twoRowBytes = 0;    // 4 * width
    std::int32_t cellCount = 0;      // width * height
    std::int32_t bufferBytes = 0;    // 2 * width * height
    std::int32_t lastRowOffset = 0;  // 2 * width * (height - 1)
    // Shift counts as the pass uses them: 64-bit, sign-extended; outside 0..15 they act as 15.
    std::int64_t dampingShift = 5;
    std::int64_t refractionShift = 3;
    // The shift of the slopes and curvature the light reads (SunShade); SetRefractionShift sets
    // it too, so it differs only where set after it (half detail, whose cells measure larger
    // slopes than the pixels of full detail).
    std::int64_t lightShift = 3;
    // Light on the water (SunShade): the pass brightens each refracted pixel by the caustic and
    // the glint of its cell, weighed by the strength (1 to 5; any other acts as the default).
    bool lightOnWater = false;
    std::int32_t lightStrength = 3;

    // Sets the field up over two caller-owned buffers of width * height cells each and zeroes
    // both. False, with nothing changed, when width is not a multiple of 4, a size is negative,
    // the buffer size does not fit in 32 bits, or a buffer is missing.
    bool Init(std::int32_t newWidth, std::int32_t newHeight, void* firstBuffer, void* secondBuffer);
    void SetDampingShift(std::int32_t value) { dampingShift = value; }
    void SetRefractionShift(std::int32_t value) {
        refractionShift = value;
        lightShift = value;
    }
    void SetLightShift(std::int32_t value) { lightShift = value; }
    void SetLightOnWater(bool on) { lightOnWater = on; }
    void SetLightStrength(std::int32_t strength) { lightStrength = strength; }

    // Writes the low 16 bits of weight into every cell of current strictly inside the disc,
    // skipping columns outside the field and rows 0 and height - 1.
    void StampDrop(std::int32_t x, std::int32_t y, std::int32_t radius, std::int32_t weight);

    // Whether the field is large enough for the pass: it always steps the first group of row 1
    // and reads the row below it, so it needs at least 4 columns and 3 rows.
    bool CanStep() const {
        return current != nullptr && previous != nullptr && width >= 4 && height >= 3;
    }

    // One time step with refraction: copies the region (x0, y0, w, h) of the background to the
    // output at (outX, outY), advances the water, draws the displaced background pixels of the
    // region and swaps the buffers. The background has the field's layout (2 * width bytes a
    // row); field cell (c, r) lands on output pixel (outX - x0 + c, outY - y0 + r). False, with
    // nothing touched, when the field cannot step, a picture is missing, or the region is not a
    // whole number of 4-cell groups inside the field. With a pool, its threads share the rows in
    // bands; the result is the same byte for byte. With lightOnWater each refracted pixel is
    // shown under its cell's light (SunShade in water/WaterArithmetic.h).
    bool StepAndRefract(const std::uint16_t* background, std::int32_t x0, std::int32_t y0,
                        std::int32_t w, std::int32_t h, std::uint16_t* output, std::int32_t outX,
                        std::int32_t outY, std::int32_t outStride, WorkerPool* pool = nullptr);
    // The same with a chosen kernel (tests and benchmarks compare the kernels).
    bool StepAndRefractWith(const WaterKernel& kernel, const std::uint16_t* background,
                            std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h,
                            std::uint16_t* output, std::int32_t outX, std::int32_t outY,
                            std::int32_t outStride, WorkerPool* pool = nullptr);

    // The same step drawn in the display's 32-bit pixels: each pixel of the region written
    // once, as XrgbFromRgb565 of the pixel that StepAndRefract would leave in an RGB565 output,
    // and target.rowChanges[r - y0] set to the output columns of region row r whose pixel it
    // changed. Also false, with nothing touched, when a target's picture or its notes are
    // missing or two output rows share bytes.
    bool StepAndRefractXrgb(const std::uint16_t* background, std::int32_t x0, std::int32_t y0,
                            std::int32_t w, std::int32_t h, const XrgbTarget& target,
                            WorkerPool* pool = nullptr);
    bool StepAndRefractXrgbWith(const WaterKernel& kernel, const std::uint16_t* background,
                                std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h,
                                const XrgbTarget& target, WorkerPool* pool = nullptr);

  private:
    // Checks the region, runs the kernel (in bands on the pool's threads) and swaps.
    bool RunPass(const WaterKernel& kernel, const WaterPass& pass, WorkerPool* pool);
};

// The one field of the process, used by the session's start-up, drop tick and frame tick.
WaterField& TheWaterField();

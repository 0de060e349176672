// Half detail cell by cell: the reference's statement, which the SIMD kernels also use for the
// cells beyond their last whole register.
#pragma once

#include <cstdint>

#include "raster/ConversionKernel.h"
#include "raster/HalfFrame.h"

namespace raster {

// A cell's pixel as a frame pixel of the form.
inline std::uint16_t BlockPixel(std::uint16_t pixel, const std::uint16_t*) {
    return pixel;
}
inline std::uint32_t BlockPixel(std::uint16_t pixel, const std::uint32_t*) {
    return XrgbFromRgb565(pixel);
}

// Draws cells [first, row.count) and widens change (frame columns) by the ones it drew.
template <typename Pixel>
void DrawHalfFrameCells(const HalfFrameRow<Pixel>& row, std::int32_t first, RowChange& change) {
    for (std::int32_t cell = first; cell < row.count; ++cell) {
        const std::uint16_t pixel = row.output[cell];
        if (row.last != nullptr && row.last[cell] == pixel) {
            continue;
        }
        const bool calm = pixel == row.background[cell];
        const Pixel block = BlockPixel(pixel, row.full[0]);
        for (std::int32_t half = 0; half < 2; ++half) {
            for (std::int32_t k = 2 * cell; k < 2 * cell + 2; ++k) {
                row.target[half][k] = calm ? row.full[half][k] : block;
            }
        }
        if (!change.Any()) {
            change.first = 2 * cell;
        }
        change.end = 2 * cell + 2;
    }
}

}  // namespace raster

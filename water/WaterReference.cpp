// The pass stated plainly, cell by cell, in the order the SIMD kernels must reproduce.
#include <algorithm>
#include <cstring>

#include "water/PassOutput.h"
#include "water/WaterArithmetic.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace water {

namespace {

// Output addresses are formed as byte offsets from the output pointer: the stride need not be
// a multiple of 2, and the first row of the sweep may lie outside the output.
void StorePixel(std::uint8_t* output, std::int64_t byteOffset, std::uint16_t pixel) {
    std::memcpy(output + byteOffset, &pixel, sizeof pixel);
}

void CopyBackground(const WaterField& field, const WaterPass& pass) {
    const std::int32_t first = std::max(pass.y0, pass.firstRow);
    const std::int32_t end = std::min(pass.y0 + pass.h, pass.endRow);
    for (std::int32_t r = first; r < end; ++r) {
        const std::uint16_t* source = pass.background + std::int64_t{r} * field.width + pass.x0;
        const std::int64_t rowOffset = (std::int64_t{pass.outY} + (r - pass.y0)) * pass.outStride +
                                       2 * std::int64_t{pass.outX};
        std::memcpy(reinterpret_cast<std::uint8_t*>(pass.output) + rowOffset, source,
                    2 * static_cast<std::size_t>(pass.w));
    }
}

// The four neighbours of a cell summed with saturation after each addition, in the order its
// position k in the group of 4 dictates.
std::int16_t NeighbourSum(std::int32_t k, std::int16_t up, std::int16_t down, std::int16_t left,
                          std::int16_t right) {
    std::int16_t sum = 0;
    switch (k) {
        case 0:
            sum = AddSat(AddSat(AddSat(AddSat(sum, left), up), down), right);
            break;
        case 3:
            sum = AddSat(AddSat(AddSat(AddSat(sum, up), down), left), right);
            break;
        default:
            sum = AddSat(AddSat(AddSat(AddSat(sum, up), down), right), left);
            break;
    }
    return sum;
}

// The 32-bit form writes every refracted cell once, displaced or plain, and converts nothing:
// the expanded background holds each pixel as the platform would show the RGB565 one. With
// kLit each refracted cell shows its RGB565 pixel under its light (LitPixel, SunShade), written
// whether displaced or not, and the 32-bit form expands that pixel.
template <PassForm kForm, bool kLit>
void Sweep(const WaterField& field, const WaterPass& pass) {
    constexpr std::int32_t kBytes = kForm == PassForm::kXrgb ? 4 : 2;
    const std::int64_t stride = kForm == PassForm::kXrgb ? pass.xrgbStride : pass.outStride;
    std::uint8_t* const output = kForm == PassForm::kXrgb
                                     ? reinterpret_cast<std::uint8_t*>(pass.xrgbOutput)
                                     : reinterpret_cast<std::uint8_t*>(pass.output);
    const std::int16_t* const current = field.current;
    std::int16_t* const previous = field.previous;
    const std::int32_t width = field.width;
    const std::int32_t cellCount = field.cellCount;
    const std::int32_t damping = LaneShiftCount(field.dampingShift);
    const std::int32_t refraction = LaneShiftCount(field.refractionShift);
    const std::int32_t light = LaneShiftCount(field.lightShift);
    const std::int16_t weight = LightWeight(field.lightStrength);
    const std::int32_t lastGroupColumn = pass.x0 + pass.w - 4;
    const std::int32_t lastRow = pass.y0 + pass.h - 1;

    // The band's swept rows, from row 1 to row height - 2 at most.
    std::int32_t row = std::max(pass.firstRow, 1);
    const std::int32_t endRow = std::min(pass.endRow, field.height - 1);
    // Output pixel of field cell (0, row); it follows the sweep kBytes per cell.
    std::int64_t outOffset = (std::int64_t{pass.outY} - pass.y0 + row) * stride +
                             kBytes * (std::int64_t{pass.outX} - pass.x0);
    std::int32_t column = 0;
    for (std::int32_t p = row * width; p <= width * endRow - 4; p += 4) {
        const bool inRegion =
            pass.x0 <= column && column <= lastGroupColumn && pass.y0 <= row && row <= lastRow;
        for (std::int32_t k = 0; k < 4; ++k) {
            const std::int32_t q = p + k;
            const std::int16_t up = current[q - width];
            const std::int16_t down = current[q + width];
            const std::int16_t left = q == width ? std::int16_t{0} : current[q - 1];
            const std::int16_t right = current[q + 1];

            const std::int16_t half = ShiftRight(NeighbourSum(k, up, down, left, right), 1);
            const std::int16_t v = SubSat(half, previous[q]);
            previous[q] = SubSat(v, ShiftRight(v, damping));

            if (!inRegion) {
                continue;
            }
            const std::int32_t dy = ShiftRight(SubSat(up, down), refraction);
            const std::int32_t dx = ShiftRight(SubSat(left, right), refraction);
            // Where the displacement is zero or its source lies outside the buffer, the plain
            // background pixel stands. dx becomes a byte offset with its lowest bit cleared:
            // half of dx, rounded down, in pixels.
            const std::int64_t source = q + std::int64_t{dy} * width + (dx & ~1) / 2;
            const bool displaced =
                !(dy == 0 && (dx == 0 || dx == 1)) && source >= 0 && source < cellCount;
            const std::int64_t shown = displaced ? source : q;
            if constexpr (kLit) {
                const std::int16_t upLeft = q - width - 1 < 0 ? 0 : current[q - width - 1];
                const std::int16_t downRight =
                    q + width + 1 >= cellCount ? 0 : current[q + width + 1];
                // The light measures the same slopes as the displacement, by its own shift.
                const std::int16_t diagonal = ShiftRight(SubSat(downRight, upLeft), light);
                const std::int16_t lightDy = ShiftRight(SubSat(up, down), light);
                const std::int16_t lightDx = ShiftRight(SubSat(left, right), light);
                const std::int16_t down2 = q + 2 * width >= cellCount ? 0 : current[q + 2 * width];
                const std::int16_t curvature =
                    LightCurvature(current[q], up, down, left, right, current[q + 2], down2, light);
                const std::uint16_t pixel =
                    LitPixel(pass.background[shown],
                             SunShade(curvature, LightSlope(diagonal, lightDy, lightDx), weight));
                if constexpr (kForm == PassForm::kXrgb) {
                    PutXrgb(output + outOffset + 4 * k, XrgbFromRgb565(pixel),
                            pass.rowChanges[row - pass.y0], OutputColumn(pass, column + k));
                } else {
                    StorePixel(output, outOffset + 2 * k, pixel);
                }
            } else if constexpr (kForm == PassForm::kXrgb) {
                PutXrgb(output + outOffset + 4 * k, pass.xrgbBackground[shown],
                        pass.rowChanges[row - pass.y0], OutputColumn(pass, column + k));
            } else if (displaced) {
                StorePixel(output, outOffset + 2 * k, pass.background[source]);
            }
        }
        outOffset += 4 * kBytes;
        column += 4;
        if (column == width) {
            outOffset += stride - kBytes * std::int64_t{width};
            column = 0;
            ++row;
        }
    }
}

template <bool kLit>
void Run(const WaterField& field, const WaterPass& pass) {
    if (pass.Form() == PassForm::kXrgb) {
        DrawPlainXrgb(field, pass);
        Sweep<PassForm::kXrgb, kLit>(field, pass);
    } else {
        CopyBackground(field, pass);
        Sweep<PassForm::kRgb565, kLit>(field, pass);
    }
}

void RunReference(const WaterField& field, const WaterPass& pass) {
    if (field.lightOnWater) {
        Run<true>(field, pass);
    } else {
        Run<false>(field, pass);
    }
}

bool AlwaysSupported() {
    return true;
}

}  // namespace

extern const WaterKernel kReferenceKernel{"reference", AlwaysSupported, RunReference};

}  // namespace water

const WaterKernel& ReferenceWaterKernel() {
    return water::kReferenceKernel;
}

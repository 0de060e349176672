#include <algorithm>
#include <cstring>

#include "water/PassOutput.h"
#include "water/SweepSpan.h"
#include "water/WaterArithmetic.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace water {

namespace {

std::uint8_t* OutputPixel(const WaterPass& pass, std::int32_t column, std::int32_t row) {
    if (pass.Form() == PassForm::kXrgb) {
        return XrgbPixel(pass, column, row);
    }
    const std::int64_t offset = (std::int64_t{pass.outY} + (row - pass.y0)) * pass.outStride +
                                2 * (std::int64_t{pass.outX} + (column - pass.x0));
    return reinterpret_cast<std::uint8_t*>(pass.output) + offset;
}

// The RGB565 form's plain pixels; the 32-bit form has drawn its own before the sweep.
void CopyBackground(const WaterField& field, const WaterPass& pass, std::int32_t row,
                    std::int32_t firstColumn, std::int32_t endColumn) {
    // A range that ends before it starts would become a huge size_t in the memcpy.
    if (pass.Form() == PassForm::kRgb565 && endColumn > firstColumn) {
        std::memcpy(OutputPixel(pass, firstColumn, row),
                    pass.background + std::int64_t{row} * field.width + firstColumn,
                    2 * static_cast<std::size_t>(endColumn - firstColumn));
    }
}

}  // namespace

void RunSweep(const WaterField& field, const WaterPass& pass, const SweepRoutines& routines) {
    if (field.width > kWidestSweepRow || OutputRowsOverlap(pass)) {
        ReferenceWaterKernel().run(field, pass);
        return;
    }

    const std::int32_t width = field.width;
    const std::int32_t lastRow = pass.y0 + pass.h - 1;
    // The band's share of the sweep: rows max(firstRow, 1) to min(endRow, height - 1) - 1.
    const std::int32_t sweepFirstRow = std::max(pass.firstRow, 1);
    const std::int32_t sweepEndRow = std::min(pass.endRow, field.height - 1);
    const std::int32_t sweepEnd = width * std::max(sweepEndRow, sweepFirstRow);
    const ColumnSpan refracted = RefractedColumns(pass);
    const std::int32_t refractFirst = refracted.first;
    const std::int32_t refractEnd = refracted.end;
    void (*const stepAndRefract)(const SweepSpan&) =
        routines.stepAndRefract[FormIndex(pass.Form())][field.lightOnWater ? 1 : 0];

    SweepSpan span{};
    span.current = field.current;
    span.previous = field.previous;
    span.width = width;
    span.dampingCount = LaneShiftCount(field.dampingShift);
    span.refractionCount = LaneShiftCount(field.refractionShift);
    span.lightCount = LaneShiftCount(field.lightShift);
    span.lightWeight = LightWeight(field.lightStrength);
    span.background = pass.background;
    span.cellCount = field.cellCount;
    span.xrgbBackground = pass.xrgbBackground;
    span.noteColumn = OutputColumn(pass, refractFirst);
    if (pass.Form() == PassForm::kXrgb) {
        DrawPlainXrgb(field, pass);
    }
    // The first cell of the sweep has 0 for its left neighbour; every other cell the one before.
    auto run = [&](void (*routine)(const SweepSpan&), std::int32_t first, std::int32_t end) {
        if (end > first) {
            span.first = first;
            span.count = end - first;
            span.firstLeft = first == width ? std::int16_t{0} : field.current[first - 1];
            routine(span);
        }
    };

    // Rows 0 and height - 1 are never stepped; in the region they show the plain background.
    if (pass.y0 == 0 && pass.firstRow <= 0 && pass.endRow > 0) {
        CopyBackground(field, pass, 0, pass.x0, pass.x0 + pass.w);
    }
    // Heights-only stretches run on across rows; each region row is refracted as it is stepped.
    std::int32_t pending = width * sweepFirstRow;
    const std::int32_t lastSweptRow = std::min(lastRow, sweepEndRow - 1);
    for (std::int32_t row = std::max(pass.y0, sweepFirstRow); row <= lastSweptRow; ++row) {
        const std::int32_t rowStart = row * width;
        run(routines.stepHeights, pending, rowStart + refractFirst);
        CopyBackground(field, pass, row, pass.x0, refractFirst);
        CopyBackground(field, pass, row, refractEnd, pass.x0 + pass.w);
        span.output = OutputPixel(pass, refractFirst, row);
        span.note = pass.rowChanges != nullptr ? pass.rowChanges + (row - pass.y0) : nullptr;
        run(stepAndRefract, rowStart + refractFirst, rowStart + refractEnd);
        pending = rowStart + refractEnd;
    }
    run(routines.stepHeights, pending, sweepEnd);
    if (lastRow == field.height - 1 && pass.firstRow <= lastRow && lastRow < pass.endRow) {
        CopyBackground(field, pass, lastRow, pass.x0, pass.x0 + pass.w);
    }
}

}  // namespace water

#include "water/WaterField.h"

#include <algorithm>
#include <cstring>

#include "platform/WorkerPool.h"
#include "water/WaterKernel.h"

namespace {

struct BandedPass {
    const WaterKernel* kernel;
    const WaterField* field;
    WaterPass pass;
};

void RunBand(void* context, std::int32_t band, std::int32_t bandCount) {
    const BandedPass& banded = *static_cast<const BandedPass*>(context);
    WaterPass pass = banded.pass;
    const RowBand rows = BandOfRows(banded.field->height, band, bandCount);
    pass.firstRow = rows.first;
    pass.endRow = rows.end;
    banded.kernel->run(*banded.field, pass);
}

}  // namespace

bool WaterField::Init(std::int32_t newWidth, std::int32_t newHeight, void* firstBuffer,
                      void* secondBuffer) {
    if (newWidth % 4 != 0 || newWidth < 0 || newHeight < 0) {
        return false;
    }
    // Every derived size is a 32-bit value.
    const std::int64_t bytes = 2 * static_cast<std::int64_t>(newWidth) * newHeight;
    if (bytes > INT32_MAX || newWidth > INT32_MAX / 4) {
        return false;
    }
    if (bytes > 0 && (firstBuffer == nullptr || secondBuffer == nullptr)) {
        return false;
    }
    width = newWidth;
    height = newHeight;
    rowBytes = 2 * newWidth;
    twoRowBytes = 4 * newWidth;
    cellCount = newWidth * newHeight;
    bufferBytes = static_cast<std::int32_t>(bytes);
    lastRowOffset = newHeight > 0 ? rowBytes * (newHeight - 1) : 0;
    dampingShift = 5;
    refractionShift = 3;
    lightShift = 3;
    lightOnWater = false;
    lightStrength = 3;
    current = static_cast<std::int16_t*>(firstBuffer);
    previous = static_cast<std::int16_t*>(secondBuffer);
    if (bytes > 0) {
        std::memset(current, 0, static_cast<std::size_t>(bytes));
        std::memset(previous, 0, static_cast<std::size_t>(bytes));
    }
    return true;
}

void WaterField::StampDrop(std::int32_t x, std::int32_t y, std::int32_t radius,
                           std::int32_t weight) {
    if (radius <= 0 || current == nullptr) {
        return;
    }
    // The disc's half-open square [x - radius, x + radius) x [y - radius, y + radius), visited
    // only where it meets columns 0 .. width - 1 and rows 1 .. height - 2: cells elsewhere are
    // skipped anyway, and a huge radius must not cost a loop over its whole square.
    const std::int64_t firstColumn = std::max<std::int64_t>(std::int64_t{x} - radius, 0);
    const std::int64_t endColumn = std::min<std::int64_t>(std::int64_t{x} + radius, width);
    const std::int64_t firstRow = std::max<std::int64_t>(std::int64_t{y} - radius, 1);
    const std::int64_t endRow = std::min<std::int64_t>(std::int64_t{y} + radius, height - 1);
    // Squares of distances up to 2^31 need 62 bits; their sum needs the 64th.
    const std::uint64_t radiusSquared =
        static_cast<std::uint64_t>(radius) * static_cast<std::uint64_t>(radius);
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(weight));
    for (std::int64_t i = firstColumn; i < endColumn; ++i) {
        const auto dx = static_cast<std::uint64_t>(i > x ? i - x : x - i);
        for (std::int64_t j = firstRow; j < endRow; ++j) {
            const auto dy = static_cast<std::uint64_t>(j > y ? j - y : y - j);
            if (dx * dx + dy * dy < radiusSquared) {
                current[j * width + i] = value;
            }
        }
    }
}

bool WaterField::StepAndRefract(const std::uint16_t* background, std::int32_t x0, std::int32_t y0,
                                std::int32_t w, std::int32_t h, std::uint16_t* output,
                                std::int32_t outX, std::int32_t outY, std::int32_t outStride,
                                WorkerPool* pool) {
    return StepAndRefractWith(DispatchedWaterKernel(), background, x0, y0, w, h, output, outX, outY,
                              outStride, pool);
}

bool WaterField::StepAndRefractWith(const WaterKernel& kernel, const std::uint16_t* background,
                                    std::int32_t x0, std::int32_t y0, std::int32_t w,
                                    std::int32_t h, std::uint16_t* output, std::int32_t outX,
                                    std::int32_t outY, std::int32_t outStride, WorkerPool* pool) {
    if (output == nullptr) {
        return false;
    }
    return RunPass(kernel,
                   WaterPass{background, x0, y0, w, h, output, outX, outY, outStride, 0, height},
                   pool);
}

bool WaterField::StepAndRefractXrgb(const std::uint16_t* background, std::int32_t x0,
                                    std::int32_t y0, std::int32_t w, std::int32_t h,
                                    const XrgbTarget& target, WorkerPool* pool) {
    return StepAndRefractXrgbWith(DispatchedWaterKernel(), background, x0, y0, w, h, target, pool);
}

bool WaterField::StepAndRefractXrgbWith(const WaterKernel& kernel, const std::uint16_t* background,
                                        std::int32_t x0, std::int32_t y0, std::int32_t w,
                                        std::int32_t h, const XrgbTarget& target,
                                        WorkerPool* pool) {
    if (target.background == nullptr || target.output == nullptr || target.rowChanges == nullptr) {
        return false;
    }
    WaterPass pass{background, x0, y0, w, h, nullptr, target.outX, target.outY, 0, 0, height};
    pass.xrgbBackground = target.background;
    pass.xrgbOutput = target.output;
    pass.xrgbStride = target.outStride;
    pass.rowChanges = target.rowChanges;
    // Each pixel is written once and noted against what it held: rows that share bytes would
    // make both meaningless.
    if (OutputRowsOverlap(pass)) {
        return false;
    }
    return RunPass(kernel, pass, pool);
}

bool WaterField::RunPass(const WaterKernel& kernel, const WaterPass& pass, WorkerPool* pool) {
    if (!CanStep() || pass.background == nullptr) {
        return false;
    }
    // The region must be whole groups of cells inside the field, or the copy and the sweep
    // would read outside the background.
    const bool regionInside = pass.x0 >= 0 && pass.y0 >= 0 && pass.w >= 4 && pass.w % 4 == 0 &&
                              pass.h >= 1 && std::int64_t{pass.x0} + pass.w <= width &&
                              std::int64_t{pass.y0} + pass.h <= height;
    if (!regionInside) {
        return false;
    }
    // Output rows that share bytes need the one order of a single sweep.
    if (pool != nullptr && pool->Threads() > 1 && !OutputRowsOverlap(pass)) {
        BandedPass banded{&kernel, this, pass};
        pool->Run(RunBand, &banded);
    } else {
        kernel.run(*this, pass);
    }
    std::int16_t* const stepped = previous;
    previous = current;
    current = stepped;
    return true;
}

WaterField& TheWaterField() {
    static WaterField field;
    return field;
}

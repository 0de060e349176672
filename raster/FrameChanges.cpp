#include "raster/FrameChanges.h"

#include <algorithm>
#include <new>

#include "platform/WorkerPool.h"

namespace {

// Unchanged rows between two changed ones below which one rectangle covers both: a separate
// present costs more than that many rows of a typical width.
constexpr std::int32_t kJoinedGapRows = 16;

struct BandedConversion {
    const ConversionKernel* kernel;
    const Surface* output;
    std::uint32_t* target;
    std::int32_t targetPitch;
    std::int32_t width;
    std::int32_t height;
    RowChange* rows;
};

// Rows are independent: each reads its own output row and writes its own target row and note.
void ConvertBand(void* context, std::int32_t band, std::int32_t bandCount) {
    const BandedConversion& c = *static_cast<const BandedConversion*>(context);
    const RowBand rows = BandOfRows(c.height, band, bandCount);
    for (std::int32_t row = rows.first; row < rows.end; ++row) {
        c.rows[row] = c.kernel->convertRow(
            c.output->Row(row), c.target + static_cast<std::intptr_t>(row) * c.targetPitch,
            c.width);
    }
}

ChangeRect Union(const ChangeRect& a, const ChangeRect& b) {
    return ChangeRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

}  // namespace

bool FrameChanges::Create(std::int32_t rows) {
    Release();
    if (rows < 0) {
        return false;
    }
    rows_ = new (std::nothrow) RowChange[static_cast<std::size_t>(rows)];
    if (rows_ == nullptr) {
        return false;
    }
    capacity_ = rows;
    return true;
}

void FrameChanges::Release() {
    delete[] rows_;
    rows_ = nullptr;
    capacity_ = 0;
    rectCount_ = 0;
}

void FrameChanges::Convert(const ConversionKernel& kernel, const Surface& output,
                           std::uint32_t* target, std::int32_t targetPitch, std::int32_t width,
                           std::int32_t height, WorkerPool* pool) {
    rectCount_ = 0;
    if (rows_ == nullptr || output.pixels == nullptr || width <= 0) {
        return;
    }
    height = std::min({height, capacity_, output.height});
    width = std::min(width, output.width);
    BandedConversion conversion{&kernel, &output, target, targetPitch, width, height, rows_};
    if (pool != nullptr) {
        pool->Run(ConvertBand, &conversion);
    } else {
        ConvertBand(&conversion, 0, 1);
    }
    MergeNotes(height);
}

void FrameChanges::MergeNotes(std::int32_t height) {
    height = std::min(height, capacity_);
    rectCount_ = rows_ != nullptr && height > 0 ? MergeRowChanges(rows_, height, rects_) : 0;
}

std::int32_t MergeRowChanges(const RowChange* rows, std::int32_t height,
                             ChangeRect (&rects)[kMostChangeRects]) {
    // Runs of changed rows, a rectangle each; whenever there is one too many, the two closest
    // neighbours become one.
    ChangeRect runs[kMostChangeRects + 1];
    std::int32_t count = 0;
    std::int32_t lastChanged = -1;
    for (std::int32_t row = 0; row < height; ++row) {
        if (!rows[row].Any()) {
            continue;
        }
        const ChangeRect line{rows[row].first, row, rows[row].end, row + 1};
        if (count > 0 && row - lastChanged <= kJoinedGapRows) {
            runs[count - 1] = Union(runs[count - 1], line);
        } else {
            runs[count++] = line;
        }
        lastChanged = row;
        if (count > kMostChangeRects) {
            std::int32_t closest = 0;
            for (std::int32_t i = 1; i + 1 < count; ++i) {
                if (runs[i + 1].top - runs[i].bottom <
                    runs[closest + 1].top - runs[closest].bottom) {
                    closest = i;
                }
            }
            runs[closest] = Union(runs[closest], runs[closest + 1]);
            std::copy(runs + closest + 2, runs + count, runs + closest + 1);
            --count;
        }
    }
    std::copy(runs, runs + count, rects);
    return count;
}

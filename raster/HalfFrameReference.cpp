// Half detail stated plainly, cell by cell.
#include "raster/HalfFrame.h"
#include "raster/HalfFrameCells.h"

namespace raster {

namespace {

bool AlwaysSupported() {
    return true;
}

RowChange DrawRowReference(const HalfFrameRow<std::uint32_t>& row) {
    RowChange change{0, 0};
    DrawHalfFrameCells(row, 0, change);
    return change;
}

}  // namespace

extern const HalfFrameKernel kReferenceHalfFrame{"reference", AlwaysSupported, DrawRowReference};

}  // namespace raster

RowChange DrawHalfFrameRowRgb565(const HalfFrameRow<std::uint16_t>& row) {
    RowChange change{0, 0};
    raster::DrawHalfFrameCells(row, 0, change);
    return change;
}

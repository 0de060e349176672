// The conversion stated plainly, pixel by pixel.
#include "raster/ConversionKernel.h"

namespace raster {

namespace {

bool AlwaysSupported() {
    return true;
}

RowChange ConvertRowReference(const std::uint16_t* source, std::uint32_t* target,
                              std::int32_t count) {
    RowChange change{0, 0};
    bool seen = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = XrgbFromRgb565(source[i]);
        if (pixel != target[i]) {
            if (!seen) {
                change.first = i;
                seen = true;
            }
            change.end = i + 1;
        }
        target[i] = pixel;
    }
    return change;
}

}  // namespace

extern const ConversionKernel kReferenceConversion{"reference", AlwaysSupported,
                                                   ConvertRowReference};

}  // namespace raster

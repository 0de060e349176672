// The blend stated plainly, pixel by pixel.
#include "raster/BlendKernel.h"

namespace raster {

namespace {

bool AlwaysSupported() {
    return true;
}

void BlendRowReference(const std::uint16_t* from, const std::uint16_t* to, std::uint16_t* target,
                       std::int32_t count, std::int32_t weight) {
    for (std::int32_t i = 0; i < count; ++i) {
        target[i] = BlendRgb565(from[i], to[i], weight);
    }
}

}  // namespace

extern const BlendKernel kReferenceBlend{"reference", AlwaysSupported, BlendRowReference};

}  // namespace raster

#include "platform/KernelChoice.h"
#include "raster/BlendKernel.h"

namespace raster {
extern const BlendKernel kReferenceBlend;
#if defined(__i386__) || defined(__x86_64__)
extern const BlendKernel kSse2Blend;
#endif

namespace {

const BlendKernel* const kKernels[] = {
    &kReferenceBlend,
#if defined(__i386__) || defined(__x86_64__)
    &kSse2Blend,
#endif
};

constexpr std::int32_t kKernelCount = sizeof kKernels / sizeof kKernels[0];

bool SameSize(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace
}  // namespace raster

std::int32_t BlendKernelCount() {
    return raster::kKernelCount;
}

const BlendKernel& BlendKernelAt(std::int32_t index) {
    return *raster::kKernels[index];
}

const BlendKernel& DispatchedBlendKernel() {
    static const BlendKernel& chosen = PreferredKernel(raster::kKernels);
    return chosen;
}

const BlendKernel& ReferenceBlendKernel() {
    return raster::kReferenceBlend;
}

bool BlendPictures(const BlendKernel& kernel, const Surface& from, const Surface& to,
                   std::int32_t weight, Surface& target) {
    if (from.pixels == nullptr || to.pixels == nullptr || target.pixels == nullptr ||
        !raster::SameSize(from, to) || !raster::SameSize(from, target) || weight < 0 ||
        weight > kWholeBlend) {
        return false;
    }
    for (std::int32_t row = 0; row < target.height; ++row) {
        kernel.blendRow(from.Row(row), to.Row(row), target.Row(row), target.width, weight);
    }
    return true;
}

#include "platform/KernelChoice.h"
#include "raster/ConversionKernel.h"

namespace raster {
extern const ConversionKernel kReferenceConversion;
#if defined(__i386__) || defined(__x86_64__)
extern const ConversionKernel kSse2Conversion;
#endif

namespace {

const ConversionKernel* const kKernels[] = {
    &kReferenceConversion,
#if defined(__i386__) || defined(__x86_64__)
    &kSse2Conversion,
#endif
};

constexpr std::int32_t kKernelCount = sizeof kKernels / sizeof kKernels[0];

}  // namespace
}  // namespace raster

std::int32_t ConversionKernelCount() {
    return raster::kKernelCount;
}

const ConversionKernel& ConversionKernelAt(std::int32_t index) {
    return *raster::kKernels[index];
}

const ConversionKernel& DispatchedConversionKernel() {
    static const ConversionKernel& chosen = PreferredKernel(raster::kKernels);
    return chosen;
}

const ConversionKernel& ReferenceConversionKernel() {
    return raster::kReferenceConversion;
}

#include <cstring>

#include "platform/KernelChoice.h"
#include "water/WaterKernel.h"

namespace water {
extern const WaterKernel kReferenceKernel;
#if defined(__i386__) || defined(__x86_64__)
extern const WaterKernel kSse2Kernel;
extern const WaterKernel kAvx2Kernel;
#endif

namespace {

const WaterKernel* const kKernels[] = {
    &kReferenceKernel,
#if defined(__i386__) || defined(__x86_64__)
    &kSse2Kernel,
    &kAvx2Kernel,
#endif
};

constexpr std::int32_t kKernelCount = sizeof kKernels / sizeof kKernels[0];

}  // namespace
}  // namespace water

std::int32_t WaterKernelCount() {
    return water::kKernelCount;
}

const WaterKernel& WaterKernelAt(std::int32_t index) {
    return *water::kKernels[index];
}

const WaterKernel* FindWaterKernel(const char* name) {
    for (const WaterKernel* kernel : water::kKernels) {
        if (std::strcmp(kernel->name, name) == 0) {
            return kernel->isSupported() ? kernel : nullptr;
        }
    }
    return nullptr;
}

const WaterKernel& DispatchedWaterKernel() {
    static const WaterKernel& chosen = PreferredKernel(water::kKernels);
    return chosen;
}

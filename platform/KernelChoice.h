// The choice among the kernels of a hot loop: the last of a list ordered by rising preference
// that this CPU runs, or the first (the portable reference) when it runs none of the others.
#pragma once

#include <cstddef>

template <typename Kernel, std::size_t kCount>
const Kernel& PreferredKernel(const Kernel* const (&kernels)[kCount]) {
    for (std::size_t index = kCount - 1; index > 0; --index) {
        if (kernels[index]->isSupported()) {
            return *kernels[index];
        }
    }
    return *kernels[0];
}

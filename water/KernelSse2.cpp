#if defined(__i386__) || defined(__x86_64__)

#include "platform/SseSupport.h"
#include "water/SweepCells128.h"
#include "water/WaterKernel.h"

namespace water {

namespace {

__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void StepHeightsSse2(const SweepSpan& span) {
    cells128::SweepCells<false>(span, span.first, span.first + span.count, nullptr);
}

__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void StepAndRefractSse2(
    const SweepSpan& span) {
    cells128::SweepCells<true>(span, span.first, span.first + span.count, span.output);
}

void RunSse2(const WaterField& field, const WaterPass& pass) {
    RunSweep(field, pass, SweepRoutines{StepHeightsSse2, StepAndRefractSse2});
}

}  // namespace

extern const WaterKernel kSse2Kernel{"sse2", Sse2KernelsRun, RunSse2};

}  // namespace water

#endif

#if defined(__i386__) || defined(__x86_64__)

#include "platform/SseSupport.h"
#include "water/SweepCells128.h"
#include "water/WaterKernel.h"

namespace water {

namespace {

// One routine for each form of the sweep, all from the same template.
template <bool kRefract, PassForm kForm>
__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void SweepSse2(const SweepSpan& span) {
    cells128::SweepSpanCells<kRefract, kForm>(span);
}

void RunSse2(const WaterField& field, const WaterPass& pass) {
    RunSweep(field, pass,
             SweepRoutines{SweepSse2<false, PassForm::kRgb565>,
                           {SweepSse2<true, PassForm::kRgb565>, SweepSse2<true, PassForm::kXrgb>}});
}

}  // namespace

extern const WaterKernel kSse2Kernel{"sse2", Sse2KernelsRun, RunSse2};

}  // namespace water

#endif

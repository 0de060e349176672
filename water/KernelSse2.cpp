/*
 * Plugs the 128-bit cell sweep into the shared row driver: RunSse2 hands RunSweep routines built
 * from Sse2Sweep.
 */
#if defined(__i386__) || defined(__x86_64__)

#include "platform/SseSupport.h"
#include "water/SweepCells128.h"
#include "water/WaterKernel.h"

namespace water {

namespace {

struct Sse2Sweep {
    template <bool kRefract, PassForm kForm, bool kLit>
    __attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY static void Sweep(const SweepSpan& span) {
        cells128::SweepSpanCells<kRefract, kForm, kLit>(span);
    }
};

void RunSse2(const WaterField& field, const WaterPass& pass) {
    RunSweep(field, pass, RoutinesOf<Sse2Sweep>());
}

}  // namespace

// A const at namespace scope is internal by default; extern lets other files link to it.
extern const WaterKernel kSse2Kernel{"sse2", Sse2KernelsRun, RunSse2};

}  // namespace water

#endif

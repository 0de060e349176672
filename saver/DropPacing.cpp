#include "saver/DropPacing.h"

std::int32_t DropPacing::OnFrame(std::uint32_t nowMs) {
    // What this frame runs follows from how the drops came since the last one; a change of pace
    // holds from the next frame on.
    const std::int32_t ticks = riding_ ? kDropTicksPerFrame : 0;
    if (measured_ < 0) {
        measured_ = 0;
        measuredFrom_ = nowMs;
        return ticks;
    }
    if (++measured_ == kPacedFrames) {
        // Unsigned, so a clock that wrapped in between still gives the time that passed.
        const std::uint32_t elapsed = nowMs - measuredFrom_;
        riding_ = elapsed <= kPacedFrames * kMostKeptFramePeriodMs;
        measured_ = 0;
        measuredFrom_ = nowMs;
    }
    return ticks;
}

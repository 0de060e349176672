#include "saver/DropPacing.h"

std::int32_t DropPacing::OnFrame(std::uint64_t nowUs) {
    // What this frame runs follows from how the drops came since the last one; a change of pace
    // holds from the next frame on.
    const std::int32_t ticks = riding_ ? kDropTicksPerFrame : 0;
    if (nowUs == 0) {
        // No clock, no measure: the drop timer runs.
        Restart();
        return ticks;
    }
    if (measured_ < 0 || nowUs < measuredFrom_) {
        measured_ = 0;
        measuredFrom_ = nowUs;
        slowWork_ = false;
        return ticks;
    }
    if (++measured_ == kPacedFrames) {
        riding_ = !slowWork_ && nowUs - measuredFrom_ <= kPacedFrames * kMostKeptFramePeriodUs;
        measured_ = 0;
        measuredFrom_ = nowUs;
        slowWork_ = false;
    }
    return ticks;
}

void DropPacing::FrameDone(std::uint64_t workUs) {
    if (workUs <= kMostFrameWorkUs) {
        return;
    }
    slowWork_ = true;
    // The drop timer's ticks would have come as one during that frame: it runs again at once,
    // and the frames must show their pace anew before the drops ride on them again.
    if (riding_) {
        riding_ = false;
        measured_ = -1;
    }
}

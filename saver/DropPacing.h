// Whether the drop ticks ride on the frame timer's wake-ups. Each wake-up of the window's thread
// costs the platform a timer message (on Wine, server round trips), and the drop timer wakes it
// four times between two frames; its ticks only show at the next frame. So while the frame timer
// keeps its period, which is when a timer of a fifth of that period ticks five times between two
// frames, the frame tick runs those five drop ticks itself, first, and the drop timer stops.
// Where the frame timer falls behind its period (a coarse system timer, a machine that cannot
// keep up) the drop timer runs as it always has.
#pragma once

#include <cstdint>

#include "saver/SaverTimers.h"

// Drop ticks between two frame ticks when both timers keep their periods.
constexpr std::int32_t kDropTicksPerFrame =
    static_cast<std::int32_t>(kFrameTimerPeriodMs / kDropTimerPeriodMs);
// Frame ticks over which the frame timer's period is measured.
constexpr std::int32_t kPacedFrames = 20;
// The longest mean frame period at which the frame timer counts as keeping its 50 ms: a system
// timer of 15.6 ms gives 62.5, one of 55 ms (the 95/98/Me family) 55.
constexpr std::uint32_t kMostKeptFramePeriodMs = 52;

class DropPacing {
  public:
    // The timers start (again): the drop timer runs until the frames show their period.
    void Restart() {
        riding_ = false;
        measured_ = -1;
    }
    // A frame tick at nowMs of a millisecond clock that may wrap. Returns how many drop ticks the
    // frame tick runs before its own work: those the drop timer no longer delivered.
    std::int32_t OnFrame(std::uint32_t nowMs);
    // Whether the drop timer should run after this frame tick.
    bool DropTimerWanted() const { return !riding_; }

  private:
    bool riding_ = false;
    // Frame ticks since measuredFrom_; -1 before the first.
    std::int32_t measured_ = -1;
    std::uint32_t measuredFrom_ = 0;
};

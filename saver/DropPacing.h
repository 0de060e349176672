// Whether the drop ticks ride on the frame timer's wake-ups. Each wake-up of the window's thread
// costs the platform a timer message (on Wine, server round trips), and the drop timer wakes it
// four times between two frames; its ticks only show at the next frame. A timer's ticks that fall
// due while the thread is busy come as one, so the drop timer brings five ticks between two
// frames only while the frame timer keeps its period and each frame's work ends before the next
// drop tick falls due. While both hold, the frame tick runs those five drop ticks itself, first,
// and the drop timer stops; as soon as either fails (a coarse system timer, a large screen, a
// slow or busy machine) the drop timer runs again and brings what it always has.
#pragma once

#include <cstdint>

#include "saver/SaverTimers.h"

// Drop ticks between two frame ticks when both timers keep their periods.
constexpr std::int32_t kDropTicksPerFrame =
    static_cast<std::int32_t>(kFrameTimerPeriodMs / kDropTimerPeriodMs);
// Frame ticks over which the frame timer's period is measured.
constexpr std::int32_t kPacedFrames = 20;
// The longest mean frame period, in microseconds, at which the frame timer counts as keeping its
// 50 ms: a system timer of 15.6 ms gives 62.5, one of 55 ms (the 95/98/Me family) 55.
constexpr std::uint64_t kMostKeptFramePeriodUs = 52000;
// The longest work of a frame tick at which no drop tick that fell due during it would have been
// lost: under one drop period, with room for the time the tick takes to arrive.
constexpr std::uint64_t kMostFrameWorkUs = 8000;

class DropPacing {
  public:
    // The timers start (again): the drop timer runs until the frames show their pace.
    void Restart() {
        riding_ = false;
        measured_ = -1;
        slowWork_ = false;
    }
    // A frame tick begins at nowUs of a microsecond clock (0: there is none). Returns how many
    // drop ticks it runs before its own work: those the drop timer no longer delivered.
    std::int32_t OnFrame(std::uint64_t nowUs);
    // The frame tick's own work (after those drop ticks) took workUs.
    void FrameDone(std::uint64_t workUs);
    // Whether the drop timer should run from now on.
    bool DropTimerWanted() const { return !riding_; }

  private:
    bool riding_ = false;
    // Frame ticks since measuredFrom_; -1 before the first.
    std::int32_t measured_ = -1;
    std::uint64_t measuredFrom_ = 0;
    // A frame of the measure took longer than kMostFrameWorkUs.
    bool slowWork_ = false;
};

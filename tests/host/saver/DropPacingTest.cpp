#include "saver/DropPacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frame ticks on a clock of their own: the drop ticks each of them runs.
class PacedFrames {
  public:
    explicit PacedFrames(std::uint32_t start) : now_(start) { pacing.Restart(); }
    // The first frame after the timers started.
    std::int32_t First() { return pacing.OnFrame(now_); }
    // count frames, each period ms after the one before.
    std::vector<std::int32_t> Run(std::size_t count, std::uint32_t period) {
        std::vector<std::int32_t> ticks;
        for (std::size_t i = 0; i < count; ++i) {
            now_ += period;
            ticks.push_back(pacing.OnFrame(now_));
        }
        return ticks;
    }
    DropPacing pacing;

  private:
    std::uint32_t now_;
};

std::vector<std::int32_t> Repeated(std::int32_t value, std::size_t count) {
    return std::vector<std::int32_t>(count, value);
}

TEST(DropPacing, RidesOnceTwentyFramesKeptTheirPeriodAndRunsFiveDropTicksAFrame) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t period;
    };
    // Frames sent faster than the timer (as tests do) keep its period too; so does a clock that
    // wraps in between.
    for (const Case& c : {Case{"50 ms", 1000, 50}, Case{"52 ms", 0, 52}, Case{"at once", 7, 0},
                          Case{"wrapping", 0xFFFFFD00u, 50}}) {
        SCOPED_TRACE(c.name);
        PacedFrames frames(c.start);
        EXPECT_TRUE(frames.pacing.DropTimerWanted());
        // The first frame starts the measure, the 21st ends it: all still have the timer's drops.
        EXPECT_EQ(frames.First(), 0);
        EXPECT_EQ(frames.Run(kPacedFrames, c.period), Repeated(0, kPacedFrames));
        EXPECT_FALSE(frames.pacing.DropTimerWanted());
        EXPECT_EQ(frames.Run(30, c.period), Repeated(kDropTicksPerFrame, 30));
        EXPECT_FALSE(frames.pacing.DropTimerWanted());
    }
    EXPECT_EQ(kDropTicksPerFrame, 5);
}

TEST(DropPacing, AFrameTimerBehindItsPeriodKeepsTheDropTimer) {
    // A 15.6 ms system timer gives frames every 62.5 ms, the 95/98/Me family's 55 ms timer every
    // 55; one millisecond a frame over the mark is enough.
    for (std::uint32_t period : {62u, 63u, 55u, 53u}) {
        SCOPED_TRACE(period);
        PacedFrames frames(5000);
        EXPECT_EQ(frames.First(), 0);
        EXPECT_EQ(frames.Run(5 * kPacedFrames, period), Repeated(0, 5 * kPacedFrames));
        EXPECT_TRUE(frames.pacing.DropTimerWanted());
    }
}

TEST(DropPacing, FramesThatFallBehindBringTheDropTimerBackAndRestartMeasuresAfresh) {
    PacedFrames frames(0);
    frames.First();
    frames.Run(kPacedFrames, 50);
    ASSERT_FALSE(frames.pacing.DropTimerWanted());
    // A slow stretch: 60 ms late over twenty frames. They all run their five; then the timer.
    std::vector<std::int32_t> ticks = frames.Run(kPacedFrames - 1, 50);
    ticks.push_back(frames.Run(1, 50 + 60).front());
    EXPECT_EQ(ticks, Repeated(kDropTicksPerFrame, kPacedFrames));
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
    // Twenty frames that keep the period again, with the timer's drops; then riding once more.
    EXPECT_EQ(frames.Run(kPacedFrames, 50), Repeated(0, kPacedFrames));
    EXPECT_FALSE(frames.pacing.DropTimerWanted());
    EXPECT_EQ(frames.Run(1, 50).front(), kDropTicksPerFrame);

    // The timers started again (the display came back, say): the drop timer first.
    frames.pacing.Restart();
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
    EXPECT_EQ(frames.First(), 0);
    EXPECT_EQ(frames.Run(kPacedFrames - 1, 50), Repeated(0, kPacedFrames - 1));
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
}

}  // namespace

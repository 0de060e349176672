#include "saver/DropPacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frame ticks on a clock of their own, each doing workUs of work: the drop ticks each runs.
class PacedFrames {
  public:
    explicit PacedFrames(std::uint64_t startUs) : now_(startUs) { pacing.Restart(); }
    // The first frame after the timers started.
    std::int32_t First(std::uint64_t workUs = 3000) {
        const std::int32_t ticks = pacing.OnFrame(now_);
        pacing.FrameDone(workUs);
        return ticks;
    }
    // count frames, each periodUs after the one before.
    std::vector<std::int32_t> Run(std::size_t count, std::uint64_t periodUs,
                                  std::uint64_t workUs = 3000) {
        std::vector<std::int32_t> ticks;
        for (std::size_t i = 0; i < count; ++i) {
            now_ += periodUs;
            ticks.push_back(pacing.OnFrame(now_));
            pacing.FrameDone(workUs);
        }
        return ticks;
    }
    DropPacing pacing;

  private:
    std::uint64_t now_;
};

std::vector<std::int32_t> Repeated(std::int32_t value, std::size_t count) {
    return std::vector<std::int32_t>(count, value);
}

constexpr std::uint64_t kMs = 1000;

TEST(DropPacing, RidesOnceTwentyFramesKeptTheirPaceAndRunsFiveDropTicksAFrame) {
    struct Case {
        const char* name;
        std::uint64_t period, work;
    };
    // Frames sent faster than the timer (as tests do) keep its period too.
    for (const Case& c : {Case{"50 ms, 3 ms of work", 50 * kMs, 3 * kMs},
                          Case{"52 ms, 8 ms", 52 * kMs, 8 * kMs}, Case{"at once", 0, 0}}) {
        SCOPED_TRACE(c.name);
        PacedFrames frames(123456789);
        EXPECT_TRUE(frames.pacing.DropTimerWanted());
        // The first frame starts the measure, the 21st ends it: all still have the timer's drops.
        EXPECT_EQ(frames.First(c.work), 0);
        EXPECT_EQ(frames.Run(kPacedFrames, c.period, c.work), Repeated(0, kPacedFrames));
        EXPECT_FALSE(frames.pacing.DropTimerWanted());
        EXPECT_EQ(frames.Run(30, c.period, c.work), Repeated(kDropTicksPerFrame, 30));
        EXPECT_FALSE(frames.pacing.DropTimerWanted());
    }
    EXPECT_EQ(kDropTicksPerFrame, 5);
}

TEST(DropPacing, LateFramesLongFramesOrNoClockKeepTheDropTimer) {
    struct Case {
        const char* name;
        std::uint64_t start, period, work;
    };
    // A 15.6 ms system timer gives frames every 62.5 ms, the 95/98/Me family's 55 ms timer every
    // 55; a frame whose work outlasts a drop period would have merged two of the timer's ticks.
    for (const Case& c :
         {Case{"62.5 ms", 5000, 62500, 3 * kMs}, Case{"55 ms", 5000, 55 * kMs, 3 * kMs},
          Case{"53 ms", 5000, 53 * kMs, 3 * kMs}, Case{"9 ms of work", 5000, 50 * kMs, 9 * kMs},
          Case{"30 ms of work", 5000, 50 * kMs, 30 * kMs}, Case{"no clock", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        PacedFrames frames(c.start);
        EXPECT_EQ(frames.First(c.work), 0);
        EXPECT_EQ(frames.Run(5 * kPacedFrames, c.period, c.work), Repeated(0, 5 * kPacedFrames));
        EXPECT_TRUE(frames.pacing.DropTimerWanted());
    }
}

TEST(DropPacing, LateOrLongFramesBringTheDropTimerBackAndRestartMeasuresAfresh) {
    PacedFrames frames(1000000);
    frames.First();
    frames.Run(kPacedFrames, 50 * kMs);
    ASSERT_FALSE(frames.pacing.DropTimerWanted());
    // Twenty frames 60 ms late in all: they all run their five; then the timer.
    std::vector<std::int32_t> ticks = frames.Run(kPacedFrames - 1, 50 * kMs);
    ticks.push_back(frames.Run(1, 110 * kMs).front());
    EXPECT_EQ(ticks, Repeated(kDropTicksPerFrame, kPacedFrames));
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
    // Twenty frames that keep the pace again, with the timer's drops; then riding once more.
    EXPECT_EQ(frames.Run(kPacedFrames, 50 * kMs), Repeated(0, kPacedFrames));
    EXPECT_FALSE(frames.pacing.DropTimerWanted());
    EXPECT_EQ(frames.Run(1, 50 * kMs).front(), kDropTicksPerFrame);

    // One long frame: the timer at once, and twenty-one frames to measure anew.
    EXPECT_EQ(frames.Run(1, 50 * kMs, 12 * kMs).front(), kDropTicksPerFrame);
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
    EXPECT_EQ(frames.Run(kPacedFrames + 1, 50 * kMs), Repeated(0, kPacedFrames + 1));
    EXPECT_FALSE(frames.pacing.DropTimerWanted());

    // The timers started again (the display came back, say): the drop timer first.
    frames.pacing.Restart();
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
    EXPECT_EQ(frames.First(), 0);
    EXPECT_EQ(frames.Run(kPacedFrames - 1, 50 * kMs), Repeated(0, kPacedFrames - 1));
    EXPECT_TRUE(frames.pacing.DropTimerWanted());
}

}  // namespace

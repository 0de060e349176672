// The pool on real threads (the standard library's on the host, Win32's on Wine).
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Tally {
    std::atomic<std::int32_t> runs[kMostPoolThreads + 1];
    std::atomic<std::int32_t> wrongCount{0};
    std::int32_t expectedCount = 0;
};

void CountBand(void* context, std::int32_t band, std::int32_t bandCount) {
    Tally& tally = *static_cast<Tally*>(context);
    if (bandCount != tally.expectedCount || band < 0 || band >= bandCount) {
        ++tally.wrongCount;
        return;
    }
    ++tally.runs[band];
}

TEST(WorkerPool, EveryStepRunsEachBandOnceAndReturnsWhenAllAreDone) {
    for (std::int32_t threads = 1; threads <= kMostPoolThreads; ++threads) {
        SCOPED_TRACE(threads);
        WorkerPool pool;
        ASSERT_TRUE(pool.Start(threads));
        ASSERT_EQ(pool.Threads(), threads);
        Tally tally;
        for (auto& runs : tally.runs) {
            runs = 0;
        }
        tally.expectedCount = threads;
        constexpr std::int32_t kSteps = 500;
        for (std::int32_t step = 0; step < kSteps; ++step) {
            pool.Run(CountBand, &tally);
            // Run returns only after every band of the step has been counted.
            for (std::int32_t band = 0; band < threads; ++band) {
                ASSERT_EQ(tally.runs[band].load(), step + 1) << "band " << band;
            }
        }
        EXPECT_EQ(tally.wrongCount.load(), 0);
        EXPECT_EQ(tally.runs[threads].load(), 0);
    }
}

TEST(WorkerPool, SizesOutsideOneToEightAndRestartsAreSound) {
    WorkerPool pool;
    EXPECT_EQ(pool.Threads(), 1) << "a pool never started runs on the caller alone";
    ASSERT_TRUE(pool.Start(0));
    EXPECT_EQ(pool.Threads(), 1);
    ASSERT_TRUE(pool.Start(-5));
    EXPECT_EQ(pool.Threads(), 1);
    ASSERT_TRUE(pool.Start(100));
    EXPECT_EQ(pool.Threads(), kMostPoolThreads);
    ASSERT_TRUE(pool.Start(3));
    EXPECT_EQ(pool.Threads(), 3);
    Tally tally;
    for (auto& runs : tally.runs) {
        runs = 0;
    }
    tally.expectedCount = 3;
    pool.Run(CountBand, &tally);
    EXPECT_EQ(tally.runs[0] + tally.runs[1] + tally.runs[2], 3);
    pool.Stop();
    EXPECT_EQ(pool.Threads(), 1);
    tally.expectedCount = 1;
    pool.Run(CountBand, &tally);
    EXPECT_EQ(tally.runs[0].load(), 2);
    EXPECT_EQ(tally.wrongCount.load(), 0);
    pool.Stop();
}

// A step over the budget gets enough threads for an even split to fit it; one that fits gives
// a thread back only while the rest would still be well under it.
TEST(WorkerPool, PacedStepsGetTheThreadsThatBringThemUnderTheBudget) {
    struct Case {
        double budgets;  // the step's wall time, in budgets
        std::int32_t threads, most, next;
    };
    for (const Case& c :
         {Case{0.1, 1, 8, 1}, Case{0.99, 1, 8, 1}, Case{1.05, 1, 8, 2}, Case{3.5, 1, 8, 4},
          Case{3.5, 1, 3, 3}, Case{9.0, 1, 8, 8}, Case{1.2, 4, 8, 5}, Case{1.2, 8, 8, 8},
          Case{0.7, 2, 8, 2}, Case{0.29, 2, 8, 1}, Case{0.31, 2, 8, 2}, Case{0.2, 4, 8, 3},
          Case{0.1, 8, 8, 7}, Case{0.1, 6, 4, 4}}) {
        EXPECT_EQ(PacedStepThreads(c.budgets * kStepBudgetSeconds, c.threads, c.most), c.next)
            << c.budgets << " budgets on " << c.threads << " of " << c.most;
    }
}

struct SleepyStep {
    std::atomic<std::int32_t> lastBandCount{0};
    std::atomic<std::int32_t> bandsRun{0};
};

// 3.5 budgets of work shared among the bands: at least 3.5 / bandCount budgets of wall time.
void SleepThroughBand(void* context, std::int32_t, std::int32_t bandCount) {
    auto& step = *static_cast<SleepyStep*>(context);
    step.lastBandCount = bandCount;
    ++step.bandsRun;
    std::this_thread::sleep_for(
        std::chrono::duration<double>(3.5 * kStepBudgetSeconds / bandCount));
}

void NothingToDo(void*, std::int32_t, std::int32_t) {}

TEST(WorkerPool, APacedPoolSplitsOnlyTheStepsThatNeedIt) {
    WorkerPool pool;
    ASSERT_TRUE(pool.Start(4, WorkerPool::Pacing::kPaced));
    EXPECT_EQ(pool.ThreadsFor(SleepThroughBand), 1) << "a new kind of step starts on one";
    SleepyStep step;
    // Slow every time: after kPaceSamples steps on one thread, 3.5 budgets ask for four.
    for (std::int32_t i = 0; i < kPaceSamples; ++i) {
        EXPECT_EQ(pool.ThreadsFor(SleepThroughBand), 1);
        pool.Run(NothingToDo, nullptr);
        pool.Run(SleepThroughBand, &step);
    }
    EXPECT_EQ(step.lastBandCount.load(), 1);
    EXPECT_EQ(pool.ThreadsFor(SleepThroughBand), 4);
    // 0.875 budgets or more on four never give one back.
    for (std::int32_t i = 0; i < 2 * kPaceSamples; ++i) {
        pool.Run(SleepThroughBand, &step);
        EXPECT_EQ(pool.ThreadsFor(SleepThroughBand), 4);
    }
    EXPECT_EQ(step.bandsRun.load(), kPaceSamples + 2 * kPaceSamples * 4);
    EXPECT_EQ(step.lastBandCount.load(), 4);
    EXPECT_EQ(pool.ThreadsFor(NothingToDo), 1);
    // The fixed pool splits every step among all its threads.
    ASSERT_TRUE(pool.Start(3));
    EXPECT_EQ(pool.ThreadsFor(NothingToDo), 3);
}

// A step of no work, held up to twice the budget on every step but one of each kPaceSamples,
// as another process on the same processor would hold it up.
struct HeldUpStep {
    std::int32_t runs = 0;
};

void SometimesHeldUp(void* context, std::int32_t, std::int32_t) {
    auto& step = *static_cast<HeldUpStep*>(context);
    if (step.runs++ % kPaceSamples != 2) {
        std::this_thread::sleep_for(std::chrono::duration<double>(2.0 * kStepBudgetSeconds));
    }
}

TEST(WorkerPool, APacedPoolWakesNoWorkersForAStepThatOnlyOthersHoldUp) {
    WorkerPool pool;
    ASSERT_TRUE(pool.Start(4, WorkerPool::Pacing::kPaced));
    HeldUpStep step;
    for (std::int32_t i = 0; i < 3 * kPaceSamples; ++i) {
        pool.Run(SometimesHeldUp, &step);
        EXPECT_EQ(pool.ThreadsFor(SometimesHeldUp), 1) << "after step " << i;
    }
}

TEST(WorkerPool, ThreadsForTheProcessAreItsProcessorsUpToFour) {
    const std::int32_t threads = PoolThreadsForProcess();
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, kUsefulPoolThreads);
    for (const std::int64_t processors : {-1, 0, 1, 2, 3, 4, 5, 64}) {
        EXPECT_EQ(PoolThreadsFor(processors),
                  processors < 1 ? 1 : (processors > 4 ? 4 : processors));
    }
}

TEST(WorkerPool, BandsCoverEveryRowOnceInOrder) {
    for (std::int32_t rows : {0, 1, 2, 3, 7, 768, 1081}) {
        for (std::int32_t count = 1; count <= 13; ++count) {
            std::int32_t next = 0;
            for (std::int32_t band = 0; band < count; ++band) {
                const RowBand b = BandOfRows(rows, band, count);
                ASSERT_EQ(b.first, next) << rows << " rows, band " << band << " of " << count;
                ASSERT_LE(b.end - b.first, rows / count + 1);
                ASSERT_GE(b.end - b.first, rows / count);
                next = b.end;
            }
            ASSERT_EQ(next, rows);
        }
    }
}

}  // namespace

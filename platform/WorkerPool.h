// A few threads made once that share the rows of one step of work with the calling thread. The
// caller hands a step to Run, which gives each thread one band and returns when every band is
// done, so steps never overlap and nothing outside a step runs beside the caller.
#pragma once

#include <cstdint>

#include "platform/Span.h"

// Most threads one step is split among, the calling thread included.
constexpr std::int32_t kMostPoolThreads = 8;
// Most threads the program splits its steps among: the pass and the conversion are bound by
// memory beyond four (docs/water-pass.md, "A frame on several cores").
constexpr std::int32_t kUsefulPoolThreads = 4;

// The rows of a band.
using RowBand = Span;

// Band of bandCount near-equal consecutive bands of rows 0 to rows - 1; bands are disjoint and
// cover every row once, in order.
inline RowBand BandOfRows(std::int32_t rows, std::int32_t band, std::int32_t bandCount) {
    const auto edge = [&](std::int32_t index) {
        return static_cast<std::int32_t>(std::int64_t{rows} * index / bandCount);
    };
    return RowBand{edge(band), edge(band + 1)};
}

// A step that takes longer than this on its threads is split among more of them next time.
// Every thread a step wakes costs the whole program CPU (on Wine each wake-up is a few server
// round trips), so a step that fits stays on fewer threads, down to the calling thread alone.
// The frame's one step (the pass drawing the section) would miss a 50 ms frame beyond this,
// with the rest of the frame presenting it: on Wine, copying a large frame takes most of the
// other 30 ms (docs/water-pass.md, "The pool").
constexpr double kStepBudgetSeconds = 0.020;

// A paced pool judges a kind of step on one thread by the least wall time of this many in a
// row: a step that another process held up now and then wakes no workers, while one that is
// slow every time gets them after as many frames. A step already split is judged step by step.
constexpr std::int32_t kPaceSamples = 5;

// The threads the next step of a kind gets, from the wall time the last one took on threads of
// at most most: enough to bring an even split under the budget; one fewer only when that still
// stays well under it, so that the count settles rather than swings.
inline std::int32_t PacedStepThreads(double seconds, std::int32_t threads, std::int32_t most) {
    const double oneThread = seconds * threads;
    std::int32_t next = threads;
    if (seconds > kStepBudgetSeconds) {
        next = static_cast<std::int32_t>(oneThread / kStepBudgetSeconds) + 1;
    } else if (threads > 1 && oneThread / (threads - 1) < 0.6 * kStepBudgetSeconds) {
        next = threads - 1;
    }
    return next > most ? most : next;
}

class WorkerPool {
  public:
    // One band of a step: band is 0 to bandCount - 1.
    using BandTask = void (*)(void* context, std::int32_t band, std::int32_t bandCount);
    // A fixed pool splits every step among all its threads; a paced one gives each kind of step
    // (each task) as many of them as PacedStepThreads finds it needs, starting from one: from
    // the least time of each kPaceSamples steps in a row on one thread, from each step's time
    // on several.
    enum class Pacing { kFixed, kPaced };

    WorkerPool() = default;
    ~WorkerPool() { Stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Makes threads - 1 workers (threads taken as 1 to kMostPoolThreads). False, and no workers,
    // when one of them cannot be made.
    bool Start(std::int32_t threads, Pacing pacing = Pacing::kFixed);
    // Ends the workers; steps then run on the calling thread alone.
    void Stop() {
        if (shared_ != nullptr) {
            EndWorkers();
        }
    }
    // The threads a step is split among: the workers and the calling thread.
    std::int32_t Threads() const { return 1 + workerCount_; }

    // Runs task for bands 0 to n - 1, band 0 on the calling thread and one band on each of n - 1
    // workers, and returns when all of them have ended; n is Threads() in a fixed pool and the
    // task's paced count in a paced one.
    void Run(BandTask task, void* context);
    // The threads the next step of task gets.
    std::int32_t ThreadsFor(BandTask task) const;

  private:
    // The workers for a pool of that many threads: 0 to kMostPoolThreads - 1.
    static std::int32_t WorkersFor(std::int32_t threads) {
        return threads < 1 ? 0 : (threads > kMostPoolThreads ? kMostPoolThreads : threads) - 1;
    }
    // Makes the workers (1 to kMostPoolThreads - 1) and their shared state; false, with none
    // left, when one cannot be made.
    bool StartWorkers(std::int32_t workers);
    // Runs task's bands 0 to bandCount - 1 on the calling thread and bandCount - 1 workers.
    void RunOnWorkers(BandTask task, void* context, std::int32_t bandCount);
    // Ends and frees the workers and their shared state.
    void EndWorkers();

    // The paced thread counts of the kinds of step a pool has run, and the least time of the
    // steps run on that count since it was last judged.
    struct Pace {
        BandTask task;
        std::int32_t threads;
        std::int32_t samples;
        double leastSeconds;
    };
    static constexpr std::int32_t kMostPaces = 4;

    struct Shared;
    Shared* shared_ = nullptr;
    std::int32_t workerCount_ = 0;
    bool paced_ = false;
    Pace paces_[kMostPaces] = {};
};

// The threads worth splitting a step among in this process: the processors it may run on, at
// most kUsefulPoolThreads; 1 (no workers) on a single processor and on the 95/98/Me family.
std::int32_t PoolThreadsForProcess();

// A processor count as a number of pool threads.
inline std::int32_t PoolThreadsFor(std::int64_t processors) {
    return processors < 1 ? 1
                          : static_cast<std::int32_t>(
                                processors > kUsefulPoolThreads ? kUsefulPoolThreads : processors);
}

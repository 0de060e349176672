// A few threads made once that share the rows of one step of work with the calling thread. The
// caller hands a step to Run, which gives each thread one band and returns when every band is
// done, so steps never overlap and nothing outside a step runs beside the caller.
#pragma once

#include <cstdint>

// Most threads one step is split among, the calling thread included.
constexpr std::int32_t kMostPoolThreads = 8;

// Rows [first, end) of a band.
struct RowBand {
    std::int32_t first;
    std::int32_t end;
};

// Band of bandCount near-equal consecutive bands of rows 0 to rows - 1; bands are disjoint and
// cover every row once, in order.
inline RowBand BandOfRows(std::int32_t rows, std::int32_t band, std::int32_t bandCount) {
    const auto edge = [&](std::int32_t index) {
        return static_cast<std::int32_t>(std::int64_t{rows} * index / bandCount);
    };
    return RowBand{edge(band), edge(band + 1)};
}

class WorkerPool {
  public:
    // One band of a step: band is 0 to bandCount - 1.
    using BandTask = void (*)(void* context, std::int32_t band, std::int32_t bandCount);

    WorkerPool() = default;
    ~WorkerPool() { Stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Makes threads - 1 workers (threads taken as 1 to kMostPoolThreads). False, and no workers,
    // when one of them cannot be made.
    bool Start(std::int32_t threads);
    // Ends the workers; steps then run on the calling thread alone.
    void Stop() {
        if (shared_ != nullptr) {
            EndWorkers();
        }
    }
    // The threads a step is split among: the workers and the calling thread.
    std::int32_t Threads() const { return 1 + workerCount_; }

    // Runs task for bands 0 to Threads() - 1, band 0 on the calling thread and one band on each
    // worker, and returns when all of them have ended.
    void Run(BandTask task, void* context) {
        if (shared_ == nullptr) {
            task(context, 0, 1);
        } else {
            RunOnWorkers(task, context);
        }
    }

  private:
    // The workers for a pool of that many threads: 0 to kMostPoolThreads - 1.
    static std::int32_t WorkersFor(std::int32_t threads) {
        return threads < 1 ? 0 : (threads > kMostPoolThreads ? kMostPoolThreads : threads) - 1;
    }
    void RunOnWorkers(BandTask task, void* context);
    // Ends and frees the workers and their shared state.
    void EndWorkers();

    struct Shared;
    Shared* shared_ = nullptr;
    std::int32_t workerCount_ = 0;
};

// The threads worth splitting a step among in this process: the processors it may run on, at
// most kMostPoolThreads; 1 (no workers) on a single processor and on the 95/98/Me family.
std::int32_t PoolThreadsForProcess();

// A processor count as a number of pool threads.
inline std::int32_t PoolThreadsFor(std::int64_t processors) {
    return processors < 1 ? 1
                          : static_cast<std::int32_t>(
                                processors > kMostPoolThreads ? kMostPoolThreads : processors);
}

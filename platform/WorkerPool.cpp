// The pool's platform-free part: its start, the threads a step gets, timing it for the pace.
#include <chrono>

#include "platform/WorkerPool.h"

bool WorkerPool::Start(std::int32_t threads, Pacing pacing) {
    Stop();
    paced_ = pacing == Pacing::kPaced;
    for (Pace& pace : paces_) {
        pace = Pace{nullptr, 1, 0, 0.0};
    }
    const std::int32_t workers = WorkersFor(threads);
    if (workers == 0) {
        return true;
    }
    return StartWorkers(workers);
}

std::int32_t WorkerPool::ThreadsFor(BandTask task) const {
    if (!paced_) {
        return Threads();
    }
    for (const Pace& pace : paces_) {
        if (pace.task == task) {
            return pace.threads;
        }
    }
    return 1;
}

void WorkerPool::Run(BandTask task, void* context) {
    const std::int32_t threads = ThreadsFor(task);
    const auto runStep = [&] {
        if (threads == 1) {
            task(context, 0, 1);
        } else {
            RunOnWorkers(task, context, threads);
        }
    };
    if (!paced_) {
        runStep();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    runStep();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A kind of step not seen before takes a free slot (a pool runs only a few kinds); with
    // none free it stays on one thread.
    for (Pace& pace : paces_) {
        if (pace.task == nullptr) {
            pace.task = task;
        }
        if (pace.task != task) {
            continue;
        }
        // Split steps follow each step's time, as a frame that misses is missed whatever the
        // others did; one thread leaves the window's thread only on the least of several.
        if (pace.threads > 1) {
            pace.threads = PacedStepThreads(seconds, pace.threads, Threads());
            return;
        }
        pace.leastSeconds =
            pace.samples == 0 || seconds < pace.leastSeconds ? seconds : pace.leastSeconds;
        if (++pace.samples == kPaceSamples) {
            pace.threads = PacedStepThreads(pace.leastSeconds, 1, Threads());
            pace.samples = 0;
        }
        return;
    }
}

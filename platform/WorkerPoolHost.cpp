// Workers on the standard library's threads, for the host's tests and benchmarks: a step is a
// new generation that every worker waits for, runs its band of, and counts off.
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/WorkerPool.h"

struct WorkerPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    std::uint64_t generation = 0;
    std::int32_t pending = 0;
    bool stopping = false;
    BandTask task = nullptr;
    void* context = nullptr;
    std::int32_t bandCount = 1;

    void WorkerMain(std::int32_t band) {
        std::uint64_t seen = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) {
                return;
            }
            seen = generation;
            // Every worker wakes for a step; those beyond its bands have nothing to do.
            if (band >= bandCount) {
                continue;
            }
            lock.unlock();
            task(context, band, bandCount);
            lock.lock();
            if (--pending == 0) {
                finished.notify_one();
            }
        }
    }
};

bool WorkerPool::StartWorkers(std::int32_t workers) {
    shared_ = new (std::nothrow) Shared;
    if (shared_ == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < workers; ++i) {
        shared_->threads.emplace_back(&Shared::WorkerMain, shared_, i + 1);
    }
    workerCount_ = workers;
    return true;
}

void WorkerPool::EndWorkers() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    for (std::thread& thread : shared_->threads) {
        thread.join();
    }
    delete shared_;
    shared_ = nullptr;
    workerCount_ = 0;
}

void WorkerPool::RunOnWorkers(BandTask task, void* context, std::int32_t bandCount) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->task = task;
        shared_->context = context;
        shared_->bandCount = bandCount;
        shared_->pending = bandCount - 1;
        ++shared_->generation;
    }
    shared_->wake.notify_all();
    task(context, 0, bandCount);
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->finished.wait(lock, [&] { return shared_->pending == 0; });
}

std::int32_t PoolThreadsForProcess() {
    return PoolThreadsFor(std::thread::hardware_concurrency());
}

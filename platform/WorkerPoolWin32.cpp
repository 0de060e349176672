// Workers on the thread and event functions every Windows version has: each waits on an event of
// its own for a step, runs its band and sets its done event; the caller waits for all of those.
#include <windows.h>

#include <initializer_list>
#include <new>

#include "platform/WindowsFamily.h"
#include "platform/WorkerPool.h"

namespace {

constexpr std::int32_t kMostWorkers = kMostPoolThreads - 1;

}  // namespace

struct WorkerPool::Shared {
    struct Worker {
        Shared* shared;
        std::int32_t band;
        HANDLE go;    // auto-reset: a step (or the end) is there
        HANDLE done;  // auto-reset: the band is done
        HANDLE thread;
    };
    Worker workers[kMostWorkers] = {};
    HANDLE doneEvents[kMostWorkers] = {};
    HANDLE threads[kMostWorkers] = {};
    std::int32_t started = 0;
    // Written by the caller before it sets the go events, which order the writes before the
    // workers' reads.
    BandTask task = nullptr;
    void* context = nullptr;
    std::int32_t bandCount = 1;
    bool stopping = false;

    static DWORD WINAPI WorkerMain(void* parameter) {
        Worker& worker = *static_cast<Worker*>(parameter);
        Shared& shared = *worker.shared;
        for (;;) {
            if (WaitForSingleObject(worker.go, INFINITE) != WAIT_OBJECT_0 || shared.stopping) {
                return 0;
            }
            shared.task(shared.context, worker.band, shared.bandCount);
            SetEvent(worker.done);
        }
    }

    // Ends the started workers and frees every handle.
    void End() {
        stopping = true;
        for (std::int32_t i = 0; i < started; ++i) {
            SetEvent(workers[i].go);
        }
        if (started > 0) {
            WaitForMultipleObjects(static_cast<DWORD>(started), threads, TRUE, INFINITE);
        }
        for (Worker& worker : workers) {
            for (HANDLE handle : {worker.thread, worker.go, worker.done}) {
                if (handle != nullptr) {
                    CloseHandle(handle);
                }
            }
        }
    }
};

bool WorkerPool::StartWorkers(std::int32_t workers) {
    Shared* shared = new (std::nothrow) Shared;
    if (shared == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < workers; ++i) {
        Shared::Worker& worker = shared->workers[i];
        worker.shared = shared;
        worker.band = i + 1;
        worker.go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        worker.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        DWORD threadId = 0;  // 95/98/Me refuse a null id pointer
        if (worker.go != nullptr && worker.done != nullptr) {
            worker.thread = CreateThread(nullptr, 0, Shared::WorkerMain, &worker, 0, &threadId);
        }
        if (worker.thread == nullptr) {
            shared->End();
            delete shared;
            return false;
        }
        shared->doneEvents[i] = worker.done;
        shared->threads[i] = worker.thread;
        shared->started = i + 1;
    }
    shared_ = shared;
    workerCount_ = workers;
    return true;
}

void WorkerPool::EndWorkers() {
    shared_->End();
    delete shared_;
    shared_ = nullptr;
    workerCount_ = 0;
}

void WorkerPool::RunOnWorkers(BandTask task, void* context, std::int32_t bandCount) {
    shared_->task = task;
    shared_->context = context;
    shared_->bandCount = bandCount;
    // Only the workers of this step wake; the rest go on waiting.
    const std::int32_t workers = bandCount - 1;
    for (std::int32_t i = 0; i < workers; ++i) {
        SetEvent(shared_->workers[i].go);
    }
    task(context, 0, bandCount);
    WaitForMultipleObjects(static_cast<DWORD>(workers), shared_->doneEvents, TRUE, INFINITE);
}

std::int32_t PoolThreadsForProcess() {
    // The 95/98/Me family runs one processor.
    if (IsWindows9xFamily()) {
        return 1;
    }
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        return 1;
    }
    std::int32_t processors = 0;
    for (; processMask != 0; processMask &= processMask - 1) {
        ++processors;
    }
    return PoolThreadsFor(processors);
}

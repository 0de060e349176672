// The decode thread touches only its job: the settings and request it was given and the pictures
// it makes.
#include "background/BackgroundDecode.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "background/BackgroundSources.h"

struct BackgroundDecodeJob {
    SaverSettings settings;
    bool ownDesktop = false;
    BackgroundRequest request;
    BackgroundPictures pictures;
    bool obtained = false;
    volatile LONG finished = 0;
    volatile LONG holders = 2;
};

namespace {

// Threads started and not yet at their end.
volatile LONG runningDecodes = 0;

// The session and the thread each let go of the job once; the last frees it.
void Drop(BackgroundDecodeJob* job) {
    if (InterlockedDecrement(&job->holders) == 0) {
        delete job;
    }
}

DWORD WINAPI RunDecode(void* parameter) {
    auto* job = static_cast<BackgroundDecodeJob*>(parameter);
    job->obtained = ObtainBackgrounds(job->settings, job->ownDesktop, job->request, job->pictures);
    InterlockedExchange(&job->finished, 1);
    Drop(job);
    InterlockedDecrement(&runningDecodes);
    return 0;
}

}  // namespace

bool BackgroundDecode::Start(const SaverSettings& settings, bool ownDesktop,
                             const BackgroundRequest& request) {
    Stop();
    auto* job = new (std::nothrow) BackgroundDecodeJob;
    if (job == nullptr) {
        return false;
    }
    job->settings = settings;
    job->ownDesktop = ownDesktop;
    job->request = request;
    InterlockedIncrement(&runningDecodes);
    // Never waited for: the job tells when it is done. Below the window's thread, so that the
    // water and the input never wait on it for a processor.
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &RunDecode, job, CREATE_SUSPENDED, &threadId);
    if (thread == nullptr) {
        InterlockedDecrement(&runningDecodes);
        delete job;
        return false;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    CloseHandle(thread);
    job_ = job;
    return true;
}

bool BackgroundDecode::TakeFinished(BackgroundPictures& pictures) {
    if (job_ == nullptr || InterlockedCompareExchange(&job_->finished, 0, 0) == 0) {
        return false;
    }
    pictures.Release();
    const bool obtained = job_->obtained;
    if (obtained) {
        BackgroundPictures& found = job_->pictures;
        for (std::int32_t i = 0; i < found.count; ++i) {
            pictures.pictures[i].TakeOver(found.pictures[i]);
        }
        pictures.count = found.count;
        pictures.isSnapshot = found.isSnapshot;
        pictures.fromFolder = found.fromFolder;
        std::memcpy(pictures.lastFolderPicture, found.lastFolderPicture,
                    sizeof(pictures.lastFolderPicture));
    }
    Stop();
    return obtained;
}

void BackgroundDecode::Stop() {
    if (job_ != nullptr) {
        Drop(job_);
        job_ = nullptr;
    }
}

bool BackgroundDecode::AnyRunning() {
    return InterlockedCompareExchange(&runningDecodes, 0, 0) != 0;
}

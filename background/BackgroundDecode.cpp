// The decode thread touches only its job: the file's name and bound it was given and the picture
// it makes.
#include "background/BackgroundDecode.h"

#include <windows.h>

#include <new>

#include "background/BackgroundSources.h"
#include "background/FitBackground.h"
#include "background/SourceOrder.h"

struct BackgroundDecodeJob {
    SaverSettings file;
    PictureBound bound;
    Surface picture;
    bool obtained = false;
    volatile LONG finished = 0;
    volatile LONG holders = 2;
};

namespace {

// The session and the thread each let go of the job once; the last frees it.
void Drop(BackgroundDecodeJob* job) {
    if (InterlockedDecrement(&job->holders) == 0) {
        delete job;
    }
}

DWORD WINAPI RunDecode(void* parameter) {
    auto* job = static_cast<BackgroundDecodeJob*>(parameter);
    job->obtained =
        LoadPictureFile(job->picture, job->file, job->bound) && !IsSingleColour(job->picture);
    if (job->obtained) {
        // Short of memory for the smaller copy, the picture as decoded.
        ShrinkPicture(job->picture, job->bound.width, job->bound.height);
    } else {
        job->picture.Release();
    }
    InterlockedExchange(&job->finished, 1);
    Drop(job);
    return 0;
}

}  // namespace

bool BackgroundDecode::Start(const SaverSettings& file, const PictureBound& bound) {
    Stop();
    auto* job = new (std::nothrow) BackgroundDecodeJob;
    if (job == nullptr) {
        return false;
    }
    job->file = file;
    job->bound = bound;
    DWORD threadId = 0;
    thread_ = CreateThread(nullptr, 0, &RunDecode, job, 0, &threadId);
    if (thread_ == nullptr) {
        delete job;
        return false;
    }
    job_ = job;
    return true;
}

bool BackgroundDecode::TakeFinished(Surface& picture) {
    if (job_ == nullptr || InterlockedCompareExchange(&job_->finished, 0, 0) == 0) {
        return false;
    }
    const bool obtained = job_->obtained;
    if (obtained) {
        picture.TakeOver(job_->picture);
    }
    End(INFINITE);
    return obtained;
}

void BackgroundDecode::Stop() {
    End(kStopWaitMs);
}

void BackgroundDecode::End(std::uint32_t waitMs) {
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, waitMs);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (job_ != nullptr) {
        Drop(job_);
        job_ = nullptr;
    }
}

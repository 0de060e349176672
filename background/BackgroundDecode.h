// A large picture file decoded on a thread of its own, so that the water starts at once over a
// stand-in and takes the picture up once it is ready.
#pragma once

#include <cstdint>

#include "background/PictureHeader.h"
#include "raster/Surface.h"
#include "settings/SaverSettings.h"

// What the decode thread owns with the session: the file, the bound and the picture it makes.
struct BackgroundDecodeJob;

class BackgroundDecode {
  public:
    BackgroundDecode() = default;
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    // A decode was started and has not yet been taken.
    bool Pending() const { return job_ != nullptr; }

    // How long Stop waits for a decode still running (one is bounded by the pixel cap).
    static constexpr std::uint32_t kStopWaitMs = 10000;

#ifdef _WIN32
    ~BackgroundDecode() {
        Stop();
    }
    // Starts decoding the record's picture file as LoadPictureFile does at the bound, then
    // shrinks it to the bound as the run keeps it. False when no thread could be made.
    bool Start(const SaverSettings& file, const PictureBound& bound);
    // Once the decode has ended: true with the picture taken over when it gave one the water
    // shows on (more than one colour), false with the picture untouched otherwise; either way
    // the decode is over and Pending() false. While it runs (or with none): false, untouched.
    bool TakeFinished(Surface& picture);
    // Ends the decode: waits for it up to kStopWaitMs; past that the thread is left to finish
    // alone and free what it made.
    void Stop();

  private:
    void End(std::uint32_t waitMs);

    void* thread_ = nullptr;
#else
  private:
#endif
    BackgroundDecodeJob* job_ = nullptr;
};

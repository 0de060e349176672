// The background's sources worked out on a thread of their own (the wallpaper's path, a folder's
// search, the decoding and rendering of a picture file), so that the saver window's thread never
// waits on them: the water starts at once over a stand-in and takes the pictures up once they
// are ready.
#pragma once

#include <cstdint>

#include "settings/SaverSettings.h"

struct BackgroundPictures;
struct BackgroundRequest;

// What the thread owns with the session: the settings, the request and the pictures it makes.
struct BackgroundDecodeJob;

class BackgroundDecode {
  public:
    BackgroundDecode() = default;
    ~BackgroundDecode() { Stop(); }
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    // A decode was started and has not yet been taken.
    bool Pending() const { return job_ != nullptr; }

    // Starts obtaining the backgrounds as ObtainBackgrounds does, with these settings and
    // request, on the user's own desktop or not. False when no thread could be made.
    bool Start(const SaverSettings& settings, bool ownDesktop, const BackgroundRequest& request);
    // Once the decode has ended: true with its pictures taken over when it gave any (or the
    // stand-in at hand, count 0), false with pictures empty otherwise; either way the decode is
    // over and Pending() false. While it runs (or with none): false, pictures untouched.
    bool TakeFinished(BackgroundPictures& pictures);
    // Lets the decode go without waiting for it: the thread finishes alone and frees what it
    // made, unless the process ends first.
    void Stop();

    // A decode's thread still runs in this process (one let go by Stop, say).
    static bool AnyRunning();

  private:
    BackgroundDecodeJob* job_ = nullptr;
};

// The display's power state, as Vista and later tell the saver window about it: registration
// (looked up at run time, so earlier systems still start) and the decoding of the notification.
#pragma once

#include "platform/PlatformHandles.h"

#ifdef _WIN32
#include <windows.h>
#endif

// What the display shows: nothing, the screen, or the screen at reduced brightness.
enum class DisplayPower { Off, On, Dimmed };

#ifdef _WIN32
// The power setting that reports the display's state on a system of that GetVersion answer: the
// console display state on 8 and later, monitor power on Vista and 7, none before Vista.
const GUID* DisplayPowerSettingFor(DWORD version);

// Reads a WM_POWERBROADCAST: true, with the state, when it is a power-setting change of either
// display setting that carries a value it defines; false for every other broadcast.
bool DecodeDisplayPower(WPARAM event, LPARAM data, DisplayPower& power);
#endif

// The window's registration for the display's power state; ended by Unregister or destruction.
class DisplayPowerNotice {
  public:
    DisplayPowerNotice() = default;
    DisplayPowerNotice(const DisplayPowerNotice&) = delete;
    DisplayPowerNotice& operator=(const DisplayPowerNotice&) = delete;

#ifdef _WIN32
    ~DisplayPowerNotice() {
        Unregister();
    }

    // False where the system has no such notification (before Vista) or refuses it.
    bool Register(HWND window);
    void Unregister();
#endif
    bool Registered() const {
        return handle_ != nullptr;
    }

  private:
    void* handle_ = nullptr;
};

#include "saver/DisplayPower.h"

#include <cstring>

#include "platform/SystemProcedure.h"
#include "platform/WindowsFamily.h"

namespace {

// {6FE69556-704A-47A0-8F24-C28D936FDA47}: 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
// {02731015-4510-4526-99E6-E5A17EBD1AEA}: 0 off, 1 on.
constexpr GUID kMonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

using RegisterProc = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterProc = BOOL(WINAPI*)(void*);

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

}  // namespace

const GUID* DisplayPowerSettingFor(DWORD version) {
    if (IsWindows9xFamilyVersion(version)) {
        return nullptr;
    }
    const DWORD major = version & 0xFF;
    const DWORD minor = (version >> 8) & 0xFF;
    // Without a manifest entry for them, 8.1 and later answer 6.2, which still counts as 8.
    if (major > 6 || (major == 6 && minor >= 2)) {
        return &kConsoleDisplayState;
    }
    return major == 6 ? &kMonitorPowerOn : nullptr;
}

bool DecodeDisplayPower(WPARAM event, LPARAM data, DisplayPower& power) {
    if (event != PBT_POWERSETTINGCHANGE || data == 0) {
        return false;
    }
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    const bool console = SameGuid(setting->PowerSetting, kConsoleDisplayState);
    if ((!console && !SameGuid(setting->PowerSetting, kMonitorPowerOn)) ||
        setting->DataLength < sizeof(DWORD)) {
        return false;
    }
    DWORD value = 0;
    std::memcpy(&value, setting->Data, sizeof value);
    switch (value) {
        case 0:
            power = DisplayPower::Off;
            return true;
        case 1:
            power = DisplayPower::On;
            return true;
        case 2:
            if (console) {
                power = DisplayPower::Dimmed;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool DisplayPowerNotice::Register(HWND window) {
    Unregister();
    const GUID* setting = DisplayPowerSettingFor(GetVersion());
    const auto registerNotice =
        LookUpSystemProcedure<RegisterProc>("user32.dll", "RegisterPowerSettingNotification");
    if (setting == nullptr || registerNotice == nullptr) {
        return false;
    }
    handle_ = registerNotice(window, setting, DEVICE_NOTIFY_WINDOW_HANDLE);
    return handle_ != nullptr;
}

void DisplayPowerNotice::Unregister() {
    if (handle_ == nullptr) {
        return;
    }
    const auto unregisterNotice =
        LookUpSystemProcedure<UnregisterProc>("user32.dll", "UnregisterPowerSettingNotification");
    if (unregisterNotice != nullptr) {
        unregisterNotice(handle_);
    }
    handle_ = nullptr;
}

// The display's power settings as the system reports them to a window, stated here on their own
// so that the tests check the program's values against them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

// {6FE69556-704A-47A0-8F24-C28D936FDA47}, Windows 8 and later: 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayStateSetting = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
// {02731015-4510-4526-99E6-E5A17EBD1AEA}, Vista and 7: 0 off, 1 on.
constexpr GUID kMonitorPowerOnSetting = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

// A POWERBROADCAST_SETTING as the system lays it out: a 4-byte value after the header, of which
// dataLength bytes are declared.
inline std::vector<unsigned char> PowerSetting(const GUID& guid, DWORD value,
                                               DWORD dataLength = sizeof(DWORD)) {
    std::vector<unsigned char> bytes(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes.data());
    setting->PowerSetting = guid;
    setting->DataLength = dataLength;
    std::memcpy(setting->Data, &value, sizeof value);
    return bytes;
}

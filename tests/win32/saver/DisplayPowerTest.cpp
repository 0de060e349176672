#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "saver/DisplayPower.h"

namespace {

constexpr GUID kConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
constexpr GUID kMonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};
// The power source (mains or battery): a setting about something else.
constexpr GUID kPowerSource = {
    0x5D3E9A59, 0xE9D5, 0x4B00, {0xA6, 0xBD, 0xFF, 0x34, 0xFF, 0x51, 0x65, 0x48}};

// A POWERBROADCAST_SETTING as the system lays it out: the value's bytes follow the header.
std::vector<unsigned char> Setting(const GUID& guid, DWORD value, DWORD dataLength = 4) {
    std::vector<unsigned char> bytes(offsetof(POWERBROADCAST_SETTING, Data) + 4);
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes.data());
    setting->PowerSetting = guid;
    setting->DataLength = dataLength;
    std::memcpy(setting->Data, &value, sizeof value);
    return bytes;
}

// GetVersion's answer: major in the low byte, minor above it; the top bit marks 95/98/Me.
constexpr DWORD Version(DWORD major, DWORD minor, bool family9x = false) {
    return major | minor << 8 | (family9x ? 0x80000000u : 0u);
}

TEST(DisplayPowerSetting, ConsoleStateFromEightMonitorPowerOnVistaAndSevenNoneBefore) {
    struct Case {
        DWORD version;
        const GUID* setting;
    };
    for (const Case& c :
         {Case{Version(4, 10, true), nullptr}, Case{Version(4, 90, true), nullptr},
          Case{Version(4, 0), nullptr}, Case{Version(5, 0), nullptr}, Case{Version(5, 1), nullptr},
          Case{Version(5, 2), nullptr}, Case{Version(6, 0), &kMonitorPowerOn},
          Case{Version(6, 1), &kMonitorPowerOn}, Case{Version(6, 2), &kConsoleDisplayState},
          Case{Version(6, 3), &kConsoleDisplayState},
          Case{Version(10, 0), &kConsoleDisplayState}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        const GUID* setting = DisplayPowerSettingFor(c.version);
        if (c.setting == nullptr) {
            EXPECT_EQ(setting, nullptr);
        } else {
            ASSERT_NE(setting, nullptr);
            EXPECT_EQ(std::memcmp(setting, c.setting, sizeof(GUID)), 0);
        }
    }
}

TEST(DecodeDisplayPower, ReadsBothDisplaySettingsAndNothingElse) {
    struct Case {
        const char* what;
        WPARAM event;
        std::vector<unsigned char> setting;
        bool decoded;
        DisplayPower power;
    };
    const Case cases[] = {
        {"console off", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 0), true,
         DisplayPower::Off},
        {"console on", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 1), true,
         DisplayPower::On},
        {"console dimmed", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 2), true,
         DisplayPower::Dimmed},
        {"monitor off", PBT_POWERSETTINGCHANGE, Setting(kMonitorPowerOn, 0), true,
         DisplayPower::Off},
        {"monitor on", PBT_POWERSETTINGCHANGE, Setting(kMonitorPowerOn, 1), true, DisplayPower::On},
        {"monitor 2", PBT_POWERSETTINGCHANGE, Setting(kMonitorPowerOn, 2), false, {}},
        {"console 3", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 3), false, {}},
        {"no value", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 0, 0), false, {}},
        {"short value", PBT_POWERSETTINGCHANGE, Setting(kConsoleDisplayState, 0, 2), false, {}},
        {"power source", PBT_POWERSETTINGCHANGE, Setting(kPowerSource, 0), false, {}},
        {"suspend", PBT_APMSUSPEND, Setting(kConsoleDisplayState, 0), false, {}},
        {"resume", PBT_APMRESUMEAUTOMATIC, Setting(kConsoleDisplayState, 1), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left as it was unless decoded.
        const DisplayPower before = c.decoded ? DisplayPower::Dimmed : DisplayPower::Off;
        DisplayPower power = before;
        ASSERT_EQ(DecodeDisplayPower(c.event, reinterpret_cast<LPARAM>(c.setting.data()), power),
                  c.decoded);
        EXPECT_EQ(power, c.decoded ? c.power : before);
    }
    DisplayPower power = DisplayPower::On;
    EXPECT_FALSE(DecodeDisplayPower(PBT_POWERSETTINGCHANGE, 0, power));
}

// Wine has the functions (it never notifies): registration and its end, repeatable.
TEST(DisplayPowerNotice, RegistersAWindowAndUnregisters) {
    HWND window = CreateWindowExA(0, "STATIC", "power", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    {
        DisplayPowerNotice notice;
        EXPECT_FALSE(notice.Registered());
        EXPECT_TRUE(notice.Register(window));
        EXPECT_TRUE(notice.Registered());
        EXPECT_TRUE(notice.Register(window));
        notice.Unregister();
        EXPECT_FALSE(notice.Registered());
        notice.Unregister();
        EXPECT_TRUE(notice.Register(window));
    }
    DestroyWindow(window);
}

}  // namespace

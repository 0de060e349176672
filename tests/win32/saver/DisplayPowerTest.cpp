/*
 * Checks how the saver learns that the display went off, on or dim. The Windows version decides
 * which power setting to ask for, a window is registered for notices, and the power broadcast's
 * event and data are decoded into a DisplayPower. The first and last steps are tested with made-up
 * versions and messages, so no real display has to change state; registration uses a real window.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "saver/DisplayPower.h"
#include "tests/win32/support/PowerSettings.h"

namespace {

// The power source (mains or battery): a setting about something else.
constexpr GUID kPowerSource = {
    0x5D3E9A59, 0xE9D5, 0x4B00, {0xA6, 0xBD, 0xFF, 0x34, 0xFF, 0x51, 0x65, 0x48}};

// GetVersion's answer: major in the low byte, minor above it; the top bit marks 95/98/Me.
constexpr DWORD Version(DWORD major, DWORD minor, bool family9x = false) {
    // Version(4, 10, true) gives 0x80000A04 and Version(6, 1) gives 0x0106.
    return major | minor << 8 | (family9x ? 0x80000000u : 0u);
}

TEST(DisplayPowerSetting, ConsoleStateFromEightMonitorPowerOnVistaAndSevenNoneBefore) {
    struct Case {
        DWORD version;
        const GUID* setting;
    };
    // The raw numbers do not sort by age: 5.2 is 0x0205, above 6.0 at 0x0006, and 10.0 is 0x000A,
    // below 6.1 at 0x0106. Major and minor have to be taken apart before they are compared. A null
    // setting means the version has none to register for.
    for (const Case& c :
         {Case{Version(4, 10, true), nullptr}, Case{Version(4, 90, true), nullptr},
          Case{Version(4, 0), nullptr}, Case{Version(5, 0), nullptr}, Case{Version(5, 1), nullptr},
          Case{Version(5, 2), nullptr}, Case{Version(6, 0), &kMonitorPowerOnSetting},
          Case{Version(6, 1), &kMonitorPowerOnSetting},
          Case{Version(6, 2), &kConsoleDisplayStateSetting},
          Case{Version(6, 3), &kConsoleDisplayStateSetting},
          Case{Version(10, 0), &kConsoleDisplayStateSetting}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        const GUID* setting = DisplayPowerSettingFor(c.version);
        if (c.setting == nullptr) {
            EXPECT_EQ(setting, nullptr);
        } else {
            ASSERT_NE(setting, nullptr);
            // The contents are compared, not the addresses, so the function may return a pointer
            // to another copy of the same GUID.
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
    // The refused rows differ from a good one in a single respect. The power source row has a
    // valid size and value but another GUID, and the suspend row carries a complete console
    // setting under the wrong event. The number 2 means dimmed for the console setting and is
    // refused for the monitor one.
    const Case cases[] = {
        {"console off", PBT_POWERSETTINGCHANGE, PowerSetting(kConsoleDisplayStateSetting, 0), true,
         DisplayPower::Off},
        {"console on", PBT_POWERSETTINGCHANGE, PowerSetting(kConsoleDisplayStateSetting, 1), true,
         DisplayPower::On},
        {"console dimmed", PBT_POWERSETTINGCHANGE, PowerSetting(kConsoleDisplayStateSetting, 2),
         true, DisplayPower::Dimmed},
        {"monitor off", PBT_POWERSETTINGCHANGE, PowerSetting(kMonitorPowerOnSetting, 0), true,
         DisplayPower::Off},
        {"monitor on", PBT_POWERSETTINGCHANGE, PowerSetting(kMonitorPowerOnSetting, 1), true,
         DisplayPower::On},
        {"monitor 2", PBT_POWERSETTINGCHANGE, PowerSetting(kMonitorPowerOnSetting, 2), false, {}},
        {"console 3",
         PBT_POWERSETTINGCHANGE,
         PowerSetting(kConsoleDisplayStateSetting, 3),
         false,
         {}},
        {"no value",
         PBT_POWERSETTINGCHANGE,
         PowerSetting(kConsoleDisplayStateSetting, 0, 0),
         false,
         {}},
        {"short value",
         PBT_POWERSETTINGCHANGE,
         PowerSetting(kConsoleDisplayStateSetting, 0, 2),
         false,
         {}},
        {"power source", PBT_POWERSETTINGCHANGE, PowerSetting(kPowerSource, 0), false, {}},
        {"suspend", PBT_APMSUSPEND, PowerSetting(kConsoleDisplayStateSetting, 0), false, {}},
        {"resume", PBT_APMRESUMEAUTOMATIC, PowerSetting(kConsoleDisplayStateSetting, 1), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left as it was unless decoded.
        const DisplayPower before = c.decoded ? DisplayPower::Dimmed : DisplayPower::Off;
        DisplayPower power = before;
        // The setting's bytes belong to the case, so the pointer passed as LPARAM stays valid
        // during the call. A wrong result here ends the whole test, leaving later cases unrun; the
        // trace names the case.
        ASSERT_EQ(DecodeDisplayPower(c.event, reinterpret_cast<LPARAM>(c.setting.data()), power),
                  c.decoded);
        EXPECT_EQ(power, c.decoded ? c.power : before);
    }
    DisplayPower power = DisplayPower::On;
    // The event is the right one but the data pointer is null, so the pointer has to be checked
    // before the GUID is read.
    EXPECT_FALSE(DecodeDisplayPower(PBT_POWERSETTINGCHANGE, 0, power));
}

// Wine has the functions (it never notifies): registration and its end, repeatable.
TEST(DisplayPowerNotice, RegistersAWindowAndUnregisters) {
    HWND window = CreateWindowExA(0, "STATIC", "power", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    {
        // The inner scope ends the notice before the window is destroyed. As the last call
        // registers again, the notice is destroyed while registered and its window still exists.
        DisplayPowerNotice notice;
        EXPECT_FALSE(notice.Registered());
        EXPECT_TRUE(notice.Register(window));
        EXPECT_TRUE(notice.Registered());
        // Registering while already registered succeeds too, so callers need not ask Registered
        // first.
        EXPECT_TRUE(notice.Register(window));
        notice.Unregister();
        EXPECT_FALSE(notice.Registered());
        // A second Unregister has nothing left to end and must not prevent a later Register.
        notice.Unregister();
        EXPECT_TRUE(notice.Register(window));
    }
    DestroyWindow(window);
}

}  // namespace

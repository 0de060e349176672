#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "background/BackgroundSources.h"
#include "background/FitBackground.h"
#include "background/MonitorLayout.h"
#include "background/SourceOrder.h"
#include "effects/RandomGenerator.h"
#include "raster/BlendKernel.h"
#include "raster/ConversionKernel.h"
#include "saver/SaverSession.h"
#include "saver/ScreenSaverProc.h"
#include "saver/framework/ScreenSaverFramework.h"
#include "settings/SaverSettings.h"
#include "tests/win32/background/PictureFiles.h"
#include "tests/win32/background/ProcessResources.h"
#include "tests/win32/support/PowerSettings.h"
#include "tests/win32/support/WindowPixels.h"
#include "water/WaterField.h"

namespace {

constexpr char kProcClass[] = "TarnwickTestSaverProc";
constexpr char kPlainClass[] = "TarnwickTestPlain";
constexpr COLORREF kPainted = RGB(0x20, 0xC0, 0x40);
// The background picture of these sessions: one colour, exact in RGB565, but for one pixel of
// another at (15, 0), which no check looks at. A picture of one colour alone would pass to the
// next source, since water over it shows nothing.
constexpr std::uint16_t kPictureWord = 0x3A6B;
constexpr std::uint16_t kOtherPictureWord = 0x3A6A;

void StoreNumber(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void StoreText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

void RegisterClasses() {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSA saverClass{};
    saverClass.lpfnWndProc = ScreenSaverProc;
    saverClass.hInstance = GetModuleHandleA(nullptr);
    saverClass.lpszClassName = kProcClass;
    ASSERT_NE(RegisterClassA(&saverClass), 0);
    WNDCLASSA plainClass{};
    plainClass.lpfnWndProc = DefWindowProcA;
    plainClass.hInstance = GetModuleHandleA(nullptr);
    plainClass.lpszClassName = kPlainClass;
    ASSERT_NE(RegisterClassA(&plainClass), 0);
    registered = true;
}

// Start returns at once and the window's picture timer then waits for the decoded picture: its
// ticks alone are delivered until that wait is over (the picture in, as it is at once for these
// small pictures, and the water's timers started).
void AwaitFirstPicture(HWND window) {
    const DWORD deadline = GetTickCount() + 10000;
    for (SaverSession* session = ActiveSession();
         session != nullptr && session->window == window && session->pictureTimerId != 0 &&
         GetTickCount() < deadline;
         Sleep(2)) {
        MSG message;
        while (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            if (message.wParam == kPictureTimerId) {
                DispatchMessageA(&message);
            }
        }
    }
}

// A visible popup whose client area is exactly the rectangle, in screen coordinates; a saver
// window once its picture is in, unless starting (its start just returned).
HWND MakeWindow(const char* className, const RECT& client, bool starting = false) {
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, className, "test", WS_POPUP | WS_VISIBLE, client.left,
                        client.top, client.right - client.left, client.bottom - client.top, nullptr,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!starting) {
        AwaitFirstPicture(window);
    }
    return window;
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM monitors) {
    reinterpret_cast<std::vector<RECT>*>(monitors)->push_back(*rect);
    return TRUE;
}

std::vector<RECT> Monitors() {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Takes every WM_TIMER of the window off the queue for a while and returns the ids seen.
std::set<WPARAM> TimerIdsWithin(HWND window, DWORD milliseconds) {
    std::set<WPARAM> seen;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            seen.insert(message.wParam);
        }
        Sleep(5);
    }
    return seen;
}

// Takes every WM_TIMER of the window off the queue until both of the water's timers have come
// (a busy machine may hold this thread back past their periods), or for 10 s; the ids seen.
std::set<WPARAM> WaterTimerIds(HWND window) {
    const std::set<WPARAM> water{kFrameTimerId, kDropTimerId};
    std::set<WPARAM> seen;
    for (const DWORD start = GetTickCount();
         !std::includes(seen.begin(), seen.end(), water.begin(), water.end()) &&
         GetTickCount() - start < 10000;) {
        const std::set<WPARAM> more = TimerIdsWithin(window, 20);
        seen.insert(more.begin(), more.end());
    }
    return seen;
}

std::uint16_t WordAt(HWND window, int x, int y) {
    const COLORREF colour = PixelAt(window, x, y);
    return Rgb565({GetRValue(colour), GetGValue(colour), GetBValue(colour)});
}

// Delivers the display's power state to the window as the system does on Windows 8 and later.
void SendDisplayPower(HWND window, DWORD state) {
    std::vector<unsigned char> setting = PowerSetting(kConsoleDisplayStateSetting, state);
    SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(setting.data()));
}
constexpr DWORD kDisplayOff = 0;
constexpr DWORD kDisplayOn = 1;
constexpr DWORD kDisplayDimmed = 2;

std::vector<std::uint8_t> Raster(const Surface& surface) {
    return {surface.pixels, surface.pixels + surface.stride * surface.height};
}

// The surface's pixels as the presenter shows them, 0x00RRGGBB.
std::vector<std::uint32_t> Expanded(const Surface& surface) {
    std::vector<std::uint32_t> pixels;
    for (int row = 0; row < surface.height; ++row) {
        for (int column = 0; column < surface.width; ++column) {
            pixels.push_back(XrgbFromRgb565(surface.Row(row)[column]));
        }
    }
    return pixels;
}

// The session's last frame as shown: the section where the pass draws into it, otherwise the
// output surface.
std::vector<std::uint32_t> ShownFrame(const SaverSession& session) {
    const std::uint32_t* section = session.presenter.SectionPixels();
    if (session.xrgbBackground.pixels == nullptr || section == nullptr) {
        return Expanded(session.outputSurface);
    }
    return {section, section + session.fieldWidth * session.fieldHeight};
}

class ScreenSaverProcTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterClasses();
        // The framework's closing on input belongs to full-screen runs; these windows must not
        // close when the test process changes activation.
        fChildPreview = TRUE;
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
        picturePath_ = scratch_.Path() + "plain.bmp";
        WriteBytes(
            picturePath_, BmpBytes(16, 16, [](std::int32_t column, std::int32_t row) {
                return ExpandRgb565(column == 15 && row == 0 ? kOtherPictureWord : kPictureWord);
            }));
        StoreNumber("Snapshot", 0);
        StoreNumber("Wallpaper", 0);
        StoreText("BG File Name", picturePath_);
    }
    void TearDown() override {
        for (HWND window : windows_) {
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
        fChildPreview = FALSE;
        EXPECT_EQ(ActiveSession(), nullptr);
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
    }
    HWND Make(const char* className, int width, int height) {
        return MakeAt(className, {0, 0, width, height});
    }
    HWND MakeAt(const char* className, const RECT& client, bool starting = false) {
        HWND window = MakeWindow(className, client, starting);
        windows_.push_back(window);
        return window;
    }
    std::vector<HWND> windows_;
    ScratchFolder scratch_;
    std::string picturePath_;
};

TEST_F(ScreenSaverProcTest, OneSessionPerProcessASecondCreateIsIgnored) {
    HWND window = Make(kProcClass, 320, 200);
    ASSERT_NE(window, nullptr);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->window, window);
    SendMessageA(window, WM_CREATE, 0, 0);
    EXPECT_EQ(ActiveSession(), session);
    // A second saver window in the same process finds the session and leaves it alone.
    HWND second = Make(kProcClass, 100, 100);
    EXPECT_EQ(ActiveSession(), session);
    EXPECT_EQ(session->window, window);
    DestroyWindow(second);
    // That window's WM_DESTROY stops the one session, whichever window it came from.
    EXPECT_EQ(ActiveSession(), nullptr);
}

TEST_F(ScreenSaverProcTest, StartMeasuresTheScreenAndRoundsTheFieldWidth) {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int screenWidth = GetDeviceCaps(display, HORZRES);
    const int screenHeight = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    struct Case {
        int clientWidth, clientHeight, fieldWidth;
    };
    for (const Case& c :
         {Case{1366, 120, 1368}, Case{1024, 64, 1024}, Case{153, 7, 156}, Case{1, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << " x " << c.clientHeight);
        HWND window = Make(kProcClass, c.clientWidth, c.clientHeight);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->screenWidth, screenWidth);
        EXPECT_EQ(session->screenHeight, screenHeight);
        EXPECT_EQ(session->fieldWidth, c.fieldWidth);
        EXPECT_EQ(session->fieldHeight, c.clientHeight);
        for (const Surface* surface : {&session->outputSurface, &session->backgroundSurface,
                                       &session->waterSurfaceA, &session->waterSurfaceB}) {
            EXPECT_EQ(surface->width, c.fieldWidth);
            EXPECT_EQ(surface->height, c.clientHeight);
            ASSERT_NE(surface->pixels, nullptr);
        }
        // The picture fills the background and the output; the water starts flat.
        for (const Surface* surface : {&session->outputSurface, &session->backgroundSurface}) {
            EXPECT_EQ(surface->Row(0)[0], kPictureWord);
            EXPECT_EQ(surface->Row(c.clientHeight - 1)[c.fieldWidth - 1], kPictureWord);
        }
        EXPECT_EQ(session->waterSurfaceA.Row(c.clientHeight - 1)[c.fieldWidth - 1], 0);
        EXPECT_EQ(session->waterSurfaceB.Row(0)[0], 0);
        DestroyWindow(window);
        EXPECT_EQ(ActiveSession(), nullptr);
    }
}

TEST_F(ScreenSaverProcTest, BothTimersTickAfterStart) {
    HWND window = Make(kProcClass, 64, 48);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->frameTimerId, kFrameTimerId);
    EXPECT_EQ(session->dropTimerId, kDropTimerId);
    EXPECT_EQ(WaterTimerIds(window), (std::set<WPARAM>{kFrameTimerId, kDropTimerId}));
}

TEST_F(ScreenSaverProcTest, FrameTimerPresentsOtherIdsDoNot) {
    HWND window = Make(kProcClass, 40, 30);
    ASSERT_NE(ActiveSession(), nullptr);
    TimerIdsWithin(window, 60);  // drain, so only the messages sent below reach the procedure
    PaintClient(window, kPainted);
    ASSERT_EQ(PixelAt(window, 20, 15), kPainted);

    for (WPARAM id : {WPARAM{0}, WPARAM{3}, WPARAM{7}, WPARAM{0x7FFF}, WPARAM{kDropTimerId}}) {
        SendMessageA(window, WM_TIMER, id, 0);
        EXPECT_EQ(PixelAt(window, 20, 15), kPainted) << "timer id " << id;
    }
    // The background counts as erased without anything being drawn.
    HDC dc = GetDC(window);
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(window, dc);
    EXPECT_EQ(PixelAt(window, 20, 15), kPainted);

    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(WordAt(window, 0, 0), kPictureWord);
    EXPECT_EQ(WordAt(window, 39, 29), kPictureWord);
}

// Still water: after the first frame nothing changes and nothing is drawn, until something drew
// over the window and the system asks for a repaint.
TEST_F(ScreenSaverProcTest, RepaintRequestsPaintTheOutputAgainAndValidate) {
    StoreNumber("Tarnwick Style", 0);
    HWND window = Make(kProcClass, 40, 30);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->presenter.HasSection());
    TimerIdsWithin(window, 60);
    // Before the first frame a repaint leaves what lay beneath.
    PaintClient(window, kPainted);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(PixelAt(window, 20, 15), kPainted);

    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(WordAt(window, 20, 15), kPictureWord);
    PaintClient(window, kPainted);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(PixelAt(window, 20, 15), kPainted);

    const RECT part{10, 5, 30, 20};
    InvalidateRect(window, &part, FALSE);
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(WordAt(window, 20, 15), kPictureWord);
    EXPECT_EQ(WordAt(window, 10, 5), kPictureWord);
    EXPECT_EQ(PixelAt(window, 9, 5), kPainted);
    EXPECT_EQ(PixelAt(window, 30, 15), kPainted);
}

TEST_F(ScreenSaverProcTest, AWindowShorterThanTheScreenRunsTheRingsAloneOnOneThread) {
    StoreNumber("Tarnwick Style", 3);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int screenHeight = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    struct Case {
        int clientWidth, clientHeight;
        std::uint32_t effectMask;
    };
    for (const Case& c : {Case{152, 112, FancyEffect}, Case{64, screenHeight - 1, FancyEffect},
                          Case{64, screenHeight, 3u}, Case{200, screenHeight + 20, 3u}}) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << " x " << c.clientHeight);
        HWND window = Make(kProcClass, c.clientWidth, c.clientHeight);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->fieldHeight, c.clientHeight);
        EXPECT_EQ(session->settings.effectMask, c.effectMask);
        // The preview's frames run on the window's thread alone.
        EXPECT_EQ(session->workers.Threads(),
                  c.effectMask == FancyEffect ? 1 : PoolThreadsForProcess());
        DestroyWindow(window);
    }
}

// "The screen" is the window's own monitor: a window that fills any one monitor is the saver,
// one a row shorter than its monitor is the preview, whichever monitor is taller or the primary;
// the window over every monitor is the saver. Run again on two-monitor layouts by the e2e tests.
TEST_F(ScreenSaverProcTest, EveryMonitorTellsThePreviewFromTheFullScreen) {
    StoreNumber("Tarnwick Style", 3);
    struct Case {
        RECT client;
        std::uint32_t effectMask;
    };
    std::vector<Case> cases{{VirtualScreen(), 3u}};
    for (const RECT& monitor : Monitors()) {
        cases.push_back({monitor, 3u});
        cases.push_back(
            {{monitor.left, monitor.top, monitor.right, monitor.bottom - 1}, FancyEffect});
        cases.push_back(
            {{monitor.left + 10, monitor.top + 10, monitor.left + 162, monitor.top + 122},
             FancyEffect});
    }
    ASSERT_GE(cases.size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.client.left << ", " << c.client.top << ")-("
                                        << c.client.right << ", " << c.client.bottom << ")");
        HWND window = MakeAt(kProcClass, c.client);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->fieldHeight, c.client.bottom - c.client.top);
        EXPECT_EQ(session->settings.effectMask, c.effectMask);
        DestroyWindow(window);
    }
}

// The window over every monitor shows the picture fitted to each monitor as a single monitor of
// that size would show it, and black where no monitor is. On one monitor: the single fit.
TEST_F(ScreenSaverProcTest, AWindowOverEveryMonitorFitsThePictureToEachOne) {
    WriteBytes(picturePath_, BmpBytes(64, 48, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    Surface picture;
    ASSERT_TRUE(LoadPictureFile(picture, picturePath_.c_str()));
    const RECT screen = VirtualScreen();
    HWND window = MakeAt(kProcClass, screen);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    const Surface& background = session->backgroundSurface;
    ASSERT_EQ(background.width, FieldWidthFor(screen.right - screen.left));
    ASSERT_EQ(background.height, screen.bottom - screen.top);

    std::vector<bool> onAMonitor(static_cast<std::size_t>(background.width * background.height));
    for (const RECT& monitor : Monitors()) {
        // In field pixels; the rounding columns belong to the monitor on the right edge.
        const RECT part{
            monitor.left - screen.left, monitor.top - screen.top,
            monitor.right == screen.right ? background.width : monitor.right - screen.left,
            monitor.bottom - screen.top};
        SCOPED_TRACE(testing::Message() << "part (" << part.left << ", " << part.top << ")-("
                                        << part.right << ", " << part.bottom << ")");
        Surface single;
        Surface singleOutput;
        ASSERT_TRUE(FitBackground(picture, single, singleOutput, part.right - part.left,
                                  part.bottom - part.top));
        for (std::int32_t row = 0; row < single.height; ++row) {
            for (std::int32_t column = 0; column < single.width; ++column) {
                ASSERT_EQ(background.Row(part.top + row)[part.left + column],
                          single.Row(row)[column])
                    << column << ", " << row;
                onAMonitor[static_cast<std::size_t>((part.top + row) * background.width +
                                                    part.left + column)] = true;
            }
        }
    }
    for (std::int32_t row = 0; row < background.height; ++row) {
        for (std::int32_t column = 0; column < background.width; ++column) {
            if (!onAMonitor[static_cast<std::size_t>(row * background.width + column)]) {
                ASSERT_EQ(background.Row(row)[column], 0) << "outside: " << column << ", " << row;
            }
        }
    }
    DestroyWindow(window);
}

// "Main Monitor Only": over every monitor the field is the main monitor's part of the window,
// the picture fitted to it alone and the water moving there; the rest turns black with the first
// frame and is drawn again only when the system asks, or after a display change. On one monitor
// the field is the whole window, as without it. Run again on two-monitor layouts by the e2e tests.
TEST_F(ScreenSaverProcTest, MainMonitorOnlyRunsTheWaterThereAndLeavesTheOtherMonitorsBlack) {
    WriteBytes(picturePath_, BmpBytes(64, 48, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    StoreNumber("Main Monitor Only", 1);
    StoreNumber("Sound Effects", 0);
    StoreNumber("Tarnwick Style", 7);
    Surface picture;
    ASSERT_TRUE(LoadPictureFile(picture, picturePath_.c_str()));
    const RECT screen = VirtualScreen();
    MONITORINFO primary{};
    primary.cbSize = sizeof(primary);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    // In client pixels.
    const RECT part{primary.rcMonitor.left - screen.left, primary.rcMonitor.top - screen.top,
                    primary.rcMonitor.right - screen.left, primary.rcMonitor.bottom - screen.top};
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;

    HWND window = MakeAt(kProcClass, screen);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->settings.effectMask, 7u);
    // The main monitor shows the frame from the field's corner at the part's corner (or, with
    // framePainted false, the frame where it was drawn and the painted colour elsewhere); the
    // rest of the window shows beside. Returns how many pixels shown differ from the background.
    constexpr std::uint32_t kPaintedXrgb = 0x20C040;
    const auto expectShown = [&](const char* when, bool framePainted, std::uint32_t beside) {
        SCOPED_TRACE(when);
        const std::vector<std::uint32_t> shown = ClientXrgb(window);
        const std::vector<std::uint32_t> frame = ShownFrame(*session);
        const std::vector<std::uint32_t> unmoved = Expanded(session->backgroundSurface);
        int moved = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const std::uint32_t pixel = shown[static_cast<std::size_t>(row * width + column)];
                if (column < part.left || column >= part.right || row < part.top ||
                    row >= part.bottom) {
                    EXPECT_EQ(pixel, beside)
                        << "beside the main monitor: " << column << ", " << row;
                    if (pixel != beside) {
                        return moved;
                    }
                    continue;
                }
                const std::size_t at = static_cast<std::size_t>(
                    (row - part.top) * session->fieldWidth + column - part.left);
                if (framePainted || pixel != kPaintedXrgb) {
                    EXPECT_EQ(pixel, frame[at]) << column << ", " << row;
                    if (pixel != frame[at]) {
                        return moved;
                    }
                    moved += frame[at] != unmoved[at];
                }
            }
        }
        return moved;
    };
    for (const char* layout : {"at start", "after a display change"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(session->fieldWidth, FieldWidthFor(part.right - part.left));
        ASSERT_EQ(session->fieldHeight, part.bottom - part.top);
        Surface single;
        Surface singleOutput;
        ASSERT_TRUE(FitBackground(picture, single, singleOutput, session->fieldWidth,
                                  session->fieldHeight));
        ASSERT_EQ(Raster(session->backgroundSurface), Raster(single));

        TimerIdsWithin(window, 60);
        PaintClient(window, kPainted);
        SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
        expectShown("first frame", true, 0);
        // The drops fall on the main monitor alone, and frames draw only what changed there.
        PaintClient(window, kPainted);
        for (int tick = 0; tick < 50; ++tick) {
            SendMessageA(window, WM_TIMER, kDropTimerId, 0);
            if (tick % 5 == 4) {
                SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
            }
        }
        EXPECT_GT(expectShown("frames", false, kPaintedXrgb), 0) << "the water does not move";
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        expectShown("repainted", true, 0);
        session->OnDisplayChange();
    }
    DestroyWindow(window);
}

// A picture file that is gone, or shows one colour, gives way to a picture the water shows on
// (the snapshot or the built-in picture), and the session runs and draws it.
TEST_F(ScreenSaverProcTest, WithoutAPictureTheSessionFallsBackAndDraws) {
    const std::string plain = scratch_.Path() + "flat.bmp";
    WriteBytes(plain, BmpBytes(8, 8, [](std::int32_t, std::int32_t) {
                   return ExpandRgb565(kPictureWord);
               }));
    for (const std::string& path : {scratch_.Path() + "missing.bmp", plain}) {
        SCOPED_TRACE(path);
        StoreText("BG File Name", path);
        HWND window = Make(kProcClass, 40, 30);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->frameTimerId, kFrameTimerId);
        EXPECT_EQ(session->dropTimerId, kDropTimerId);
        ASSERT_NE(session->backgroundSurface.pixels, nullptr);
        EXPECT_FALSE(IsSingleColour(session->backgroundSurface));
        TimerIdsWithin(window, 60);
        PaintClient(window, kPainted);
        SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
        // Flat water: the frame is the background.
        for (const POINT& at : {POINT{0, 0}, POINT{20, 15}, POINT{39, 29}}) {
            EXPECT_EQ(WordAt(window, at.x, at.y), session->backgroundSurface.Row(at.y)[at.x])
                << at.x << ", " << at.y;
        }
        DestroyWindow(window);
    }
}

TEST_F(ScreenSaverProcTest, DestroyStopsTheSessionAndItsTimers) {
    HWND window = Make(kProcClass, 64, 48);
    ASSERT_NE(ActiveSession(), nullptr);
    // WM_DESTROY on a window that stays alive, so its timers can still be asked about.
    SendMessageA(window, WM_DESTROY, 0, 0);
    EXPECT_EQ(ActiveSession(), nullptr);
    EXPECT_FALSE(KillTimer(window, kFrameTimerId));
    EXPECT_FALSE(KillTimer(window, kDropTimerId));
    Sleep(80);
    EXPECT_TRUE(TimerIdsWithin(window, 100).empty());
    // WM_DESTROY without a session only passes on; timers are ignored without one.
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    SendMessageA(window, WM_DESTROY, 0, 0);
    EXPECT_EQ(ActiveSession(), nullptr);
}

TEST_F(ScreenSaverProcTest, StopKillsBothTimersAndReleasesEverySurface) {
    HWND window = Make(kPlainClass, 96, 40);
    SaverSession session(window);
    session.Start();
    // The water's timers start once the picture is in (at once for this small one).
    for (const DWORD deadline = GetTickCount() + 10000;
         session.pictureTimerId != 0 && GetTickCount() < deadline; Sleep(5)) {
        session.OnTimer(kPictureTimerId);
    }
    ASSERT_EQ(session.frameTimerId, kFrameTimerId);
    ASSERT_EQ(session.dropTimerId, kDropTimerId);
    ASSERT_TRUE(session.presenter.HasSection());
    session.Stop();
    EXPECT_FALSE(session.presenter.HasSection());
    EXPECT_EQ(session.frameTimerId, 0u);
    EXPECT_EQ(session.dropTimerId, 0u);
    for (const Surface* surface : {&session.outputSurface, &session.backgroundSurface,
                                   &session.waterSurfaceA, &session.waterSurfaceB}) {
        EXPECT_EQ(surface->pixels, nullptr);
        EXPECT_EQ(surface->width, 0);
        EXPECT_EQ(surface->stride, 0);
    }
    EXPECT_FALSE(KillTimer(window, kFrameTimerId));
    EXPECT_FALSE(KillTimer(window, kDropTimerId));
    EXPECT_TRUE(TimerIdsWithin(window, 100).empty());

    // Stopped while it waits for its picture (a large one): that timer goes too, and the decode
    // is let go of at once, to finish alone after the session is gone.
    WriteBytes(picturePath_, TwoColourBmpBytes(8192, 4097));
    {
        SaverSession waiting(window);
        waiting.Start();
        ASSERT_EQ(waiting.pictureTimerId, kPictureTimerId);
        EXPECT_EQ(waiting.frameTimerId, 0u);
        waiting.Stop();
        EXPECT_FALSE(KillTimer(window, kPictureTimerId));
        EXPECT_FALSE(waiting.pictureDecode.Pending());
    }
    const DWORD deadline = GetTickCount() + 30000;
    while (BackgroundDecode::AnyRunning() && GetTickCount() < deadline) {
        Sleep(10);
    }
    EXPECT_FALSE(BackgroundDecode::AnyRunning());
}

TEST_F(ScreenSaverProcTest, EmptyClientAreaRunsTicksWithoutDrawing) {
    HWND window = Make(kProcClass, 0, 0);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->fieldWidth, 0);
    EXPECT_EQ(session->fieldHeight, 0);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    DestroyWindow(window);
    EXPECT_EQ(ActiveSession(), nullptr);
}

// A short soak: many frame and drop ticks with all three effects hold no platform objects.
// Sounds stay off: the platform's player keeps threads of its own once it has played.
TEST_F(ScreenSaverProcTest, TicksLeaveNoPlatformObjectsBehind) {
    StoreNumber("Sound Effects", 0);
    StoreNumber("Tarnwick Style", 7);
    // As tall as the screen, so the preview rule keeps all three effects.
    HWND window = Make(kProcClass, 320, GetSystemMetrics(SM_CYSCREEN));
    ASSERT_NE(ActiveSession(), nullptr);
    for (int tick = 0; tick < 20; ++tick) {  // first use of each path allocates for good
        SendMessageA(window, WM_TIMER, kDropTimerId, 0);
        SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    }
    const ProcessResources before = CountProcessResources();
    for (int tick = 0; tick < 1000; ++tick) {
        SendMessageA(window, WM_TIMER, kDropTimerId, 0);
        if (tick % 5 == 0) {
            SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
        }
    }
    EXPECT_EQ(CountProcessResources(), before);
}

// What the display settings' preview shows: the rings move the water over the picture. (Wine
// draws a child window of another process nowhere, so this is seen in-process.)
TEST_F(ScreenSaverProcTest, APreviewSizedWindowShowsMovingWater) {
    WriteBytes(picturePath_, BmpBytes(152, 112, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    StoreNumber("Tarnwick Style", 7);
    HWND window = Make(kProcClass, 152, 112);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->settings.effectMask, FancyEffect);
    auto frame = [&] {
        std::vector<std::uint16_t> words;
        for (int y = 0; y < 112; ++y) {
            for (int x = 0; x < 152; ++x) {
                words.push_back(WordAt(window, x, y));
            }
        }
        return words;
    };
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    const std::vector<std::uint16_t> plain = frame();
    std::vector<std::vector<std::uint16_t>> frames;
    for (int shown = 0; shown < 3; ++shown) {
        for (int tick = 0; tick < 25; ++tick) {
            SendMessageA(window, WM_TIMER, kDropTimerId, 0);
            if (tick % 5 == 4) {
                SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
            }
        }
        frames.push_back(frame());
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NE(frames[i], plain) << "frame " << i << " shows flat water";
        if (i > 0) {
            EXPECT_NE(frames[i], frames[i - 1]) << "frames " << i - 1 << " and " << i;
        }
    }
}

// While the display is off nothing runs: no timer, no drop, no pass, no present, no draw for a
// sound; dimmed it still shows, so everything goes on.
TEST_F(ScreenSaverProcTest, WhileTheDisplayIsOffNoTickRunsAndDimmedGoesOn) {
    StoreNumber("Tarnwick Style", 7);
    StoreNumber("Sound Effects", 0);
    HWND window = Make(kProcClass, 96, GetSystemMetrics(SM_CYSCREEN));
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->settings.effectMask, 7u);
    EXPECT_TRUE(session->displayPowerNotice.Registered());
    for (int tick = 0; tick < 10; ++tick) {
        SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    }
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);

    SendDisplayPower(window, kDisplayDimmed);
    EXPECT_EQ(WaterTimerIds(window), (std::set<WPARAM>{kFrameTimerId, kDropTimerId}));
    const std::uint64_t draws = RandomDrawCount();
    SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    EXPECT_GT(RandomDrawCount(), draws) << "the rain draws in every drop tick";

    SendDisplayPower(window, kDisplayOff);
    EXPECT_EQ(session->frameTimerId, 0u);
    EXPECT_EQ(session->dropTimerId, 0u);
    EXPECT_FALSE(KillTimer(window, kFrameTimerId));
    EXPECT_FALSE(KillTimer(window, kDropTimerId));
    EXPECT_TRUE(TimerIdsWithin(window, 200).empty());
    const std::vector<std::uint8_t> heightsA = Raster(session->waterSurfaceA);
    const std::vector<std::uint8_t> heightsB = Raster(session->waterSurfaceB);
    const std::vector<std::uint32_t> shown = ShownFrame(*session);
    const std::uint64_t asleep = RandomDrawCount();
    PaintClient(window, kPainted);
    for (int tick = 0; tick < 10; ++tick) {
        SendMessageA(window, WM_TIMER, kDropTimerId, 0);
        SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    }
    SendDisplayPower(window, kDisplayOff);
    EXPECT_EQ(RandomDrawCount(), asleep);
    EXPECT_EQ(Raster(session->waterSurfaceA), heightsA);
    EXPECT_EQ(Raster(session->waterSurfaceB), heightsB);
    EXPECT_EQ(ShownFrame(*session), shown);
    EXPECT_EQ(PixelAt(window, 40, 40), kPainted);

    // Back on: the timers run again over the water as it stood.
    SendDisplayPower(window, kDisplayOn);
    EXPECT_EQ(session->frameTimerId, kFrameTimerId);
    EXPECT_EQ(session->dropTimerId, kDropTimerId);
    EXPECT_EQ(Raster(session->waterSurfaceA), heightsA);
    EXPECT_EQ(Raster(session->waterSurfaceB), heightsB);
    EXPECT_EQ(WaterTimerIds(window), (std::set<WPARAM>{kFrameTimerId, kDropTimerId}));
    SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    EXPECT_GT(RandomDrawCount(), asleep);
    DestroyWindow(window);
    EXPECT_EQ(ActiveSession(), nullptr);
}

// Every field's frames, a common screen's as a large one's, the pass draws into the section
// itself, and the window shows the session's frame.
TEST_F(ScreenSaverProcTest, TheFrameShowsWhatThePassDrewIntoTheSection) {
    WriteBytes(picturePath_, BmpBytes(64, 48, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    StoreNumber("Sound Effects", 0);
    for (const SIZE size : {SIZE{2048, 2048}, SIZE{1366, 768}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        HWND window = Make(kProcClass, size.cx, size.cy);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        EXPECT_NE(session->xrgbBackground.pixels, nullptr);
        for (int tick = 0; tick < 25; ++tick) {
            SendMessageA(window, WM_TIMER, kDropTimerId, 0);
            if (tick % 5 == 4) {
                SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
            }
        }
        const std::vector<std::uint32_t> frame = ShownFrame(*session);
        EXPECT_NE(frame, Expanded(session->backgroundSurface)) << "the water does not move";
        // The part of the window on the screen shows the frame.
        const std::vector<std::uint32_t> shown = ClientXrgb(window);
        const int columns = std::min<int>(size.cx, GetSystemMetrics(SM_CXSCREEN));
        const int rows = std::min<int>(size.cy, GetSystemMetrics(SM_CYSCREEN));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const std::uint32_t expected =
                    frame[static_cast<std::size_t>(row * session->fieldWidth + column)];
                const std::uint32_t pixel = shown[static_cast<std::size_t>(row * size.cx + column)];
                ASSERT_EQ(pixel, expected) << column << ", " << row;
            }
        }
        DestroyWindow(window);
        ASSERT_EQ(ActiveSession(), nullptr);
    }
}

// Still water presents nothing after its first frame; the first frame after the display comes
// back draws the whole window, whatever the screen showed while it was dark.
TEST_F(ScreenSaverProcTest, TheFirstFrameAfterTheDisplayComesBackDrawsTheWholeWindow) {
    StoreNumber("Tarnwick Style", 0);
    HWND window = Make(kProcClass, 40, 30);
    ASSERT_NE(ActiveSession(), nullptr);
    TimerIdsWithin(window, 60);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    ASSERT_EQ(WordAt(window, 20, 15), kPictureWord);
    PaintClient(window, kPainted);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    ASSERT_EQ(PixelAt(window, 20, 15), kPainted);

    SendDisplayPower(window, kDisplayOff);
    SendDisplayPower(window, kDisplayOn);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(WordAt(window, 0, 0), kPictureWord);
    EXPECT_EQ(WordAt(window, 20, 15), kPictureWord);
    EXPECT_EQ(WordAt(window, 39, 29), kPictureWord);
}

// A session that never started (a window too large for memory) has nothing to run when the
// display comes back.
TEST_F(ScreenSaverProcTest, AnIdleSessionStaysIdleWhenTheDisplayComesBack) {
    HWND window = Make(kProcClass, 30000, 30000);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    SendDisplayPower(window, kDisplayOff);
    SendDisplayPower(window, kDisplayOn);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    EXPECT_EQ(session->frameTimerId, 0u);
    EXPECT_EQ(session->dropTimerId, 0u);
    EXPECT_TRUE(TimerIdsWithin(window, 120).empty());
}

// The full-screen window, moved over a new screen by the framework, starts its water again at
// the new size over the picture it started with, fitted as at start. The preview keeps no
// picture and ignores the change.
TEST_F(ScreenSaverProcTest, ADisplayChangeRestartsTheWaterAtTheWindowsNewSize) {
    WriteBytes(picturePath_, BmpBytes(64, 48, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    Surface picture;
    ASSERT_TRUE(LoadPictureFile(picture, picturePath_.c_str()));
    StoreNumber("Tarnwick Style", 7);
    StoreNumber("Sound Effects", 0);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND window = Make(kProcClass, 301, screenHeight);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->startPicture.width, 64);
    const std::uint8_t* kept = session->startPicture.pixels;
    for (int tick = 0; tick < 20; ++tick) {
        SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    }
    // The file goes: the change fits what was obtained at start.
    DeleteFileA(picturePath_.c_str());

    struct Case {
        int width, height;
        bool displayOff;
    };
    for (const Case& c : {Case{517, screenHeight, false}, Case{200, screenHeight + 40, true},
                          Case{301, screenHeight, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        if (c.displayOff) {
            SendDisplayPower(window, kDisplayOff);
        }
        SetWindowPos(window, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(c.width, c.height));
        ASSERT_EQ(session->fieldWidth, FieldWidthFor(c.width));
        ASSERT_EQ(session->fieldHeight, c.height);
        Surface expected;
        Surface expectedOutput;
        ASSERT_TRUE(FitBackground(picture, expected, expectedOutput, session->fieldWidth,
                                  session->fieldHeight));
        EXPECT_EQ(Raster(session->backgroundSurface), Raster(expected));
        EXPECT_EQ(Raster(session->outputSurface), Raster(expected));
        for (const Surface* water : {&session->waterSurfaceA, &session->waterSurfaceB}) {
            ASSERT_EQ(water->width, session->fieldWidth);
            ASSERT_EQ(water->height, c.height);
            EXPECT_EQ(Raster(*water), std::vector<std::uint8_t>(
                                          static_cast<std::size_t>(water->stride * c.height), 0));
        }
        EXPECT_EQ(TheWaterField().width, session->fieldWidth);
        EXPECT_EQ(TheWaterField().current,
                  reinterpret_cast<std::int16_t*>(session->waterSurfaceA.pixels));
        EXPECT_EQ(session->startPicture.pixels, kept);
        EXPECT_EQ(session->settings.effectMask, 7u);
        if (c.displayOff) {
            EXPECT_EQ(session->frameTimerId, 0u);
            EXPECT_TRUE(TimerIdsWithin(window, 120).empty());
            SendDisplayPower(window, kDisplayOn);
        }
        EXPECT_EQ(WaterTimerIds(window), (std::set<WPARAM>{kFrameTimerId, kDropTimerId}));
        // Drops land and frames show at the new size.
        for (int tick = 0; tick < 10; ++tick) {
            SendMessageA(window, WM_TIMER, kDropTimerId, 0);
        }
        SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
        EXPECT_NE(ShownFrame(*session), Expanded(expected));
    }
    DestroyWindow(window);
    EXPECT_EQ(ActiveSession(), nullptr);
}

TEST_F(ScreenSaverProcTest, APreviewIgnoresADisplayChange) {
    HWND window = Make(kProcClass, 152, 112);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->startPicture.pixels, nullptr);
    const std::uint8_t* background = session->backgroundSurface.pixels;
    SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(session->fieldWidth, 152);
    EXPECT_EQ(session->fieldHeight, 112);
    EXPECT_EQ(session->backgroundSurface.pixels, background);
    EXPECT_EQ(session->frameTimerId, kFrameTimerId);
}

// A size the field cannot be made at (too little memory for its rasters) leaves no timer and no
// raster, and ticks find nothing to run; a later change to a size that fits runs again.
TEST_F(ScreenSaverProcTest, ASizeTheFieldCannotBeMadeAtLeavesNothingRunning) {
    StoreNumber("Tarnwick Style", 7);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND window = Make(kProcClass, 64, screenHeight);
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ShowWindow(window, SW_HIDE);
    SetWindowPos(window, nullptr, 0, 0, 30000, 30000, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_GE(client.right * client.bottom, 20000 * 20000) << "the window kept a smaller size";
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(30000, 30000));
    EXPECT_EQ(session->frameTimerId, 0u);
    EXPECT_EQ(session->dropTimerId, 0u);
    EXPECT_EQ(session->fieldWidth, 0);
    for (const Surface* surface : {&session->outputSurface, &session->backgroundSurface,
                                   &session->waterSurfaceA, &session->waterSurfaceB}) {
        EXPECT_EQ(surface->pixels, nullptr);
    }
    EXPECT_EQ(TheWaterField().current, nullptr);
    EXPECT_TRUE(TimerIdsWithin(window, 120).empty());
    SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    SendDisplayPower(window, kDisplayOff);
    SendDisplayPower(window, kDisplayOn);
    EXPECT_EQ(session->frameTimerId, 0u);

    SetWindowPos(window, nullptr, 0, 0, 64, screenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(64, screenHeight));
    EXPECT_EQ(session->fieldWidth, 64);
    EXPECT_EQ(session->frameTimerId, kFrameTimerId);
    EXPECT_EQ(session->dropTimerId, kDropTimerId);
    ShowWindow(window, SW_SHOWNA);
    SendMessageA(window, WM_TIMER, kDropTimerId, 0);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
}

}  // namespace

namespace {

TEST_F(ScreenSaverProcTest, NoMoreOfAPictureIsKeptThanAMonitorCanShow) {
    const PictureBound monitor = LargestMonitorBound();
    ASSERT_GT(monitor.width, 0);
    ASSERT_GT(monitor.height, 0);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        std::string bytes;
    } pictures[] = {
        // Decoded whole and fitted from every pixel; then shrunk for keeping.
        {"wider than any monitor", BmpBytes(monitor.width + 300, 20,
                                            [](std::int32_t column, std::int32_t row) {
                                                return ExpandRgb565(PatternWord(column, row));
                                            })},
        // Decoded straight to the monitor's size.
        {"over 4096 x 4096 pixels", TwoColourBmpBytes(8192, 4097)},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.what);
        WriteBytes(picturePath_, picture.bytes);
        Surface original;
        ASSERT_TRUE(LoadPictureFile(original, picturePath_.c_str()));
        HWND window = MakeAt(kProcClass, {0, 0, 300, screenHeight}, true);
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->fieldReady);
        const bool large = original.width * original.height > kMostFullSizePixels;
        if (large) {
            // The water starts over the stand-in while the file decodes behind it; the frame
            // tick then takes the picture up under the same field.
            const std::int32_t fieldWidth = session->fieldWidth;
            WaterField& water = TheWaterField();
            const DWORD deadline = GetTickCount() + 30000;
            while (session->pictureDecode.Pending() && GetTickCount() < deadline) {
                Sleep(20);
                // A drop before each tick: the tick that takes the picture keeps its heights.
                water.StampDrop(water.width / 2, water.height / 2, 6, 400);
                session->OnTimer(session->pictureTimerId != 0 ? session->pictureTimerId
                                                              : session->frameTimerId);
            }
            ASSERT_FALSE(session->pictureDecode.Pending()) << "the decode never ended";
            EXPECT_EQ(session->fieldWidth, fieldWidth);
            const std::int16_t* heights = water.current;
            EXPECT_TRUE(std::any_of(heights, heights + water.width * water.height,
                                    [](std::int16_t height) { return height != 0; }));
            // The background under it is the picture's, fitted as a start would fit it.
            Surface fitted;
            Surface fittedOutput;
            ASSERT_TRUE(FitBackground(session->startPicture, fitted, fittedOutput,
                                      session->fieldWidth, session->fieldHeight));
            EXPECT_EQ(Raster(session->backgroundSurface), Raster(fitted));
        } else {
            AwaitFirstPicture(window);
            EXPECT_FALSE(session->pictureDecode.Pending());
        }
        EXPECT_LE(session->startPicture.width, monitor.width);
        EXPECT_LE(session->startPicture.height, monitor.height);
        EXPECT_EQ(session->startPicture.width, std::min(original.width, monitor.width));
        EXPECT_EQ(session->startPicture.height, std::min(original.height, monitor.height));
        if (!large) {
            // The start is fitted from the whole picture, as it always was.
            Surface expected;
            Surface expectedOutput;
            ASSERT_TRUE(FitBackground(original, expected, expectedOutput, session->fieldWidth,
                                      session->fieldHeight));
            EXPECT_EQ(Raster(session->backgroundSurface), Raster(expected));
            ASSERT_TRUE(ShrinkPicture(original, monitor.width, monitor.height));
            ASSERT_EQ(session->startPicture.width, original.width);
            for (std::int32_t row = 0; row < original.height; ++row) {
                ASSERT_EQ(std::memcmp(session->startPicture.Row(row), original.Row(row),
                                      static_cast<std::size_t>(original.width) * 2),
                          0)
                    << row;
            }
        }
        DestroyWindow(window);
        ASSERT_EQ(ActiveSession(), nullptr);
    }
}

}  // namespace

namespace {

TEST_F(ScreenSaverProcTest, ThePaletteMessagesRealiseThePaletteOfAPaletteDisplay) {
    HWND window = Make(kProcClass, 300, GetSystemMetrics(SM_CYSCREEN));
    SaverSession* session = ActiveSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->fieldReady);
    HDC screen = GetDC(nullptr);
    const bool paletteDisplay = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, screen);
    // The window about to take the focus says whether it realised a palette.
    EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), paletteDisplay ? TRUE : FALSE);
    HWND other = Make(kPlainClass, 10, 10);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0), 0);
    // Its own realisation coming back is no change.
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0), 0);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(session->presenter.HasSection(), !paletteDisplay);
    DestroyWindow(window);
}

}  // namespace

namespace {

std::string StoredText(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    char text[kPictureFileBytes] = {};
    DWORD size = sizeof(text) - 1;
    const LONG status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? text : "";
}

// The weight at which the background is the blend of from and to, or -1 where no weight gives
// it. A weight is tried on the whole surface only where it gives the first row's pixels.
std::int32_t BlendWeightOf(const Surface& background, const Surface& from, const Surface& to) {
    Surface blended;
    if (!blended.Create(background.width, background.height)) {
        return -1;
    }
    for (std::int32_t weight = 0; weight <= kWholeBlend; ++weight) {
        bool firstRow = true;
        for (std::int32_t column = 0; column < background.width && firstRow; ++column) {
            firstRow = BlendRgb565(from.Row(0)[column], to.Row(0)[column], weight) ==
                       background.Row(0)[column];
        }
        if (firstRow && BlendPictures(ReferenceBlendKernel(), from, to, weight, blended) &&
            Raster(blended) == Raster(background)) {
            return weight;
        }
    }
    return -1;
}

// Makes the session's next change of pictures due and runs its frame ticks (a drop before each)
// until its fade has ended, or for half a second when none begins (30 s at most for the decode):
// each frame of the fade must read a blend of the background before and the new one, at a weight
// that never goes back. duringFade, when given, runs after the fade's first frame. The frames of
// the fade.
std::int32_t ChangeThePictures(SaverSession& session, DWORD seconds,
                               const std::function<void()>& duringFade = {}) {
    Surface shown;
    if (!shown.Create(session.backgroundSurface.width, session.backgroundSurface.height)) {
        ADD_FAILURE() << "no memory";
        return 0;
    }
    session.backgroundSurface.CopyTo(shown, 0, 0, 0, 0, kOwnValue, kOwnValue);
    session.pictureShownAt -= seconds * 1000 + 1;
    WaterField& water = TheWaterField();
    std::int32_t lastWeight = 0;
    std::int32_t blends = 0;
    const DWORD deadline = GetTickCount() + (seconds != 0 ? 30000 : 500);
    while (GetTickCount() < deadline) {
        water.StampDrop(water.width / 2, water.height / 2, 6, 400);
        session.OnTimer(session.frameTimerId);
        if (session.pictureFade.Active()) {
            const std::int32_t weight = BlendWeightOf(
                session.backgroundSurface, session.pictureFade.from, session.pictureFade.to);
            EXPECT_GE(weight, lastWeight) << "not a blend, or going back";
            lastWeight = weight;
            ++blends;
            EXPECT_EQ(Raster(session.pictureFade.from), Raster(shown));
            if (blends == 1 && duringFade) {
                duringFade();
            }
        } else if (blends > 0) {
            break;
        }
        Sleep(20);
    }
    EXPECT_FALSE(session.pictureFade.Active()) << "the fade never ended";
    return blends;
}

// "Picture Seconds" in folder mode: when its time comes the folder's next picture that works is
// decoded behind the water and fades in under it, the heights kept, at full and half detail;
// with the seconds absent the picture stays.
TEST_F(ScreenSaverProcTest, InFolderModeTheNextPictureFadesInUnderTheWaterWhenItsTimeComes) {
    // In name order: the chosen picture, a file that fails, the next one.
    const std::string folder = scratch_.Path();
    const std::string first = folder + "a.bmp";
    WriteBytes(first, BmpBytes(40, 30, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(column, row));
               }));
    WriteBytes(folder + "b-broken.bmp", "BM not a picture");
    WriteBytes(folder + "c.bmp", BmpBytes(50, 20, [](std::int32_t column, std::int32_t row) {
                   return ExpandRgb565(PatternWord(row * 3, column + 7));
               }));
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        DWORD seconds;
        DWORD half;
        DWORD light;
        bool displayChange;  // during the fade
    } cases[] = {{"full detail", 10, 0, 0, false},
                 {"half detail, light on the water", 30, 1, 1, false},
                 {"a display change during the fade", 10, 0, 0, true},
                 {"never", 0, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
        StoreNumber("Snapshot", 0);
        StoreNumber("Wallpaper", 0);
        StoreNumber("Picture Folder", 1);
        StoreNumber("Half Detail", c.half);
        StoreNumber("Light On Water", c.light);
        if (c.seconds != 0) {
            StoreNumber("Picture Seconds", c.seconds);
        }
        StoreText("BG File Name", first);
        HWND window = MakeAt(kProcClass, {0, 0, 300, screenHeight});
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->fieldReady);
        EXPECT_EQ(StoredText("Last Folder Picture"), "a.bmp");
        EXPECT_EQ(session->changesPictures, c.seconds != 0);
        Surface shown;
        ASSERT_TRUE(
            shown.Create(session->backgroundSurface.width, session->backgroundSurface.height));
        session->backgroundSurface.CopyTo(shown, 0, 0, 0, 0, kOwnValue, kOwnValue);
        const std::int32_t fieldWidth = session->fieldWidth;

        // A display change ends the fade: the water starts again over the new picture.
        const std::int32_t blends = ChangeThePictures(*session, c.seconds, [&] {
            if (c.displayChange) {
                session->OnDisplayChange();
            }
        });
        WaterField& water = TheWaterField();
        EXPECT_EQ(session->fieldWidth, fieldWidth);
        EXPECT_TRUE(session->fieldReady);
        EXPECT_TRUE(std::any_of(water.current, water.current + water.width * water.height,
                                [](std::int16_t height) { return height != 0; }));
        if (c.seconds == 0) {
            EXPECT_EQ(blends, 0);
            EXPECT_FALSE(session->nextPictureDecode.Pending());
            EXPECT_EQ(Raster(session->backgroundSurface), Raster(shown));
            EXPECT_EQ(StoredText("Last Folder Picture"), "a.bmp");
            DestroyWindow(window);
            continue;
        }
        EXPECT_GE(blends, c.displayChange ? 1 : 2) << "no fade";
        // The broken file is passed over; the memory names the picture shown.
        EXPECT_EQ(StoredText("Last Folder Picture"), "c.bmp");
        Surface next;
        ASSERT_TRUE(LoadPictureFile(next, (folder + "c.bmp").c_str()));
        Surface fitted;
        Surface fittedOutput;
        // Fitted as a start fits it: at full detail's frame size, extended to half detail's.
        const FieldSize full = FieldSizeFor(300, screenHeight, false);
        ASSERT_TRUE(FitBackground(next, fitted, fittedOutput, full.frameWidth, full.frameHeight));
        ASSERT_TRUE(ExtendPicture(fitted, session->frameWidth, session->frameHeight));
        EXPECT_EQ(Raster(session->backgroundSurface), Raster(fitted));
        if (c.half != 0) {
            Surface half;
            ASSERT_TRUE(HalvePicture(fitted, half));
            EXPECT_EQ(Raster(session->halfFrame.background), Raster(half));
        }
        if (session->xrgbBackground.pixels != nullptr) {
            EXPECT_TRUE(std::equal(session->xrgbBackground.pixels,
                                   session->xrgbBackground.pixels + fitted.width * fitted.height,
                                   Expanded(fitted).begin()));
        }
        // It is the run's picture now, for a display change.
        EXPECT_EQ(session->startPicture.width, 50);
        DestroyWindow(window);
        ASSERT_EQ(ActiveSession(), nullptr);
    }
}

// Over every monitor, each monitor fades to its own next picture, as a start gives them: on two
// monitors a and b, then c and d; on one, a then b. With "Main Monitor Only" the main monitor
// alone, a then b. Run again on two-monitor layouts by the e2e tests.
TEST_F(ScreenSaverProcTest, InFolderModeEachMonitorFadesToItsOwnNextPicture) {
    const std::string folder = scratch_.Path();
    const char* const names[] = {"a.bmp", "b.bmp", "c.bmp", "d.bmp"};
    for (std::int32_t i = 0; i < 4; ++i) {
        WriteBytes(folder + names[i],
                   BmpBytes(32 + 8 * i, 24, [i](std::int32_t column, std::int32_t row) {
                       return ExpandRgb565(PatternWord(column + 11 * i, row));
                   }));
    }
    for (const DWORD mainOnly : {0u, 1u}) {
        SCOPED_TRACE(mainOnly != 0 ? "the main monitor only" : "every monitor");
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
        StoreNumber("Snapshot", 0);
        StoreNumber("Wallpaper", 0);
        StoreNumber("Picture Folder", 1);
        StoreNumber("Picture Seconds", 60);
        StoreNumber("Main Monitor Only", mainOnly);
        StoreText("BG File Name", folder + names[0]);
        HWND window = MakeAt(kProcClass, VirtualScreen());
        SaverSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->fieldReady);
        RectList parts;
        ASSERT_TRUE(MonitorPartsOfWindow(window, session->frameWidth, session->frameHeight, parts));
        const std::int32_t monitors = mainOnly == 0 && parts.Size() > 1 ? 2 : 1;
        EXPECT_EQ(StoredText("Last Folder Picture"), names[monitors - 1]);
        EXPECT_GE(ChangeThePictures(*session, 60), 2) << "no fade";
        EXPECT_EQ(StoredText("Last Folder Picture"), names[2 * monitors - 1]);

        Surface next[2];
        Surface* pictures[2] = {&next[0], &next[1]};
        for (std::int32_t i = 0; i < monitors; ++i) {
            ASSERT_TRUE(LoadPictureFile(next[i], (folder + names[monitors + i]).c_str()));
        }
        Surface fitted;
        Surface fittedOutput;
        ASSERT_TRUE(monitors > 1
                        ? FitPicturesToParts(pictures, monitors, fitted, fittedOutput,
                                             session->frameWidth, session->frameHeight, parts)
                        : FitBackground(next[0], fitted, fittedOutput, session->frameWidth,
                                        session->frameHeight));
        EXPECT_EQ(Raster(session->backgroundSurface), Raster(fitted));
        DestroyWindow(window);
        ASSERT_EQ(ActiveSession(), nullptr);
    }
}

}  // namespace

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "background/BackgroundSources.h"
#include "tests/win32/background/PictureFiles.h"
#include "tests/win32/background/ProcessResources.h"

namespace {

// A topmost window that shows a known pattern at a known place of the virtual screen (on a
// monitor left of or above the primary when there is one).
constexpr RECT kPatternRect = {150, 90, 150 + 213, 90 + 131};
constexpr std::int32_t kPatternWidth = kPatternRect.right - kPatternRect.left;
constexpr std::int32_t kPatternHeight = kPatternRect.bottom - kPatternRect.top;

LRESULT CALLBACK PatternWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message != WM_PAINT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // A top-down 32-bit raster of the pattern's colours.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(kPatternWidth) * kPatternHeight);
    for (std::int32_t row = 0; row < kPatternHeight; ++row) {
        for (std::int32_t column = 0; column < kPatternWidth; ++column) {
            const Rgb colour = ExpandRgb565(PatternWord(column, row));
            raster[static_cast<std::size_t>(row * kPatternWidth + column)] =
                static_cast<std::uint32_t>(colour.red) << 16 |
                static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPatternWidth;
    info.bmiHeader.biHeight = -kPatternHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT paint{};
    HDC deviceContext = BeginPaint(window, &paint);
    SetDIBitsToDevice(deviceContext, 0, 0, kPatternWidth, kPatternHeight, 0, 0, 0, kPatternHeight,
                      raster.data(), &info, DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
}

void PumpMessages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

// The pattern window's pixels at their place in a capture of the virtual screen.
bool ShowsThePattern(const Surface& capture) {
    if (capture.width < kPatternRect.right || capture.height < kPatternRect.bottom) {
        return false;
    }
    for (std::int32_t row = 0; row < kPatternHeight; ++row) {
        for (std::int32_t column = 0; column < kPatternWidth; ++column) {
            if (capture.Row(kPatternRect.top + row)[kPatternRect.left + column] !=
                PatternWord(column, row)) {
                return false;
            }
        }
    }
    return true;
}

TEST(CaptureDesktop, HoldsEveryMonitorPixelForPixel) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PatternWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TarnwickCapturePattern";
    RegisterClassA(&windowClass);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, "",
                                  WS_POPUP | WS_VISIBLE, left + kPatternRect.left,
                                  top + kPatternRect.top, kPatternWidth, kPatternHeight, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    // The display shows a painted window a moment later, a busy machine's later still.
    Surface warmUp;
    for (const DWORD start = GetTickCount();
         !(CaptureDesktop(warmUp) && ShowsThePattern(warmUp)) && GetTickCount() - start < 10000;) {
        PumpMessages(20);
    }
    Surface snapshot;
    const ProcessResources before = CountProcessResources();
    const bool captured = CaptureDesktop(snapshot);
    EXPECT_EQ(CountProcessResources(), before);
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);

    ASSERT_TRUE(captured);
    // Every monitor, pixel for pixel: the virtual screen (the display itself on one monitor).
    EXPECT_EQ(snapshot.width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(snapshot.height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    if (GetSystemMetrics(SM_CMONITORS) == 1) {
        HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(snapshot.width, GetDeviceCaps(display, HORZRES));
        EXPECT_EQ(snapshot.height, GetDeviceCaps(display, VERTRES));
        DeleteDC(display);
    }
    ASSERT_GE(snapshot.width, kPatternRect.right);
    ASSERT_GE(snapshot.height, kPatternRect.bottom);
    for (std::int32_t row = 0; row < kPatternHeight; ++row) {
        for (std::int32_t column = 0; column < kPatternWidth; ++column) {
            ASSERT_EQ(snapshot.Row(kPatternRect.top + row)[kPatternRect.left + column],
                      PatternWord(column, row))
                << "pattern pixel " << column << ", " << row;
        }
    }
}

}  // namespace

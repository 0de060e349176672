#include <windows.h>

#include <gtest/gtest.h>

#include "saver/SaverSession.h"
#include "saver/ScreenSaverProc.h"
#include "saver/framework/ScreenSaverFramework.h"
#include "tests/win32/support/WindowPixels.h"

namespace {

// The test program carries the saver's resources, so the class gets the real icon 100.
TEST(SaverWindowClass, IsRegisteredWithIcon100) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSA registered{};
    ASSERT_TRUE(GetClassInfoA(instance, kSaverClassName, &registered));
    EXPECT_NE(registered.lpfnWndProc, nullptr);
    ASSERT_NE(registered.hIcon, nullptr);
    EXPECT_EQ(registered.hIcon, LoadIconA(instance, MAKEINTRESOURCEA(kSaverIconId)));
}

// A full-screen style saver window: input asks it to close, and from then on no timer reaches the
// session.
TEST(SaverWindowInput, KeyClosesAndTimersStopWhileClosing) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    fChildPreview = FALSE;
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, kSaverClassName, kFullScreenTitle, WS_POPUP | WS_VISIBLE,
                        0, 0, 48, 32, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(hMainWindow, window);
    ASSERT_NE(ActiveSession(), nullptr);
    PaintClient(window, RGB(200, 10, 10));

    SendMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(window, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(PixelAt(window, 10, 10), RGB(200, 10, 10)) << "a frame ran while closing";

    // The close request waits in the queue; dispatching it ends the window and the session.
    MSG message;
    bool closed = false;
    const DWORD start = GetTickCount();
    while (!closed && GetTickCount() - start < 2000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                closed = true;
                break;
            }
            DispatchMessageA(&message);
        }
    }
    EXPECT_TRUE(closed) << "no WM_QUIT after the window closed";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ActiveSession(), nullptr);
}

// Takes every message off the queue for a while, dispatching all but a close request, and tells
// whether a close request came.
bool CloseRequestedWithin(HWND window, DWORD milliseconds) {
    bool requested = false;
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.hwnd == window && message.message == WM_CLOSE) {
                requested = true;
            } else {
                DispatchMessageA(&message);
            }
        }
        Sleep(5);
    }
    return requested;
}

// A new display layout: the full-screen window covers the new virtual screen, stays open and
// topmost, and a pointer the change moved counts as resting where it now is; a real move after
// it still closes the saver.
TEST(SaverWindowInput, ADisplayChangeCoversTheNewScreenAndKeepsTheSaverOpen) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    fChildPreview = FALSE;
    ASSERT_TRUE(SetCursorPos(20, 20));
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, kSaverClassName, kFullScreenTitle, WS_POPUP | WS_VISIBLE,
                        0, 0, 48, 32, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(CloseRequestedWithin(window, 100));

    // The change moved the pointer (a smaller screen keeps it inside).
    ASSERT_TRUE(SetCursorPos(300, 200));
    SendMessageA(window, WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_FALSE(CloseRequestedWithin(window, 200)) << "the display change closed the saver";
    EXPECT_TRUE(IsWindow(window));

    ASSERT_TRUE(SetCursorPos(360, 200));
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(360, 200));
    EXPECT_TRUE(CloseRequestedWithin(window, 200));
    DestroyWindow(window);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(ActiveSession(), nullptr);
    fChildPreview = FALSE;
}

}  // namespace

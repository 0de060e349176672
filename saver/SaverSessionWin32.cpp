// The session's members that call the platform: start-up, timers, presentation, teardown.
#include <windows.h>

#include "saver/SaverSession.h"

namespace {

// Sets a plain window timer and returns its id, or 0 when it could not be started.
std::uint32_t StartTimer(HWND window, std::uint32_t id, std::uint32_t periodMs) {
    return static_cast<std::uint32_t>(SetTimer(window, id, periodMs, nullptr));
}

}  // namespace

void SaverSession::Start() {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        return;
    }
    screenWidth = GetDeviceCaps(display, HORZRES);
    screenHeight = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);

    RECT client{};
    GetClientRect(window, &client);
    const std::int32_t clientWidth = client.right - client.left;
    const std::int32_t clientHeight = client.bottom - client.top;

    fieldHeight = clientHeight;
    fieldWidth = FieldWidthFor(clientWidth);

    if (!backgroundSurface.Create(fieldWidth, fieldHeight) ||
        !outputSurface.Create(fieldWidth, fieldHeight)) {
        return;
    }

    if (!waterSurfaceA.Create(fieldWidth, fieldHeight) ||
        !waterSurfaceB.Create(fieldWidth, fieldHeight)) {
        return;
    }

    frameTimerId = StartTimer(window, kFrameTimerId, kFrameTimerPeriodMs);
    dropTimerId = StartTimer(window, kDropTimerId, kDropTimerPeriodMs);
}

void SaverSession::Stop() {
    if (dropTimerId != 0) {
        KillTimer(window, dropTimerId);
        dropTimerId = 0;
    }
    if (frameTimerId != 0) {
        KillTimer(window, frameTimerId);
        frameTimerId = 0;
    }
    outputSurface.Release();
    backgroundSurface.Release();
    waterSurfaceA.Release();
    waterSurfaceB.Release();
}

void SaverSession::OnTimer(std::uint32_t timerId) {
    // A timer that failed to start keeps id 0 and never ticks, so 0 matches neither.
    if (timerId == 0) {
        return;
    }
    if (timerId == dropTimerId) {
        DropTick();
    }
    if (timerId == frameTimerId) {
        FrameTick();
    }
}

void SaverSession::FrameTick() {
    if (fieldWidth <= 0 || fieldHeight <= 0) {
        return;
    }
    HDC deviceContext = GetDC(window);
    if (deviceContext == nullptr) {
        return;
    }
    outputSurface.Present(deviceContext, 0, 0, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
    ReleaseDC(window, deviceContext);
}

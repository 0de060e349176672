// The session's members that call the platform: start-up, timers, presentation, teardown.
#include <windows.h>

#include <ctime>

#include "background/BackgroundSources.h"
#include "background/FitBackground.h"
#include "background/MonitorLayout.h"
#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"
#include "water/WaterField.h"

namespace {

// Sets a plain window timer and returns its id, or 0 when it could not be started.
std::uint32_t StartTimer(HWND window, std::uint32_t id, std::uint32_t periodMs) {
    return static_cast<std::uint32_t>(SetTimer(window, id, periodMs, nullptr));
}

}  // namespace

void SaverSession::Start() {
    settings.Load();
    SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    if (!MeasureScreen()) {
        return;
    }

    Surface picture;
    bool snapshot = false;
    if (!ObtainBackground(settings, picture, snapshot) || !SetUpField(picture, snapshot)) {
        picture.Release();
        return;
    }
    // A window shorter than its screen is the display settings' preview.
    const bool preview = screenHeight > fieldHeight;
    if (preview) {
        picture.Release();
    } else {
        // Kept for a display that changes while the saver runs: fitted anew, never captured
        // again (a capture now would see the saver's own window).
        startPicture.TakeOver(picture);
        startPictureIsSnapshot = snapshot;
        // Threads share a frame's steps only as far as they need to keep up; the small preview
        // pays nothing for them and runs every frame on this one.
        workers.Start(PoolThreadsForProcess(), WorkerPool::Pacing::kPaced);
    }

    // All three are seeded whatever the mask says: a preview still draws the same sequence.
    SeedRain();
    SeedRebound();
    SeedFancy();

    StartTimers();
    displayPowerNotice.Register(window);

    // The preview runs the rings alone.
    if (preview) {
        settings.effectMask = FancyEffect;
    }
}

bool SaverSession::MeasureScreen() {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        return false;
    }
    screenWidth = GetDeviceCaps(display, HORZRES);
    screenHeight = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    // The screen that tells the preview from the full-screen saver is the window's own monitor:
    // the primary may be shorter than the monitor a preview lies on, or taller than another one.
    WindowMonitorSize(window, screenWidth, screenHeight);
    return true;
}

bool SaverSession::SetUpField(Surface& picture, bool snapshot) {
    RECT client{};
    GetClientRect(window, &client);
    fieldHeight = client.bottom - client.top;
    fieldWidth = FieldWidthFor(client.right - client.left);
    const bool preview = screenHeight > fieldHeight;

    // The snapshot already holds every monitor in place; a picture goes to each monitor the
    // full-screen window spans, and fills the window whole when it meets one monitor only.
    RectList monitorParts;
    const bool perMonitor = !snapshot && !preview &&
                            MonitorPartsOfWindow(window, fieldWidth, fieldHeight, monitorParts) &&
                            monitorParts.Size() > 1;
    const bool fitted = perMonitor ? FitBackgroundToParts(picture, backgroundSurface, outputSurface,
                                                          fieldWidth, fieldHeight, monitorParts)
                                   : FitBackground(picture, backgroundSurface, outputSurface,
                                                   fieldWidth, fieldHeight);
    if (!fitted || !waterSurfaceA.Create(fieldWidth, fieldHeight) ||
        !waterSurfaceB.Create(fieldWidth, fieldHeight)) {
        return false;
    }

    // fieldWidth is a multiple of 4, the only width the field takes, so Init cannot refuse it.
    WaterField& water = TheWaterField();
    water.Init(fieldWidth, fieldHeight, waterSurfaceA.pixels, waterSurfaceB.pixels);
    water.SetDampingShift(settings.waveSize);
    water.SetRefractionShift(settings.waveDepth);

    // Without a section (a 16-bit display, too little memory) frames go out as RGB565.
    presenter.Create(window, fieldWidth, fieldHeight);
    fieldReady = true;
    return true;
}

void SaverSession::ReleaseField() {
    fieldReady = false;
    presenter.Release();
    // The field points into the water surfaces: it forgets them before they go.
    TheWaterField() = WaterField{};
    outputSurface.Release();
    backgroundSurface.Release();
    waterSurfaceA.Release();
    waterSurfaceB.Release();
    fieldWidth = 0;
    fieldHeight = 0;
}

void SaverSession::StartTimers() {
    if (!fieldReady || displayOff) {
        return;
    }
    if (frameTimerId == 0) {
        frameTimerId = StartTimer(window, kFrameTimerId, kFrameTimerPeriodMs);
    }
    if (dropTimerId == 0) {
        dropTimerId = StartTimer(window, kDropTimerId, kDropTimerPeriodMs);
    }
}

void SaverSession::StopTimers() {
    // The drop timer first, then the frame timer, as at the end.
    if (dropTimerId != 0) {
        KillTimer(window, dropTimerId);
        dropTimerId = 0;
    }
    if (frameTimerId != 0) {
        KillTimer(window, frameTimerId);
        frameTimerId = 0;
    }
}

void SaverSession::Stop() {
    StopTimers();
    displayPowerNotice.Unregister();
    workers.Stop();
    ReleaseField();
    startPicture.Release();
}

void SaverSession::OnDisplayPower(DisplayPower power) {
    // Dimmed still shows the screen.
    const bool off = power == DisplayPower::Off;
    if (off == displayOff) {
        return;
    }
    displayOff = off;
    if (off) {
        StopTimers();
        return;
    }
    // What the screen showed while it was dark is unknown.
    presenter.PresentWholeNext();
    StartTimers();
}

void SaverSession::OnDisplayChange() {
    if (startPicture.pixels == nullptr) {
        return;
    }
    StopTimers();
    ReleaseField();
    if (!MeasureScreen() || !SetUpField(startPicture, startPictureIsSnapshot)) {
        ReleaseField();
        return;
    }
    SeedRain();
    SeedRebound();
    SeedFancy();
    StartTimers();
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
    PlaySoundCues(&PlayProgramSound);
    if (fieldWidth <= 0 || fieldHeight <= 0) {
        return;
    }
    // A field too small for the pass (under 4 x 3) is left alone: the output then keeps the
    // fitted background, which is presented as it is.
    TheWaterField().StepAndRefract(backgroundSurface.Row(0), 0, 0, fieldWidth, fieldHeight,
                                   outputSurface.Row(0), 0, 0, outputSurface.stride, &workers);
    HDC deviceContext = GetDC(window);
    if (deviceContext == nullptr) {
        presenter.Skip(outputSurface, &workers);
        return;
    }
    presenter.Present(deviceContext, outputSurface, &workers);
    ReleaseDC(window, deviceContext);
}

void SaverSession::OnPaint() {
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    if (deviceContext == nullptr) {
        return;
    }
    presenter.Repaint(deviceContext, outputSurface, paint.rcPaint);
    EndPaint(window, &paint);
}

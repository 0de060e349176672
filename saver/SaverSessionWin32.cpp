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
    if (settings.wallpaper != 0) {
        QueryWallpaperPath(settings);
    }

    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        return;
    }
    screenWidth = GetDeviceCaps(display, HORZRES);
    screenHeight = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    // The screen that tells the preview from the full-screen saver is the window's own monitor:
    // the primary may be shorter than the monitor a preview lies on, or taller than another one.
    WindowMonitorSize(window, screenWidth, screenHeight);

    RECT client{};
    GetClientRect(window, &client);
    const std::int32_t clientWidth = client.right - client.left;
    const std::int32_t clientHeight = client.bottom - client.top;

    Surface picture;
    const bool snapshot = settings.snapshot != 0 || !settings.HasPictureFile();
    const bool obtained = snapshot ? CaptureDesktop(picture) : LoadPictureFile(picture, settings);
    if (!obtained) {
        picture.Release();
        return;
    }

    fieldHeight = clientHeight;
    fieldWidth = FieldWidthFor(clientWidth);
    // A window shorter than its screen is the display settings' preview.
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
    if (!fitted) {
        picture.Release();
        return;
    }
    picture.Release();

    if (!waterSurfaceA.Create(fieldWidth, fieldHeight) ||
        !waterSurfaceB.Create(fieldWidth, fieldHeight)) {
        return;
    }

    // fieldWidth is a multiple of 4, the only width the field takes, so Init cannot refuse it.
    WaterField& water = TheWaterField();
    water.Init(fieldWidth, fieldHeight, waterSurfaceA.pixels, waterSurfaceB.pixels);
    water.SetDampingShift(settings.waveSize);
    water.SetRefractionShift(settings.waveDepth);

    // All three are seeded whatever the mask says: a preview still draws the same sequence.
    SeedRain();
    SeedRebound();
    SeedFancy();

    // Without a section (a 16-bit display, too little memory) frames go out as RGB565.
    presenter.Create(window, fieldWidth, fieldHeight);
    // The small preview pays nothing for threads; without them every frame runs on this one.
    // The pool splits a frame's steps only as far as they need to keep up.
    if (!preview) {
        workers.Start(PoolThreadsForProcess(), WorkerPool::Pacing::kPaced);
    }

    frameTimerId = StartTimer(window, kFrameTimerId, kFrameTimerPeriodMs);
    dropTimerId = StartTimer(window, kDropTimerId, kDropTimerPeriodMs);

    // The preview runs the rings alone.
    if (preview) {
        settings.effectMask = FancyEffect;
    }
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
    workers.Stop();
    presenter.Release();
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

// The session's members that call the platform: start-up, timers, presentation, teardown.
#include <windows.h>

#include <cstring>
#include <ctime>
#include <cwchar>

#include "background/BackgroundSources.h"
#include "background/FitBackground.h"
#include "background/MonitorLayout.h"
#include "background/SourceOrder.h"
#include "effects/RandomGenerator.h"
#include "raster/BlendKernel.h"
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

    RECT client{};
    GetClientRect(window, &client);
    const bool preview = IsPreview();
    // A full-screen start in folder mode moves on, one picture for each monitor that shows water;
    // the preview shows the folder's current picture and moves nothing on.
    BackgroundRequest backgroundRequest;
    backgroundRequest.moveOn = !preview;
    // A large picture is decoded no larger than the run can use of it: the preview's window, or
    // any monitor the full-screen saver may come to cover.
    pictureBound = preview ? PictureBound{FieldWidthFor(client.right - client.left),
                                          client.bottom - client.top}
                           : LargestMonitorBound();
    backgroundRequest.bound = pictureBound;
    if (!preview) {
        backgroundRequest.wanted = PicturesWanted();
    }
    // The stand-in, taken now: the snapshot sees the desktop only before the window shows, so it
    // is the decode's snapshot too; without one (another desktop, or one colour) the built-in
    // picture, and the decode takes no snapshot.
    const bool ownDesktop = OnUsersOwnDesktop();
    backgroundRequest.snapshotTaken =
        ownDesktop && CaptureDesktop(startPicture) && !IsSingleColour(startPicture);
    startPictureIsSnapshot = backgroundRequest.snapshotTaken;
    if (!startPictureIsSnapshot && !LoadBuiltInPicture(startPicture)) {
        ReleaseStartPictures();
        return;
    }
    // Should the decode come to the built-in picture, the stand-in is it, already fitted.
    backgroundRequest.builtInTaken = !startPictureIsSnapshot;
    startPictureCount = 1;
    if (!SetUpField()) {
        ReleaseStartPictures();
        return;
    }
    // Threads share a frame's steps only as far as they need to keep up; the small preview pays
    // nothing for them and runs every frame on this one.
    if (!preview) {
        workers.Start(PoolThreadsForProcess(), WorkerPool::Pacing::kPaced);
    }

    // All three are seeded whatever the mask says: a preview still draws the same sequence.
    SeedRain();
    SeedRebound();
    SeedFancy();

    // The sources are worked out once this thread's own set-up is done; without a thread the
    // stand-in stays, as for sources that all fail. The water waits a little for the picture,
    // with the window's messages flowing meanwhile.
    if (!pictureDecode.Start(settings, backgroundRequest.snapshotTaken, backgroundRequest)) {
        KeepStartPictures();
    } else {
        pictureWaitStart = GetTickCount();
        pictureTimerId = StartTimer(window, kPictureTimerId, kPictureTimerPeriodMs);
    }
    StartTimers();
    displayPowerNotice.Register(window);

    // The preview runs the rings alone.
    if (preview) {
        settings.effectMask = FancyEffect;
    }
}

void SaverSession::AwaitPicture() {
    if (pictureDecode.Pending()) {
        TakeDecodedPictures();
    }
    if (pictureDecode.Pending() && GetTickCount() - pictureWaitStart < kFirstPictureWaitMs) {
        return;
    }
    KillTimer(window, pictureTimerId);
    pictureTimerId = 0;
    StartTimers();
}

void SaverSession::KeepStartPictures() {
    // The full-screen saver keeps its pictures for a display that changes while it runs: fitted
    // anew, never captured again (a capture now would see the saver's own window).
    if (IsPreview()) {
        ReleaseStartPictures();
        return;
    }
    // Of a picture file no more is kept than a monitor can show (short of memory for that, the
    // picture as it is); the snapshot holds every monitor in place and is kept whole.
    if (!startPictureIsSnapshot) {
        ShrinkPicture(startPicture, pictureBound.width, pictureBound.height);
        for (std::int32_t i = 1; i < startPictureCount; ++i) {
            ShrinkPicture(moreStartPictures[i - 1], pictureBound.width, pictureBound.height);
        }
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

std::int32_t SaverSession::PicturesWanted() const {
    if (settings.mainMonitorOnly == 1) {
        return 1;
    }
    RECT client{};
    GetClientRect(window, &client);
    RectList monitorParts;
    return MonitorPartsOfWindow(window, FieldWidthFor(client.right - client.left),
                                client.bottom - client.top, monitorParts)
               ? monitorParts.Size()
               : 1;
}

bool SaverSession::IsPreview() const {
    // A window shorter than its screen is the display settings' preview.
    RECT client{};
    GetClientRect(window, &client);
    return screenHeight > client.bottom - client.top;
}

bool SaverSession::FieldArea(PixelRect& area) const {
    RECT client{};
    GetClientRect(window, &client);
    // The main monitor alone: the field is its part of the window, the rest of which stays dark.
    area = PixelRect{client.left, client.top, client.right, client.bottom};
    PixelRect primary;
    const bool mainOnly = !IsPreview() && settings.mainMonitorOnly == 1 &&
                          PrimaryMonitorPartOfWindow(window, primary) &&
                          (primary.left != area.left || primary.top != area.top ||
                           primary.right != area.right || primary.bottom != area.bottom);
    if (mainOnly) {
        area = primary;
    }
    return mainOnly;
}

bool SaverSession::FitStartPictures(const PixelRect& area, bool mainOnly, Surface& background,
                                    Surface& output) {
    Surface* pictures[kMostFolderPictures] = {&startPicture};
    for (std::int32_t i = 1; i < startPictureCount; ++i) {
        pictures[i] = &moreStartPictures[i - 1];
    }
    return FitPictures(pictures, startPictureCount > 1 ? startPictureCount : 1,
                       startPictureIsSnapshot, area, mainOnly, background, output);
}

bool SaverSession::FitPictures(Surface* const* pictures, std::int32_t count, bool isSnapshot,
                               const PixelRect& area, bool mainOnly, Surface& background,
                               Surface& output) {
    // The snapshot already holds every monitor in place (the main one's part of it is its own
    // desktop); a picture goes to each monitor the full-screen window spans (in folder mode, each
    // its own), and fills the field whole when it meets one monitor only.
    Surface mainPart;
    Surface& source = mainOnly && isSnapshot && CopyPicturePart(*pictures[0], area, mainPart)
                          ? mainPart
                          : *pictures[0];
    // Fitted at full detail's frame size, so that either detail shows the same pixels; half
    // detail's frame (an even size) takes the rest as the last column and row repeated.
    const FieldSize fit = FieldSizeFor(area.right - area.left, area.bottom - area.top, false);
    RectList monitorParts;
    const bool perMonitor =
        !mainOnly && !isSnapshot && !IsPreview() &&
        MonitorPartsOfWindow(window, fit.frameWidth, fit.frameHeight, monitorParts) &&
        monitorParts.Size() > 1;
    const bool fitted =
        perMonitor ? FitPicturesToParts(pictures, count, background, output, fit.frameWidth,
                                        fit.frameHeight, monitorParts)
                   : FitBackground(source, background, output, fit.frameWidth, fit.frameHeight);
    return fitted && ExtendPicture(background, frameWidth, frameHeight) &&
           ExtendPicture(output, frameWidth, frameHeight);
}

bool SaverSession::SetUpField() {
    RECT client{};
    GetClientRect(window, &client);
    PixelRect area;
    const bool mainOnly = FieldArea(area);
    const bool half = settings.halfDetail == 1;
    const FieldSize size = FieldSizeFor(area.right - area.left, area.bottom - area.top, half);
    fieldWidth = size.fieldWidth;
    fieldHeight = size.fieldHeight;
    frameWidth = size.frameWidth;
    frameHeight = size.frameHeight;
    cellPixels = half ? 2 : 1;
    if (!FitStartPictures(area, mainOnly, backgroundSurface, outputSurface) ||
        (half && !halfFrame.Create(backgroundSurface)) ||
        !waterSurfaceA.Create(fieldWidth, fieldHeight) ||
        !waterSurfaceB.Create(fieldWidth, fieldHeight)) {
        return false;
    }

    InitWaterField();

    // Without a section (a 16-bit display, a palette display, too little memory) frames go out
    // as RGB565; without the expanded background they go through the output and the
    // conversion. Either detail draws its frames into the section whatever its size.
    if (presenter.Create(window, frameWidth, frameHeight) && presenter.HasSection()) {
        xrgbBackground.ExpandFrom(backgroundSurface);
    }
    presenter.Place(RECT{area.left, area.top, area.right, area.bottom}, client);
    fieldReady = true;
    return true;
}

void SaverSession::TakeDecodedPictures() {
    BackgroundPictures pictures;
    const bool obtained = pictureDecode.TakeFinished(pictures);
    if (pictureDecode.Pending()) {
        return;
    }
    // The folder's memory: the one value a running saver stores.
    if (obtained && pictures.fromFolder && !IsPreview() &&
        settings.SetLastFolderPicture(pictures.lastFolderPicture)) {
        settings.SaveLastFolderPicture();
    }
    // Pictures from the folder change in turn where the seconds are set, from now on.
    changesPictures =
        obtained && pictures.fromFolder && !IsPreview() && settings.pictureSeconds != 0;
    pictureShownAt = GetTickCount();
    // Nothing came, or the stand-in the start took (the snapshot or the built-in picture) is
    // the picture: it stays, already fitted.
    if (obtained && pictures.count > 0) {
        ReleaseStartPictures();
        for (std::int32_t i = 0; i < pictures.count; ++i) {
            (i == 0 ? startPicture : moreStartPictures[i - 1]).TakeOver(pictures.pictures[i]);
        }
        startPictureCount = pictures.count;
        startPictureIsSnapshot = false;
        // The same field, its water as it stands: only the background under it is fitted anew,
        // and kept as it was short of memory for the new one.
        PixelRect area;
        const bool mainOnly = FieldArea(area);
        Surface background;
        Surface output;
        Surface halfBackground;
        if (fieldReady && FitStartPictures(area, mainOnly, background, output) &&
            (!halfFrame.Ready() || HalvePicture(background, halfBackground))) {
            if (halfFrame.Ready()) {
                halfFrame.background.TakeOver(halfBackground);
                halfFrame.Forget();
            }
            backgroundSurface.TakeOver(background);
            outputSurface.TakeOver(output);
            if (xrgbBackground.pixels != nullptr) {
                xrgbBackground.ExpandFrom(backgroundSurface);
            }
            presenter.PresentWholeNext();
        }
    }
    KeepStartPictures();
}

void SaverSession::ChangePictures() {
    if (!changesPictures || !fieldReady) {
        return;
    }
    const std::uint32_t now = GetTickCount();
    if (pictureFade.Active()) {
        StepFade(now);
    } else if (nextPictureDecode.Pending()) {
        TakeNextPictures(now);
    } else if (now - pictureShownAt >= settings.pictureSeconds * 1000u) {
        StartNextPictures(now);
    }
}

void SaverSession::StartNextPictures(std::uint32_t now) {
    // As a start asks the folder: one picture for each monitor that shows water, the run's bound,
    // moving on from the one shown last; the folder alone, for the pictures shown stay otherwise.
    BackgroundRequest request;
    request.moveOn = true;
    request.folderAlone = true;
    request.bound = pictureBound;
    request.wanted = PicturesWanted();
    // Without a thread the pictures stay for another while.
    if (!nextPictureDecode.Start(settings, false, request)) {
        pictureShownAt = now;
    }
}

void SaverSession::TakeNextPictures(std::uint32_t now) {
    BackgroundPictures pictures;
    const bool obtained = nextPictureDecode.TakeFinished(pictures);
    if (nextPictureDecode.Pending()) {
        return;
    }
    // Whatever came of it, the next change comes a whole while later.
    pictureShownAt = now;
    SaverSettings next = settings;
    if (!obtained || pictures.count == 0 ||
        !next.SetLastFolderPicture(pictures.lastFolderPicture) ||
        (std::memcmp(next.lastFolderPicture, settings.lastFolderPicture,
                     sizeof(settings.lastFolderPicture)) == 0 &&
         std::wcscmp(next.wideLastFolderPicture, settings.wideLastFolderPicture) == 0)) {
        return;
    }
    Surface* arriving[kMostFolderPictures] = {};
    for (std::int32_t i = 0; i < pictures.count; ++i) {
        arriving[i] = &pictures.pictures[i];
    }
    // Everything the fade needs is made before anything shown changes: short of memory, the
    // pictures shown stay.
    PixelRect area;
    const bool mainOnly = FieldArea(area);
    Surface output;
    PictureFade fade;
    if (!FitPictures(arriving, pictures.count, false, area, mainOnly, fade.to, output)) {
        return;
    }
    output.Release();
    if (!fade.from.Create(backgroundSurface.width, backgroundSurface.height) ||
        (halfFrame.Ready() &&
         (!HalvePicture(fade.to, fade.halfTo) ||
          !fade.halfFrom.Create(halfFrame.background.width, halfFrame.background.height)))) {
        return;
    }
    // The pass reads the background the fade blends into; the one it read is the fade's first.
    backgroundSurface.CopyTo(fade.from, 0, 0, 0, 0, kOwnValue, kOwnValue);
    if (halfFrame.Ready()) {
        halfFrame.background.CopyTo(fade.halfFrom, 0, 0, 0, 0, kOwnValue, kOwnValue);
    }
    pictureFade.Release();
    pictureFade.from.TakeOver(fade.from);
    pictureFade.to.TakeOver(fade.to);
    pictureFade.halfFrom.TakeOver(fade.halfFrom);
    pictureFade.halfTo.TakeOver(fade.halfTo);
    pictureFade.startedAt = now;

    // They are the run's pictures now: for a display change, and the folder's memory.
    settings = next;
    settings.SaveLastFolderPicture();
    ReleaseStartPictures();
    for (std::int32_t i = 0; i < pictures.count; ++i) {
        (i == 0 ? startPicture : moreStartPictures[i - 1]).TakeOver(pictures.pictures[i]);
    }
    startPictureCount = pictures.count;
    startPictureIsSnapshot = false;
    KeepStartPictures();
    // The first step is the next frame's: now the blend would be the background as it stands.
}

void SaverSession::StepFade(std::uint32_t now) {
    const std::int32_t weight = PictureFadeWeight(now - pictureFade.startedAt);
    const BlendKernel& kernel = DispatchedBlendKernel();
    BlendPictures(kernel, pictureFade.from, pictureFade.to, weight, backgroundSurface);
    if (halfFrame.Ready()) {
        BlendPictures(kernel, pictureFade.halfFrom, pictureFade.halfTo, weight,
                      halfFrame.background);
        // Calm cells show the full-size picture beneath them, which changed even where their own
        // pixel did not: every cell is drawn.
        halfFrame.Forget();
    }
    if (xrgbBackground.pixels != nullptr) {
        xrgbBackground.ExpandFrom(backgroundSurface);
    }
    if (weight == kWholeBlend) {
        pictureFade.Release();
        pictureShownAt = now;
    }
}

void SaverSession::ReleaseField() {
    fieldReady = false;
    // A fade goes between backgrounds of this field's size.
    pictureFade.Release();
    presenter.Release();
    xrgbBackground.Release();
    halfFrame.Release();
    // The field points into the water surfaces: it forgets them before they go.
    TheWaterField() = WaterField{};
    outputSurface.Release();
    backgroundSurface.Release();
    waterSurfaceA.Release();
    waterSurfaceB.Release();
    fieldWidth = 0;
    fieldHeight = 0;
    frameWidth = 0;
    frameHeight = 0;
    cellPixels = 1;
}

void SaverSession::StartTimers() {
    // While the water waits for the first picture, the picture timer starts them.
    if (!fieldReady || displayOff || pictureTimerId != 0) {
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
    if (pictureTimerId != 0) {
        KillTimer(window, pictureTimerId);
        pictureTimerId = 0;
    }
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
    // Never waited for: a decode still running finishes alone, or ends with the process.
    pictureDecode.Stop();
    nextPictureDecode.Stop();
    displayPowerNotice.Unregister();
    workers.Stop();
    ReleaseField();
    ReleaseStartPictures();
}

void SaverSession::ReleaseStartPictures() {
    startPicture.Release();
    for (Surface& picture : moreStartPictures) {
        picture.Release();
    }
    startPictureCount = 0;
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
    if (!MeasureScreen() || !SetUpField()) {
        ReleaseField();
        return;
    }
    SeedRain();
    SeedRebound();
    SeedFancy();
    StartTimers();
}

bool SaverSession::OnPaletteChange(bool background) {
    return fieldReady && presenter.RealizePalette(window, background);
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
    if (timerId == pictureTimerId) {
        AwaitPicture();
    }
}

void SaverSession::FrameTick() {
    if (pictureDecode.Pending()) {
        TakeDecodedPictures();
    }
    ChangePictures();
    PlaySoundCues(&PlayProgramSound);
    if (fieldWidth <= 0 || fieldHeight <= 0) {
        return;
    }
    // A field too small for the pass (under 4 x 3) is left alone: the output then keeps the
    // fitted background, which is presented as it is.
    WaterField& water = TheWaterField();
    std::uint32_t* const section =
        xrgbBackground.pixels != nullptr ? presenter.BeginDrawnFrame() : nullptr;
    bool drawn = false;
    if (halfFrame.Ready()) {
        drawn = StepHalfDetail(section);
    } else if (section != nullptr) {
        const XrgbTarget target{xrgbBackground.pixels,   section, 0, 0, 4 * fieldWidth,
                                presenter.SectionNotes()};
        drawn = water.StepAndRefractXrgb(backgroundSurface.Row(0), 0, 0, fieldWidth, fieldHeight,
                                         target, &workers);
    } else {
        water.StepAndRefract(backgroundSurface.Row(0), 0, 0, fieldWidth, fieldHeight,
                             outputSurface.Row(0), 0, 0, outputSurface.stride, &workers);
    }
    HDC deviceContext = GetDC(window);
    if (deviceContext == nullptr) {
        if (drawn) {
            presenter.SkipDrawnFrame();
        } else {
            presenter.Skip(outputSurface, &workers);
        }
        return;
    }
    if (drawn) {
        presenter.PresentDrawnFrame(deviceContext);
    } else {
        presenter.Present(deviceContext, outputSurface, &workers);
    }
    ReleaseDC(window, deviceContext);
}

bool SaverSession::StepHalfDetail(std::uint32_t* section) {
    Surface& cells = halfFrame.Next();
    // A field too small for the pass leaves the output as fitted, as at full detail.
    if (!TheWaterField().StepAndRefract(halfFrame.background.Row(0), 0, 0, fieldWidth, fieldHeight,
                                        cells.Row(0), 0, 0, cells.stride, &workers)) {
        return false;
    }
    const HalfFrame frame = halfFrame.Frame();
    halfFrame.Advance();
    if (section != nullptr) {
        return DrawHalfFrameXrgb(DispatchedHalfFrameKernel(), frame, xrgbBackground.pixels, section,
                                 frameWidth, presenter.SectionNotes(), &workers);
    }
    DrawHalfFrameRgb565(frame, backgroundSurface, outputSurface);
    return false;
}

void SaverSession::OnPaint() {
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    if (deviceContext == nullptr) {
        return;
    }
    // While the full-screen water waits for its picture, the window shows the snapshot it took,
    // which is what lay beneath it, rather than nothing.
    if (pictureTimerId != 0 && startPictureIsSnapshot && fieldReady && !IsPreview()) {
        presenter.PresentWholeNext();
        presenter.Present(deviceContext, outputSurface, &workers);
    } else {
        presenter.Repaint(deviceContext, outputSurface, paint.rcPaint);
    }
    EndPaint(window, &paint);
}

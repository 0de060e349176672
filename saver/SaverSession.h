// The owner of everything while a saver window lives: settings, surfaces, water, effect state and
// the two window timers.
#pragma once

#include <cstdint>

#include "background/BackgroundDecode.h"
#include "background/FitBackground.h"
#include "background/FolderPictures.h"
#include "background/PictureHeader.h"
#include "platform/GrowableList.h"
#include "platform/PlatformHandles.h"
#include "platform/WorkerPool.h"
#include "raster/BlendKernel.h"
#include "raster/FramePresenter.h"
#include "raster/HalfFrame.h"
#include "raster/Surface.h"
#include "raster/XrgbRaster.h"
#include "saver/DisplayPower.h"
#include "saver/ProgramSounds.h"
#include "settings/SaverSettings.h"

struct DropBatch;

// Window timers of the saver window.
constexpr std::uint32_t kFrameTimerId = 1;
constexpr std::uint32_t kFrameTimerPeriodMs = 50;
constexpr std::uint32_t kDropTimerId = 2;
constexpr std::uint32_t kDropTimerPeriodMs = 10;
// While the start's picture is worked out behind it, a timer that looks for it; the water waits
// for it up to kFirstPictureWaitMs (so that an ordinary start shows its picture from the first
// frame), then starts over the stand-in.
constexpr std::uint32_t kPictureTimerId = 3;
constexpr std::uint32_t kPictureTimerPeriodMs = 10;
constexpr std::uint32_t kFirstPictureWaitMs = 300;

// A picture that arrives during a run ("Picture Seconds") fades in over this long, under the
// water as it moves.
constexpr std::uint32_t kPictureFadeMs = 1000;

// The arriving picture's weight in the blend (BlendPictures) elapsedMs into its fade: 0 to
// kWholeBlend, which it reaches at kPictureFadeMs and keeps.
constexpr std::int32_t PictureFadeWeight(std::uint32_t elapsedMs) {
    return elapsedMs >= kPictureFadeMs
               ? kWholeBlend
               : static_cast<std::int32_t>(elapsedMs * std::uint32_t{kWholeBlend} / kPictureFadeMs);
}

// The backgrounds a fade goes between: the one shown before and the arriving pictures fitted,
// each at the size of the background the pass reads (and at half detail, of its half-size
// picture).
struct PictureFade {
    Surface from;
    Surface to;
    Surface halfFrom;
    Surface halfTo;
    std::uint32_t startedAt = 0;

    bool Active() const { return to.pixels != nullptr; }
    void Release() {
        from.Release();
        to.Release();
        halfFrom.Release();
        halfTo.Release();
    }
};

class SaverSession {
  public:
    explicit SaverSession(HWND saverWindow);
    ~SaverSession();
    SaverSession(const SaverSession&) = delete;
    SaverSession& operator=(const SaverSession&) = delete;

    // Runs once, right after construction, and returns at once: the field starts over a
    // stand-in (the desktop snapshot where one may be taken, else the built-in picture) while
    // the background's sources are worked out on a thread (pictureDecode). Any failure leaves
    // the session without timers.
    void Start();
    // Runs once, right before destruction: timers first, then every raster.
    void Stop();
    // A WM_TIMER of the saver window.
    void OnTimer(std::uint32_t timerId);
    // A WM_PAINT of the saver window: the update region painted from the output and validated.
    void OnPaint();
    // The display went off, dimmed or came back: while it is off no tick runs (its timers
    // stop); back on, the water goes on where it stood and the next frame is drawn whole.
    void OnDisplayPower(DisplayPower power);
    // The display's layout changed and the full-screen window (already covering the new screen)
    // starts its water again at its new size over the picture it started with. A preview, or a
    // session that never started, ignores it; a set-up that fails leaves no timer and no field.
    void OnDisplayChange();
    // The palette messages (WM_QUERYNEWPALETTE, WM_PALETTECHANGED from another window): on a
    // palette display the session's palette is realised again, in the background when another
    // window changed the palette, and the frame drawn again. False when the session draws
    // without a palette.
    bool OnPaletteChange(bool background);

    // The drop timer's work (OnTimer calls it): a fresh batch from the enabled effects, stamped
    // into the process's water field.
    void DropTick();
    // The drops of one tick, effect by effect (rain, rebound, fancy), each followed by its
    // chance re-seed; a re-seed shows from the next tick on.
    void GatherDrops(DropBatch& batch);

    // Rain: rainCount drops at random cells every tick.
    void SeedRain();
    void AddRainDrops(DropBatch& batch);
    // Rebound: walkers that run from edge to edge, one drop each per tick.
    void SeedRebound();
    void AddReboundDrops(DropBatch& batch);
    // Fancy: rings of drops tracing a curve about the centre.
    void SeedFancy();
    void AddFancyDrops(DropBatch& batch);

    // The frame tick's sound cues, which come before its water step: now and then a long rain
    // sound (which makes the rain heavier) and a short drip, through play.
    void PlaySoundCues(SoundPlayer play);

    SaverSettings settings;
    HWND window;
    Surface outputSurface;
    Surface backgroundSurface;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t fieldWidth = 0;
    std::int32_t fieldHeight = 0;
    // The frame's pixels: the field's at full detail, twice its width and height at half detail.
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    // Pixels a cell spans each way: 1 at full detail, 2 at half detail. What the effects and
    // the water count in cells is scaled by it, so that it is as large on the screen.
    std::int32_t cellPixels = 1;
    Surface waterSurfaceA;
    Surface waterSurfaceB;
    std::uint32_t frameTimerId = 0;
    std::uint32_t dropTimerId = 0;
    std::int32_t rainCount = 0;
    std::int32_t walkerCount = 0;
    std::int32_t walkerStep = 0;
    IntList walkerFromX;
    IntList walkerFromY;
    IntList walkerToX;
    IntList walkerToY;
    IntList walkerProgress;
    std::int32_t fancyMode = 0;
    std::int32_t ringCount = 0;
    std::int32_t dropsPerRing = 0;
    std::int32_t lobeFactor = 0;
    std::int32_t outerPercent = 0;
    std::int32_t innerPercent = 0;
    std::int32_t penPercent = 0;
    FloatList ringAngles;
    // The field over the water surfaces, with the wave settings as the cell size shapes them.
    void InitWaterField();
    // Shows the output in the display's own format; made once the surfaces are.
    FramePresenter presenter;
    // The background in the presenter's 32-bit pixels, made with it when it has a section: the
    // pass then draws each frame into the section itself, and the output surface keeps the
    // fitted background. Without a section frames go out from the RGB565 output; without this
    // copy (too little memory for it) they go through the output and a conversion.
    XrgbRaster xrgbBackground;
    // Half detail's picture and pass outputs, at the field's size; empty at full detail. The
    // background and output surfaces then hold the frame's full-size picture and frame.
    HalfFrameSurfaces halfFrame;
    // The picture as obtained at start (the full-screen saver's, for a new display layout; a
    // preview keeps none), and whether it is the desktop snapshot.
    Surface startPicture;
    bool startPictureIsSnapshot = false;
    // In folder mode on several monitors, the pictures of the monitors after the first, which
    // shows startPicture; startPictureCount counts all of them (0 before the start).
    Surface moreStartPictures[kMostFolderPictures - 1];
    std::int32_t startPictureCount = 0;
    // The start's pictures, worked out behind the water while the stand-in is startPicture;
    // taken up by the picture timer within the first wait, after it by the frame tick.
    BackgroundDecode pictureDecode;
    // "Picture Seconds" in folder mode: once the folder's pictures have shown that long, its next
    // ones are decoded behind the water (one decode at a time, never beside the start's) and
    // fade in under it. changesPictures: the full-screen run's pictures came from the folder and
    // the seconds are set; pictureShownAt: when the pictures shown came in (GetTickCount).
    BackgroundDecode nextPictureDecode;
    PictureFade pictureFade;
    bool changesPictures = false;
    std::uint32_t pictureShownAt = 0;
    // The picture timer's id while the water waits for the first picture (0 otherwise), and
    // when the wait began (GetTickCount).
    std::uint32_t pictureTimerId = 0;
    std::uint32_t pictureWaitStart = 0;
    // The most of a picture the run can use: what the decode makes at most of a large one, and
    // what the full-screen saver keeps.
    PictureBound pictureBound;
    // Registered while the session runs, on systems that report the display's power state.
    DisplayPowerNotice displayPowerNotice;
    // The display is off: the timers are stopped until it shows again.
    bool displayOff = false;
    // The field, its surfaces and the presenter are set up, so the timers may run.
    bool fieldReady = false;
    // Threads that share the rows of a frame's pass and conversion with the window's thread
    // when one thread would not keep up; none in the preview.
    WorkerPool workers;

  private:
    void FrameTick();
    // Half detail's step: the pass over the half-size field and picture, then its frame drawn at
    // the full size, into the section when given (true) or into the output.
    bool StepHalfDetail(std::uint32_t* section);
    // The screen's size (the window's own monitor); false when the display cannot be asked.
    bool MeasureScreen();
    // The window is shorter than its screen.
    bool IsPreview() const;
    // How many pictures a full-screen run asks its sources for: one for each monitor that shows
    // water (one with "main monitor only").
    std::int32_t PicturesWanted() const;
    // Everything that follows the start pictures at the window's present size (with "main
    // monitor only", at the main monitor's part of it): field and frame size, the fitted
    // background and output, the water surfaces and field, the presenter. False at the first
    // step that fails.
    bool SetUpField();
    // The field's part of the client area (with "main monitor only", the main monitor's part);
    // true when that is the main monitor's part alone.
    bool FieldArea(PixelRect& area) const;
    // The start pictures fitted into background and output at the frame's size, as the frame
    // at area shows them.
    bool FitStartPictures(const PixelRect& area, bool mainOnly, Surface& background,
                          Surface& output);
    // The same for any pictures: count of them (the snapshot, with isSnapshot), fitted as the
    // start pictures are.
    bool FitPictures(Surface* const* pictures, std::int32_t count, bool isSnapshot,
                     const PixelRect& area, bool mainOnly, Surface& background, Surface& output);
    // The frame tick's share of "Picture Seconds": the fade one step on, or the next pictures
    // taken up once decoded, or their decode started when the time has come.
    void ChangePictures();
    void StartNextPictures(std::uint32_t now);
    // The next pictures, once decoded: fitted, they start to fade in and become the start
    // pictures, and the folder's memory names them. Kept as it was where they are the ones
    // shown (a folder of one picture) or memory runs short.
    void TakeNextPictures(std::uint32_t now);
    // The background the pass reads, blended that far from the fade's first to its second; at
    // the end the second alone, and the fade's surfaces released.
    void StepFade(std::uint32_t now);
    // The picture timer's tick: the pictures once they are in, or past the wait, the water over
    // the stand-in.
    void AwaitPicture();
    // Once the decode has ended: its pictures, when it gave any, become the start pictures and
    // the background is fitted anew from them under the water as it stands; the folder's memory
    // moves on.
    void TakeDecodedPictures();
    // What the run keeps of the start pictures once they are in: no more of a picture file than
    // a monitor can show; the snapshot whole; nothing in the preview.
    void KeepStartPictures();
    // Releases the start pictures.
    void ReleaseStartPictures();
    // Ends the field's set-up: presenter, surfaces, and the water field pointing into them.
    void ReleaseField();
    // Both timers, unless the display is off or the field is not set up.
    void StartTimers();
    void StopTimers();
};

// The working width for a client width: the next multiple of 4 at or above it, because the water
// field works on groups of four cells (1366 becomes 1368).
constexpr std::int32_t FieldWidthFor(std::int32_t clientWidth) {
    return clientWidth % 4 == 0 ? clientWidth : clientWidth / 4 * 4 + 4;
}

// Field and frame sizes for an area: at full detail one cell per pixel, the width rounded up to
// a multiple of 4; at half detail one cell per 2 x 2 pixels, half the area rounded up (the
// width then to a multiple of 4), and the frame twice the field. The frame's pixels beyond the
// area are never shown.
struct FieldSize {
    std::int32_t fieldWidth;
    std::int32_t fieldHeight;
    std::int32_t frameWidth;
    std::int32_t frameHeight;
};
constexpr FieldSize FieldSizeFor(std::int32_t areaWidth, std::int32_t areaHeight, bool half) {
    return half ? FieldSize{FieldWidthFor((areaWidth + 1) / 2), (areaHeight + 1) / 2,
                            2 * FieldWidthFor((areaWidth + 1) / 2), 2 * ((areaHeight + 1) / 2)}
                : FieldSize{FieldWidthFor(areaWidth), areaHeight, FieldWidthFor(areaWidth),
                            areaHeight};
}

// Half detail is the same water seen coarser: what the water counts in cells is scaled so that
// it is as large on the screen as at full detail, where a cell is a pixel (cellPixels 1: every
// value as set). With cells of 2 x 2 pixels (cellPixels 2):
// - a drop's radius ("Drop Size") is halved, rounded down, and at least 1 where drops have any;
// - a walker's steps are counted in pixels, so it moves half as many cells a tick;
// - the slopes span twice the pixels, so measure about twice what they do at full detail, and a
//   cell of displacement is two pixels: the refraction shift ("Tarnwick Depth") is
//   kHalfDetailDepth higher (up to the lanes' 15), which displaces by as many pixels;
// - the damping ("Tarnwick Size") stays: one shift stronger (a wave crosses twice the pixels a
//   step, so it would fade within the same distance) measured far calmer water than full
//   detail's, half the pixels displaced (docs/water-pass.md, "Half detail").
constexpr std::int32_t kHalfDetailDepth = 2;
// - the light reads the same slopes and curvature by a shift of its own, the depth
//   kHalfDetailLightDepth higher: by the depth itself its caustics and glints cover about as
//   many pixels as full detail's; by the refraction's they nearly vanished (an eighth of the
//   pixels), by one less they covered twice the pixels (docs/water-pass.md, "Half detail").
constexpr std::int32_t kHalfDetailLightDepth = 0;

constexpr std::int32_t DropRadiusFor(std::int32_t dropSize, std::int32_t cellPixels) {
    return cellPixels <= 1 || dropSize <= 0 ? dropSize
           : dropSize / cellPixels > 0      ? dropSize / cellPixels
                                            : 1;
}
// The depth deeper by extra at half detail, as the pass's lanes read a count (LaneShiftCount:
// anything outside 0 .. 15 is 15), and up to 15; at full detail the depth as set.
constexpr std::int32_t DeeperAtHalfDetail(std::int32_t waveDepth, std::int32_t cellPixels,
                                          std::int32_t extra) {
    if (cellPixels <= 1) {
        return waveDepth;
    }
    const std::int32_t lanes = static_cast<std::uint32_t>(waveDepth) > 15u ? 15 : waveDepth;
    return lanes + extra > 15 ? 15 : lanes + extra;
}
constexpr std::int32_t RefractionShiftFor(std::int32_t waveDepth, std::int32_t cellPixels) {
    return DeeperAtHalfDetail(waveDepth, cellPixels, kHalfDetailDepth);
}
constexpr std::int32_t LightShiftFor(std::int32_t waveDepth, std::int32_t cellPixels) {
    return DeeperAtHalfDetail(waveDepth, cellPixels, kHalfDetailLightDepth);
}

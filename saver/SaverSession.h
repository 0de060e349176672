// The owner of everything while a saver window lives: settings, surfaces, water, effect state and
// the two window timers.
#pragma once

#include <cstdint>

#include "effects/GrowableList.h"
#include "platform/PlatformHandles.h"
#include "raster/Surface.h"
#include "settings/SaverSettings.h"

// Window timers of the saver window.
constexpr std::uint32_t kFrameTimerId = 1;
constexpr std::uint32_t kFrameTimerPeriodMs = 50;
constexpr std::uint32_t kDropTimerId = 2;
constexpr std::uint32_t kDropTimerPeriodMs = 10;

class SaverSession {
  public:
    explicit SaverSession(HWND saverWindow);
    ~SaverSession();
    SaverSession(const SaverSession&) = delete;
    SaverSession& operator=(const SaverSession&) = delete;

    // Runs once, right after construction. Any failure leaves the session without timers.
    void Start();
    // Runs once, right before destruction: timers first, then every raster.
    void Stop();
    // A WM_TIMER of the saver window.
    void OnTimer(std::uint32_t timerId);

    SaverSettings settings;
    HWND window;
    Surface outputSurface;
    Surface backgroundSurface;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t fieldWidth = 0;
    std::int32_t fieldHeight = 0;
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

  private:
    void FrameTick();
    void DropTick();
};

// The working width for a client width: the next multiple of 4 at or above it, because the water
// field works on groups of four cells (1366 becomes 1368).
constexpr std::int32_t FieldWidthFor(std::int32_t clientWidth) {
    return clientWidth % 4 == 0 ? clientWidth : clientWidth / 4 * 4 + 4;
}

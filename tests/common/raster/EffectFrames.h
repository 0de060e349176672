// Frames of the real effects at the store's default settings, as the running saver makes them:
// five drop ticks, then one water step into the output, over a picture with detail everywhere.
// With cells of 2, the effects and the water are scaled as at half detail (the field is then
// half detail's field of a screen twice its size).
#pragma once

#include <cstdint>

#include "effects/RandomGenerator.h"
#include "raster/Surface.h"
#include "saver/SaverSession.h"
#include "water/WaterField.h"

namespace rastertest {

class EffectFrames : public SaverSession {
  public:
    EffectFrames(std::int32_t width, std::int32_t height, std::uint32_t effects, std::uint32_t seed,
                 bool lit = false, std::uint32_t lightStrength = 3, std::int32_t cells = 1)
        : SaverSession(nullptr) {
        cellPixels = cells;
        settings.effectMask = effects;
        settings.lightOnWater = lit ? 1 : 0;
        settings.lightStrength = lightStrength;
        settings.waveSize = 4;
        settings.waveDepth = 4;
        settings.dropSize = 2;
        settings.dropWeight = 1536;
        fieldWidth = FieldWidthFor(width);
        fieldHeight = height;
        ready_ = backgroundSurface.Create(fieldWidth, fieldHeight) &&
                 outputSurface.Create(fieldWidth, fieldHeight) &&
                 waterSurfaceA.Create(fieldWidth, fieldHeight) &&
                 waterSurfaceB.Create(fieldWidth, fieldHeight);
        if (!ready_) {
            return;
        }
        for (std::int32_t row = 0; row < fieldHeight; ++row) {
            std::uint16_t* line = backgroundSurface.Row(row);
            for (std::int32_t column = 0; column < fieldWidth; ++column) {
                line[column] = static_cast<std::uint16_t>((column * 37 + row * 11) ^ (row << 7));
            }
        }
        backgroundSurface.CopyTo(outputSurface, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                                 kOwnValue, kOwnValue);
        InitWaterField();
        SeedRandom(seed);
        SeedRain();
        SeedRebound();
        SeedFancy();
    }

    bool Ready() const { return ready_; }

    // One frame: the drop ticks of 50 ms, then the water step into outputSurface (on the pool's
    // threads, when given).
    void Next(WorkerPool* pool = nullptr) {
        DropTicks();
        TheWaterField().StepAndRefract(backgroundSurface.Row(0), 0, 0, fieldWidth, fieldHeight,
                                       outputSurface.Row(0), 0, 0, outputSurface.stride, pool);
    }

    // The drop ticks of 50 ms alone.
    void DropTicks() {
        for (int tick = 0; tick < 5; ++tick) {
            DropTick();
        }
    }

  private:
    bool ready_ = false;
};

}  // namespace rastertest

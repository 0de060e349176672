// Frames of the real effects at the store's default settings, as the running saver makes them:
// five drop ticks, then one water step into the output, over a picture with detail everywhere.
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
                 bool lit = false, std::uint32_t lightStrength = 3)
        : SaverSession(nullptr) {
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
        WaterField& water = TheWaterField();
        water.Init(fieldWidth, fieldHeight, waterSurfaceA.pixels, waterSurfaceB.pixels);
        water.SetDampingShift(settings.waveSize);
        water.SetRefractionShift(settings.waveDepth);
        water.SetLightOnWater(settings.lightOnWater != 0);
        water.SetLightStrength(static_cast<std::int32_t>(settings.lightStrength));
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

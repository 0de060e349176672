#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"
#include "water/WaterField.h"

namespace {

// The chance re-seed after an enabled effect's drops: 33 draws in 32768.
bool ReseedDrawn() {
    return RandomDraw() % 1000 == 100;
}

}  // namespace

void SaverSession::GatherDrops(DropBatch& batch) {
    const std::uint32_t mask = settings.effectMask;
    if ((mask & RainEffect) != 0) {
        AddRainDrops(batch);
        if (ReseedDrawn()) {
            SeedRain();
        }
    }
    if ((mask & ReboundEffect) != 0) {
        AddReboundDrops(batch);
        if (ReseedDrawn()) {
            SeedRebound();
        }
    }
    if ((mask & FancyEffect) != 0) {
        AddFancyDrops(batch);
        if (ReseedDrawn()) {
            SeedFancy();
        }
    }
}

void SaverSession::DropTick() {
    DropBatch batch;
    GatherDrops(batch);
    WaterField& water = TheWaterField();
    for (std::int32_t i = 0; i < batch.Size(); ++i) {
        water.StampDrop(batch.x[i], batch.y[i], batch.radius[i], batch.weight[i]);
    }
}

#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"

void SaverSession::SeedRain() {
    rainCount = RandomDraw() % 3 + 1;
}

void SaverSession::AddRainDrops(DropBatch& batch) {
    // An empty field has no cell to draw, so it gets no rain and no draws.
    if (fieldWidth <= 0 || fieldHeight <= 0) {
        return;
    }
    for (std::int32_t i = 0; i < rainCount; ++i) {
        const std::int32_t x = RandomDraw() % fieldWidth;
        const std::int32_t y = RandomDraw() % fieldHeight;
        batch.Append(x, y, DropRadiusFor(settings.dropSize, cellPixels), settings.dropWeight);
    }
}

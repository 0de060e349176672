#include <cstdlib>

#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"

namespace {

enum Side : std::int32_t { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

struct Cell {
    std::int32_t x;
    std::int32_t y;
};

// A field narrower than 4 columns or lower than 3 rows keeps no walkers: its centre may lie on
// an edge, which would give a segment of length 0, and with one column no side might be
// allowed. Such a field gets no rebound drops and no rebound draws.
bool HoldsWalkers(std::int32_t fieldWidth, std::int32_t fieldHeight) {
    return fieldWidth >= 4 && fieldHeight >= 3;
}

// A random cell of the given edge; the side has been drawn already.
Cell TargetOn(std::int32_t side, std::int32_t fieldWidth, std::int32_t fieldHeight) {
    switch (side) {
        case kTop:
            return {RandomDraw() % fieldWidth, 0};
        case kBottom:
            return {RandomDraw() % fieldWidth, fieldHeight - 1};
        case kLeft:
            return {0, RandomDraw() % fieldHeight};
        default:
            return {fieldWidth - 1, RandomDraw() % fieldHeight};
    }
}

// A target on an edge other than the ones the walker stands on: a refused side gives way to the
// right edge, and when that is refused too the side is drawn again.
Cell NextTarget(Cell from, std::int32_t fieldWidth, std::int32_t fieldHeight) {
    for (;;) {
        const std::int32_t side = RandomDraw() % 4;
        if (side == kTop && from.y != 0) {
            return TargetOn(kTop, fieldWidth, fieldHeight);
        }
        if (side == kBottom && from.y != fieldHeight - 1) {
            return TargetOn(kBottom, fieldWidth, fieldHeight);
        }
        if (side == kLeft && from.x != 0) {
            return TargetOn(kLeft, fieldWidth, fieldHeight);
        }
        if (from.x != fieldWidth - 1) {
            return TargetOn(kRight, fieldWidth, fieldHeight);
        }
    }
}

// The other coordinate of a point t cells along the major axis: start + minor * t / major in
// double precision (or wider), truncated toward zero.
std::int32_t AlongMinorAxis(std::int32_t start, std::int32_t minor, std::int32_t t,
                            std::int32_t major) {
    const double offset =
        static_cast<double>(minor) * static_cast<double>(t) / static_cast<double>(major);
    return static_cast<std::int32_t>(static_cast<double>(start) + offset);
}

}  // namespace

void SaverSession::SeedRebound() {
    walkerFromX.Clear();
    walkerFromY.Clear();
    walkerToX.Clear();
    walkerToY.Clear();
    walkerProgress.Clear();
    if (!HoldsWalkers(fieldWidth, fieldHeight)) {
        walkerCount = 0;
        walkerStep = 0;
        return;
    }
    walkerCount = RandomDraw() % 11 + 2;
    walkerStep = RandomDraw() % 3 + 2;
    for (std::int32_t i = 0; i < walkerCount; ++i) {
        const std::int32_t side = RandomDraw() % 4;
        const Cell target = TargetOn(side, fieldWidth, fieldHeight);
        if (!walkerFromX.Append(fieldWidth / 2) || !walkerFromY.Append(fieldHeight / 2) ||
            !walkerToX.Append(target.x) || !walkerToY.Append(target.y) ||
            !walkerProgress.Append(0)) {
            // Out of memory: only the walkers whose five entries all exist move.
            walkerCount = i;
            return;
        }
    }
}

void SaverSession::AddReboundDrops(DropBatch& batch) {
    if (!HoldsWalkers(fieldWidth, fieldHeight)) {
        return;
    }
    for (std::int32_t i = 0; i < walkerCount; ++i) {
        std::int32_t dx = walkerToX[i] - walkerFromX[i];
        std::int32_t dy = walkerToY[i] - walkerFromY[i];
        bool xMajor = std::abs(dx) > std::abs(dy);
        // Progress counts pixels (cellPixels to a cell), so a walker's steps are as long on the
        // screen at either detail. Arrival comes before the advance, so an arriving walker
        // drops on its new segment.
        if (std::abs(walkerProgress[i]) >= cellPixels * std::abs(xMajor ? dx : dy)) {
            walkerFromX[i] = walkerToX[i];
            walkerFromY[i] = walkerToY[i];
            const Cell target =
                NextTarget({walkerFromX[i], walkerFromY[i]}, fieldWidth, fieldHeight);
            walkerToX[i] = target.x;
            walkerToY[i] = target.y;
            walkerProgress[i] = 0;
            dx = walkerToX[i] - walkerFromX[i];
            dy = walkerToY[i] - walkerFromY[i];
            xMajor = std::abs(dx) > std::abs(dy);
        }
        walkerProgress[i] += (xMajor ? dx : dy) > 0 ? walkerStep : -walkerStep;
        const std::int32_t t = walkerProgress[i];
        const std::int32_t cells = t / cellPixels;
        const Cell drop = xMajor ? Cell{walkerFromX[i] + cells,
                                        AlongMinorAxis(walkerFromY[i], dy, t, cellPixels * dx)}
                                 : Cell{AlongMinorAxis(walkerFromX[i], dx, t, cellPixels * dy),
                                        walkerFromY[i] + cells};
        batch.Append(drop.x, drop.y, DropRadiusFor(settings.dropSize, cellPixels),
                     settings.dropWeight);
    }
}

// Sessions and batches as the effect tests look at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "effects/DropBatch.h"
#include "saver/SaverSession.h"

namespace effecttest {

constexpr std::int32_t kDropSize = 2;
constexpr std::int32_t kDropWeight = 1536;

struct Drop {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Drop& other) const { return x == other.x && y == other.y; }
};

inline std::ostream& operator<<(std::ostream& out, const Drop& drop) {
    return out << "(" << drop.x << ", " << drop.y << ")";
}

// A fancy figure: curve kind, lobe factor and the outer, inner and pen percentages.
struct Figure {
    std::int32_t mode, lobes, outer, inner, pen;
};

// A session on a field of the given size, the default drop size and weight, no effect enabled
// and nothing seeded.
struct EffectSession : SaverSession {
    EffectSession(std::int32_t width, std::int32_t height) : SaverSession(nullptr) {
        fieldWidth = width;
        fieldHeight = height;
        settings.dropSize = kDropSize;
        settings.dropWeight = kDropWeight;
    }

    // One walker on the segment from (fromX, fromY) to (toX, toY), progress travelled so far.
    void PlaceWalker(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                     std::int32_t step, std::int32_t progress = 0) {
        for (IntList* list :
             {&walkerFromX, &walkerFromY, &walkerToX, &walkerToY, &walkerProgress}) {
            list->Clear();
        }
        walkerFromX.Append(fromX);
        walkerFromY.Append(fromY);
        walkerToX.Append(toX);
        walkerToY.Append(toY);
        walkerProgress.Append(progress);
        walkerCount = 1;
        walkerStep = step;
    }

    // The fancy figure with one ring at the given angle and one drop per tick.
    void PlaceRing(const Figure& figure, float angle) {
        fancyMode = figure.mode;
        lobeFactor = figure.lobes;
        outerPercent = figure.outer;
        innerPercent = figure.inner;
        penPercent = figure.pen;
        ringCount = 1;
        dropsPerRing = 1;
        ringAngles.Clear();
        ringAngles.Append(angle);
    }

    std::vector<std::int32_t> Walkers(const IntList& list) const {
        std::vector<std::int32_t> values;
        for (std::int32_t i = 0; i < list.Size(); ++i) {
            values.push_back(list[i]);
        }
        return values;
    }
    std::vector<float> Angles() const {
        std::vector<float> values;
        for (std::int32_t i = 0; i < ringAngles.Size(); ++i) {
            values.push_back(ringAngles[i]);
        }
        return values;
    }
};

// The drops of a batch, after checking that its four lists agree and that every drop carries
// the radius (the session's drop size at full detail) and weight.
inline std::vector<Drop> DropsOf(const DropBatch& batch, std::int32_t radius = kDropSize) {
    EXPECT_EQ(batch.y.Size(), batch.x.Size());
    EXPECT_EQ(batch.radius.Size(), batch.x.Size());
    EXPECT_EQ(batch.weight.Size(), batch.x.Size());
    std::vector<Drop> drops;
    for (std::int32_t i = 0; i < batch.Size(); ++i) {
        EXPECT_EQ(batch.radius[i], radius) << i;
        EXPECT_EQ(batch.weight[i], kDropWeight) << i;
        drops.push_back({batch.x[i], batch.y[i]});
    }
    return drops;
}

}  // namespace effecttest

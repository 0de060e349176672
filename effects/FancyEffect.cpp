// The figure's arithmetic mixes single precision and double precision on purpose. Expressions
// are evaluated in double precision or wider; each single-precision step goes through Single.
#include "effects/FancyEffect.h"

#include <algorithm>
#include <cmath>

#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"

namespace {

constexpr float kPi = 3.1415925f;  // one unit in the last place below the float nearest to pi
constexpr float kOneHundredth = 0.01f;
constexpr float kOne360th = 1.0f / 360.0f;
// Half a degree, 0.008726646, in single precision.
constexpr float kAngleStep = kPi * kOne360th;

// The value rounded to single precision. The i686 build's x87 unit keeps floats wider than their
// type in its registers, and the compiler may reuse such a register in place of the rounded
// value it stored (-ffloat-store does not prevent that); a volatile store and load always round.
float Single(float value) {
    volatile float stored = value;
    return stored;
}

// trunc((whole * percent) * one hundredth), the multiplication in double: one hundredth lies just
// below 0.01, so a product that would be whole comes out one lower (28800 gives 287).
std::int32_t PercentOf(std::int32_t whole, std::int32_t percent) {
    const auto product = static_cast<double>(std::int64_t{whole} * percent);
    return static_cast<std::int32_t>(product * static_cast<double>(kOneHundredth));
}

}  // namespace

FancyRadii FancyRadiiFor(std::int32_t fieldWidth, std::int32_t fieldHeight,
                         std::int32_t outerPercent, std::int32_t innerPercent,
                         std::int32_t penPercent) {
    const std::int32_t outer = PercentOf(std::min(fieldWidth, fieldHeight) / 2, outerPercent);
    const std::int32_t inner = PercentOf(outer, innerPercent);
    return {outer, inner, PercentOf(inner, penPercent)};
}

void SaverSession::SeedFancy() {
    fancyMode = RandomDraw() % 2;
    ringCount = RandomDraw() % 5 + 1;
    dropsPerRing = RandomDraw() % 3 + 1;
    lobeFactor = RandomDraw() % 11 + 2;
    outerPercent = RandomDraw() % 40 + 60;
    innerPercent = RandomDraw() % 90 + 10;
    penPercent = RandomDraw() % 90 + 10;
    ringAngles.Clear();
    for (std::int32_t i = 0; i < ringCount; ++i) {
        // i * pi * 2 / ringCount in double, stored in single precision.
        const auto start = static_cast<float>(static_cast<double>(i) * static_cast<double>(kPi) *
                                              2.0 / static_cast<double>(ringCount));
        if (!ringAngles.Append(start)) {
            // Out of memory: only the rings that have an angle turn.
            ringCount = i;
            return;
        }
    }
}

void SaverSession::AddFancyDrops(DropBatch& batch) {
    if (ringCount <= 0) {
        return;
    }
    const FancyRadii radii =
        FancyRadiiFor(fieldWidth, fieldHeight, outerPercent, innerPercent, penPercent);
    // A field whose smaller side is below 38 cells (or an empty one) has R2 = 0, too small for a
    // figure, and the hypotrochoid would divide by it: no fancy drops, and the rings stand still.
    if (radii.inner <= 0) {
        return;
    }
    const auto offset = static_cast<double>(radii.outer - radii.inner);
    const auto pen = static_cast<double>(radii.pen);
    for (std::int32_t i = 0; i < ringCount; ++i) {
        for (std::int32_t j = 0; j < dropsPerRing; ++j) {
            const float a = ringAngles[i];
            float phi;
            if (fancyMode == 0) {
                // Hypotrochoid: phi = -a * (R1 - R2) / R2, in two single-precision roundings.
                const float q = Single(
                    static_cast<float>(-(static_cast<double>(radii.outer) * static_cast<double>(a) /
                                         static_cast<double>(radii.inner))));
                phi = Single(q + a);
            } else {
                // Lobed curve: the epicycle turns lobeFactor + 1 times as fast.
                phi = Single(static_cast<float>(lobeFactor + 1) * a);
            }
            const auto wideA = static_cast<double>(a);
            const auto widePhi = static_cast<double>(phi);
            const std::int32_t x =
                fieldWidth / 2 +
                static_cast<std::int32_t>(offset * std::sin(wideA) + pen * std::sin(widePhi));
            const float c1 = Single(static_cast<float>(offset * std::cos(wideA)));
            const float c2 = Single(static_cast<float>(pen * std::cos(widePhi)));
            const std::int32_t y =
                fieldHeight / 2 +
                static_cast<std::int32_t>(static_cast<double>(c1) + static_cast<double>(c2));
            batch.Append(x, y, DropRadiusFor(settings.dropSize, cellPixels), settings.dropWeight);
            ringAngles[i] = Single(a + kAngleStep);
        }
    }
}

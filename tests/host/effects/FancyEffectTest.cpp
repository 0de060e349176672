#include "effects/FancyEffect.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/DropBatch.h"
#include "tests/host/effects/EffectTestSupport.h"
#include "tests/host/effects/ScriptedRandomDraws.h"

// Expected angles are written as exact single-precision values; drop positions whose rounding
// depends on a single-precision step say which step they pin down.
namespace {

using effecttest::Drop;
using effecttest::DropsOf;
using effecttest::EffectSession;
using effecttest::Figure;

constexpr float kHalfDegree = 0x1.1df46ap-7f;  // pi x one 360th in single precision

std::vector<Drop> FancyTick(EffectSession& session) {
    DropBatch batch;
    session.AddFancyDrops(batch);
    return DropsOf(batch);
}

TEST(SeedFancy, DrawsTheFigureInOrderAndSpreadsTheRingsOverATurn) {
    struct Case {
        std::vector<std::int32_t> script;
        // Mode, rings, drops per ring, lobe factor, outer, inner and pen percentages.
        std::vector<std::int32_t> figure;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 60, 10, 10}, {0.0f}},
        {{1, 4, 2, 10, 39, 89, 89},
         {1, 5, 3, 12, 99, 99, 99},
         {0.0f, 0x1.41b2f6p+0f, 0x1.41b2f6p+1f, 0x1.e28c72p+1f, 0x1.41b2f6p+2f}},
        // 4 rings at 0, pi/2, pi and 3 pi/2 of the single-precision pi (3.1415925).
        {{3, 8, 5, 13, 79, 179, 32767},
         {1, 4, 3, 4, 99, 99, 17},
         {0.0f, 0x1.921fb4p+0f, 0x1.921fb4p+1f, 0x1.2d97c8p+2f}},
        {{2, 2, 4, 11, 40, 90, 90},
         {0, 3, 2, 2, 60, 10, 10},
         {0.0f, 0x1.0c1522p+1f, 0x1.0c1522p+2f}},
    };
    for (const Case& c : cases) {
        EffectSession session(1024, 768);
        ScriptedRandomDraws script(c.script);
        session.SeedFancy();
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(
            (std::vector<std::int32_t>{session.fancyMode, session.ringCount, session.dropsPerRing,
                                       session.lobeFactor, session.outerPercent,
                                       session.innerPercent, session.penPercent}),
            c.figure);
        EXPECT_EQ(session.Angles(), c.angles);
    }
}

TEST(FancyRadii, ArePercentagesWithOneHundredthJustBelowOneHundredth) {
    struct Case {
        std::int32_t width, height, outer, inner, pen;
        FancyRadii radii;
    };
    for (const Case& c : {
             // 28800 x one hundredth is 287 (it would be 288 in single precision).
             Case{1024, 768, 75, 50, 50, {287, 143, 71}},
             Case{800, 600, 60, 50, 50, {179, 89, 44}},
             Case{1368, 768, 99, 99, 99, {380, 376, 372}},
             Case{768, 1368, 99, 99, 99, {380, 376, 372}},
             // The smallest side with a figure, and the one below it: 100 x one hundredth is 0.
             Case{38, 38, 60, 10, 10, {11, 1, 0}},
             Case{37, 400, 60, 10, 10, {10, 0, 0}},
             Case{0, 0, 99, 99, 99, {0, 0, 0}},
         }) {
        const FancyRadii radii = FancyRadiiFor(c.width, c.height, c.outer, c.inner, c.pen);
        EXPECT_EQ(radii.outer, c.radii.outer) << c.width << " x " << c.height;
        EXPECT_EQ(radii.inner, c.radii.inner) << c.width << " x " << c.height;
        EXPECT_EQ(radii.pen, c.radii.pen) << c.width << " x " << c.height;
    }
}

TEST(AddFancyDrops, PlacesTheDropAsTheSingleAndDoublePrecisionStepsRoundIt) {
    struct Case {
        const char* name;
        Figure figure;
        float angle;
        Drop drop;
        float next;
    };
    const Case cases[] = {
        {"lobed, angle 0: straight below the centre",
         {1, 2, 75, 50, 50},
         0.0f,
         {512, 599},
         kHalfDegree},
        {"hypotrochoid, angle 0", {0, 2, 75, 50, 50}, 0.0f, {512, 599}, kHalfDegree},
        // Leaving q = -(R1 a / R2) unrounded before phi = q + a gives y 432.
        {"hypotrochoid: q rounded to single precision",
         {0, 8, 73, 80, 97},
         0x1.93b874p+2f,
         {298, 431},
         0x1.94476ep+2f},
        // Leaving phi = 12 a unrounded gives x 470.
        {"lobed: phi rounded to single precision",
         {1, 11, 99, 66, 33},
         0x1.81fe46p+2f,
         {471, 428},
         0x1.828d40p+2f},
        // c1 + c2 is 121.9999952 from the two single-precision terms, 122.0000012 without.
        {"lobed: both y terms rounded to single precision",
         {1, 2, 96, 35, 11},
         0x1.5407a0p+2f,
         {311, 505},
         0x1.54969ap+2f},
        {"a negative x offset (-3.65) truncates toward zero",
         {1, 7, 90, 11, 42},
         0x1.949a9cp+1f,
         {509, 91},
         0x1.95b890p+1f},
        {"a negative y offset (-3.66) truncates toward zero",
         {1, 11, 99, 60, 54},
         0x1.837e26p-1f,
         {658, 381},
         0x1.87f5f8p-1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSession session(1024, 768);
        session.PlaceRing(c.figure, c.angle);
        ScriptedRandomDraws script{};
        EXPECT_EQ(FancyTick(session), std::vector<Drop>{c.drop});
        EXPECT_EQ(session.Angles(), std::vector<float>{c.next});
    }
}

TEST(AddFancyDrops, EachRingLeavesItsDropsInTurnAndAdvancesHalfADegreePerDrop) {
    EffectSession session(1024, 768);
    session.PlaceRing({1, 2, 75, 50, 50}, 0.0f);
    session.ringCount = 3;
    session.dropsPerRing = 2;
    session.ringAngles.Append(0x1.0c1522p+1f);
    session.ringAngles.Append(0x1.0c1522p+2f);
    EXPECT_EQ(FancyTick(session), (std::vector<Drop>{
                                      {512, 599},
                                      {515, 598},  // ring 0, below the centre
                                      {636, 384},
                                      {637, 382},  // ring 1, to the right
                                      {388, 383},
                                      {389, 384},  // ring 2, to the left
                                  }));
    EXPECT_EQ(session.Angles(),
              (std::vector<float>{0x1.1df46ap-6f, 0x1.0e510ap+1f, 0x1.0d3316p+2f}));
}

TEST(AddFancyDrops, AnglesAccumulateInSinglePrecision) {
    // 720 half-degree steps of a ring leaving three drops a tick: short of 2 pi (6.2831852)
    // by the roundings of 720 single-precision additions.
    EffectSession session(1024, 768);
    session.PlaceRing({0, 2, 75, 50, 50}, 0.0f);
    session.dropsPerRing = 3;
    ASSERT_EQ(FancyTick(session).size(), 3u);
    // The step is itself a single-precision value: adding the exact product of the two
    // constants would give 0x1.acee9ep-6 here.
    EXPECT_EQ(session.Angles(), std::vector<float>{0x1.aceea0p-6f});
    for (int tick = 1; tick < 240; ++tick) {
        ASSERT_EQ(FancyTick(session).size(), 3u);
    }
    EXPECT_EQ(session.Angles(), std::vector<float>{0x1.921f3cp+2f});
}

// FNV-1a over the drops of a long run, two 32-bit words (x, y) a drop.
std::uint32_t Fingerprint(std::uint32_t hash, std::int32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= (static_cast<std::uint32_t>(value) >> (8 * byte)) & 0xFFu;
        hash *= 16777619u;
    }
    return hash;
}

TEST(AddFancyDrops, ALongRunMatchesAnIndependentModelOfItsRoundings) {
    // The later drops of a ring within a tick start from an angle that was just rounded; a build
    // that kept it wider drifts from the model within a few thousand ticks. The expected values
    // come from a model of the arithmetic written apart from this code.
    struct Case {
        const char* name;
        Figure figure;
        std::vector<float> angles;
        std::uint32_t fingerprint;
        std::vector<float> finalAngles;
    };
    const Case cases[] = {
        {"hypotrochoid of five rings",
         {0, 2, 97, 23, 90},
         {0.0f, 0x1.41b2f6p+0f, 0x1.41b2f6p+1f, 0x1.e28c72p+1f, 0x1.41b2f6p+2f},
         0xe13f30a5u,
         {0x1.3a2fb0p+6f, 0x1.3f36b0p+6f, 0x1.443db2p+6f, 0x1.4944b4p+6f, 0x1.4e4bb6p+6f}},
        {"lobed curve at angles past 1000",
         {1, 12, 99, 40, 99},
         {1000.0f, 1001.0f, 1002.0f, 1003.0f},
         0xe4f79d2bu,
         {0x1.0d8aeep+10f, 0x1.0dca7cp+10f, 0x1.0e0a08p+10f, 0x1.0e4996p+10f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSession session(1024, 768);
        session.PlaceRing(c.figure, c.angles[0]);
        for (std::size_t ring = 1; ring < c.angles.size(); ++ring) {
            session.ringAngles.Append(c.angles[ring]);
        }
        session.ringCount = static_cast<std::int32_t>(c.angles.size());
        session.dropsPerRing = 3;
        std::uint32_t hash = 2166136261u;
        for (int tick = 0; tick < 3000; ++tick) {
            DropBatch batch;
            session.AddFancyDrops(batch);
            ASSERT_EQ(batch.Size(), session.ringCount * 3);
            for (std::int32_t i = 0; i < batch.Size(); ++i) {
                hash = Fingerprint(Fingerprint(hash, batch.x[i]), batch.y[i]);
            }
        }
        EXPECT_EQ(hash, c.fingerprint);
        EXPECT_EQ(session.Angles(), c.finalAngles);
    }
}

TEST(AddFancyDrops, AFieldTooSmallForAFigureGetsNoDropsAndItsRingsStandStill) {
    struct Case {
        std::int32_t width, height, rings;
    };
    for (const Case& c : {Case{37, 37, 1}, Case{1024, 37, 1}, Case{0, 0, 1}, Case{-8, 600, 1},
                          Case{1024, 768, 0}}) {
        EffectSession session(c.width, c.height);
        session.PlaceRing({0, 2, 60, 10, 10}, 1.5f);
        session.ringCount = c.rings;
        ScriptedRandomDraws script{};
        EXPECT_EQ(FancyTick(session), std::vector<Drop>{}) << c.width << " x " << c.height;
        EXPECT_EQ(session.Angles(), std::vector<float>{1.5f});
    }
    // The smallest side with a figure.
    EffectSession session(38, 38);
    session.PlaceRing({0, 2, 60, 10, 10}, 1.5f);
    EXPECT_EQ(FancyTick(session).size(), 1u);
}

}  // namespace

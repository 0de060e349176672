/*
 * Tests how one tick turns the enabled effects into drops, and how those drops reach the water
 * field. Most tests script the random draws, so both the positions and the exact number and order
 * of draws can be checked; an empty remainder shows that the whole script was used. GatherDrops is
 * tested on its own batch, while DropTick runs against the process-wide field, which a guard
 * object points at local buffers. The remaining tests use the seeded generator and compare draw
 * counts before and after.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "tests/host/effects/EffectTestSupport.h"
#include "tests/host/effects/ScriptedRandomDraws.h"
#include "water/WaterField.h"

namespace {

using effecttest::Drop;
using effecttest::DropsOf;
using effecttest::EffectSession;

TEST(SeedRain, DrawsOneToThreeDrops) {
    struct Case {
        std::int32_t draw, rainCount;
    };
    // The count is the draw modulo 3 plus 1. The largest draw here, 32767, leaves a remainder of 1
    // and so gives 2 drops.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{32767, 2}}) {
        EffectSession session(640, 480);
        ScriptedRandomDraws script{c.draw};
        session.SeedRain();
        EXPECT_EQ(session.rainCount, c.rainCount) << c.draw;
        EXPECT_EQ(script.Remaining(), 0u);
    }
}

TEST(DropTick, DrawsAndDropsPerTickFollowTheEnabledEffects) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::int32_t width, height, rainCount;
        std::vector<std::int32_t> script;
        std::vector<Drop> drops;
    };
    // Draws are reduced modulo the field size: 700 becomes column 60 of 640 and 500 row 20 of 480,
    // and 32767 leaves 127 for both. The last 0 of the rain script is the chance draw. It is made
    // even when no drop falls, so the empty and negative cases still need one scripted value.
    const Case cases[] = {
        {"no effect: no drops and no draws", 0, 640, 480, 3, {}, {}},
        {"rain: x then y for each drop, then the chance draw",
         RainEffect,
         640,
         480,
         3,
         {700, 500, 5, 6, 32767, 32767, 0},
         {{60, 20}, {5, 6}, {127, 127}}},
        {"no rain drops, the chance draw still made", RainEffect, 640, 480, 0, {0}, {}},
        {"negative rain count", RainEffect, 640, 480, -2, {0}, {}},
        {"empty field: no rain, the chance draw still made", RainEffect, 0, 0, 3, {0}, {}},
        {"field without rows", RainEffect, 640, 0, 3, {0}, {}},
        // Other bits have no meaning.
        {"unknown bits", 8 | 16 | 0x80000000u, 640, 480, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSession session(c.width, c.height);
        session.settings.effectMask = c.mask;
        session.rainCount = c.rainCount;
        ScriptedRandomDraws script(c.script);
        DropBatch batch;
        session.GatherDrops(batch);
        EXPECT_EQ(DropsOf(batch), c.drops);
        EXPECT_EQ(script.Remaining(), 0u);
    }
}

// One drop from each effect: rain at a drawn cell, a walker on (100, 50) to (0, 20) and the
// ring of a 1024 x 768 field at angle 0.
void PlaceOneDropEach(EffectSession& session) {
    // The walker's drop falls at (97, 49): three of the 100 columns on its way to x = 0, and 0.9
    // of a row up, which takes y from 50 to 49.1 and is stored as 49.
    session.settings.effectMask = RainEffect | ReboundEffect | FancyEffect;
    session.rainCount = 1;
    session.PlaceWalker(100, 50, 0, 20, 3);
    session.PlaceRing({1, 2, 75, 50, 50}, 0.0f);
}

TEST(DropTick, BatchHoldsRainThenReboundThenFancyEachFollowedByItsChanceDraw) {
    EffectSession session(1024, 768);
    PlaceOneDropEach(session);
    // Rain x and y, rain chance, rebound chance, fancy chance; none hits.
    ScriptedRandomDraws script{5, 6, 0, 99, 1099};
    DropBatch batch;
    session.GatherDrops(batch);
    EXPECT_EQ(DropsOf(batch), (std::vector<Drop>{{5, 6}, {97, 49}, {512, 599}}));
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(session.rainCount, 1);
    EXPECT_EQ(session.walkerCount, 1);
    EXPECT_EQ(session.ringCount, 1);
}

TEST(DropTick, AReseedShowsFromTheNextTickOn) {
    EffectSession session(1024, 768);
    PlaceOneDropEach(session);
    {
        ScriptedRandomDraws script{
            5,    6, 100, 1,             // rain re-seeded: 2 drops
            1100, 0, 1,   1, 7, 3, 9,    // rebound re-seeded: 2 walkers of step 3, bottom and right
            2100, 1, 2,   0, 0, 0, 0, 0  // fancy re-seeded: 3 rings of one drop each
        };
        DropBatch batch;
        session.GatherDrops(batch);
        // These are the same drops as without a re-seed, because each effect adds its drops before
        // its chance draw and a new seed can no longer alter this batch.
        EXPECT_EQ(DropsOf(batch), (std::vector<Drop>{{5, 6}, {97, 49}, {512, 599}}));
        EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(session.rainCount, 2);
    EXPECT_EQ(session.walkerCount, 2);
    // The pair 1, 7 in the script ends the first walker on the bottom edge at (7, 767), and the
    // pair 3, 9 ends the second on the right edge at (1023, 9).
    EXPECT_EQ(session.Walkers(session.walkerToX), (std::vector<std::int32_t>{7, 1023}));
    EXPECT_EQ(session.Walkers(session.walkerToY), (std::vector<std::int32_t>{767, 9}));
    EXPECT_EQ(session.ringCount, 3);

    // Two rain drops take four draws, and the three chance draws follow. The new walkers and rings
    // add their drops without drawing.
    ScriptedRandomDraws script{1, 2, 3, 4, 0, 0, 0};
    DropBatch batch;
    session.GatherDrops(batch);
    EXPECT_EQ(batch.Size(), 2 + 2 + 3);
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST(DropTick, EffectsWhoseBitIsClearKeepTheirStateAndDrawNothing) {
    EffectSession session(640, 480);
    SeedRandom(2024u);
    session.SeedRain();
    session.SeedRebound();
    session.SeedFancy();
    // Copies of the state of the disabled effects, compared again after the 200 ticks.
    const std::vector<std::int32_t> fromX = session.Walkers(session.walkerFromX);
    const std::vector<std::int32_t> toY = session.Walkers(session.walkerToY);
    const std::vector<std::int32_t> progress = session.Walkers(session.walkerProgress);
    const std::vector<float> angles = session.Angles();
    session.settings.effectMask = RainEffect;
    for (int tick = 0; tick < 200; ++tick) {
        const std::uint64_t before = RandomDrawCount();
        DropBatch batch;
        session.GatherDrops(batch);
        // Two draws per rain drop and the rain's chance draw; a re-seed adds one.
        const std::uint64_t draws = RandomDrawCount() - before;
        // This also shows that the batch holds nothing but rain: a walker's or ring's drop would
        // raise the size without two draws to match. With 3 drops, 7 or 8 draws are accepted.
        ASSERT_TRUE(draws == 2u * static_cast<std::uint64_t>(batch.Size()) + 1u ||
                    draws == 2u * static_cast<std::uint64_t>(batch.Size()) + 2u)
            << draws;
    }
    EXPECT_EQ(session.Walkers(session.walkerFromX), fromX);
    EXPECT_EQ(session.Walkers(session.walkerToY), toY);
    EXPECT_EQ(session.Walkers(session.walkerProgress), progress);
    EXPECT_EQ(session.Angles(), angles);
}

// The process-wide water field over buffers of the test's own, for as long as it lives.
struct ProcessWater {
    std::vector<std::int16_t> first;
    std::vector<std::int16_t> second;
    ProcessWater(std::int32_t width, std::int32_t height)
        : first(static_cast<std::size_t>(width * height)),
          second(static_cast<std::size_t>(width * height)) {
        // An ASSERT macro cannot be used here, as it returns a value-less result and a constructor
        // does not allow that.
        EXPECT_TRUE(TheWaterField().Init(width, height, first.data(), second.data()));
    }
    // Detaches the field before the two vectors are freed, since members are destroyed after this
    // body has run. Without it the process-wide field would be left with pointers to freed memory.
    ~ProcessWater() { TheWaterField().Init(0, 0, nullptr, nullptr); }
    // A copy would have its own destructor and detach the field while the original is still in
    // use.
    ProcessWater(const ProcessWater&) = delete;
    ProcessWater& operator=(const ProcessWater&) = delete;
};

TEST(DropTick, StampsEveryDropOfTheBatchIntoTheWaterField) {
    ProcessWater water(16, 12);
    EffectSession session(16, 12);
    session.settings.effectMask = RainEffect;
    session.settings.dropWeight = 0x12345;  // the stamp keeps the low 16 bits
    session.rainCount = 2;
    // On the 16 x 12 field, 28 becomes column 12 and 15 becomes row 3; the last 0 is the chance
    // draw.
    ScriptedRandomDraws script{5, 6, 16 + 12, 12 + 3, 0};
    session.DropTick();
    EXPECT_EQ(script.Remaining(), 0u);
    // Radius 2: the cells within one column and one row of (5, 6) and of (12, 3).
    std::vector<std::int16_t> expected(16 * 12, 0);
    // The two 3 x 3 blocks, columns 4 to 6 and 11 to 13, neither overlap nor touch an edge, so the
    // expected cells need no clipping and no rule for adding weights.
    for (const Drop& centre : {Drop{5, 6}, Drop{12, 3}}) {
        for (std::int32_t row = centre.y - 1; row <= centre.y + 1; ++row) {
            for (std::int32_t column = centre.x - 1; column <= centre.x + 1; ++column) {
                expected[static_cast<std::size_t>(row * 16 + column)] = 0x2345;
            }
        }
    }
    EXPECT_EQ(water.first, expected);
    // Stamping writes to the first buffer alone.
    EXPECT_EQ(water.second, std::vector<std::int16_t>(16 * 12, 0));
}

TEST(DropTick, WithNoEffectLeavesTheWaterFlat) {
    ProcessWater water(16, 12);
    // The mask is left as the session sets it up, and the test counts on that enabling no effect.
    EffectSession session(16, 12);
    SeedRandom(5u);
    session.SeedRain();
    session.SeedRebound();
    session.SeedFancy();
    // Taken after the seeding, which makes draws of its own.
    const std::uint64_t before = RandomDrawCount();
    for (int tick = 0; tick < 20; ++tick) {
        session.DropTick();
    }
    EXPECT_EQ(RandomDrawCount(), before);
    EXPECT_EQ(water.first, std::vector<std::int16_t>(16 * 12, 0));
}

}  // namespace

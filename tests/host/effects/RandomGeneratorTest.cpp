#include "effects/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/effects/ScriptedRandomDraws.h"

namespace {

std::vector<std::int32_t> Draws(std::size_t count) {
    std::vector<std::int32_t> draws;
    for (std::size_t i = 0; i < count; ++i) {
        draws.push_back(RandomDraw());
    }
    return draws;
}

TEST(RandomGenerator, SeedOneGivesTheReferenceSequence) {
    // The sample generator of the C standard; the same on every platform and compiler.
    SeedRandom(1);
    EXPECT_EQ(Draws(5), (std::vector<std::int32_t>{16838, 5758, 10113, 17515, 31051}));
}

TEST(RandomGenerator, ASeedRestartsItsSequence) {
    SeedRandom(1700000000u);
    const std::vector<std::int32_t> first = Draws(50);
    SeedRandom(1700000001u);
    const std::vector<std::int32_t> neighbour = Draws(50);
    SeedRandom(1700000000u);
    EXPECT_EQ(Draws(50), first);
    EXPECT_NE(neighbour, first);
}

TEST(RandomGenerator, DrawsCoverZeroTo32767) {
    SeedRandom(12345u);
    std::vector<int> seen(kRandomMax + 1, 0);
    for (int i = 0; i < 1 << 20; ++i) {
        const std::int32_t draw = RandomDraw();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, kRandomMax);
        ++seen[static_cast<std::size_t>(draw)];
    }
    // 32 draws per value on average over 2^20 draws; none may be missing or crowd the others.
    for (std::size_t value = 0; value < seen.size(); ++value) {
        ASSERT_GT(seen[value], 0) << value;
        ASSERT_LT(seen[value], 96) << value;
    }
    // The re-seed test of the drop tick, rand % 1000 == 100, is true for 33 values in 32768.
    SeedRandom(99u);
    int hits = 0;
    for (int i = 0; i < 32768 * 16; ++i) {
        hits += RandomDraw() % 1000 == 100 ? 1 : 0;
    }
    EXPECT_NEAR(hits, 33 * 16, 100);
}

TEST(RandomGenerator, CounterCountsEveryDrawAndNothingElse) {
    const std::uint64_t before = RandomDrawCount();
    SeedRandom(7u);
    EXPECT_EQ(RandomDrawCount(), before);
    Draws(3);
    EXPECT_EQ(RandomDrawCount(), before + 3);
    {
        ScriptedRandomDraws script{1, 2};
        Draws(2);
    }
    EXPECT_EQ(RandomDrawCount(), before + 5);
}

TEST(RandomGenerator, AScriptReplacesTheDrawsAndPausesTheSequence) {
    SeedRandom(1);
    EXPECT_EQ(RandomDraw(), 16838);
    {
        ScriptedRandomDraws script{100, 0, 32767, 999};
        EXPECT_EQ(Draws(4), (std::vector<std::int32_t>{100, 0, 32767, 999}));
        EXPECT_EQ(script.Remaining(), 0u);
    }
    // Back to the generator, which continues where it stood.
    EXPECT_EQ(Draws(2), (std::vector<std::int32_t>{5758, 10113}));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effects/DropBatch.h"
#include "effects/RandomGenerator.h"
#include "tests/host/effects/EffectTestSupport.h"
#include "tests/host/effects/ScriptedRandomDraws.h"

namespace {

using effecttest::Drop;
using effecttest::DropsOf;
using effecttest::EffectSession;

std::vector<Drop> ReboundTick(EffectSession& session) {
    DropBatch batch;
    session.AddReboundDrops(batch);
    return DropsOf(batch);
}

TEST(SeedRebound, PutsEveryWalkerAtTheCentreHeadingForADrawnEdge) {
    EffectSession session(640, 480);
    // Count, step, then side and coordinate for each walker: top, bottom, left, right.
    ScriptedRandomDraws script{2, 1, 0, 700, 1, 1000, 2, 500, 7, 479};
    session.SeedRebound();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(session.walkerCount, 4);
    EXPECT_EQ(session.walkerStep, 3);
    EXPECT_EQ(session.Walkers(session.walkerFromX), std::vector<std::int32_t>(4, 320));
    EXPECT_EQ(session.Walkers(session.walkerFromY), std::vector<std::int32_t>(4, 240));
    EXPECT_EQ(session.Walkers(session.walkerToX), (std::vector<std::int32_t>{60, 360, 0, 639}));
    EXPECT_EQ(session.Walkers(session.walkerToY), (std::vector<std::int32_t>{0, 479, 20, 479}));
    EXPECT_EQ(session.Walkers(session.walkerProgress), std::vector<std::int32_t>(4, 0));

    // A re-seed throws the old walkers away.
    ScriptedRandomDraws again{0, 0, 0, 0, 0, 0};
    session.SeedRebound();
    EXPECT_EQ(session.walkerCount, 2);
    EXPECT_EQ(session.walkerStep, 2);
    EXPECT_EQ(session.Walkers(session.walkerToX), (std::vector<std::int32_t>{0, 0}));
}

TEST(SeedRebound, CountsRunFromTwoToTwelveWalkersAndStepsFromTwoToFour) {
    struct Case {
        std::int32_t countDraw, stepDraw, walkerCount, walkerStep;
    };
    for (const Case& c :
         {Case{0, 0, 2, 2}, Case{10, 2, 12, 4}, Case{11, 3, 2, 2}, Case{32767, 32767, 11, 3}}) {
        EffectSession session(640, 480);
        std::vector<std::int32_t> draws{c.countDraw, c.stepDraw};
        draws.resize(2 + 2 * static_cast<std::size_t>(c.walkerCount), 0);
        ScriptedRandomDraws script(draws);
        session.SeedRebound();
        EXPECT_EQ(session.walkerCount, c.walkerCount) << c.countDraw;
        EXPECT_EQ(session.walkerStep, c.walkerStep) << c.stepDraw;
        EXPECT_EQ(session.walkerProgress.Size(), c.walkerCount);
        EXPECT_EQ(script.Remaining(), 0u);
    }
}

TEST(AddReboundDrops, DropsAlongTheMajorAxisWithTheMinorOffsetTruncatedAfterTheSum) {
    struct Case {
        const char* name;
        std::int32_t fromX, fromY, toX, toY, step;
        Drop drop;
        std::int32_t progress;
    };
    const Case cases[] = {
        // 50 + (-30) * (-3) / (-100) = 49.1.
        {"x major, both differences negative", 100, 50, 0, 20, 3, {97, 49}, -3},
        {"a tie makes y major", 100, 50, 130, 20, 3, {103, 47}, -3},
        {"one more column makes x major", 100, 50, 131, 20, 3, {103, 47}, 3},
        {"y major", 320, 240, 400, 479, 2, {320, 242}, 2},
        // 240 + (-240) * 4 / 319 = 236.99: truncating the quotient first would give 237.
        {"a negative quotient is not truncated by itself", 320, 240, 639, 0, 4, {324, 236}, 4},
        {"x major towards the left", 320, 240, 0, 479, 4, {316, 242}, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSession session(640, 480);
        session.PlaceWalker(c.fromX, c.fromY, c.toX, c.toY, c.step);
        ScriptedRandomDraws script{};
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>{c.drop});
        EXPECT_EQ(session.walkerProgress[0], c.progress);
        // The segment is unchanged until the walker arrives.
        EXPECT_EQ(session.walkerFromX[0], c.fromX);
        EXPECT_EQ(session.walkerToY[0], c.toY);
    }
}

TEST(AddReboundDrops, OvershootsItsTargetThenArrivesAndDropsOnTheNewSegment) {
    EffectSession session(640, 480);
    session.PlaceWalker(629, 100, 639, 103, 4);
    {
        ScriptedRandomDraws script{};
        // 4, 8 and 12 cells along a major difference of 10: the last lies outside the field.
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>({{633, 101}}));
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>({{637, 102}}));
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>({{641, 103}}));
    }
    // Arrived on the right edge: the right side is refused and drawn again, then the top.
    ScriptedRandomDraws script{3, 0, 320};
    EXPECT_EQ(ReboundTick(session), std::vector<Drop>({{635, 101}}));
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(session.walkerFromX[0], 639);
    EXPECT_EQ(session.walkerFromY[0], 103);
    EXPECT_EQ(session.walkerToX[0], 320);
    EXPECT_EQ(session.walkerToY[0], 0);
    EXPECT_EQ(session.walkerProgress[0], -4);
}

// At half detail progress counts pixels: a step of 4 crosses 2 cells, the minor offset follows
// the pixels travelled, a segment of 10 cells takes 20, and the drops are half the radius.
TEST(AddReboundDrops, AtHalfDetailStepsArePixelsAndCellsHalfAsMany) {
    EffectSession session(320, 240);
    session.cellPixels = 2;
    const auto tick = [&session] {
        DropBatch batch;
        session.AddReboundDrops(batch);
        return DropsOf(batch, 1);
    };
    session.PlaceWalker(309, 100, 319, 105, 4);
    {
        ScriptedRandomDraws script{};
        for (const Drop drop :
             {Drop{311, 101}, Drop{313, 102}, Drop{315, 103}, Drop{317, 104}, Drop{319, 105}}) {
            EXPECT_EQ(tick(), std::vector<Drop>{drop});
        }
    }
    // Arrived after 20 pixels: the right side is refused and drawn again, then the top; 4 pixels
    // toward (160, 0) are 2 cells, and 105 - 105 * 4 / 318 = 103.7.
    ScriptedRandomDraws script{3, 0, 160};
    EXPECT_EQ(tick(), std::vector<Drop>({{317, 103}}));
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(session.walkerProgress[0], -4);
    // An odd step: 3 pixels are 1 cell (truncated), 6 are 3.
    session.PlaceWalker(100, 50, 0, 20, 3);
    ScriptedRandomDraws none{};
    EXPECT_EQ(tick(), std::vector<Drop>({{99, 49}}));
    EXPECT_EQ(tick(), std::vector<Drop>({{97, 49}}));
}

TEST(AddReboundDrops, ANewTargetIsNeverOnAnEdgeTheWalkerStandsOn) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::vector<std::int32_t> script;
        std::int32_t toX, toY;
    };
    const Case cases[] = {
        {"top refused, the right edge instead", 300, 0, {0, 250}, 639, 250},
        {"top edge, bottom allowed", 300, 0, {1, 700}, 60, 479},
        {"bottom refused", 300, 479, {1, 30}, 639, 30},
        {"left refused", 0, 200, {2, 100}, 639, 100},
        {"right refused, drawn again", 639, 200, {3, 0, 500}, 500, 0},
        {"right edge, left allowed", 639, 200, {2, 481}, 0, 1},
        {"top right corner", 639, 0, {0, 3, 2, 7}, 0, 7},
        {"top right corner, bottom", 639, 0, {3, 1, 9}, 9, 479},
        {"bottom left corner, bottom refused", 0, 479, {1, 9}, 639, 9},
        {"bottom left corner, left refused", 0, 479, {2, 9}, 639, 9},
        {"bottom right corner", 639, 479, {1, 3, 1, 0, 5}, 5, 0},
        {"top left corner", 0, 0, {0, 40}, 639, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSession session(640, 480);
        // A segment of length 0 counts as travelled, so the walker arrives at once.
        session.PlaceWalker(c.x, c.y, c.x, c.y, 2);
        ScriptedRandomDraws script(c.script);
        ReboundTick(session);
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(session.walkerFromX[0], c.x);
        EXPECT_EQ(session.walkerFromY[0], c.y);
        EXPECT_EQ(session.walkerToX[0], c.toX);
        EXPECT_EQ(session.walkerToY[0], c.toY);
    }
}

// Bits of the edges a cell lies on: top, bottom, left, right.
unsigned EdgesOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return (y == 0 ? 1u : 0u) | (y == height - 1 ? 2u : 0u) | (x == 0 ? 4u : 0u) |
           (x == width - 1 ? 8u : 0u);
}

TEST(AddReboundDrops, WalkersBounceFromEdgeToEdgeOnAnyUsableField) {
    struct Size {
        std::int32_t width, height;
    };
    for (const Size& size : {Size{640, 480}, Size{1368, 768}, Size{16, 12}, Size{4, 3}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        EffectSession session(size.width, size.height);
        SeedRandom(77u);
        session.SeedRebound();
        std::int32_t arrivals = 0;
        for (int tick = 0; tick < 20000; ++tick) {
            const std::vector<std::int32_t> oldFromX = session.Walkers(session.walkerFromX);
            const std::vector<std::int32_t> oldFromY = session.Walkers(session.walkerFromY);
            const std::vector<Drop> drops = ReboundTick(session);
            ASSERT_EQ(drops.size(), static_cast<std::size_t>(session.walkerCount));
            for (std::int32_t i = 0; i < session.walkerCount; ++i) {
                const auto w = static_cast<std::size_t>(i);
                const std::int32_t fromX = session.walkerFromX[i];
                const std::int32_t fromY = session.walkerFromY[i];
                const std::int32_t toX = session.walkerToX[i];
                const std::int32_t toY = session.walkerToY[i];
                const std::int32_t dx = toX - fromX;
                const std::int32_t dy = toY - fromY;
                ASSERT_NE(std::abs(dx) > std::abs(dy) ? dx : dy, 0);
                const unsigned targetEdges = EdgesOf(toX, toY, size.width, size.height);
                ASSERT_NE(targetEdges, 0u);
                if (fromX != oldFromX[w] || fromY != oldFromY[w]) {
                    // The target may fall in a corner, but on an edge the walker is not on.
                    ++arrivals;
                    ASSERT_NE(targetEdges & ~EdgesOf(fromX, fromY, size.width, size.height), 0u)
                        << "(" << fromX << ", " << fromY << ") to (" << toX << ", " << toY << ")";
                }
                // No drop strays further than one step beyond the field.
                ASSERT_GE(drops[w].x, -session.walkerStep);
                ASSERT_LT(drops[w].x, size.width + session.walkerStep);
                ASSERT_GE(drops[w].y, -session.walkerStep);
                ASSERT_LT(drops[w].y, size.height + session.walkerStep);
            }
        }
        EXPECT_GT(arrivals, 20);
    }
}

TEST(Rebound, AFieldTooSmallForWalkersHasNoneAndDrawsNothing) {
    struct Size {
        std::int32_t width, height;
    };
    for (const Size& size :
         {Size{0, 0}, Size{640, 0}, Size{0, 480}, Size{640, 2}, Size{3, 480}, Size{-4, 480}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        EffectSession session(size.width, size.height);
        session.PlaceWalker(1, 1, 0, 0, 2);
        ScriptedRandomDraws script{};
        session.SeedRebound();
        EXPECT_EQ(session.walkerCount, 0);
        EXPECT_EQ(session.walkerFromX.Size(), 0);
        EXPECT_EQ(session.walkerProgress.Size(), 0);
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>{});
        // A walker left from a larger field stands still.
        session.PlaceWalker(1, 1, 0, 0, 2);
        EXPECT_EQ(ReboundTick(session), std::vector<Drop>{});
        EXPECT_EQ(session.walkerProgress[0], 0);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"
#include "tests/host/effects/ScriptedRandomDraws.h"

namespace {

std::vector<std::int32_t> played;

void RecordSound(std::int32_t resourceId) {
    played.push_back(resourceId);
}

struct CueSession : SaverSession {
    CueSession(std::uint32_t effectMask, std::uint32_t soundEffects) : SaverSession(nullptr) {
        settings.effectMask = effectMask;
        settings.soundEffects = soundEffects;
        rainCount = 1;
        played.clear();
    }
};

TEST(SoundCues, DrawAndPlayInTheirOrder) {
    struct Case {
        const char* name;
        std::uint32_t mask, soundEffects;
        std::vector<std::int32_t> script;
        std::vector<std::int32_t> sounds;
        std::int32_t rainCount;
    };
    const Case cases[] = {
        {"sound off: no draw at all", 7, 0, {}, {}, 1},
        {"rain bit off: the drip cue alone, missed", 6, 1, {99}, {}, 1},
        {"rain bit off: a drip", 6, 1, {100, 3}, {132}, 1},
        {"rain bit off: another drip", 0, 1, {32500, 4}, {133}, 1},
        {"both cues missed", 1, 1, {99, 300 - 1}, {}, 1},
        {"a long rain sound makes the rain heavier", 1, 1, {600, 1, 5, 0}, {135}, 4},
        {"long then short in one tick", 7, 1, {100, 0, 0, 300, 5}, {134, 129}, 2},
        {"the drip cue after a missed rain cue", 5, 1, {101, 32700, 2}, {131}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueSession session(c.mask, c.soundEffects);
        ScriptedRandomDraws script(c.script);
        session.PlaySoundCues(&RecordSound);
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(session.rainCount, c.rainCount);
    }
}

TEST(SoundCues, TheLongCueSetsTheRainCountToTwoToFour) {
    struct Case {
        std::int32_t draw, rainCount;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{2, 4}, Case{32767, 3}}) {
        CueSession session(RainEffect, 1);
        ScriptedRandomDraws script{100, 0, c.draw, 0};
        session.PlaySoundCues(&RecordSound);
        EXPECT_EQ(session.rainCount, c.rainCount) << c.draw;
    }
}

// Many frame ticks with the generator itself.
std::vector<std::int32_t> PlayedOverFrames(CueSession& session, int frames) {
    SeedRandom(31u);
    for (int frame = 0; frame < frames; ++frame) {
        const std::int32_t rainBefore = session.rainCount;
        const std::size_t soundsBefore = played.size();
        session.PlaySoundCues(&RecordSound);
        const bool rainSound =
            std::any_of(played.begin() + static_cast<std::ptrdiff_t>(soundsBefore), played.end(),
                        [](std::int32_t id) { return id >= 134; });
        if (rainSound) {
            EXPECT_GE(session.rainCount, 2);
            EXPECT_LE(session.rainCount, 4);
        } else {
            EXPECT_EQ(session.rainCount, rainBefore);
        }
    }
    return played;
}

TEST(SoundCues, RainSoundsOnlyWithTheRainEffect) {
    // 164 drip cues and 66 rain cues in 32768 draws.
    CueSession withoutRain(FancyEffect | ReboundEffect, 1);
    const std::vector<std::int32_t> drips = PlayedOverFrames(withoutRain, 100000);
    EXPECT_GT(drips.size(), 350u);
    for (std::int32_t id = 129; id <= 133; ++id) {
        EXPECT_GT(std::count(drips.begin(), drips.end(), id), 40) << id;
    }
    EXPECT_EQ(std::count_if(drips.begin(), drips.end(), [](std::int32_t id) { return id > 133; }),
              0);

    CueSession withRain(RainEffect, 1);
    const std::vector<std::int32_t> all = PlayedOverFrames(withRain, 100000);
    EXPECT_GT(std::count(all.begin(), all.end(), 134), 50);
    EXPECT_GT(std::count(all.begin(), all.end(), 135), 50);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(),
                            [](std::int32_t id) { return id >= 129 && id <= 135; }));
}

}  // namespace

#include "effects/RandomGenerator.h"

namespace {

// A linear congruential generator on 32 bits; a draw is bits 16 to 30 of the new state, since
// the low bits of such a generator repeat with short periods.
constexpr std::uint32_t kMultiplier = 1103515245u;
constexpr std::uint32_t kIncrement = 12345u;

std::uint32_t state = 1;
std::uint64_t drawCount = 0;
RandomDrawSource scriptedSource = nullptr;
void* scriptedContext = nullptr;

}  // namespace

void SeedRandom(std::uint32_t seed) {
    state = seed;
}

std::int32_t RandomDraw() {
    ++drawCount;
    if (scriptedSource != nullptr) {
        return scriptedSource(scriptedContext);
    }
    state = state * kMultiplier + kIncrement;
    return static_cast<std::int32_t>((state >> 16) & static_cast<std::uint32_t>(kRandomMax));
}

std::uint64_t RandomDrawCount() {
    return drawCount;
}

void SetRandomDrawSource(RandomDrawSource source, void* context) {
    scriptedSource = source;
    scriptedContext = source != nullptr ? context : nullptr;
}

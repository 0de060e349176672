// The process-wide random generator: every draw of the effects and the sound cues comes from it.
// Its algorithm is our own and the same on every platform, so a seed gives the same draws
// everywhere.
#pragma once

#include <cstdint>

// The largest value a draw yields; draws run from 0 to kRandomMax.
constexpr std::int32_t kRandomMax = 32767;

// Restarts the sequence. A process that never seeds draws as if seeded with 1.
void SeedRandom(std::uint32_t seed);

// The next draw, 0 to kRandomMax.
std::int32_t RandomDraw();

// Draws made since the process started, whichever source answered them.
std::uint64_t RandomDrawCount();

// Test seam: while a source is set, RandomDraw returns what it returns (given the context) and
// the generator's own sequence stands still. Null restores the generator.
using RandomDrawSource = std::int32_t (*)(void* context);
void SetRandomDrawSource(RandomDrawSource source, void* context);

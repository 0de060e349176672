// The program's WAVE resources and how the session plays them.
#pragma once

#include <cstdint>

// Five short drips, 129 to 133, and two long rain sounds, 134 and 135.
constexpr std::int32_t kFirstDripSound = 129;
constexpr std::int32_t kDripSoundCount = 5;
constexpr std::int32_t kFirstRainSound = 134;
constexpr std::int32_t kRainSoundCount = 2;

// Starts the WAVE resource of the given id without waiting for it; a busy or missing device
// skips it silently.
using SoundPlayer = void (*)(std::int32_t resourceId);

#ifdef _WIN32
// The program's player: PlaySound from the program's own module.
void PlayProgramSound(std::int32_t resourceId);
#endif

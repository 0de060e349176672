// The user's choices, as the saver and the settings dialog hold them.
#pragma once

#include <cstdint>

// Effect bits of SaverSettings::effectMask.
constexpr std::uint32_t RainEffect = 1;
constexpr std::uint32_t ReboundEffect = 2;
constexpr std::uint32_t FancyEffect = 4;

constexpr int kPictureFileBytes = 260;

// A plain value record. A fresh record holds the values below; its owner loads it from the store
// straight away.
struct SaverSettings {
    std::uint32_t effectMask = 0;
    std::uint32_t snapshot = 0;
    std::uint32_t wallpaper = 1;
    std::uint32_t soundEffects = 1;
    char pictureFile[kPictureFileBytes] = {};
    std::int32_t waveSize = 5;
    std::int32_t waveDepth = 5;
    std::int32_t dropSize = 5;
    std::int32_t dropWeight = 5;
};

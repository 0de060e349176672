// The user's choices, as the saver and the settings dialog hold them.
#pragma once

#include <cstdint>

// Effect bits of SaverSettings::effectMask.
constexpr std::uint32_t RainEffect = 1;
constexpr std::uint32_t ReboundEffect = 2;
constexpr std::uint32_t FancyEffect = 4;

constexpr int kPictureFileBytes = 260;

// The store: one key under the current user.
constexpr char SettingsKeyPath[] = "Software\\Tarnwick Screensaver";

// Loading bounds dropSize to 0 ... kLargestDropSize; every other value loads as stored. A drop
// visits a square of (2 * dropSize)^2 cells and a drop tick stamps up to 31 drops (4 rain, 12
// rebound, 15 fancy) within its 10 ms: at 32 that is at most 127 000 cell tests a tick, and the
// stamp's coordinate sums and squares stay far inside 32 bits. Below 0 a drop writes nothing,
// as at 0, but x - dropSize would overflow for a value near INT32_MIN.
constexpr std::int32_t kLargestDropSize = 32;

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

#ifdef _WIN32
    // Fills every field from the store, or with its default where a value is missing or does
    // not fit its field. Creates the key when it is missing.
    void Load();
    // Writes the eight numbers, and "BG File Name" only when neither snapshot nor wallpaper is
    // chosen, so that a path saved earlier survives.
    void Save() const;
#endif
};

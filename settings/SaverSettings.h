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
    std::uint32_t lightOnWater = 0;

#ifdef _WIN32
    // The picture path where pictureFile cannot name it: on the NT family, a path with characters
    // that the ANSI code page does not have, at most 259 of them and the zero. Empty otherwise,
    // and pictureFile alone is the path, as on 95/98/Me. Read and written with the wide registry
    // functions; pictureFile then holds the path's ANSI form, as the ANSI functions give it.
    wchar_t widePictureFile[kPictureFileBytes] = {};

    // Fills every field from the store, or with its default where a value is missing or does
    // not fit its field. Creates the key when it is missing.
    void Load();
    // Writes the eight numbers, and "BG File Name" only when neither snapshot nor wallpaper is
    // chosen, so that a path saved earlier survives.
    void Save() const;
    // As Save, but a stored "BG File Name" stays exactly as it is: for an owner whose path is
    // still the one it loaded.
    void SaveKeepingStoredPictureFile() const;

    // A path in either field; none selects the desktop snapshot.
    bool HasPictureFile() const {
        return pictureFile[0] != '\0' || widePictureFile[0] != L'\0';
    }
    // Takes path (at most 259 characters) as the picture file: its ANSI form into pictureFile,
    // and the path itself into widePictureFile where that form loses characters on the NT
    // family. False, with the record unchanged, when neither field can hold it.
    bool SetPictureFile(const wchar_t* path);
    // Empties widePictureFile unless the NT family runs and pictureFile cannot name its path.
    void KeepWidePictureFileOnlyWhereNeeded();
#endif
};

#ifdef _WIN32
// True on the NT family, where the picture path travels as wide text where ANSI cannot carry it.
bool UsesWidePictureFile();
// True when the text does not come back unchanged from the ANSI code page.
bool LosesCharactersInAnsi(const wchar_t* text);
#endif

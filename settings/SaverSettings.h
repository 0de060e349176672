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

// "Light Strength": 1, faint, to 5, bright; any other stored number loads as the middle one.
constexpr std::uint32_t kFaintestLightStrength = 1;
constexpr std::uint32_t kBrightestLightStrength = 5;

// The choices of "Picture Seconds", as More Options lists them: never, 10 s, 30 s, 1, 2, 5, 10
// and 30 minutes.
constexpr std::uint32_t kPictureSecondsChoices[] = {0, 10, 30, 60, 120, 300, 600, 1800};

// A plain value record. Its owner loads it from the store straight away, so the values below hold
// only until that load: they are not the defaults. The defaults a load gives where a value is
// missing are in the store's table (kNumericValues in settings/SettingsStore.cpp), the one place
// to change one; a new stored number is one more field here and one more row there.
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
    // The options of "More Options", each 0 or 1; 0, their default, is what a store without them
    // has always meant. pictureFolder: with Your Own Picture chosen, 0 shows that picture, 1 every
    // picture of its folder in turn, one more each start.
    std::uint32_t pictureFolder = 0;
    // In folder mode, how often the full-screen saver changes to the folder's next picture,
    // in seconds ("Picture Seconds"); 0 never, one picture a start. It loads as one of
    // kPictureSecondsChoices.
    std::uint32_t pictureSeconds = 0;
    // 0: one sheet of water over every monitor; 1: the main monitor only, the others dark.
    std::uint32_t mainMonitorOnly = 0;
    // 1: sunlight on the water: caustics and glints brighten the picture it shows.
    std::uint32_t lightOnWater = 0;
    // How bright that light is ("Light Strength", kFaintestLightStrength to
    // kBrightestLightStrength, 3 by default).
    std::uint32_t lightStrength = 3;
    // 0: one water cell per pixel; 1: one cell per 2 x 2 pixels, a quarter of the work.
    std::uint32_t halfDetail = 0;
    // The folder's picture shown last, by its name within the folder ("Last Folder Picture");
    // empty before the first. Only the running saver writes it.
    char lastFolderPicture[kPictureFileBytes] = {};

#ifdef _WIN32
    // The picture path where pictureFile cannot name it: on the NT family, a path with characters
    // that the ANSI code page does not have, at most 259 of them and the zero. Empty otherwise,
    // and pictureFile alone is the path, as on 95/98/Me. Read and written with the wide registry
    // functions; pictureFile then holds the path's ANSI form, as the ANSI functions give it.
    wchar_t widePictureFile[kPictureFileBytes] = {};
    // lastFolderPicture's name where that field cannot spell it, as widePictureFile is to
    // pictureFile.
    wchar_t wideLastFolderPicture[kPictureFileBytes] = {};

    // Fills every field from the store, or with its default where a value is missing or does
    // not fit its field. Creates the key when it is missing.
    void Load();
    // Writes the eight numbers, the options where they are not 0 (removing them where they are,
    // so that a store of default options is what it always was), and "BG File Name" only when
    // neither snapshot nor wallpaper is chosen, so that a path saved earlier survives; a new path
    // forgets "Last Folder Picture", so that its folder starts from it.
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

    // Takes name (at most 259 characters) as lastFolderPicture, in its two forms as
    // SetPictureFile does; false, unchanged, when neither can hold it.
    bool SetLastFolderPicture(const wchar_t* name);
    // Writes "Last Folder Picture" alone: the one value a running saver stores.
    void SaveLastFolderPicture() const;
#endif
};

#ifdef _WIN32
// True on the NT family, where the picture path travels as wide text where ANSI cannot carry it.
bool UsesWidePictureFile();
// True when the text does not come back unchanged from the ANSI code page.
bool LosesCharactersInAnsi(const wchar_t* text);
#endif

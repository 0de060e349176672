// The order in which the background's sources are tried: the one the settings choose first, then
// the others that may still give a picture, and last the picture built into the program.
#pragma once

#include <cstdint>

#include "raster/Surface.h"

enum class BackgroundSource : std::uint8_t {
    DesktopSnapshot,
    WallpaperPicture,  // the picture file the shell names as the wallpaper
    StoredPicture,     // the picture file as stored, "BG File Name"
    BuiltInPicture,
    FolderPictures,  // the pictures of the stored picture's folder, in turn
};

// What the shell said when asked for the wallpaper's path.
enum class WallpaperAnswer : std::uint8_t {
    Unanswered,   // the query failed (Wine's shell, a system without the active desktop)
    NoWallpaper,  // an empty path: a plain-colour desktop
    Picture,
};

struct SourceFacts {
    bool snapshotChosen = false;    // "Snapshot" set
    bool wallpaperChosen = false;   // "Wallpaper" set
    bool hasStoredPicture = false;  // a stored path, not empty
    bool folderChosen = false;      // "Picture Folder" set
    WallpaperAnswer wallpaper = WallpaperAnswer::Unanswered;
    bool wallpaperIsStoredPicture = false;  // the shell's path names the stored file
    // The user's own desktop; elsewhere (the locked "Screen-saver" desktop) a snapshot would show
    // an empty desktop, or a desktop the saver must not show.
    bool ownDesktop = true;
};

constexpr std::int32_t kMostBackgroundSources = 5;

struct SourceOrder {
    BackgroundSource sources[kMostBackgroundSources] = {};
    std::int32_t count = 0;
};

// First, with the picture file chosen (neither "Snapshot" nor "Wallpaper" set, a stored path)
// and "Picture Folder" set, the pictures of its folder. Then the source the settings choose: the
// snapshot when "Snapshot" is set or no path is left, else the wallpaper's picture when
// "Wallpaper" is set and the shell named one, else the stored picture. Then, each at most once:
// the wallpaper's picture, the stored picture, the snapshot, the built-in picture. Never a
// snapshot away from the user's own desktop, and never a file twice.
SourceOrder OrderBackgroundSources(const SourceFacts& facts);

// True for a picture of one colour (or none): water over it is invisible, so its source passes
// to the next.
bool IsSingleColour(const Surface& picture);

// The background of a start: the sources in their order until one gives a picture the water
// shows on.
#include "background/BackgroundSources.h"
#include "background/SourceOrder.h"

#include <cwchar>

namespace {

// Paths differing in case alone name one file; a wide path that differs only so is loaded twice,
// which costs time alone.
bool SamePictureFile(const SaverSettings& a, const SaverSettings& b) {
    return lstrcmpiA(a.pictureFile, b.pictureFile) == 0 &&
           std::wcscmp(a.widePictureFile, b.widePictureFile) == 0;
}

bool ObtainFrom(BackgroundSource source, const SaverSettings& stored,
                const SaverSettings& wallpaper, const PictureBound& bound, Surface& picture) {
    switch (source) {
        case BackgroundSource::DesktopSnapshot:
            return CaptureDesktop(picture);
        case BackgroundSource::WallpaperPicture:
            return LoadPictureFile(picture, wallpaper, bound);
        case BackgroundSource::StoredPicture:
            return LoadPictureFile(picture, stored, bound);
        case BackgroundSource::BuiltInPicture:
            return LoadBuiltInPicture(picture);
    }
    return false;
}

}  // namespace

bool ObtainBackground(const SaverSettings& settings, Surface& picture, bool& isSnapshot,
                      const PictureBound& bound) {
    return ObtainBackground(settings, OnUsersOwnDesktop(), picture, isSnapshot, bound);
}

bool ObtainBackground(const SaverSettings& settings, bool ownDesktop, Surface& picture,
                      bool& isSnapshot, const PictureBound& bound) {
    // The shell is asked whatever the settings choose: its wallpaper is the first place to turn
    // to when the chosen source shows nothing.
    SaverSettings wallpaper = settings;
    SourceFacts facts;
    facts.snapshotChosen = settings.snapshot != 0;
    facts.wallpaperChosen = settings.wallpaper != 0;
    facts.hasStoredPicture = settings.HasPictureFile();
    if (QueryWallpaperPath(wallpaper)) {
        facts.wallpaper =
            wallpaper.HasPictureFile() ? WallpaperAnswer::Picture : WallpaperAnswer::NoWallpaper;
        facts.wallpaperIsStoredPicture = SamePictureFile(wallpaper, settings);
    }
    facts.ownDesktop = ownDesktop;

    const SourceOrder order = OrderBackgroundSources(facts);
    for (std::int32_t i = 0; i < order.count; ++i) {
        if (ObtainFrom(order.sources[i], settings, wallpaper, bound, picture) &&
            !IsSingleColour(picture)) {
            isSnapshot = order.sources[i] == BackgroundSource::DesktopSnapshot;
            return true;
        }
        picture.Release();
    }
    return false;
}

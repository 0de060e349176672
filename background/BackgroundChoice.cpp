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

// One source into the pictures: a folder's several, any other's one.
bool ObtainFrom(BackgroundSource source, const SaverSettings& stored,
                const SaverSettings& wallpaper, const BackgroundRequest& request,
                BackgroundPictures& pictures) {
    if (source == BackgroundSource::FolderPictures) {
        return LoadFolderPictures(stored, request, pictures);
    }
    Surface& picture = pictures.pictures[0];
    bool obtained = false;
    switch (source) {
        case BackgroundSource::DesktopSnapshot:
            if (request.snapshotTaken) {
                pictures.isSnapshot = true;
                return true;
            }
            obtained = CaptureDesktop(picture);
            break;
        case BackgroundSource::WallpaperPicture:
        case BackgroundSource::StoredPicture:
            obtained = LoadPictureFile(
                picture, source == BackgroundSource::WallpaperPicture ? wallpaper : stored,
                request.bound);
            break;
        case BackgroundSource::BuiltInPicture:
            if (request.builtInTaken) {
                return true;
            }
            obtained = LoadBuiltInPicture(picture);
            break;
        case BackgroundSource::FolderPictures:
            break;
    }
    if (!obtained || IsSingleColour(picture)) {
        picture.Release();
        return false;
    }
    pictures.count = 1;
    pictures.isSnapshot = source == BackgroundSource::DesktopSnapshot;
    return true;
}

}  // namespace

bool ObtainBackground(const SaverSettings& settings, Surface& picture, bool& isSnapshot,
                      const PictureBound& bound) {
    return ObtainBackground(settings, OnUsersOwnDesktop(), picture, isSnapshot, bound);
}

bool ObtainBackground(const SaverSettings& settings, bool ownDesktop, Surface& picture,
                      bool& isSnapshot, const PictureBound& bound) {
    BackgroundRequest request;
    request.bound = bound;
    BackgroundPictures pictures;
    if (!ObtainBackgrounds(settings, ownDesktop, request, pictures)) {
        return false;
    }
    picture.TakeOver(pictures.pictures[0]);
    isSnapshot = pictures.isSnapshot;
    return true;
}

bool ObtainBackgrounds(const SaverSettings& settings, bool ownDesktop,
                       const BackgroundRequest& request, BackgroundPictures& pictures) {
    pictures.Release();
    if (request.folderAlone) {
        return LoadFolderPictures(settings, request, pictures);
    }
    // The shell is asked whatever the settings choose: its wallpaper is the first place to turn
    // to when the chosen source shows nothing.
    SaverSettings wallpaper = settings;
    SourceFacts facts;
    facts.snapshotChosen = settings.snapshot != 0;
    facts.wallpaperChosen = settings.wallpaper != 0;
    facts.hasStoredPicture = settings.HasPictureFile();
    facts.folderChosen = settings.pictureFolder != 0;
    if (QueryWallpaperPath(wallpaper)) {
        facts.wallpaper =
            wallpaper.HasPictureFile() ? WallpaperAnswer::Picture : WallpaperAnswer::NoWallpaper;
        facts.wallpaperIsStoredPicture = SamePictureFile(wallpaper, settings);
    }
    facts.ownDesktop = ownDesktop;

    const SourceOrder order = OrderBackgroundSources(facts);
    for (std::int32_t i = 0; i < order.count; ++i) {
        if (ObtainFrom(order.sources[i], settings, wallpaper, request, pictures)) {
            return true;
        }
        pictures.Release();
    }
    return false;
}

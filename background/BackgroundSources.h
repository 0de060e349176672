// The sources of the background picture: the desktop snapshot, the wallpaper's path, a picture
// file and the picture built into the program. Each draws its picture through the platform into
// an RGB565 surface at the picture's own size, and releases every platform object it made
// before it returns.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstddef>

#include "background/FolderPictures.h"
#include "background/PictureHeader.h"
#include "raster/Surface.h"
#include "settings/SaverSettings.h"

// Replaces the record's picture path with the shell's wallpaper path (empty when there is no
// wallpaper) and returns true. Any failure, or a path that neither field can hold, leaves it as
// it was and returns false.
bool QueryWallpaperPath(SaverSettings& settings);

// Every monitor's picture: the virtual screen at its size, pixel for pixel; false (target empty or
// unchanged) on failure.
bool CaptureDesktop(Surface& target);

// True when the saver runs on the user's own desktop ("Default"), where a snapshot shows what
// the user left. Windows 95/98/Me have no other desktop. Elsewhere (the "Screen-saver" desktop
// of a saver that locks the session) a snapshot shows an empty desktop, or none at all.
bool OnUsersOwnDesktop();

// A JPEG, BMP or other picture the platform's loader reads, or else one the imaging component
// reads, at its pixel size and turned upright as a JPEG's orientation tag says; a picture of
// more than kMostFullSizePixels at most at the bound's size (DecodedPictureSize). The file is
// opened sharing read, write and delete access, so another program may hold it open. False
// when the file cannot be opened or read, is larger than kMostPictureFileBytes, begins as no
// picture format does or states a size over kMostPicturePixels (refused before the rest is
// read), or neither decoder takes it, or the picture would have no pixels. The header is
// checked on the bytes the decoders are given, each read from the file once.
bool LoadPictureFile(Surface& target, const char* path, const PictureBound& bound = {});
// As above, by a wide path (the NT family).
bool LoadPictureFile(Surface& target, const wchar_t* path, const PictureBound& bound = {});
// The record's picture file: by widePictureFile where the record holds one, else by
// pictureFile.
bool LoadPictureFile(Surface& target, const SaverSettings& settings,
                     const PictureBound& bound = {});

// As LoadPictureFile, from the whole file's bytes in memory (copied: the caller keeps them).
bool LoadPictureBytes(Surface& target, const void* bytes, std::size_t size);

// As LoadPictureFile (without the turn and the header's check), from a stream positioned at the
// picture's first byte.
bool LoadPictureStream(Surface& target, IStream* stream, const PictureBound& bound = {});

// The widest and the tallest a monitor of this system can be, in any of its display modes: the
// most of a picture that a full-screen run, or any change of the display during it, can use.
PictureBound LargestMonitorBound();

// The picture built into the program, a pebble bed under which the water shows on any display.
bool LoadBuiltInPicture(Surface& target);

// What a start asks of the background's sources (ObtainBackgrounds): of a folder, how many
// pictures and whether it moves on; of every source's file, the bound; of the snapshot and the
// built-in picture, whether the start holds them already.
struct BackgroundRequest {
    // How many pictures: one for each monitor that shows a picture of its own.
    std::int32_t wanted = 1;
    // A full-screen start moves on past the picture shown last, and remembers where it got to
    // in "Last Folder Picture"; the preview shows that one and remembers nothing.
    bool moveOn = false;
    // The folder's next pictures alone, for a run that changes its picture: no other source is
    // tried, and a folder that gives none leaves the pictures empty.
    bool folderAlone = false;
    // The most of a large picture the run can use (LoadPictureFile), for every source's file.
    PictureBound bound;
    // The start took the snapshot already (it stands in while the others are tried): the
    // snapshot's turn answers with it, leaving the pictures empty with isSnapshot set, for a
    // snapshot taken later would see the saver's own window.
    bool snapshotTaken = false;
    // The start holds the built-in picture already (the stand-in without a snapshot): the
    // built-in picture's turn answers with it likewise, leaving the pictures empty.
    bool builtInTaken = false;
};

// The pictures of a start, each at its own size: one, or in folder mode up to one per monitor.
struct BackgroundPictures {
    Surface pictures[kMostFolderPictures];
    std::int32_t count = 0;
    // The desktop snapshot gave it (it already holds every monitor in place); with
    // BackgroundRequest::snapshotTaken, the snapshot the start holds, and count 0.
    bool isSnapshot = false;
    // The folder gave them: the name within the folder of the last one it tried, for the
    // folder's memory.
    bool fromFolder = false;
    wchar_t lastFolderPicture[kPictureFileBytes] = {};

    void Release();
};

// The pictures of the folder of the record's picture file, in name order, from where its memory
// ("Last Folder Picture") or the chosen picture says (FirstFolderPicture) and wrapping round: up
// to request.wanted of them, skipping each file that fails or shows one colour. A start tries no
// more than kMostSkippedFolderPictures files that fail and starts none after
// kFolderSearchMs; moving on, it stores each file's name as "Last Folder Picture" before it
// reads it, so that the next start goes on after the last file tried, even one whose decode
// never ended. False, with none kept, when the folder gives no picture within those bounds.
bool LoadFolderPictures(const SaverSettings& settings, const BackgroundRequest& request,
                        BackgroundPictures& pictures);

// As ObtainBackground, taking the pictures of a folder where folder mode has the picture file
// chosen; the sources after it give one picture.
bool ObtainBackgrounds(const SaverSettings& settings, bool ownDesktop,
                       const BackgroundRequest& request, BackgroundPictures& pictures);

// The background for a start: the source the settings choose (in folder mode, the folder's
// picture that the preview shows), then in turn the wallpaper, the stored picture file, the
// snapshot (on the user's own desktop only) and the built-in picture, until one gives a picture
// of more than one colour. isSnapshot tells whether the snapshot gave it (it already holds every
// monitor in place). The settings are left as they are. A large picture file is decoded at most
// at the bound's size.
bool ObtainBackground(const SaverSettings& settings, Surface& picture, bool& isSnapshot,
                      const PictureBound& bound = {});
// As above, with the desktop already told: ownDesktop false never takes a snapshot.
bool ObtainBackground(const SaverSettings& settings, bool ownDesktop, Surface& picture,
                      bool& isSnapshot, const PictureBound& bound = {});

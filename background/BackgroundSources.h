// The three sources of the background picture: the desktop snapshot, the wallpaper's path and a
// picture file. Each draws its picture through the platform into an RGB565 surface at the
// picture's own size, and releases every platform object it made before it returns.
#pragma once

#include <windows.h>

#include <objidl.h>

#include "raster/Surface.h"
#include "settings/SaverSettings.h"

// Replaces the record's picture path with the shell's wallpaper path (empty when there is no
// wallpaper). Any failure, or a path that neither field can hold, leaves it as it was.
void QueryWallpaperPath(SaverSettings& settings);

// Every monitor's picture: the virtual screen at its size, pixel for pixel; false (target empty or
// unchanged) on failure.
bool CaptureDesktop(Surface& target);

// A JPEG, BMP or other picture the platform's loader reads, at its pixel size. False when the
// file cannot be opened exclusively or read, or the loader rejects it, or the picture would
// have no pixels.
bool LoadPictureFile(Surface& target, const char* path);
// As above, by a wide path (the NT family).
bool LoadPictureFile(Surface& target, const wchar_t* path);
// The record's picture file: by widePictureFile where the record holds one, else by
// pictureFile.
bool LoadPictureFile(Surface& target, const SaverSettings& settings);

// As LoadPictureFile, from a stream positioned at the picture's first byte.
bool LoadPictureStream(Surface& target, IStream* stream);

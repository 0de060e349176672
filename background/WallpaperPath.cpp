// The wallpaper's path, asked of the shell's active-desktop object.
#include <windows.h>

#include <wininet.h>  // shlobj.h declares IActiveDesktop only after the internet types

#include <shlobj.h>

#include <cstring>

#include "background/BackgroundSources.h"

void QueryWallpaperPath(char (&pictureFile)[kPictureFileBytes]) {
    // Only a successful initialisation is undone: when the thread already belongs to another
    // apartment, uninitialising would take that apartment away from its owner.
    const HRESULT initialised = CoInitialize(nullptr);

    IActiveDesktop* desktop = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IActiveDesktop, reinterpret_cast<void**>(&desktop))) &&
        desktop != nullptr) {
        wchar_t wallpaper[kPictureFileBytes] = {};
        if (SUCCEEDED(desktop->GetWallpaper(wallpaper, kPictureFileBytes, AD_GETWP_BMP))) {
            // Converted aside first: a conversion that runs out of room stops part-way without a
            // terminating zero, and the path must then stay as it was.
            char converted[kPictureFileBytes] = {};
            if (WideCharToMultiByte(CP_ACP, 0, wallpaper, -1, converted, kPictureFileBytes, nullptr,
                                    nullptr) != 0) {
                std::memcpy(pictureFile, converted, sizeof(converted));
            }
        }
        desktop->Release();
    }

    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
}

// The wallpaper's path, asked of the shell's active-desktop object.
#include <windows.h>

#include <wininet.h>  // shlobj.h declares IActiveDesktop only after the internet types

#include <shlobj.h>

#include "background/BackgroundSources.h"

bool QueryWallpaperPath(SaverSettings& settings) {
    // Only a successful initialisation is undone: when the thread already belongs to another
    // apartment, uninitialising would take that apartment away from its owner.
    const HRESULT initialised = CoInitialize(nullptr);

    bool answered = false;
    IActiveDesktop* desktop = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IActiveDesktop, reinterpret_cast<void**>(&desktop))) &&
        desktop != nullptr) {
        wchar_t wallpaper[kPictureFileBytes] = {};
        if (SUCCEEDED(desktop->GetWallpaper(wallpaper, kPictureFileBytes, AD_GETWP_BMP))) {
            answered = settings.SetPictureFile(wallpaper);
        }
        desktop->Release();
    }

    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return answered;
}

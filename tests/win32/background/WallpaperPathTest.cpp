#include <windows.h>

#include <wininet.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <thread>

#include "background/BackgroundSources.h"
#include "tests/win32/background/ProcessResources.h"

namespace {

// What the shell's active-desktop object answers here, asked directly.
HRESULT ShellWallpaper(wchar_t (&path)[kPictureFileBytes]) {
    IActiveDesktop* desktop = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IActiveDesktop, reinterpret_cast<void**>(&desktop));
    if (SUCCEEDED(result)) {
        result = desktop->GetWallpaper(path, kPictureFileBytes, AD_GETWP_BMP);
        desktop->Release();
    }
    return result;
}

void OnOwnThread(const std::function<void()>& body) {
    std::thread(body).join();
}

TEST(QueryWallpaperPath, FollowsTheShellAndOtherwiseKeepsThePath) {
    OnOwnThread([] {
        SaverSettings settings;
        std::memset(settings.pictureFile, 0x5A, sizeof(settings.pictureFile));
        std::strcpy(settings.pictureFile, "C:\\pictures\\kept.bmp");
        std::wcscpy(settings.widePictureFile, L"C:\\pictures\\\u6c34.bmp");
        const SaverSettings before = settings;

        QueryWallpaperPath(settings);
        QueryWallpaperPath(settings);  // the first call loads the shell's libraries for good
        const ProcessResources resources = CountProcessResources();
        QueryWallpaperPath(settings);
        EXPECT_EQ(CountProcessResources(), resources);

        ASSERT_EQ(CoInitialize(nullptr), S_OK) << "the query left the library initialised";
        wchar_t wallpaper[kPictureFileBytes] = {};
        const HRESULT shell = ShellWallpaper(wallpaper);
        CoUninitialize();
        SaverSettings expected = before;
        if (SUCCEEDED(shell)) {
            expected.SetPictureFile(wallpaper);
        }
        // Wine's active desktop answers E_NOTIMPL: every byte of both forms stays as it was.
        EXPECT_EQ(std::memcmp(settings.pictureFile, expected.pictureFile, kPictureFileBytes), 0);
        EXPECT_EQ(std::memcmp(settings.widePictureFile, expected.widePictureFile,
                              sizeof(expected.widePictureFile)),
                  0);
    });
}

TEST(QueryWallpaperPath, LeavesAnotherApartmentInitialised) {
    OnOwnThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        SaverSettings settings;
        QueryWallpaperPath(settings);
        // Still in the multithreaded apartment: joining it again only counts up.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    });
}

}  // namespace

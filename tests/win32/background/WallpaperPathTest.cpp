#include <windows.h>

#include <wininet.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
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
        char path[kPictureFileBytes];
        std::memset(path, 0x5A, sizeof(path));
        std::strcpy(path, "C:\\pictures\\kept.bmp");
        char before[kPictureFileBytes];
        std::memcpy(before, path, sizeof(path));

        QueryWallpaperPath(path);
        QueryWallpaperPath(path);  // the first call loads the shell's libraries for good
        const ProcessResources resources = CountProcessResources();
        QueryWallpaperPath(path);
        EXPECT_EQ(CountProcessResources(), resources);

        ASSERT_EQ(CoInitialize(nullptr), S_OK) << "the query left the library initialised";
        wchar_t wallpaper[kPictureFileBytes] = {};
        const HRESULT shell = ShellWallpaper(wallpaper);
        CoUninitialize();
        if (FAILED(shell)) {
            // Wine's active desktop answers E_NOTIMPL: every byte stays as it was.
            EXPECT_EQ(std::memcmp(path, before, sizeof(path)), 0);
        } else {
            char expected[kPictureFileBytes] = {};
            WideCharToMultiByte(CP_ACP, 0, wallpaper, -1, expected, kPictureFileBytes, nullptr,
                                nullptr);
            EXPECT_STREQ(path, expected);
        }
    });
}

TEST(QueryWallpaperPath, LeavesAnotherApartmentInitialised) {
    OnOwnThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        char path[kPictureFileBytes] = "C:\\pictures\\kept.bmp";
        QueryWallpaperPath(path);
        // Still in the multithreaded apartment: joining it again only counts up.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    });
}

}  // namespace

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include "tests/win32/support/ProgramModule.h"

namespace {

#pragma pack(push, 2)
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

class ProgramResources : public ProgramModuleTest {
  protected:
    const void* Find(LPCSTR type, LPCSTR name, DWORD* size) const {
        return FindResourceBytes(type, static_cast<int>(reinterpret_cast<ULONG_PTR>(name)), size);
    }
};

TEST_F(ProgramResources, Icon100Holds32And16PixelImagesOf24Bits) {
    DWORD size = 0;
    const auto* group =
        static_cast<const IconDirectory*>(Find(RT_GROUP_ICON, MAKEINTRESOURCEA(100), &size));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 2);
    const int expectedSizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        const IconDirectoryEntry& entry = group->entries[i];
        EXPECT_EQ(entry.width, expectedSizes[i]);
        EXPECT_EQ(entry.height, expectedSizes[i]);
        EXPECT_EQ(entry.bitCount, 24);
        DWORD imageSize = 0;
        const auto* image = static_cast<const BITMAPINFOHEADER*>(
            Find(RT_ICON, MAKEINTRESOURCEA(entry.id), &imageSize));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->biWidth, expectedSizes[i]);
        EXPECT_EQ(image->biHeight, 2 * expectedSizes[i]);
        EXPECT_EQ(image->biBitCount, 24);
    }
    // The platform can make an icon of it.
    HICON icon = LoadIconA(module_, MAKEINTRESOURCEA(100));
    EXPECT_NE(icon, nullptr);
}

TEST_F(ProgramResources, DescriptionIsString1) {
    char text[64] = {};
    ASSERT_GT(LoadStringA(module_, 1, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "Tarnwick Screensaver");
}

TEST_F(ProgramResources, ManifestAsksForDpiAwarenessAndCommonControls6) {
    DWORD size = 0;
    const char* manifest = static_cast<const char*>(Find(RT_MANIFEST, MAKEINTRESOURCEA(1), &size));
    ASSERT_NE(manifest, nullptr);
    const std::string text(manifest, size);
    EXPECT_NE(text.find("<dpiAware"), std::string::npos);
    EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace

/*
 * Reads the built saver program from outside and checks what Windows will find in it: icon,
 * description, manifest, version resource and executable header. The resource tests use the module
 * provided by their fixture, the version tests load the version block by file name before each
 * test, and the header test reads the start of the file as plain bytes. The version and header
 * tests need the program in the current folder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "tests/win32/support/ProgramModule.h"

namespace {

#pragma pack(push, 2)
// Packing to two bytes matters: an entry is 14 bytes long, and the first starts at offset 6 of the
// directory. Default alignment would move the entries to offset 8 and stretch them to 16 bytes, so
// the sizes and ids would be read from the wrong places.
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
    // Only the first entry is declared; as many as count says follow one another in the resource.
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

class ProgramResources : public ProgramModuleTest {
  protected:
    const void* Find(LPCSTR type, LPCSTR name, DWORD* size) const {
        // Turns a MAKEINTRESOURCE name back into its number, 100 for the icon group. Only numeric
        // names work here, as a real string's address would be taken for a number.
        return FindResourceBytes(type, static_cast<int>(reinterpret_cast<ULONG_PTR>(name)), size);
    }
};

TEST_F(ProgramResources, Icon100Holds32And16PixelImagesOf24Bits) {
    DWORD size = 0;
    const auto* group =
        static_cast<const IconDirectory*>(Find(RT_GROUP_ICON, MAKEINTRESOURCEA(100), &size));
    ASSERT_NE(group, nullptr);
    // Must hold before the loop, which reads two entries behind the directory's header.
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
        // An icon image stores its colour rows and its mask rows under one header, so the height
        // is doubled: 64 for the 32 pixel image, 32 for the 16 pixel one.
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

TEST_F(ProgramResources, ManifestAsksForPerMonitorDpiAwarenessAndCommonControls6) {
    DWORD size = 0;
    const char* manifest = static_cast<const char*>(Find(RT_MANIFEST, MAKEINTRESOURCEA(1), &size));
    ASSERT_NE(manifest, nullptr);
    // The resource is not necessarily null-terminated, so the string is built with its size.
    const std::string text(manifest, size);
    // The opening and closing parts are searched for separately, because attributes may stand
    // between the tag's name and its value.
    EXPECT_NE(text.find("<dpiAware"), std::string::npos);
    EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
    // Per-monitor awareness where the system has it, so each monitor is covered in its own pixels.
    EXPECT_NE(text.find("2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos);
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

// The version resource as the platform's file properties read it.
class ProgramVersion : public testing::Test {
  protected:
    void SetUp() override {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(SAVER_PROGRAM_NAME, &handle);
        // A size of 0 means the file or its version resource was not found. Failing in SetUp also
        // keeps the test body from running on an empty block.
        ASSERT_GT(size, 0u) << "run from the folder that holds " << SAVER_PROGRAM_NAME;
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(SAVER_PROGRAM_NAME, 0, size, data_.data()));
    }
    // A value of the US English, Unicode string block; empty when there is none.
    std::string Text(const char* name) {
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* text = nullptr;
        UINT length = 0;
        // A missing value and an empty one both come back as an empty string, so a test expecting
        // text fails on the comparison instead of reading a null pointer.
        if (!VerQueryValueA(data_.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
            length == 0) {
            return std::string();
        }
        return std::string(text);
    }
    // VerQueryValue returns pointers into this block, so it must stay alive and unchanged while
    // they are used.
    std::vector<char> data_;
};

TEST_F(ProgramVersion, FixedPartHoldsTheProjectVersionOfAnApplication) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 2.3.4 would give 0x00020003 here and 0x00040000
    // for the low part, whose last word is 0.
    const DWORD high = MAKELONG(TARNWICK_EXPECTED_MINOR, TARNWICK_EXPECTED_MAJOR);
    const DWORD low = MAKELONG(0, TARNWICK_EXPECTED_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Only flag bits that are also set in the mask are meaningful, so the others are left out.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST_F(ProgramVersion, StringsNameTheProductItsMakerAndVersion) {
    EXPECT_EQ(Text("FileDescription"), "Tarnwick Screensaver");
    EXPECT_EQ(Text("ProductName"), "Tarnwick Screensaver");
    EXPECT_EQ(Text("CompanyName"), "Tarnwick");
    EXPECT_EQ(Text("OriginalFilename"), SAVER_PROGRAM_NAME);
    EXPECT_EQ(Text("FileVersion"), TARNWICK_EXPECTED_VERSION);
    EXPECT_EQ(Text("ProductVersion"), TARNWICK_EXPECTED_VERSION);
    const std::string copyright = Text("LegalCopyright");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(copyright.rfind("Copyright", 0), 0u) << copyright;
    EXPECT_NE(copyright.find("Tarnwick"), std::string::npos) << copyright;
    // Shows that a name missing from the block gives an empty string.
    EXPECT_EQ(Text("NoSuchValue"), "");
}

}  // namespace

// A 32-bit program may use 4 GB of address space on 64-bit Windows (3 GB with /3GB on 32-bit)
// only when its header says it handles addresses above 2 GB: screens of several 4K monitors need
// more than 2 GB.
TEST(ProgramHeader, MarksTheI386ProgramLargeAddressAware) {
    HANDLE file = CreateFileA(SAVER_PROGRAM_NAME, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE)
        << "run from the folder that holds " << SAVER_PROGRAM_NAME;
    std::vector<BYTE> bytes(4096);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    // Closed before the result is asserted, so a failed read does not leave the handle open.
    CloseHandle(file);
    ASSERT_TRUE(ok);
    ASSERT_GE(read, sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    // The offset is signed, so it is checked before the cast below could turn a negative value
    // into a huge one.
    ASSERT_GT(dos.e_lfanew, 0);
    // The headers must lie within the bytes read: an offset of 128 needs 128 + 248 = 376 bytes.
    ASSERT_LE(static_cast<DWORD>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS32), read);
    IMAGE_NT_HEADERS32 nt;
    // Copying avoids reading the structure through a pointer that may not be aligned for it.
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_NE(nt.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
}

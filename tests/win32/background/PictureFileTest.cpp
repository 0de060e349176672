#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "background/BackgroundSources.h"
#include "background/PictureFileBytes.h"
#include "background/WicPicture.h"
#include "tests/win32/background/PictureFiles.h"
#include "tests/win32/background/ProcessResources.h"
#include "tests/win32/support/AnsiText.h"

namespace {

Rgb PatternColour(std::int32_t column, std::int32_t row) {
    return ExpandRgb565(PatternWord(column, row));
}

// The quadrants of the built JPEG fixtures: red, green / blue, white.
constexpr std::int32_t kQuadrantsWidth = 64;
constexpr std::int32_t kQuadrantsHeight = 48;
Rgb QuadrantColour(std::int32_t column, std::int32_t row) {
    const bool right = column >= kQuadrantsWidth / 2;
    if (row < kQuadrantsHeight / 2) {
        return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    }
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
}

// The stored pixel that the upright picture of a photo with EXIF orientation 6 shows at (x, y):
// its pixels were stored a quarter turn anticlockwise.
Rgb SidewaysQuadrantColour(std::int32_t x, std::int32_t y) {
    return QuadrantColour(y, kQuadrantsHeight - 1 - x);
}

void ExpectPattern(const Surface& surface, std::int32_t width, std::int32_t height) {
    ASSERT_EQ(surface.width, width);
    ASSERT_EQ(surface.height, height);
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            ASSERT_EQ(surface.Row(row)[column], PatternWord(column, row))
                << "pixel " << column << ", " << row;
        }
    }
}

// Each channel of every pixel within tolerance of the quadrant colour, in RGB565 units, apart
// from a band of 4 pixels along the quadrant edges where JPEG blurs; the quadrants as stored or,
// for a photo stored sideways, turned upright.
void ExpectQuadrants(const Surface& surface, int tolerance, bool sideways = false) {
    const std::int32_t width = sideways ? kQuadrantsHeight : kQuadrantsWidth;
    const std::int32_t height = sideways ? kQuadrantsWidth : kQuadrantsHeight;
    ASSERT_EQ(surface.width, width);
    ASSERT_EQ(surface.height, height);
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            if (std::abs(column - width / 2) < 4 || std::abs(row - height / 2) < 4) {
                continue;
            }
            const std::uint16_t expected = Rgb565(sideways ? SidewaysQuadrantColour(column, row)
                                                           : QuadrantColour(column, row));
            const std::uint16_t actual = surface.Row(row)[column];
            ASSERT_NEAR(actual >> 11, expected >> 11, tolerance) << column << ", " << row;
            ASSERT_NEAR((actual >> 5) & 0x3F, (expected >> 5) & 0x3F, 2 * tolerance)
                << column << ", " << row;
            ASSERT_NEAR(actual & 0x1F, expected & 0x1F, tolerance) << column << ", " << row;
        }
    }
}

class PictureFile : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The first load of each format brings in the platform's decoders and their caches,
        // which stay; the counts are taken after that.
        ScratchFolder warmUp;
        const std::string bmp = warmUp.Path() + "warm-up.bmp";
        WriteBytes(bmp, BmpBytes(4, 4, PatternColour));
        Surface surface;
        LoadPictureFile(surface, bmp.c_str());
        LoadPictureFile(surface, (BuiltFixtureFolder() + "quadrants.jpg").c_str());
        LoadPictureFile(surface, (BuiltFixtureFolder() + "quadrants.tif").c_str());
        // And the imaging component's scaler, which a large picture goes through, for a TIFF
        // and a BMP.
        LoadPictureFile(surface, (BuiltFixtureFolder() + "directory-last.tif").c_str(),
                        PictureBound{64, 48});
        const std::string large = warmUp.Path() + "warm-up-large.bmp";
        WriteBytes(large, TwoColourBmpBytes(4097, 4096));
        LoadPictureFile(surface, large.c_str(), PictureBound{64, 48});
    }

    // Loads into an empty surface, checking that no platform object is left behind.
    bool Load(Surface& target, const char* path, const PictureBound& bound = {}) {
        const ProcessResources before = CountProcessResources();
        const bool loaded = LoadPictureFile(target, path, bound);
        EXPECT_EQ(CountProcessResources(), before) << (path != nullptr ? path : "(null)");
        return loaded;
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch_.Path() + name;
        WriteBytes(path, bytes);
        return path;
    }

    ScratchFolder scratch_;
};

TEST_F(PictureFile, BmpLoadsUprightAtItsOwnSize) {
    // An odd width, so that bitmap rows (multiples of 4 bytes) and surface rows (of 8) differ.
    const std::string path = Write("pattern.bmp", BmpBytes(37, 23, PatternColour));
    Surface surface;
    ASSERT_TRUE(Load(surface, path.c_str()));
    ExpectPattern(surface, 37, 23);
    // The file is closed again: nothing keeps it from being deleted.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(PictureFile, JpegLoadsWithinItsError) {
    Surface surface;
    ASSERT_TRUE(Load(surface, (BuiltFixtureFolder() + "quadrants.jpg").c_str()));
    ExpectQuadrants(surface, 2);
}

TEST_F(PictureFile, OnePixelPictures) {
    const Rgb colour = ExpandRgb565(0xA5F3);
    const std::string bmp =
        Write("dot.bmp", BmpBytes(1, 1, [&](std::int32_t, std::int32_t) { return colour; }));
    Surface surface;
    ASSERT_TRUE(Load(surface, bmp.c_str()));
    ASSERT_EQ(surface.width, 1);
    ASSERT_EQ(surface.height, 1);
    EXPECT_EQ(surface.Row(0)[0], 0xA5F3);

    // The built 1 x 1 JPEG is pure red.
    Surface jpeg;
    ASSERT_TRUE(Load(jpeg, (BuiltFixtureFolder() + "dot.jpg").c_str()));
    ASSERT_EQ(jpeg.width, 1);
    ASSERT_EQ(jpeg.height, 1);
    EXPECT_NEAR(jpeg.Row(0)[0] >> 11, 31, 1);
    EXPECT_LE((jpeg.Row(0)[0] >> 5) & 0x3F, 2);
    EXPECT_LE(jpeg.Row(0)[0] & 0x1F, 1);
}

TEST_F(PictureFile, PathOf259Characters) {
    // The longest path the platform takes: a folder near its own limit, then the file name.
    std::string folder = scratch_.Path() + std::string(200 - scratch_.Path().size(), 'd');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    folder += "\\";
    const std::string name = std::string(259 - folder.size() - 4, 'p') + ".bmp";
    const std::string path = folder + name;
    ASSERT_EQ(path.size(), 259u);
    WriteBytes(path, BmpBytes(5, 3, PatternColour));

    Surface surface;
    ASSERT_TRUE(Load(surface, path.c_str()));
    ExpectPattern(surface, 5, 3);

    std::string missing = path;
    missing[missing.size() - 5] = 'q';
    Surface none;
    EXPECT_FALSE(Load(none, missing.c_str()));
    EXPECT_EQ(none.pixels, nullptr);
}

TEST_F(PictureFile, PathOutsideTheAnsiCodePageOpensByItsWideForm) {
    // A folder and a file named in Japanese, which the test prefix's code page (1252) lacks.
    const std::wstring name = L"\u6c34\u306e\u7d75";
    const std::wstring folder = Widen(scratch_.Path()) + name;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\" + name + L".bmp";
    WriteWideBytes(path, BmpBytes(6, 4, PatternColour));

    SaverSettings settings;
    ASSERT_TRUE(settings.SetPictureFile(path.c_str()));
    ASSERT_EQ(std::wstring(settings.widePictureFile), path) << "code page " << GetACP();
    Surface ansi;
    EXPECT_FALSE(Load(ansi, settings.pictureFile)) << "an ANSI path named the file";

    Surface wide;
    ASSERT_TRUE(LoadPictureFile(wide, path.c_str()));
    ExpectPattern(wide, 6, 4);
    Surface chosen;
    ASSERT_TRUE(LoadPictureFile(chosen, settings));
    ExpectPattern(chosen, 6, 4);
    // Closed again.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

// A JPEG whose frame header claims width x height.
std::string ClaimJpegSize(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return jpeg;
}

std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint32_t state = 20240613u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST_F(PictureFile, BadFilesFailAndLeaveNothingBehind) {
    const std::string jpeg = ReadBytes(BuiltFixtureFolder() + "quadrants.jpg");
    ASSERT_GT(jpeg.size(), 100u);
    const std::string directory = scratch_.Path() + "folder.bmp";
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));

    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", scratch_.Path() + "missing.jpg"},
        {"directory", directory},
        {"0-byte file", Write("empty.jpg", "")},
        {"random bytes", Write("noise.jpg", RandomBytes(4096))},
        {"BMP claiming 60000 x 60000",
         Write("huge.bmp", BmpBytes(60000, 60000, PatternColour, 0) + RandomBytes(3000))},
        {"JPEG claiming 60000 x 60000", Write("huge.jpg", ClaimJpegSize(jpeg, 60000, 60000))},
        {"empty path", ""},
    };
    for (const auto& bad : cases) {
        Surface surface;
        EXPECT_FALSE(Load(surface, bad.path.c_str())) << bad.what;
        EXPECT_EQ(surface.pixels, nullptr) << bad.what;
    }
    Surface surface;
    EXPECT_FALSE(Load(surface, nullptr));
}

TEST_F(PictureFile, TruncatedFilesFailOrLoadAtTheirSize) {
    const std::string jpeg = ReadBytes(BuiltFixtureFolder() + "quadrants.jpg");
    const std::string bmp = BmpBytes(40, 30, PatternColour);
    const struct {
        const char* what;
        std::string path;
        std::int32_t width, height;
    } cases[] = {
        {"JPEG cut in half", Write("half.jpg", jpeg.substr(0, jpeg.size() / 2)), kQuadrantsWidth,
         kQuadrantsHeight},
        {"JPEG cut after its headers", Write("headers.jpg", jpeg.substr(0, 200)), kQuadrantsWidth,
         kQuadrantsHeight},
        {"BMP cut in half", Write("half.bmp", bmp.substr(0, bmp.size() / 2)), 40, 30},
        {"BMP cut inside its header", Write("header.bmp", bmp.substr(0, 30)), 40, 30},
    };
    for (const auto& cut : cases) {
        Surface surface;
        if (Load(surface, cut.path.c_str())) {
            EXPECT_EQ(surface.width, cut.width) << cut.what;
            EXPECT_EQ(surface.height, cut.height) << cut.what;
            EXPECT_NE(surface.pixels, nullptr) << cut.what;
        } else {
            EXPECT_EQ(surface.pixels, nullptr) << cut.what;
        }
    }
}

// A stream over a copy of the bytes, or null.
IStream* StreamOf(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* contents = block != nullptr ? GlobalLock(block) : nullptr;
    if (contents == nullptr) {
        return nullptr;
    }
    std::memcpy(contents, bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

TEST_F(PictureFile, StreamIsReadAndLeftToItsOwner) {
    const std::string bmp = BmpBytes(9, 7, PatternColour);
    IStream* stream = StreamOf(bmp);
    ASSERT_NE(stream, nullptr);

    Surface surface;
    const ProcessResources before = CountProcessResources();
    ASSERT_TRUE(LoadPictureStream(surface, stream));
    EXPECT_EQ(CountProcessResources(), before);
    ExpectPattern(surface, 9, 7);
    // Still the caller's: one reference, which this release gives back.
    EXPECT_EQ(stream->Release(), 0u);

    Surface none;
    EXPECT_FALSE(LoadPictureStream(none, nullptr));
}

TEST_F(PictureFile, AFileAnotherProgramHoldsOpenIsStillRead) {
    // What a viewer, a sync client or a virus scanner may hold: every access that leaves others
    // reading, with writing and deleting shared or not.
    const struct {
        const char* what;
        DWORD access;
        DWORD sharing;
    } holders[] = {
        {"reading", GENERIC_READ, FILE_SHARE_READ},
        {"reading and writing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
        {"writing, sharing all", GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        {"deleting", GENERIC_READ | DELETE, FILE_SHARE_READ},
    };
    const std::string path = Write("held.bmp", BmpBytes(7, 5, PatternColour));
    for (const auto& holder : holders) {
        HANDLE held = CreateFileA(path.c_str(), holder.access, holder.sharing, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << holder.what;
        Surface surface;
        EXPECT_TRUE(Load(surface, path.c_str())) << holder.what;
        ExpectPattern(surface, 7, 5);
        CloseHandle(held);
    }
    // One that shares nothing keeps every other program out, the saver too.
    HANDLE exclusive =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    Surface surface;
    EXPECT_FALSE(Load(surface, path.c_str()));
    EXPECT_EQ(surface.pixels, nullptr);
    CloseHandle(exclusive);
}

void ExpectRedThenBlue(const Surface& surface, std::int32_t width, std::int32_t height) {
    ASSERT_EQ(surface.width, width);
    ASSERT_EQ(surface.height, height);
    for (std::int32_t row = 0; row < height; row += 7) {
        EXPECT_EQ(surface.Row(row)[width / 4], 0xF800) << row;
        EXPECT_EQ(surface.Row(row)[width * 3 / 4], 0x001F) << row;
    }
}

TEST_F(PictureFile, ALargePictureIsDecodedToTheBoundOnEitherPath) {
    // Over 4096 x 4096 pixels: decoded straight to what the caller can use of it.
    const std::string bytes = TwoColourBmpBytes(8192, 4097);
    const std::string path = Write("large.bmp", bytes);
    const PictureBound bound{683, 384};
    Surface loaded;
    ASSERT_TRUE(Load(loaded, path.c_str(), bound));
    ExpectRedThenBlue(loaded, 683, 384);

    IStream* stream = StreamOf(bytes);
    ASSERT_NE(stream, nullptr);
    Surface decoded;
    ASSERT_TRUE(LoadPictureWithImagingComponent(decoded, stream, bound));
    stream->Release();
    ExpectRedThenBlue(decoded, 683, 384);

    // Up to 4096 x 4096 the bound is not used: the fit sees every pixel, as it always did.
    const std::string smaller = Write("smaller.bmp", TwoColourBmpBytes(4096, 16));
    Surface whole;
    ASSERT_TRUE(Load(whole, smaller.c_str(), bound));
    ExpectRedThenBlue(whole, 4096, 16);
}

TEST_F(PictureFile, APictureOverThePixelCapIsRefusedByItsHeader) {
    // 16384 x 8193 pixels in a 17 MB file, which the picture loader would take whole.
    const std::string path = Write("over-cap.bmp", TwoColourBmpBytes(16384, 8193));
    Surface surface;
    EXPECT_FALSE(Load(surface, path.c_str()));
    EXPECT_EQ(surface.pixels, nullptr);
}

// A file of the given size whose first bytes are those given, the rest a hole of zeros.
std::string PaddedFile(const std::string& path, const std::string& bytes, std::uint64_t size) {
    WriteBytes(path, bytes);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << path;
    CloseHandle(file);
    return path;
}

std::string SparseBmp(const std::string& path, std::uint64_t size) {
    return PaddedFile(path, BmpBytes(4, 4, PatternColour), size);
}

TEST_F(PictureFile, AFileOverTheSizeCapIsNotRead) {
    const struct {
        const char* name;
        std::uint64_t size;
        bool loads;
    } cases[] = {
        {"at-cap.bmp", kMostPictureFileBytes, true},
        {"over-cap.bmp", kMostPictureFileBytes + 1, false},
        {"huge.jpg", std::uint64_t{1536} << 20, false},
        {"over-4gb.jpg", (std::uint64_t{9} << 29) + 54, false},
    };
    for (const auto& file : cases) {
        const std::string path = SparseBmp(scratch_.Path() + file.name, file.size);
        Surface surface;
        EXPECT_EQ(Load(surface, path.c_str()), file.loads) << file.name;
        if (file.loads) {
            ExpectPattern(surface, 4, 4);
        }
        EXPECT_TRUE(DeleteFileA(path.c_str())) << file.name;
    }
}

// The platform's picture loader refuses a TIFF; the imaging component decodes it, and the
// platform converts its colours to RGB565 as it does the loader's.
TEST_F(PictureFile, TiffLoadsThroughTheImagingComponent) {
    Surface surface;
    ASSERT_TRUE(Load(surface, (BuiltFixtureFolder() + "quadrants.tif").c_str()));
    ExpectQuadrants(surface, 2);

    // The component's path gives a BMP the loader reads exactly the loader's words.
    const std::string bmp = BmpBytes(37, 23, PatternColour);
    IStream* stream = StreamOf(bmp);
    ASSERT_NE(stream, nullptr);
    Surface decoded;
    const ProcessResources before = CountProcessResources();
    ASSERT_TRUE(LoadPictureWithImagingComponent(decoded, stream));
    EXPECT_EQ(CountProcessResources(), before);
    stream->Release();
    ExpectPattern(decoded, 37, 23);
}

TEST_F(PictureFile, APhotoStoredSidewaysIsTurnedUpright) {
    Surface surface;
    ASSERT_TRUE(Load(surface, (BuiltFixtureFolder() + "quadrants-orientation6.jpg").c_str()));
    ExpectQuadrants(surface, 2, true);
    // The same photo without the tag, as stored: today's bytes.
    Surface stored;
    ASSERT_TRUE(Load(stored, (BuiltFixtureFolder() + "quadrants.jpg").c_str()));
    ExpectQuadrants(stored, 2);
}

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.width != b.width || a.height != b.height || a.pixels == nullptr || b.pixels == nullptr) {
        return false;
    }
    for (std::int32_t row = 0; row < a.height; ++row) {
        if (std::memcmp(a.Row(row), b.Row(row), static_cast<std::size_t>(a.width) * 2) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(PictureFile, AJpegWithoutItsEndMarkerIsShown) {
    // As cameras and tools write them: the data ends where the end of image (0xFF 0xD9) should
    // follow, or half of it does. Shown as the whole file is, pixel for pixel.
    for (const char* name :
         {"quadrants.jpg", "quadrants-420.jpg", "quadrants-orientation6.jpg", "dot.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = BuiltFixtureFolder() + name;
        const std::string jpeg = ReadBytes(path);
        ASSERT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
        Surface whole;
        ASSERT_TRUE(Load(whole, path.c_str()));
        for (const std::size_t less : {std::size_t{2}, std::size_t{1}}) {
            Surface shown;
            ASSERT_TRUE(
                Load(shown, Write("unended.jpg", jpeg.substr(0, jpeg.size() - less)).c_str()))
                << less;
            EXPECT_TRUE(SamePixels(shown, whole)) << less;
        }
        // Cut within its scans it is still refused: given an end, the decoders would show the
        // rest as a flat grey.
        Surface cut;
        EXPECT_FALSE(Load(cut, Write("cut.jpg", jpeg.substr(0, jpeg.size() - 3)).c_str()));
        EXPECT_EQ(cut.pixels, nullptr);
    }
}

// A little-endian TIFF (as ImageMagick writes it) whose first directory claims width x height.
std::string ClaimTiffSize(std::string tiff, std::uint32_t width, std::uint32_t height) {
    const auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(tiff[at]); };
    const auto read16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(byteAt(at) | byteAt(at + 1) << 8);
    };
    EXPECT_EQ(tiff.substr(0, 2), "II");
    const std::size_t directory = read16(4) | read16(6) << 16;
    const std::uint32_t entries = read16(directory);
    int claimed = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        const std::uint32_t tag = read16(entry);
        if (tag == 256 || tag == 257) {
            // SHORT or LONG: the value's low bytes come first either way.
            PutLittleEndian(tiff, entry + 8, tag == 256 ? width : height,
                            read16(entry + 2) == 3 ? 2 : 4);
            ++claimed;
        }
    }
    EXPECT_EQ(claimed, 2) << "no size in the TIFF";
    return tiff;
}

TEST_F(PictureFile, BadTiffsFailOrLoadAtTheirSize) {
    const std::string tiff = ReadBytes(BuiltFixtureFolder() + "quadrants.tif");
    ASSERT_GT(tiff.size(), 100u);
    // Far too large to hold: refused before anything of its size is allocated.
    for (const auto& size : {std::pair<std::uint32_t, std::uint32_t>{60000, 60000},
                             {65535, 2},
                             {2, 65535},
                             {9000, 9000}}) {
        const std::string path = Write("huge.tif", ClaimTiffSize(tiff, size.first, size.second));
        Surface surface;
        const bool loaded = Load(surface, path.c_str());
        EXPECT_TRUE(!loaded || std::int64_t{size.first} * size.second <= kMostPicturePixels)
            << size.first << " x " << size.second;
        if (std::int64_t{size.first} * size.second > kMostPicturePixels) {
            EXPECT_EQ(surface.pixels, nullptr);
        }
    }
    for (const std::size_t size : {tiff.size() / 2, std::size_t{200}, std::size_t{10}}) {
        const std::string path = Write("cut.tif", tiff.substr(0, size));
        Surface surface;
        if (Load(surface, path.c_str())) {
            EXPECT_EQ(surface.width, kQuadrantsWidth) << size;
            EXPECT_EQ(surface.height, kQuadrantsHeight) << size;
        } else {
            EXPECT_EQ(surface.pixels, nullptr) << size;
        }
    }
}

// Whether the header reader sends the file at path down the large picture's path, as
// LoadPictureFile asks it: a header it lets through, of more than 2^24 pixels or of records that
// play slowly.
bool IsLarge(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    const PictureHeader header =
        ReadPictureHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return PictureHeaderAllowsDecode(header) && PictureHeaderIsLarge(header);
}

TEST_F(PictureFile, AnIconsLargePngIsDecodedAsThatPngAlone) {
    // The icon's own decoders would show its first picture, or hold the large one whole two and
    // three times over.
    const std::string icon =
        Write("large.ico",
              IconBytes({IconBitmapBytes(16, PatternColour), TwoColourPngBytes(8192, 4097)}));
    EXPECT_TRUE(IsLarge(icon));
    Surface loaded;
    ASSERT_TRUE(Load(loaded, icon.c_str(), PictureBound{683, 384}));
    ExpectRedThenBlue(loaded, 683, 384);

    // A small icon is still its decoders' to show: one of its pictures, at that picture's size.
    const std::string small =
        Write("small.ico",
              IconBytes({IconBitmapBytes(16, PatternColour), IconBitmapBytes(32, PatternColour)}));
    EXPECT_FALSE(IsLarge(small));
    Surface shown;
    ASSERT_TRUE(Load(shown, small.c_str(), PictureBound{683, 384}));
    EXPECT_TRUE(shown.width == 16 || shown.width == 32) << shown.width;
    EXPECT_EQ(shown.height, shown.width);

    // A picture over the pixel cap among its pictures: refused before any is decoded.
    const std::string over =
        Write("over-cap.ico",
              IconBytes({IconBitmapBytes(16, PatternColour), TwoColourPngBytes(16384, 8193)}));
    EXPECT_FALSE(IsLarge(over));
    Surface refused;
    EXPECT_FALSE(Load(refused, over.c_str()));
    EXPECT_EQ(refused.pixels, nullptr);
}

TEST_F(PictureFile, APngWhoseDataOutgrowsItsHeaderIsRefused) {
    // The rows of 100 x 1000 pixels under a header of 100 x 100, which the decoders would inflate
    // whole, alone or in an icon.
    const std::string palette("\xFF\0\0\0\0\xFF", 6);
    const std::string rows = TwoColourPngRows(100, 1000);
    const std::string outgrown = PngBytes(100, 100, rows, palette);
    for (const auto& file : {std::make_pair("outgrown.png", outgrown),
                             std::make_pair("outgrown.ico", IconBytes({outgrown}))}) {
        Surface surface;
        EXPECT_FALSE(Load(surface, Write(file.first, file.second).c_str())) << file.first;
        EXPECT_EQ(surface.pixels, nullptr) << file.first;
    }
    // The same rows under their own size.
    Surface whole;
    ASSERT_TRUE(Load(whole, Write("whole.png", PngBytes(100, 1000, rows, palette)).c_str()));
    ExpectRedThenBlue(whole, 100, 1000);
}

TEST_F(PictureFile, ASmallPictureInALargeFileIsReadAlone) {
    // 100 MiB of zeros past the picture's end (or an animation's first frame), which no decoder
    // is given.
    const std::string png = PngBytes(37, 23, PatternColour);
    const std::uint64_t size = std::uint64_t{100} << 20;
    Surface picture;
    ASSERT_TRUE(Load(picture, PaddedFile(scratch_.Path() + "padded.png", png, size).c_str()));
    ExpectPattern(picture, 37, 23);
    Surface icon;
    ASSERT_TRUE(Load(icon, PaddedFile(scratch_.Path() + "padded.ico",
                                      IconBytes({IconBitmapBytes(32, PatternColour)}), size)
                               .c_str()));
    ExpectPattern(icon, 32, 32);
    // An animation is read to its first frame, given its trailer after it.
    Surface frame;
    ASSERT_TRUE(
        Load(frame, PaddedFile(scratch_.Path() + "padded.gif",
                               ReadBytes(BuiltFixtureFolder() + "quadrants-animation.gif"), size)
                        .c_str()));
    ExpectQuadrants(frame, 0);
    Surface photo;
    const std::string jpeg = ReadBytes(BuiltFixtureFolder() + "quadrants.jpg");
    ASSERT_TRUE(Load(photo, PaddedFile(scratch_.Path() + "padded.jpg", jpeg, size).c_str()));
    ExpectQuadrants(photo, 2);
}

// An uncompressed DirectDraw surface of 32-bit pixels: a format only the imaging component
// reads, whose size the header reader does not know.
std::string DdsBytes(std::int32_t width, std::int32_t height, const PictureColour& colour) {
    std::string dds = std::string("DDS ", 4) + std::string(124, '\0');
    PutLittleEndian(dds, 4, 124, 4);
    PutLittleEndian(dds, 8, 0x100F, 4);  // caps, height, width, pitch and pixel format given
    PutLittleEndian(dds, 12, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(dds, 16, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(dds, 20, static_cast<std::uint32_t>(width) * 4, 4);
    PutLittleEndian(dds, 76, 32, 4);    // the pixel format's size
    PutLittleEndian(dds, 80, 0x41, 4);  // RGB with alpha
    PutLittleEndian(dds, 88, 32, 4);
    PutLittleEndian(dds, 92, 0x00FF0000, 4);
    PutLittleEndian(dds, 96, 0x0000FF00, 4);
    PutLittleEndian(dds, 100, 0x000000FF, 4);
    PutLittleEndian(dds, 104, 0xFF000000, 4);
    PutLittleEndian(dds, 108, 0x1000, 4);  // a texture
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const Rgb pixel = colour(column, row);
            dds += static_cast<char>(pixel.blue);
            dds += static_cast<char>(pixel.green);
            dds += static_cast<char>(pixel.red);
            dds += '\xFF';
        }
    }
    return dds;
}

TEST_F(PictureFile, AFormatOnlyACodecReadsStillGoesToTheDecoders) {
    // Known by its signature alone, where bytes of no known format are refused unread (Wine's
    // imaging component reads this one).
    Surface codec;
    ASSERT_TRUE(Load(codec, Write("pattern.dds", DdsBytes(12, 10, PatternColour)).c_str()));
    ExpectPattern(codec, 12, 10);
}

TEST_F(PictureFile, TheHeaderIsCheckedOnTheBytesThatAreDecoded) {
    // An icon of a 128 x 128 bitmap (66 KB): its header is read from the first window of the
    // file, the rest of its picture only for the decoders.
    const std::string icon = IconBytes({IconBitmapBytes(128, PatternColour)});
    ASSERT_GT(icon.size(), 2 * PictureBytes::kWindowBytes);
    const std::string path = Write("rewritten.ico", icon);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    PictureFileBytes bytes(file, icon.size());
    const PictureHeader header = ReadPictureHeader(bytes.Bytes());
    ASSERT_TRUE(PictureHeaderAllowsDecode(header));
    ASSERT_EQ(header.width, 128u);
    ASSERT_EQ(header.extent, icon.size());

    // Another program rewrites the file in place before the decoders are given it: its picture
    // now states 60000 x 60000 pixels, which the decoders would allocate at once.
    std::string rewritten = icon;
    PutLittleEndian(rewritten, 6 + 16 + 4, 60000, 4);
    PutLittleEndian(rewritten, 6 + 16 + 8, 2 * 60000, 4);
    WriteOpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr),
                    rewritten);
    Surface refused;
    EXPECT_FALSE(Load(refused, path.c_str())) << "the rewritten file is refused when read anew";

    // The decoders get the bytes as they were checked, and the rest of the picture read once.
    HGLOBAL block = bytes.TakeBlock(0, header.extent, header.tail, header.tailBytes);
    CloseHandle(file);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GlobalSize(block), icon.size());
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    Surface decoded;
    EXPECT_TRUE(LoadPictureStream(decoded, stream));
    stream->Release();
    ExpectPattern(decoded, 128, 128);
}

// An enhanced metafile framed width x height pixels at 96 pixels an inch (in hundredths of a
// millimetre), of `lines` lines (two records each) across it.
std::string WriteMetafile(const std::string& path, LONG width, LONG height, int lines) {
    const RECT frame{0, 0, MulDiv(width, 2540, 96), MulDiv(height, 2540, 96)};
    HDC metafile = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
    EXPECT_NE(metafile, nullptr) << path;
    if (metafile != nullptr) {
        for (int line = 0; line < lines; ++line) {
            MoveToEx(metafile, line % 97, 0, nullptr);
            LineTo(metafile, 96 - line % 97, 95);
        }
        DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
    }
    return path;
}

TEST_F(PictureFile, AMetafileIsSizedByItsFrameAndRecordsBeforeItIsPlayed) {
    const PictureBound bound{683, 384};
    const struct {
        const char* name;
        LONG width, height;
        int lines;
        bool large;
        std::int32_t shownWidth, shownHeight;  // 0: refused
    } cases[] = {
        {"small.emf", 96, 48, 10, false, 96, 48},
        {"wide.emf", 4200, 4100, 10, true, 683, 384},
        {"many-records.emf", 96, 48, 70000, true, 96, 48},
        {"over-cap.emf", 16384, 8200, 10, false, 0, 0},
    };
    for (const auto& test : cases) {
        const std::string path =
            WriteMetafile(scratch_.Path() + test.name, test.width, test.height, test.lines);
        EXPECT_EQ(IsLarge(path), test.large) << test.name;
        Surface surface;
        EXPECT_EQ(Load(surface, path.c_str(), bound), test.shownWidth > 0) << test.name;
        // The frame as the picture loader rounds it, to a pixel.
        EXPECT_NEAR(surface.width, test.shownWidth, 1) << test.name;
        EXPECT_NEAR(surface.height, test.shownHeight, 1) << test.name;
    }
}

TEST_F(PictureFile, ATiffWhoseDirectoryFollowsItsDataTakesTheLargePath) {
    // As ImageMagick writes it: 4 MB of rows, then the directory.
    const std::string path = BuiltFixtureFolder() + "directory-last.tif";
    const std::string tiff = ReadBytes(path);
    ASSERT_GT(tiff.size(), std::size_t{1} << 20);
    std::uint32_t directory = 0;
    std::memcpy(&directory, tiff.data() + 4, 4);
    ASSERT_GT(directory, tiff.size() - 4096);
    EXPECT_TRUE(IsLarge(path));
    Surface surface;
    ASSERT_TRUE(Load(surface, path.c_str(), PictureBound{683, 384}));
    ASSERT_EQ(surface.width, 683);
    ASSERT_EQ(surface.height, 384);
    for (std::int32_t row = 0; row < 384; row += 7) {
        EXPECT_EQ(surface.Row(row)[683 / 4], 0x0000) << row;
        EXPECT_EQ(surface.Row(row)[683 * 3 / 4], 0xFFFF) << row;
    }
}

}  // namespace

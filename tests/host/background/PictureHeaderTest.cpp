#include "background/PictureHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Byte by byte: at -O3, GCC 12 takes an inlined vector insert for a copy out of bounds
// (-Warray-bounds) where it is not.
void Append(Bytes& bytes, const Bytes& more) {
    for (const std::uint8_t byte : more) {
        bytes.push_back(byte);
    }
}

Bytes Big(std::uint32_t value, int count) {
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

Bytes Little(std::uint32_t value, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

Bytes Png(std::uint32_t width, std::uint32_t height, std::uint32_t length = 13,
          const char* type = "IHDR") {
    Bytes bytes = Text(std::string("\x89PNG\r\n\x1A\n", 8));
    Append(bytes, Big(length, 4));
    Append(bytes, Text(type));
    Append(bytes, Big(width, 4));
    Append(bytes, Big(height, 4));
    Append(bytes, {8, 2, 0, 0, 0});
    return bytes;
}

// SOI, an APP0 segment, stray bytes and fill bytes, then a frame header of the given marker.
Bytes Jpeg(std::uint16_t width, std::uint16_t height, std::uint8_t frameMarker = 0xC0) {
    Bytes bytes{0xFF, 0xD8, 0xFF, 0xE0};
    Append(bytes, Big(16, 2));
    Append(bytes, Text(std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)));
    // A DHT segment (C4), which is no frame header, and padding a decoder passes over.
    Append(bytes, {0xFF, 0xC4, 0x00, 0x03, 0x00, 0x12, 0x34, 0xFF, 0xFF});
    bytes.push_back(frameMarker);
    Append(bytes, Big(17, 2));
    bytes.push_back(8);
    Append(bytes, Big(height, 2));
    Append(bytes, Big(width, 2));
    Append(bytes, {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    return bytes;
}

Bytes Bmp(std::int32_t width, std::int32_t height) {
    Bytes bytes = Text("BM");
    Append(bytes, Bytes(12, 0));  // file size, reserved, pixel offset
    Append(bytes, Little(40, 4));
    Append(bytes, Little(static_cast<std::uint32_t>(width), 4));
    Append(bytes, Little(static_cast<std::uint32_t>(height), 4));
    Append(bytes, Little(1, 2));
    Append(bytes, Little(24, 2));
    return bytes;
}

Bytes CoreBmp(std::uint16_t width, std::uint16_t height) {
    Bytes bytes = Text("BM");
    Append(bytes, Bytes(12, 0));
    Append(bytes, Little(12, 4));
    Append(bytes, Little(width, 2));
    Append(bytes, Little(height, 2));
    Append(bytes, Little(1, 2));
    Append(bytes, Little(24, 2));
    return bytes;
}

// A logical screen with a two-entry colour table, a comment extension, and an image descriptor
// at (left, top) of the given size.
Bytes Gif(std::uint16_t width, std::uint16_t height, std::uint16_t left, std::uint16_t top,
          std::uint16_t imageWidth, std::uint16_t imageHeight) {
    Bytes bytes = Text("GIF89a");
    Append(bytes, Little(width, 2));
    Append(bytes, Little(height, 2));
    Append(bytes, {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    Append(bytes, {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0});
    bytes.push_back(0x2C);
    Append(bytes, Little(left, 2));
    Append(bytes, Little(top, 2));
    Append(bytes, Little(imageWidth, 2));
    Append(bytes, Little(imageHeight, 2));
    Append(bytes, {0, 2, 2, 0x44, 0x01, 0, 0x3B});
    return bytes;
}

// A TIFF whose first directory, after some other tag, holds ImageWidth as a SHORT and
// ImageLength as a LONG; dataBytes of image data may come before it (as ImageMagick writes).
Bytes Tiff(bool bigEndian, std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes = 0) {
    auto value = [&](std::uint32_t v, int count) {
        return bigEndian ? Big(v, count) : Little(v, count);
    };
    Bytes bytes = bigEndian ? Text(std::string("MM\0*", 4)) : Text(std::string("II*\0", 4));
    Append(bytes, value(8 + dataBytes, 4));
    Append(bytes, Bytes(dataBytes, 0x5A));
    Append(bytes, value(3, 2));
    const std::uint32_t entries[3][3] = {{259, 3, 1}, {256, 3, width}, {257, 4, height}};
    for (const auto& entry : entries) {
        Append(bytes, value(entry[0], 2));
        Append(bytes, value(entry[1], 2));
        Append(bytes, value(1, 4));
        Append(bytes, entry[1] == 3 ? value(entry[2], 2) : value(entry[2], 4));
        if (entry[1] == 3) {
            Append(bytes, value(0, 2));
        }
    }
    Append(bytes, value(0, 4));
    return bytes;
}

Bytes Chunk(const char* type, const Bytes& data) {
    Bytes bytes = Big(static_cast<std::uint32_t>(data.size()), 4);
    Append(bytes, Text(type));
    Append(bytes, data);
    Append(bytes, Big(0, 4));  // the CRC, which the reader does not check
    return bytes;
}

// A whole PNG: its IHDR, then the chunks given.
Bytes PngFile(std::uint32_t width, std::uint32_t height, const std::vector<Bytes>& chunks,
              std::uint8_t depth = 8, std::uint8_t colourType = 2, std::uint8_t interlace = 0) {
    Bytes header = Big(width, 4);
    Append(header, Big(height, 4));
    Append(header, {depth, colourType, 0, 0, interlace});
    Bytes bytes = Text(std::string("\x89PNG\r\n\x1A\n", 8));
    Append(bytes, Chunk("IHDR", header));
    for (const Bytes& chunk : chunks) {
        Append(bytes, chunk);
    }
    return bytes;
}

// A PNG of dataBytes of compressed data in one IDAT chunk, and its end.
Bytes PngWithData(std::uint32_t width, std::uint32_t height, std::size_t dataBytes,
                  std::uint8_t interlace = 0) {
    return PngFile(width, height, {Chunk("IDAT", Bytes(dataBytes, 0)), Chunk("IEND", {})}, 8, 2,
                   interlace);
}

// A bitmap picture of an icon: its info header (whose height counts the mask) and some pixels.
Bytes IconBitmap(std::int32_t width, std::int32_t height) {
    Bytes bytes = Little(40, 4);
    Append(bytes, Little(static_cast<std::uint32_t>(width), 4));
    Append(bytes, Little(static_cast<std::uint32_t>(height * 2), 4));
    Append(bytes, Little(1, 2));
    Append(bytes, Little(32, 2));
    Append(bytes, Bytes(24 + 16, 0));
    return bytes;
}

// An icon (type 1) or a cursor (type 2) of the pictures given, one after another after its
// directory, each listed as listedSide a side (0 for 256).
Bytes Icon(const std::vector<Bytes>& pictures, std::uint8_t listedSide = 32,
           std::uint16_t type = 1) {
    Bytes bytes = Little(0, 2);
    Append(bytes, Little(type, 2));
    Append(bytes, Little(static_cast<std::uint32_t>(pictures.size()), 2));
    auto offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (const Bytes& picture : pictures) {
        Append(bytes, {listedSide, listedSide, 0, 0});
        Append(bytes, Little(1, 2));
        Append(bytes, Little(32, 2));
        Append(bytes, Little(static_cast<std::uint32_t>(picture.size()), 4));
        Append(bytes, Little(offset, 4));
        offset += static_cast<std::uint32_t>(picture.size());
    }
    for (const Bytes& picture : pictures) {
        Append(bytes, picture);
    }
    return bytes;
}

void PutLittle(Bytes& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// An enhanced metafile framed right x bottom hundredths of a millimetre: its header record,
// `comments` comment records of 12 bytes and the end record; its header counts `stated`
// records (all of them where 0).
Bytes Emf(std::int32_t right, std::int32_t bottom, std::uint32_t comments,
          std::uint32_t stated = 0) {
    Bytes bytes(88, 0);
    PutLittle(bytes, 0, 1, 4);
    PutLittle(bytes, 4, 88, 4);
    PutLittle(bytes, 32, static_cast<std::uint32_t>(right), 4);
    PutLittle(bytes, 36, static_cast<std::uint32_t>(bottom), 4);
    std::memcpy(&bytes[40], " EMF", 4);
    PutLittle(bytes, 44, 0x10000, 4);
    for (std::uint32_t i = 0; i < comments; ++i) {
        Append(bytes, Little(70, 4));  // a comment
        Append(bytes, Little(12, 4));
        Append(bytes, Little(0, 4));
    }
    Append(bytes, Little(14, 4));  // the end
    Append(bytes, Little(20, 4));
    Append(bytes, Bytes(12, 0));
    PutLittle(bytes, 48, static_cast<std::uint32_t>(bytes.size()), 4);
    PutLittle(bytes, 52, stated != 0 ? stated : comments + 2, 4);
    return bytes;
}

// A placeable metafile whose box is right x bottom units of which `inch` make an inch, with
// `records` background-colour records and the end record.
Bytes Wmf(std::int16_t right, std::int16_t bottom, std::uint16_t inch, std::uint32_t records) {
    Bytes bytes = Little(0x9AC6CDD7u, 4);
    Append(bytes, Bytes(6, 0));  // the handle, left and top
    Append(bytes, Little(static_cast<std::uint16_t>(right), 2));
    Append(bytes, Little(static_cast<std::uint16_t>(bottom), 2));
    Append(bytes, Little(inch, 2));
    Append(bytes, Bytes(6, 0));  // reserved, the checksum
    Append(bytes, Little(1, 2));
    Append(bytes, Little(9, 2));
    Append(bytes, Little(0x300, 2));
    Append(bytes, Little(9 + records * 5 + 3, 4));
    Append(bytes, Bytes(8, 0));
    for (std::uint32_t i = 0; i < records; ++i) {
        Append(bytes, Little(5, 4));
        Append(bytes, Little(0x201, 2));
        Append(bytes, Little(0x00FF00, 4));
    }
    Append(bytes, Little(3, 4));
    Append(bytes, Little(0, 2));
    return bytes;
}

// The file's bytes handed over a window at a time, as a file's are read.
bool ReadFromBytes(void* context, std::uint64_t at, void* into, std::size_t count) {
    const auto& bytes = *static_cast<const Bytes*>(context);
    if (at > bytes.size() || count > bytes.size() - at) {
        return false;
    }
    std::memcpy(into, bytes.data() + at, count);
    return true;
}

bool FailToRead(void*, std::uint64_t, void*, std::size_t) {
    return false;
}

void ExpectSameHeader(const PictureHeader& read, const PictureHeader& expected) {
    EXPECT_EQ(read.kind, expected.kind);
    EXPECT_EQ(read.format, expected.format);
    EXPECT_EQ(read.width, expected.width);
    EXPECT_EQ(read.height, expected.height);
    EXPECT_EQ(read.records, expected.records);
    EXPECT_EQ(read.extent, expected.extent);
    EXPECT_EQ(read.pngAt, expected.pngAt);
    EXPECT_EQ(read.pngBytes, expected.pngBytes);
    EXPECT_EQ(read.tailBytes, expected.tailBytes);
    EXPECT_EQ(read.tail[0], expected.tail[0]);
    EXPECT_EQ(read.tail[1], expected.tail[1]);
}

// The header as read from the bytes in memory, which must be what reading them from a file a
// window at a time gives.
PictureHeader Read(const Bytes& bytes) {
    // An exact-size copy, so that the sanitizer sees a read past the end.
    const Bytes copy = bytes;
    const PictureHeader header = ReadPictureHeader(copy.data(), copy.size());
    PictureBytes file(ReadFromBytes, const_cast<Bytes*>(&copy), copy.size());
    ExpectSameHeader(ReadPictureHeader(file), header);
    return header;
}

struct SizedCase {
    const char* what;
    Bytes bytes;
    std::uint32_t width;
    std::uint32_t height;
};

std::vector<SizedCase> SizedCases() {
    return {
        {"PNG", Png(9000, 7000), 9000, 7000},
        {"PNG of 2^31 pixels a side", Png(0x80000000u, 0x80000000u), 0x80000000u, 0x80000000u},
        {"baseline JPEG", Jpeg(640, 480), 640, 480},
        {"progressive JPEG", Jpeg(60000, 50000, 0xC2), 60000, 50000},
        {"arithmetic JPEG", Jpeg(321, 123, 0xC9), 321, 123},
        {"BMP stored bottom-up", Bmp(37, 23), 37, 23},
        {"BMP stored top-down", Bmp(37, -23), 37, 23},
        {"OS/2 BMP", CoreBmp(500, 400), 500, 400},
        {"GIF within its screen", Gif(100, 80, 10, 10, 50, 40), 100, 80},
        {"GIF image beyond its screen", Gif(10, 10, 5, 6, 60000, 50000), 60005, 50006},
        {"little-endian TIFF", Tiff(false, 20000, 30000), 20000, 30000},
        {"big-endian TIFF", Tiff(true, 640, 70000), 640, 70000},
        {"icon of bitmaps", Icon({IconBitmap(48, 48), IconBitmap(16, 16)}), 48, 48},
        {"icon of a large PNG", Icon({IconBitmap(32, 32), PngWithData(11000, 11000, 100)}), 11000,
         11000},
        {"icon listing 256 for a smaller bitmap", Icon({IconBitmap(16, 16)}, 0), 256, 256},
        {"cursor", Icon({IconBitmap(32, 20)}, 0, 2), 256, 256},
        {"enhanced metafile of 10 x 5 inches", Emf(25400, 12700, 3), 960, 480},
        {"placeable metafile of 1 x 0.5 inches", Wmf(1440, 720, 1440, 2), 96, 48},
    };
}

TEST(PictureHeader, ReadsTheStatedSizeOfEachFormat) {
    for (const SizedCase& sized : SizedCases()) {
        const PictureHeader header = Read(sized.bytes);
        EXPECT_EQ(header.kind, PictureHeaderKind::Sized) << sized.what;
        EXPECT_EQ(header.width, sized.width) << sized.what;
        EXPECT_EQ(header.height, sized.height) << sized.what;
    }
}

TEST(PictureHeader, CutHeadersAreMalformedOrStillRight) {
    // Every prefix of every header: short of the size it is malformed, never a wrong size. A GIF
    // cut after its screen gives the screen's size (its image may still be shown there).
    for (const SizedCase& sized : SizedCases()) {
        for (std::size_t length = 0; length < sized.bytes.size(); ++length) {
            const Bytes cut(sized.bytes.data(), sized.bytes.data() + length);
            const PictureHeader header = Read(cut);
            if (header.kind != PictureHeaderKind::Sized) {
                continue;
            }
            const bool gifScreen = sized.bytes[0] == 'G' && header.width <= sized.width &&
                                   header.height <= sized.height;
            EXPECT_TRUE(gifScreen || (header.width == sized.width && header.height == sized.height))
                << sized.what << " cut to " << length << " bytes: " << header.width << " x "
                << header.height;
        }
    }
}

TEST(PictureHeader, MalformedHeadersOfKnownFormats) {
    const Bytes noFrame{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xDA, 0x00, 0x02};
    const Bytes shortSegment{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xC0};
    const Bytes shortFrame{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x05, 8, 0, 10, 0, 10};
    Bytes gifBadBlock = Gif(10, 10, 0, 0, 10, 10);
    gifBadBlock[6 + 4 + 3 + 6] = 0x99;  // where the extension's introducer stands
    Bytes tiffNoWidth = Tiff(false, 5, 5);
    tiffNoWidth[8 + 2 + 12] = 0x55;  // ImageWidth becomes another tag
    Bytes tiffFarDirectory = Tiff(true, 5, 5);
    tiffFarDirectory[4] = 0x7F;
    Bytes bmpHeaderSize = Bmp(5, 5);
    bmpHeaderSize[14] = 13;
    Bytes tiffTwoValues = Tiff(false, 5, 5);
    tiffTwoValues[8 + 2 + 12 + 4] = 2;
    Bytes hugeChunk = PngWithData(5, 5, 10);
    PutLittle(hugeChunk, 33, 0x80, 4);  // the IDAT's length, big-endian: 2^31
    Bytes iconPastTheEnd = Icon({IconBitmap(16, 16)});
    iconPastTheEnd.pop_back();
    // Both pictures listed as the whole rest of the file.
    Bytes iconOverlapping = Icon({IconBitmap(16, 16), IconBitmap(16, 16)});
    PutLittle(iconOverlapping, 6 + 8, 2 * 56, 4);
    PutLittle(iconOverlapping, 6 + 16 + 8, 2 * 56, 4);
    PutLittle(iconOverlapping, 6 + 16 + 12, 6 + 32, 4);
    std::vector<Bytes> manyPictures(257, PngWithData(1, 1, 10));
    Bytes emfZeroRecord = Emf(100, 100, 1);
    PutLittle(emfZeroRecord, 88 + 4, 0, 4);
    Bytes emfOddRecord = Emf(100, 100, 1);
    PutLittle(emfOddRecord, 88 + 4, 10, 4);
    Bytes emfShortHeader = Emf(100, 100, 1);
    PutLittle(emfShortHeader, 4, 80, 4);
    Bytes emfPastTheEnd = Emf(100, 100, 1);
    PutLittle(emfPastTheEnd, 88 + 4, 4000, 4);
    Bytes wmfEmptyRecord = Wmf(100, 100, 1440, 1);
    PutLittle(wmfEmptyRecord, 40, 0, 4);
    Bytes wmfPastTheEnd = Wmf(100, 100, 1440, 1);
    PutLittle(wmfPastTheEnd, 40, 1000, 4);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"PNG whose first chunk is not IHDR", Png(5, 5, 13, "IDAT")},
        {"PNG whose IHDR has the wrong length", Png(5, 5, 12)},
        {"JPEG with its data before any frame header", noFrame},
        {"JPEG segment shorter than its length field", shortSegment},
        {"JPEG frame header too short for a size", shortFrame},
        {"JPEG of nothing but fill bytes", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF}},
        {"BMP with a negative width", Bmp(-5, 5)},
        {"BMP with the most negative height", Bmp(5, INT32_MIN)},
        {"BMP with an impossible header size", bmpHeaderSize},
        {"GIF with an unknown block", gifBadBlock},
        {"TIFF without ImageWidth", tiffNoWidth},
        {"TIFF directory past the end", tiffFarDirectory},
        {"TIFF size of two values", tiffTwoValues},
        {"PNG whose data outgrows its size", PngWithData(100, 100, 200000)},
        {"PNG whose IDAT chunks together outgrow its size",
         PngFile(
             100, 100,
             {Chunk("IDAT", Bytes(35000, 0)), Chunk("IDAT", Bytes(35000, 0)), Chunk("IEND", {})})},
        {"PNG of a depth its colour type does not have", PngFile(5, 5, {}, 16, 3)},
        {"PNG of an unknown colour type", PngFile(5, 5, {}, 8, 5)},
        {"PNG of an unknown interlace", PngFile(5, 5, {}, 8, 2, 2)},
        {"PNG chunk longer than the format allows", hugeChunk},
        {"icon of no pictures", Icon({})},
        {"icon whose picture runs past the end", iconPastTheEnd},
        {"icon whose pictures overlap beyond its size", iconOverlapping},
        {"icon of more pictures than any icon holds", Icon(manyPictures)},
        {"icon whose PNG outgrows its size", Icon({PngWithData(100, 100, 200000)})},
        {"icon whose PNG has no IHDR", Icon({Png(5, 5, 13, "IDAT")})},
        {"icon bitmap of a negative width", Icon({IconBitmap(-16, 16)})},
        {"icon bitmap of an impossible header size", Icon({Bytes(40, 0)})},
        {"enhanced metafile of more records than it counts", Emf(100, 100, 3, 4)},
        {"enhanced metafile record of 0 bytes", emfZeroRecord},
        {"enhanced metafile record of an odd size", emfOddRecord},
        {"enhanced metafile header record too short", emfShortHeader},
        {"enhanced metafile record past the end", emfPastTheEnd},
        {"enhanced metafile of an empty frame", Emf(0, 100, 1)},
        {"enhanced metafile of a frame too small for a pixel", Emf(10, 10, 1)},
        {"placeable metafile of no units an inch", Wmf(100, 100, 0, 1)},
        {"placeable metafile of an empty box", Wmf(-100, 100, 1440, 1)},
        {"placeable metafile record of no words", wmfEmptyRecord},
        {"placeable metafile record past the end", wmfPastTheEnd},
    };
    for (const auto& bad : cases) {
        EXPECT_EQ(Read(bad.bytes).kind, PictureHeaderKind::Malformed) << bad.what;
    }
}

TEST(PictureHeader, BytesOfNoKnownFormatAreRefused) {
    // A file of zeros named .jpg, text, near misses of each signature, a video.
    const Bytes cases[] = {{},
                           Bytes(PictureBytes::kWindowBytes + 5, 0),
                           Text("plain text"),
                           {0x00, 0x00, 0x03, 0x00, 0x01, 0x00},
                           Text("GIF88a"),
                           Text("\x89PNX"),
                           {0x01, 0x00, 0x00, 0x00, 0x6C, 0x00},
                           Text(std::string("RIFF\0\0\0\0WAVEfmt ", 16)),
                           Text(std::string("\0\0\0\x18"
                                            "ftypisom\0\0\0\0",
                                            16)),
                           Text("II\xBB\x01"),
                           Text("DDS"),
                           Text(std::string("\x01\0\x09\0\0\x04", 6))};
    for (const Bytes& other : cases) {
        const PictureHeader header = Read(other);
        EXPECT_EQ(header.kind, PictureHeaderKind::Unrecognised) << other.size() << " bytes";
        EXPECT_FALSE(PictureHeaderAllowsDecode(header)) << other.size() << " bytes";
    }
    EXPECT_EQ(ReadPictureHeader(nullptr, 10).kind, PictureHeaderKind::Unrecognised);
}

TEST(PictureHeader, FormatsOnlyACodecReadsAreLeftToTheDecoders) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16)},
        {"HEIC from a phone", std::string("\0\0\0\x18"
                                          "ftypheic\0\0\0\0mif1",
                                          20)},
        {"HEIF", std::string("\0\0\0\x1C"
                             "ftypmif1\0\0\0\0",
                             16)},
        {"AVIF", std::string("\0\0\0\x20"
                             "ftypavif\0\0\0\0",
                             16)},
        {"Canon CR3", std::string("\0\0\0\x18"
                                  "ftypcrx \0\0\0\x01",
                                  16)},
        {"JPEG XR", std::string("II\xBC\x01\x08\0\0\0", 8)},
        {"DirectDraw surface", std::string("DDS \x7C\0\0\0", 8)},
        {"JPEG XL codestream", std::string("\xFF\x0A\xFA\x7F", 4)},
        {"JPEG XL container", std::string("\0\0\0\x0CJXL \r\n\x87\n\0\0", 14)},
        {"JPEG 2000", std::string("\0\0\0\x0CjP  \r\n\x87\n\0\0", 14)},
        {"JPEG 2000 codestream", std::string("\xFF\x4F\xFF\x51\0\x2F", 6)},
        {"BigTIFF", std::string("II+\0\x08\0\0\0", 8)},
        {"big-endian BigTIFF", std::string("MM\0+\0\x08\0\0", 8)},
        {"Olympus raw", std::string("IIRO\x08\0\0\0", 8)},
        {"Olympus raw (S)", std::string("IIRS\x08\0\0\0", 8)},
        {"big-endian Olympus raw", std::string("MMOR\0\0\0\x08", 8)},
        {"Panasonic raw", std::string("IIU\0\x08\0\0\0", 8)},
        {"Fujifilm raw", std::string("FUJIFILMCCD-RAW 0201", 20)},
        {"Canon raw before CR2", std::string("II\x1A\0\0\0HEAPCCDR\x02\0", 16)},
        {"Minolta raw", std::string("\0MRM\0\0\0\x10", 8)},
        {"Sigma raw", std::string("FOVb\0\0\x02\0", 8)},
        {"Windows metafile in memory", std::string("\x01\0\x09\0\0\x03\x20\0", 8)},
        {"Windows metafile on disk", std::string("\x02\0\x09\0\0\x03\x20\0", 8)},
    };
    for (const auto& test : cases) {
        // The whole file goes to the decoders, which meet the cap on the size they report.
        Bytes bytes = Text(test.bytes);
        Append(bytes, Bytes(100, 0x5A));
        const PictureHeader header = Read(bytes);
        EXPECT_EQ(header.kind, PictureHeaderKind::Unsized) << test.what;
        EXPECT_EQ(header.format, PictureFormat::Other) << test.what;
        EXPECT_TRUE(PictureHeaderAllowsDecode(header)) << test.what;
        EXPECT_FALSE(PictureHeaderIsLarge(header)) << test.what;
        EXPECT_EQ(header.extent, bytes.size()) << test.what;
        EXPECT_EQ(header.width, 0u) << test.what;
    }
}

TEST(PictureHeader, DecodeAllowedWithinThePixelCapAndLargeBeyondFullSize) {
    const struct {
        PictureHeader header;
        bool allowed;
        bool large;
    } cases[] = {
        {{PictureHeaderKind::Unrecognised, 0, 0}, false, false},
        {{PictureHeaderKind::Unsized, 0, 0}, true, false},
        {{PictureHeaderKind::Malformed, 0, 0}, false, false},
        {{PictureHeaderKind::Malformed, 9000, 9000}, false, false},
        {{PictureHeaderKind::Sized, 1, 1}, true, false},
        {{PictureHeaderKind::Sized, 4096, 4096}, true, false},
        {{PictureHeaderKind::Sized, 4096, 4097}, true, true},
        {{PictureHeaderKind::Sized, 9000, 9000}, true, true},
        {{PictureHeaderKind::Sized, 1u << 27, 1}, true, true},
        {{PictureHeaderKind::Sized, (1u << 27) + 1, 1}, false, true},
        {{PictureHeaderKind::Sized, 16384, 8192}, true, true},
        {{PictureHeaderKind::Sized, 16384, 8193}, false, true},
        {{PictureHeaderKind::Sized, 20000, 20000}, false, true},
        {{PictureHeaderKind::Sized, 0xFFFFFFFFu, 0xFFFFFFFFu}, false, true},
        {{PictureHeaderKind::Sized, 0, 100}, false, false},
        {{PictureHeaderKind::Sized, 100, 0}, false, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(PictureHeaderAllowsDecode(test.header), test.allowed)
            << test.header.width << " x " << test.header.height;
        EXPECT_EQ(PictureHeaderIsLarge(test.header), test.large)
            << test.header.width << " x " << test.header.height;
    }
}

}  // namespace

namespace {

TEST(PictureHeader, LargePicturesAreDecodedToTheBound) {
    const PictureBound screen{1366, 768};
    const struct {
        std::int32_t width, height;
        PictureBound bound;
        std::int32_t decodedWidth, decodedHeight;
    } cases[] = {
        // Up to 4096 x 4096 pixels, a picture keeps its size whatever the bound.
        {1920, 1080, screen, 1920, 1080},
        {4096, 4096, screen, 4096, 4096},
        {16384, 1024, screen, 16384, 1024},
        // Beyond, each side is cut to the bound on its own.
        {4097, 4096, screen, 1366, 768},
        {9000, 9000, screen, 1366, 768},
        {30000, 700, screen, 1366, 700},
        {9000, 9000, PictureBound{}, 9000, 9000},
        {9000, 9000, PictureBound{0, -1}, 9000, 9000},
        {0, 9000, screen, 0, 9000},
    };
    for (const auto& test : cases) {
        std::int32_t width = -7;
        std::int32_t height = -7;
        DecodedPictureSize(test.width, test.height, test.bound, width, height);
        EXPECT_EQ(width, test.decodedWidth) << test.width << " x " << test.height;
        EXPECT_EQ(height, test.decodedHeight) << test.width << " x " << test.height;
    }
}

}  // namespace

namespace {

TEST(PictureHeader, APngsDataIsHeldToWhatItsRowsNeed) {
    // 100 x 100 RGB: 100 rows of a filter byte and 300 bytes, 30100 in all; interlaced, seven
    // passes of 188 rows and 30188 bytes. Twice that, 8 bytes a row and 1024 more may be
    // compressed data.
    const struct {
        std::size_t dataBytes;
        std::uint8_t interlace;
        bool sized;
    } cases[] = {
        {62024, 0, true}, {62025, 0, false}, {62025, 1, true}, {62904, 1, true}, {62905, 1, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Read(PngWithData(100, 100, test.dataBytes, test.interlace)).kind,
                  test.sized ? PictureHeaderKind::Sized : PictureHeaderKind::Malformed)
            << test.dataBytes << " bytes, interlace " << int{test.interlace};
    }
}

TEST(PictureHeader, TheDecodersGetThePicturesBytesAlone) {
    const Bytes png = PngWithData(64, 48, 500);
    Bytes padded = png;
    Append(padded, Bytes(100000, 0));
    const Bytes cut(png.begin(), png.end() - 12);
    const Bytes icon = Icon({IconBitmap(16, 16), png});
    Bytes paddedIcon = icon;
    Append(paddedIcon, Bytes(5000, 0xEE));
    const Bytes emf = Emf(2540, 2540, 2);
    Bytes paddedEmf = emf;
    Append(paddedEmf, Bytes(300, 0));
    const Bytes wmf = Wmf(1440, 1440, 1440, 4);
    Bytes paddedWmf = wmf;
    Append(paddedWmf, Bytes(300, 0));
    // After the frame header: a segment holding a thumbnail's end, two scans (with a stuffed
    // byte, a restart marker and a table between them), fill bytes and the end of image.
    Bytes jpeg = Jpeg(640, 480);
    Append(jpeg, {0xFF, 0xE1, 0x00, 0x08, 0xFF, 0xD8, 0x00, 0x01, 0xFF, 0xD9});
    Append(jpeg, {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56});
    Append(jpeg, {0xFF, 0xC4, 0x00, 0x04, 0xFF, 0xD9});
    Append(jpeg, {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x78, 0xFF, 0xFF, 0xD9});
    Bytes paddedJpeg = jpeg;
    Append(paddedJpeg, {0xFF, 0xD9, 0x00, 0xFF, 0xD9});
    Append(paddedJpeg, Bytes(PictureBytes::kWindowBytes, 0));
    Bytes unended = Jpeg(640, 480);
    Append(unended, {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x12, 0x34});
    Append(unended, Bytes(2 * PictureBytes::kWindowBytes, 0x11));
    const std::size_t iconPngAt = 6 + 2 * 16 + IconBitmap(16, 16).size();
    const Bytes gif = Gif(100, 80, 10, 10, 50, 40);
    Bytes twoImages(gif.begin(), gif.end() - 1);
    Append(twoImages, {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0x80, 1, 2, 3, 4, 5, 6, 2, 1, 0x44, 0, 0x3B});
    const Bytes halfEnded(jpeg.begin(), jpeg.end() - 1);
    const std::string none;
    const std::string trailer = "\x3B";
    const struct {
        const char* what;
        Bytes bytes;
        std::uint64_t extent, pngAt, pngBytes;
        // What the decoders are given after the extent.
        std::string tail;
    } cases[] = {
        {"PNG followed by padding", padded, png.size(), 0, 0, none},
        {"PNG cut before its end", cut, cut.size(), 0, 0, none},
        {"icon followed by padding", paddedIcon, icon.size(), iconPngAt, png.size(), none},
        {"icon whose largest picture is a bitmap", Icon({png, IconBitmap(128, 128)}), 0, 0, 0,
         none},
        {"enhanced metafile followed by padding", paddedEmf, emf.size(), 0, 0, none},
        {"placeable metafile followed by padding", paddedWmf, wmf.size(), 0, 0, none},
        {"JPEG followed by padding", paddedJpeg, jpeg.size(), 0, 0, none},
        {"GIF of one image, with its trailer", gif, gif.size(), 0, 0, none},
        {"GIF of two images: the first alone", twoImages, gif.size() - 1, 0, 0, trailer},
        {"GIF cut within its first image", Bytes(gif.begin(), gif.end() - 3), 0, 0, 0, none},
        {"JPEG without its end", unended, 0, 0, 0, none},
        {"JPEG ending in half its end", halfEnded, 0, 0, 0, none},
        {"JPEG cut within a segment after its frame", Bytes(jpeg.begin(), jpeg.begin() + 52), 0, 0,
         0, none},
    };
    for (const auto& test : cases) {
        const PictureHeader header = Read(test.bytes);
        EXPECT_EQ(header.kind, PictureHeaderKind::Sized) << test.what;
        EXPECT_EQ(header.extent, test.extent != 0 ? test.extent : test.bytes.size()) << test.what;
        EXPECT_EQ(header.pngAt, test.pngAt) << test.what;
        EXPECT_EQ(header.pngBytes, test.pngBytes) << test.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.tail), header.tailBytes),
                  test.tail)
            << test.what;
    }
    // The PNG alone, where the icon says it is, reads as the bare PNG.
    const PictureHeader inIcon = Read(paddedIcon);
    EXPECT_EQ(Read(Bytes(paddedIcon.begin() + static_cast<std::ptrdiff_t>(inIcon.pngAt),
                         paddedIcon.begin() +
                             static_cast<std::ptrdiff_t>(inIcon.pngAt + inIcon.pngBytes)))
                  .format,
              PictureFormat::Png);
}

// A baseline JPEG of one grey component whose every block codes as two bits (a DC difference
// of 0, then the end of block), restarting every `restart` blocks where that is not 0: its data
// padded with 1 bits as an encoder pads it, then the end of image.
Bytes GreyJpeg(std::uint16_t width, std::uint16_t height, std::uint16_t restart = 0) {
    Bytes bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08};
    Append(bytes, Big(height, 2));
    Append(bytes, Big(width, 2));
    Append(bytes, {0x01, 0x01, 0x11, 0x00});
    // Two tables in one segment, DC 0 and AC 0, each of one code of one bit for the symbol 0.
    Append(bytes, {0xFF, 0xC4, 0x00, 2 + 2 * 18});
    for (const std::uint8_t kind : {std::uint8_t{0x00}, std::uint8_t{0x10}}) {
        Bytes table(18, 0);
        table[0] = kind;
        table[1] = 1;
        Append(bytes, table);
    }
    if (restart > 0) {
        Append(bytes, {0xFF, 0xDD, 0x00, 0x04});
        Append(bytes, Big(restart, 2));
    }
    Append(bytes, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    const std::uint32_t blocks = ((width + 7u) / 8) * ((height + 7u) / 8);
    const std::uint32_t interval = restart > 0 ? restart : blocks;
    for (std::uint32_t first = 0, marker = 0; first < blocks; first += interval, ++marker) {
        if (first > 0) {
            Append(bytes, {0xFF, static_cast<std::uint8_t>(0xD0 + marker % 8)});
        }
        const std::uint32_t bits = 2 * (blocks - first < interval ? blocks - first : interval);
        Append(bytes, Bytes(bits / 8, 0x00));
        if (bits % 8 != 0) {
            bytes.push_back(static_cast<std::uint8_t>(0xFF >> (bits % 8)));
        }
    }
    Append(bytes, {0xFF, 0xD9});
    return bytes;
}

Bytes Cut(const Bytes& bytes, std::size_t less) {
    return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(less));
}

TEST(PictureHeader, AJpegWithoutItsEndMarkerIsGivenOneWhereItsScansAreWhole) {
    // 64 x 48: 48 blocks in 12 bytes; with a restart every 10 blocks, 5 intervals of 3 bytes and
    // the last of 2, the markers between them.
    const Bytes whole = GreyJpeg(64, 48);
    const Bytes restarted = GreyJpeg(64, 48, 10);
    // 20 x 12 pixels: 3 x 2 blocks, the last byte a block and a half of padding.
    const Bytes small = GreyJpeg(20, 12);
    Bytes progressive = Cut(whole, 2);
    progressive[3] = 0xC2;
    const struct {
        const char* what;
        Bytes bytes;
        bool endGiven;
    } cases[] = {
        {"whole", Cut(whole, 2), true},
        {"with half its end", Cut(whole, 1), true},
        {"with restarts", Cut(restarted, 2), true},
        {"of blocks that end within a byte", Cut(small, 2), true},
        {"cut within its scan", Cut(whole, 2 + 6), false},
        {"cut a byte short", Cut(whole, 3), false},
        {"cut before its last interval", Cut(restarted, 2 + 2), false},
        {"cut within an interval", Cut(restarted, 2 + 2 + 2 + 2), false},
        {"progressive", progressive, false},
        {"without a table", Cut(Jpeg(64, 48), 0), false},
    };
    for (const auto& test : cases) {
        const PictureHeader header = Read(test.bytes);
        EXPECT_EQ(header.kind, PictureHeaderKind::Sized) << test.what;
        EXPECT_EQ(header.extent, test.bytes.size()) << test.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.tail), header.tailBytes),
                  test.endGiven ? std::string("\xFF\xD9") : std::string())
            << test.what;
    }
    // With its end, as it is.
    const PictureHeader ended = Read(restarted);
    EXPECT_EQ(ended.extent, restarted.size());
    EXPECT_EQ(ended.tailBytes, 0u);
}

TEST(PictureHeader, ATiffWhoseDirectoryFollowsItsDataIsReadFromTheFile) {
    // The directory lies past the first windows of the file, as ImageMagick writes it.
    const Bytes tiff = Tiff(false, 9000, 9000, 3 * PictureBytes::kWindowBytes + 5);
    const PictureHeader header = Read(tiff);
    EXPECT_EQ(header.kind, PictureHeaderKind::Sized);
    EXPECT_EQ(header.format, PictureFormat::Tiff);
    EXPECT_EQ(header.width, 9000u);
    EXPECT_EQ(header.height, 9000u);
    EXPECT_TRUE(PictureHeaderIsLarge(header));
    // Cut within its directory or its data: malformed.
    for (const std::size_t length : {tiff.size() - 20, tiff.size() - 30, std::size_t{4096}}) {
        EXPECT_EQ(
            Read(Bytes(tiff.begin(), tiff.begin() + static_cast<std::ptrdiff_t>(length))).kind,
            PictureHeaderKind::Malformed)
            << length;
    }
}

TEST(PictureHeader, AFileThatCannotBeReadIsMalformedOrUnrecognised) {
    PictureBytes unreadable(FailToRead, nullptr, 1000);
    const PictureHeader unread = ReadPictureHeader(unreadable);
    EXPECT_EQ(unread.kind, PictureHeaderKind::Unrecognised);
    EXPECT_FALSE(PictureHeaderAllowsDecode(unread));
    // A PNG whose first window reads but whose later ones do not.
    struct Failing {
        Bytes bytes;
        static bool Read(void* context, std::uint64_t at, void* into, std::size_t count) {
            const auto* failing = static_cast<const Failing*>(context);
            return at == 0 && ReadFromBytes(const_cast<Bytes*>(&failing->bytes), at, into, count);
        }
    } failing{PngFile(
        64, 48, {Chunk("tEXt", Bytes(2 * PictureBytes::kWindowBytes, 0)), Chunk("IEND", {})})};
    PictureBytes firstWindowOnly(Failing::Read, &failing, failing.bytes.size());
    const PictureHeader header = ReadPictureHeader(firstWindowOnly);
    // The chunks past the window are never seen: as a file cut short, left to the decoders.
    EXPECT_EQ(header.kind, PictureHeaderKind::Sized);
    EXPECT_EQ(header.extent, failing.bytes.size());
}

TEST(PictureHeader, MetafilesAreSizedAtTheScreensResolutionAndLargeByTheirRecords) {
    const Bytes emf = Emf(25400, 12700, 3);
    PictureBytes bytes(emf.data(), emf.size());
    const PictureHeader atScreen = ReadPictureHeader(bytes, PictureResolution{144, 120});
    EXPECT_EQ(atScreen.width, 1440u);
    EXPECT_EQ(atScreen.height, 600u);
    EXPECT_EQ(atScreen.records, 5u);
    EXPECT_FALSE(PictureHeaderIsLarge(atScreen));

    // A frame of 4097 pixels a side is large; so is a small frame of more records than play
    // quickly.
    // 108400 hundredths of a millimetre at 96 pixels an inch: 4097.007 pixels.
    const PictureHeader wideFrame = Read(Emf(108400, 108400, 0));
    EXPECT_EQ(wideFrame.width, 4097u);
    EXPECT_TRUE(PictureHeaderIsLarge(wideFrame));
    const PictureHeader quick = Read(Emf(2540, 2540, kMostQuickMetafileRecords - 2));
    EXPECT_EQ(quick.records, kMostQuickMetafileRecords);
    EXPECT_FALSE(PictureHeaderIsLarge(quick));
    const PictureHeader slow = Read(Wmf(1440, 1440, 1440, kMostQuickMetafileRecords));
    EXPECT_EQ(slow.records, kMostQuickMetafileRecords + 1);
    EXPECT_TRUE(PictureHeaderAllowsDecode(slow));
    EXPECT_TRUE(PictureHeaderIsLarge(slow));
}

}  // namespace

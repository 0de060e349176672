#include "background/PictureHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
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
// ImageLength as a LONG.
Bytes Tiff(bool bigEndian, std::uint32_t width, std::uint32_t height) {
    auto value = [&](std::uint32_t v, int count) {
        return bigEndian ? Big(v, count) : Little(v, count);
    };
    Bytes bytes = bigEndian ? Text(std::string("MM\0*", 4)) : Text(std::string("II*\0", 4));
    Append(bytes, value(8, 4));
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

PictureHeader Read(const Bytes& bytes) {
    // An exact-size copy, so that the sanitizer sees a read past the end.
    const Bytes copy = bytes;
    return ReadPictureHeader(copy.data(), copy.size());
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
    };
    for (const auto& bad : cases) {
        EXPECT_EQ(Read(bad.bytes).kind, PictureHeaderKind::Malformed) << bad.what;
    }
}

TEST(PictureHeader, OtherBytesAreLeftToTheDecoders) {
    const Bytes cases[] = {
        {}, Text("plain text"), {0x00, 0x00, 0x01, 0x00}, Text("GIF88a"), Text("\x89PNX")};
    for (const Bytes& other : cases) {
        EXPECT_EQ(Read(other).kind, PictureHeaderKind::Unrecognised);
    }
    EXPECT_EQ(ReadPictureHeader(nullptr, 10).kind, PictureHeaderKind::Unrecognised);
}

TEST(PictureHeader, DecodeAllowedWithinThePixelCapAndLargeBeyondFullSize) {
    const struct {
        PictureHeader header;
        bool allowed;
        bool large;
    } cases[] = {
        {{PictureHeaderKind::Unrecognised, 0, 0}, true, false},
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

/*
 * Tests ReadJpegOrientation and OrientPicture without any picture on disk. For the reader, small
 * helpers nest byte blocks, a TIFF block inside an EXIF payload inside a segment inside a JPEG, so
 * that a case can spoil one layer and leave the rest well formed. The answers are checked for good
 * files, for files damaged in a chosen way, for every truncation of a good one and for random
 * changes from a fixed seed. For the turning, surfaces are painted so that every pixel is
 * different, which makes a misplaced row or column show up in the comparison.
 */
#include "background/PictureOrientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& bytes, std::initializer_list<int> values) {
    for (int value : values) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}
void AppendText(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A TIFF block in either byte order: a header pointing at one image directory at 8 with the
// given entries (tag, type, count, value), and its next-directory link.
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};
// Offsets used by the tests follow from this layout: 8 bytes of header, 2 of entry count, 12 for
// each entry and 4 for the link. A block with one entry is therefore 8 + 2 + 12 + 4 = 26 bytes
// long, its count lies at 8 and its entry at 10. The directory argument changes just the offset
// written in the header; the directory itself stays at 8.
Bytes Tiff(bool littleEndian, const std::vector<Entry>& entries, std::uint32_t directory = 8,
           std::uint32_t next = 0) {
    Bytes tiff;
    auto put16 = [&](std::uint32_t v) {
        littleEndian ? Append(tiff, {int(v & 0xFF), int(v >> 8 & 0xFF)})
                     : Append(tiff, {int(v >> 8 & 0xFF), int(v & 0xFF)});
    };
    auto put32 = [&](std::uint32_t v) {
        // The order of the halves has to follow the byte order too: 0x41424300 becomes 00 43 42 41
        // in little endian and 41 42 43 00 in big endian.
        littleEndian ? (put16(v & 0xFFFF), put16(v >> 16)) : (put16(v >> 16), put16(v & 0xFFFF));
    };
    AppendText(tiff, littleEndian ? "II" : "MM");
    put16(42);
    put32(directory);
    put16(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(entry.count);
        // A SHORT sits in the first two bytes of the value field.
        if (entry.type == 3 && entry.count == 1) {
            // In big endian the two branches give different bytes: a SHORT of 6 is written 00 06
            // 00 00, while put32 would give 00 00 00 06 and leave 0 where the value belongs.
            put16(entry.value);
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(next);
    return tiff;
}

// The length field counts its own two bytes but not the marker, so 14 bytes of payload give a
// length of 16. Only its low 16 bits are written, which limits a payload to 65533 bytes.
Bytes Segment(int marker, const Bytes& payload) {
    Bytes segment;
    const std::size_t length = payload.size() + 2;
    Append(segment, {0xFF, marker, int(length >> 8 & 0xFF), int(length & 0xFF)});
    segment.insert(segment.end(), payload.begin(), payload.end());
    return segment;
}

Bytes Exif(const Bytes& tiff) {
    Bytes payload;
    // The explicit size keeps the two zero bytes; built from the literal alone, the string would
    // end at the first of them.
    AppendText(payload, std::string("Exif\0\0", 6));
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

// SOI, the segments, then the start of a scan and a few bytes of it.
Bytes Jpeg(const std::vector<Bytes>& segments) {
    Bytes jpeg;
    Append(jpeg, {0xFF, 0xD8});
    for (const Bytes& segment : segments) {
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
    }
    const Bytes scan = Segment(0xDA, Bytes(10, 0));
    jpeg.insert(jpeg.end(), scan.begin(), scan.end());
    Append(jpeg, {0x12, 0x34, 0xFF, 0xD9});
    return jpeg;
}

// The orientation stands between two other entries, in ascending tag order (0x010F, 274 = 0x0112,
// 0x0128), and its segment comes after an APP0 block. The reader thus has to step over both a
// segment and an entry to find it.
Bytes OrientedJpeg(std::uint16_t orientation, bool littleEndian = true) {
    return Jpeg({Segment(0xE0, Bytes(14, 1)),
                 Segment(0xE1, Exif(Tiff(littleEndian, {{0x010F, 2, 4, 0x41424300},
                                                        {274, 3, 1, orientation},
                                                        {0x0128, 3, 1, 2}})))});
}

// The bytes with the ones from at on replaced.
Bytes Changed(Bytes bytes, std::size_t at, std::initializer_list<int> values) {
    for (int value : values) {
        // Values that would fall past the end are dropped, so the size never changes and an offset
        // too large leaves the bytes as they were.
        if (at < bytes.size()) {
            bytes[at++] = static_cast<std::uint8_t>(value);
        }
    }
    return bytes;
}

std::int32_t Orientation(const Bytes& bytes) {
    return ReadJpegOrientation(bytes.data(), bytes.size());
}

TEST(ReadJpegOrientation, ReadsTheTagInEitherByteOrder) {
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
        EXPECT_EQ(Orientation(OrientedJpeg(orientation, true)), orientation);
        EXPECT_EQ(Orientation(OrientedJpeg(orientation, false)), orientation);
    }
    // Behind fill bytes, an XMP block and a restart marker standing alone.
    Bytes xmp;
    AppendText(xmp, "http://ns.adobe.com/xap/1.0/");
    xmp.push_back(0);
    Bytes late = Jpeg({Segment(0xE1, xmp), Segment(0xE1, Exif(Tiff(false, {{274, 3, 1, 6}})))});
    // Goes in right after the two bytes of SOI. The first two 0xFF are fill, and 0xFF 0xD0 is the
    // restart marker, which has no length field; taking the following bytes for its length would
    // lose the place of the next segment.
    late.insert(late.begin() + 2, {0xFF, 0xFF, 0xFF, 0xD0});
    EXPECT_EQ(Orientation(late), 6);
}

TEST(ReadJpegOrientation, AnythingMalformedCountsAsUpright) {
    const Bytes good = OrientedJpeg(6);
    const Bytes goodTiff = Tiff(true, {{274, 3, 1, 6}});
    // Keeps the JPEG and EXIF layers intact, so that a case built with it can fail on its TIFF
    // block alone.
    auto withTiff = [](const Bytes& tiff) { return Jpeg({Segment(0xE1, Exif(tiff))}); };
    const Bytes badOrder = Changed(goodTiff, 0, {'I', 'M'});
    const Bytes badMagic = Changed(goodTiff, 2, {43});
    Bytes lengthPastTheEnd = Jpeg({Segment(0xE1, Exif(goodTiff))});
    // The segment declares 2 + 6 + 26 = 34 bytes, but after its length field just 10 remain: the
    // signature and the first four bytes of the TIFF header.
    lengthPastTheEnd.resize(4 + 2 + 10);  // SOI, marker, a length that promises more
    // Right after the first segment's marker: a length below its own two bytes.
    const Bytes shortLength = Changed(good, 4, {0, 1});
    const Bytes noMarker = Changed(good, 2, {0});
    Bytes exifInApp2 = Jpeg({Segment(0xE2, Exif(goodTiff))});
    // The orientation lies in the second directory (the thumbnail's), which is never read.
    Bytes chained = Tiff(true, {{0x0100, 4, 1, 64}}, 8, 26);
    const Bytes second = Tiff(true, {{274, 3, 1, 6}});
    // The second block loses its 8 byte header, so its directory lands at 26, where the link of
    // the first one points. Its value is stored inside the entry, so no offset needs adjusting
    // after the move.
    chained.insert(chained.end(), second.begin() + 8, second.end());
    // Many TIFF cases change a single property and keep the value bytes 06 00 00 00, so a reader
    // that skipped the check would answer 6 and fail. The overflowing count shows why: 0x80000001
    // entries of 2 bytes are 0x100000002 bytes, which wraps to 2 in 32 bits and looks like one
    // SHORT.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {0xFF}},
        {"not a JPEG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"only the start of image", {0xFF, 0xD8}},
        {"a marker cut short", {0xFF, 0xD8, 0xFF}},
        {"a length cut short", {0xFF, 0xD8, 0xFF, 0xE1, 0x00}},
        {"a segment length past the end", lengthPastTheEnd},
        {"a segment length below 2", shortLength},
        {"no marker where a segment starts", noMarker},
        {"the scan before any EXIF block", Jpeg({})},
        {"EXIF in another application block", exifInApp2},
        {"no EXIF signature", Jpeg({Segment(0xE1, goodTiff)})},
        {"EXIF signature alone", Jpeg({Segment(0xE1, Exif({}))})},
        {"TIFF header cut short", withTiff(Bytes(goodTiff.begin(), goodTiff.begin() + 6))},
        {"bad byte order mark", withTiff(badOrder)},
        {"bad TIFF magic number", withTiff(badMagic)},
        {"directory offset past the end", withTiff(Tiff(true, {{274, 3, 1, 6}}, 4000))},
        {"directory offset at the end", withTiff(Tiff(true, {{274, 3, 1, 6}}, 26))},
        {"directory offset near 2^32", withTiff(Tiff(true, {{274, 3, 1, 6}}, 0xFFFFFFFEu))},
        {"entry count past the end", withTiff(Changed(goodTiff, 8, {0xFF, 0xFF}))},
        {"entries cut short", withTiff(Bytes(goodTiff.begin(), goodTiff.begin() + 16))},
        {"orientation as a LONG", withTiff(Tiff(true, {{274, 4, 1, 6}}))},
        {"orientation as ASCII", withTiff(Tiff(true, {{274, 2, 1, 6}}))},
        {"two orientations", withTiff(Tiff(true, {{274, 3, 2, 6}}))},
        {"a count that overflows its size", withTiff(Tiff(true, {{274, 3, 0x80000001u, 6}}))},
        {"orientation 0", withTiff(Tiff(true, {{274, 3, 1, 0}}))},
        {"orientation 9", withTiff(Tiff(true, {{274, 3, 1, 9}}))},
        {"orientation 0xFFFF", withTiff(Tiff(true, {{274, 3, 1, 0xFFFF}}))},
        {"a directory that links to itself", withTiff(Tiff(true, {{0x0100, 4, 1, 64}}, 8, 8))},
        {"the tag only in the chained directory", withTiff(chained)},
        {"an empty directory", withTiff(Tiff(true, {}))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadJpegOrientation(c.bytes.data(), c.bytes.size()), kUprightOrientation)
            << c.what;
    }
    EXPECT_EQ(ReadJpegOrientation(nullptr, 100), kUprightOrientation);
    // Every cut of a good file is read within its bytes (the sanitizer checks every read).
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        const std::int32_t orientation = Orientation(cut);
        // Both answers are right, depending on whether the cut leaves enough of the file to find
        // the tag. The point of the loop is that no cut yields a third value.
        EXPECT_TRUE(orientation == kUprightOrientation || orientation == 6) << size;
    }
}

// Random changes to a good file, many thousands of them: the reader never reads outside the
// bytes (AddressSanitizer in the host-asan run) and always answers 1 to 8.
TEST(ReadJpegOrientation, SurvivesRandomMutations) {
    // The third seed has an EXIF segment without payload, whose length is 2, the smallest that is
    // valid.
    const Bytes seeds[] = {OrientedJpeg(6), OrientedJpeg(3, false), Jpeg({Segment(0xE1, {})})};
    // A fixed start makes each run repeat the same sequence, so a failing round can be reproduced.
    std::uint32_t state = 12345u;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, the lowest simply
        // alternating. Dropping eight of them matters because the callers take small remainders
        // such as next() % 2.
        return state >> 8;
    };
    for (int round = 0; round < 60000; ++round) {
        Bytes bytes = seeds[round % 3];
        const int changes = 1 + static_cast<int>(next() % 6);
        // A truncation at 0 empties the bytes, and the next change would then divide by a size of
        // zero.
        for (int change = 0; change < changes && !bytes.empty(); ++change) {
            const std::size_t at = next() % bytes.size();
            switch (next() % 4) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(next());
                    break;
                case 1:
                    bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1u << (next() % 8)));
                    break;
                case 2:
                    bytes.resize(at);
                    break;
                default:
                    // Shifts everything behind it, so lengths and offsets no longer match their
                    // targets. 0xFF is chosen because it also introduces markers.
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<std::uint8_t>(next() % 2 ? 0xFF : 0x00));
                    break;
            }
        }
        // An exact-size copy, so a read one past the end lands outside the allocation.
        const std::int32_t orientation = Orientation(Bytes(bytes.begin(), bytes.end()));
        ASSERT_GE(orientation, 1);
        ASSERT_LE(orientation, 8);
    }
}

// A 3 x 2 picture whose every pixel differs: the words 0xC0R (column C, row R).
void PaintAsymmetric(Surface& picture) {
    // A failed ASSERT returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE(picture.Create(3, 2));
    for (std::int32_t row = 0; row < 2; ++row) {
        for (std::int32_t column = 0; column < 3; ++column) {
            // The shift binds before the or, so column 2 of row 1 gives 0xC00 | 0x20 | 1 = 0xC21.
            picture.Row(row)[column] = static_cast<std::uint16_t>(0xC00 | column << 4 | row);
        }
    }
}

std::vector<std::vector<std::uint16_t>> Rows(const Surface& picture) {
    std::vector<std::vector<std::uint16_t>> rows;
    for (std::int32_t row = 0; row < picture.height; ++row) {
        // Copies width pixels and no more, which keeps any padding up to the stride out of the
        // comparison.
        rows.emplace_back(picture.Row(row), picture.Row(row) + picture.width);
    }
    return rows;
}

TEST(OrientPicture, TurnsEachOrientationUpright) {
    // Stored pixels (column, row):  00 10 20 / 01 11 21. Shown as each orientation says.
    const std::vector<std::vector<std::uint16_t>> shown[] = {
        {{0xC00, 0xC10, 0xC20}, {0xC01, 0xC11, 0xC21}},    // 1 as stored
        {{0xC20, 0xC10, 0xC00}, {0xC21, 0xC11, 0xC01}},    // 2 mirrored left to right
        {{0xC21, 0xC11, 0xC01}, {0xC20, 0xC10, 0xC00}},    // 3 half a turn
        {{0xC01, 0xC11, 0xC21}, {0xC00, 0xC10, 0xC20}},    // 4 mirrored top to bottom
        {{0xC00, 0xC01}, {0xC10, 0xC11}, {0xC20, 0xC21}},  // 5 transposed
        {{0xC01, 0xC00}, {0xC11, 0xC10}, {0xC21, 0xC20}},  // 6 a quarter turn clockwise
        {{0xC21, 0xC20}, {0xC11, 0xC10}, {0xC01, 0xC00}},  // 7 transverse
        {{0xC20, 0xC21}, {0xC10, 0xC11}, {0xC00, 0xC01}},  // 8 a quarter turn anticlockwise
    };
    for (std::int32_t orientation = 1; orientation <= 8; ++orientation) {
        Surface picture;
        PaintAsymmetric(picture);
        ASSERT_TRUE(OrientPicture(picture, orientation));
        EXPECT_EQ(Rows(picture), shown[orientation - 1]) << orientation;
        // From orientation 5 on the width changes from 3 to 2, so a stride kept from the stored
        // picture would be noticed here.
        EXPECT_EQ(picture.stride, SurfaceStride(picture.width));
    }
    // Outside 1 to 8: as stored.
    for (std::int32_t orientation : {0, -1, 9, 274}) {
        Surface picture;
        PaintAsymmetric(picture);
        ASSERT_TRUE(OrientPicture(picture, orientation));
        EXPECT_EQ(Rows(picture), shown[0]) << orientation;
    }
    Surface empty;
    // Nothing to turn counts as success, and no pixels are allocated for it.
    EXPECT_TRUE(OrientPicture(empty, 6));
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(OrientPicture, AQuarterTurnOfAWidePicture) {
    Surface picture;
    ASSERT_TRUE(picture.Create(37, 5));
    for (std::int32_t row = 0; row < 5; ++row) {
        for (std::int32_t column = 0; column < 37; ++column) {
            picture.Row(row)[column] = static_cast<std::uint16_t>(row * 100 + column);
        }
    }
    ASSERT_TRUE(OrientPicture(picture, 6));
    // The size has to be asserted before the loop, which would otherwise read rows and columns
    // that the picture may not have.
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 37);
    for (std::int32_t y = 0; y < 37; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            // A clockwise quarter turn takes the pixel at (x, y) from column y of stored row 4 -
            // x. The top left pixel is thus 400, the start of the last stored row, and the top
            // right one is 0.
            ASSERT_EQ(picture.Row(y)[x], (4 - x) * 100 + y) << x << ", " << y;
        }
    }
}

}  // namespace

#include "background/PictureOrientation.h"

#include <utility>

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// A bounds-checked view of a byte range; every read past its end fails.
class ByteView {
  public:
    ByteView(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    std::size_t Size() const { return size_; }
    bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
    bool Byte(std::size_t at, std::uint8_t& value) const {
        if (!Has(at, 1)) {
            return false;
        }
        value = bytes_[at];
        return true;
    }
    bool BigEndian16(std::size_t at, std::uint16_t& value) const {
        if (!Has(at, 2)) {
            return false;
        }
        value = static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
        return true;
    }
    ByteView Part(std::size_t at, std::size_t count) const { return {bytes_ + at, count}; }
    bool Matches(std::size_t at, const char* text, std::size_t count) const {
        if (!Has(at, count)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes_[at + i] != static_cast<std::uint8_t>(text[i])) {
                return false;
            }
        }
        return true;
    }
    const std::uint8_t* Data() const { return bytes_; }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

// Reads a TIFF structure in the byte order its header names.
class TiffReader {
  public:
    explicit TiffReader(ByteView tiff) : tiff_(tiff) {}

    bool ReadHeader(std::uint32_t& firstDirectory) {
        if (tiff_.Matches(0, "II", 2)) {
            littleEndian_ = true;
        } else if (!tiff_.Matches(0, "MM", 2)) {
            return false;
        }
        std::uint16_t magic = 0;
        return Read16(2, magic) && magic == 42 && Read32(4, firstDirectory);
    }

    bool Read16(std::size_t at, std::uint16_t& value) const {
        if (!tiff_.Has(at, 2)) {
            return false;
        }
        const std::uint8_t* p = tiff_.Data() + at;
        value = littleEndian_ ? static_cast<std::uint16_t>(p[0] | p[1] << 8)
                              : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
        return true;
    }
    bool Read32(std::size_t at, std::uint32_t& value) const {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        if (!Read16(at, first) || !Read16(at + 2, second)) {
            return false;
        }
        value = littleEndian_ ? (std::uint32_t{second} << 16 | first)
                              : (std::uint32_t{first} << 16 | second);
        return true;
    }
    bool Has(std::size_t at, std::size_t count) const { return tiff_.Has(at, count); }

  private:
    ByteView tiff_;
    bool littleEndian_ = false;
};

// The orientation in an APP1 block's payload, or 0 when the payload is no EXIF block or has no
// well-formed tag (only the first image directory is read: its chain and sub-directories hold
// the thumbnail and camera data, not the picture's orientation).
std::int32_t OrientationInExif(ByteView payload) {
    if (!payload.Matches(0, "Exif\0\0", 6)) {
        return 0;
    }
    TiffReader tiff(payload.Part(6, payload.Size() - 6));
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!tiff.ReadHeader(directory) || !tiff.Read16(directory, entries)) {
        return 0;
    }
    const std::size_t firstEntry = std::size_t{directory} + 2;
    if (!tiff.Has(firstEntry, std::size_t{entries} * kEntryBytes)) {
        return 0;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = firstEntry + i * kEntryBytes;
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint16_t value = 0;
        if (!tiff.Read16(entry, tag) || tag != kOrientationTag) {
            continue;
        }
        // One SHORT, held in the first two bytes of the value field.
        if (!tiff.Read16(entry + 2, type) || type != kShortType || !tiff.Read32(entry + 4, count) ||
            count != 1 || !tiff.Read16(entry + 8, value) || value < kUprightOrientation ||
            value > kLastOrientation) {
            return 0;
        }
        return value;
    }
    return 0;
}

}  // namespace

std::int32_t ReadJpegOrientation(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr) {
        return kUprightOrientation;
    }
    const ByteView jpeg(bytes, size);
    std::uint8_t prefix = 0;
    std::uint8_t marker = 0;
    if (!jpeg.Byte(0, prefix) || !jpeg.Byte(1, marker) || prefix != kMarkerPrefix ||
        marker != kStartOfImage) {
        return kUprightOrientation;
    }
    // Segments up to the first scan: a marker (after any fill bytes), then a length that counts
    // itself. The EXIF block is an APP1 segment near the start.
    std::size_t at = 2;
    for (;;) {
        if (!jpeg.Byte(at, prefix) || prefix != kMarkerPrefix) {
            return kUprightOrientation;
        }
        while (jpeg.Byte(at + 1, marker) && marker == kMarkerPrefix) {
            ++at;
        }
        if (!jpeg.Byte(at + 1, marker) || marker == kStartOfScan || marker == kEndOfImage) {
            return kUprightOrientation;
        }
        // Markers that stand alone: restart markers, TEM.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        std::uint16_t length = 0;
        if (!jpeg.BigEndian16(at + 2, length) || length < 2 || !jpeg.Has(at + 2, length)) {
            return kUprightOrientation;
        }
        if (marker == kApp1) {
            const std::int32_t orientation =
                OrientationInExif(jpeg.Part(at + 4, std::size_t{length} - 2));
            if (orientation != 0) {
                return orientation;
            }
            // A first EXIF block without a usable tag decides; another APP1 (XMP) does not.
            if (jpeg.Matches(at + 4, "Exif\0\0", 6)) {
                return kUprightOrientation;
            }
        }
        at += 2 + std::size_t{length};
    }
}

bool OrientPicture(Surface& picture, std::int32_t orientation) {
    if (orientation <= kUprightOrientation || orientation > kLastOrientation ||
        picture.pixels == nullptr) {
        return true;
    }
    const std::int32_t width = picture.width;
    const std::int32_t height = picture.height;
    const bool swapsSides = orientation >= 5;
    Surface turned;
    if (!turned.Create(swapsSides ? height : width, swapsSides ? width : height)) {
        return false;
    }
    // Each shown pixel (x, y) takes the stored pixel (column, row).
    for (std::int32_t y = 0; y < turned.height; ++y) {
        std::uint16_t* shown = turned.Row(y);
        for (std::int32_t x = 0; x < turned.width; ++x) {
            std::int32_t column = x;
            std::int32_t row = y;
            switch (orientation) {
                case 2:  // mirrored left to right
                    column = width - 1 - x;
                    break;
                case 3:  // half a turn
                    column = width - 1 - x;
                    row = height - 1 - y;
                    break;
                case 4:  // mirrored top to bottom
                    row = height - 1 - y;
                    break;
                case 5:  // mirrored about the main diagonal
                    column = y;
                    row = x;
                    break;
                case 6:  // stored a quarter turn anticlockwise: turned clockwise
                    column = y;
                    row = height - 1 - x;
                    break;
                case 7:  // mirrored about the other diagonal
                    column = width - 1 - y;
                    row = height - 1 - x;
                    break;
                default:  // 8: stored a quarter turn clockwise: turned anticlockwise
                    column = width - 1 - y;
                    row = x;
                    break;
            }
            shown[x] = picture.Row(row)[column];
        }
    }
    // The turned raster takes the picture's place; the stored one goes with turned.
    std::swap(picture.width, turned.width);
    std::swap(picture.height, turned.height);
    std::swap(picture.stride, turned.stride);
    std::swap(picture.pixels, turned.pixels);
    return true;
}

#include "background/PictureHeader.h"

#include <cstring>

namespace {

// Bounds-checked reads from the file's bytes; a read past the end gives false.
class HeaderBytes {
  public:
    HeaderBytes(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
    bool Matches(std::size_t at, const char* text, std::size_t count) const {
        return Has(at, count) && std::memcmp(bytes_ + at, text, count) == 0;
    }
    bool StartsWith(const char* signature, std::size_t count) const {
        return Matches(0, signature, count);
    }
    bool Byte(std::size_t at, std::uint32_t& value) const {
        if (!Has(at, 1)) {
            return false;
        }
        value = bytes_[at];
        return true;
    }
    bool Big16(std::size_t at, std::uint32_t& value) const { return Read(at, 2, true, value); }
    bool Little16(std::size_t at, std::uint32_t& value) const { return Read(at, 2, false, value); }
    bool Big32(std::size_t at, std::uint32_t& value) const { return Read(at, 4, true, value); }
    bool Little32(std::size_t at, std::uint32_t& value) const { return Read(at, 4, false, value); }
    bool Read(std::size_t at, std::size_t count, bool bigEndian, std::uint32_t& value) const {
        if (!Has(at, count)) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t byte = bytes_[at + (bigEndian ? i : count - 1 - i)];
            value = (value << 8) | byte;
        }
        return true;
    }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

PictureHeader Sized(std::uint32_t width, std::uint32_t height) {
    return PictureHeader{PictureHeaderKind::Sized, width, height};
}

constexpr PictureHeader kMalformed{PictureHeaderKind::Malformed, 0, 0};

PictureHeader ReadPng(const HeaderBytes& bytes) {
    // The signature, then the IHDR chunk: its length (13), its type, width and height.
    std::uint32_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!bytes.Big32(8, length) || length != 13 || !bytes.Matches(12, "IHDR", 4) ||
        !bytes.Big32(16, width) || !bytes.Big32(20, height)) {
        return kMalformed;
    }
    return Sized(width, height);
}

// Markers that stand alone, without a length: the restart markers, TEM and the start of image.
bool StandAloneJpegMarker(std::uint32_t marker) {
    return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01;
}

// The frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
bool JpegFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureHeader ReadJpeg(const HeaderBytes& bytes) {
    std::size_t at = 2;
    while (bytes.Has(at, 1)) {
        std::uint32_t value = 0;
        bytes.Byte(at, value);
        // As decoders do, bytes between segments that are no marker are passed over, and so
        // are the fill bytes (0xFF) before one.
        if (value != 0xFF) {
            ++at;
            continue;
        }
        std::uint32_t marker = 0xFF;
        while (marker == 0xFF) {
            if (!bytes.Byte(++at, marker)) {
                return kMalformed;
            }
        }
        ++at;
        if (marker == 0x00 || StandAloneJpegMarker(marker)) {
            continue;
        }
        // The picture's data or its end before any frame header: nothing gives its size.
        if (marker == 0xDA || marker == 0xD9) {
            return kMalformed;
        }
        std::uint32_t length = 0;
        if (!bytes.Big16(at, length) || length < 2) {
            return kMalformed;
        }
        if (JpegFrameMarker(marker)) {
            std::uint32_t height = 0;
            std::uint32_t width = 0;
            if (length < 8 || !bytes.Big16(at + 3, height) || !bytes.Big16(at + 5, width)) {
                return kMalformed;
            }
            // A height of 0 is given later by a DNL marker, which the decoders refuse.
            return Sized(width, height);
        }
        at += length;
    }
    return kMalformed;
}

PictureHeader ReadBmp(const HeaderBytes& bytes) {
    std::uint32_t headerSize = 0;
    if (!bytes.Little32(14, headerSize)) {
        return kMalformed;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (headerSize == 12) {
        // The OS/2 core header: unsigned 16-bit sizes.
        if (!bytes.Little16(18, width) || !bytes.Little16(20, height)) {
            return kMalformed;
        }
        return Sized(width, height);
    }
    if (headerSize < 16 || !bytes.Little32(18, width) || !bytes.Little32(22, height)) {
        return kMalformed;
    }
    // Signed sizes; a negative height stores the rows top-down. A negative width is no picture.
    const auto signedWidth = static_cast<std::int32_t>(width);
    const auto signedHeight = static_cast<std::int32_t>(height);
    if (signedWidth < 0 || signedHeight == INT32_MIN) {
        return kMalformed;
    }
    return Sized(width,
                 static_cast<std::uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight));
}

// Skips the data sub-blocks of a GIF extension, from the first block's length byte; false when
// they run past the end.
bool SkipGifSubBlocks(const HeaderBytes& bytes, std::size_t& at) {
    for (;;) {
        std::uint32_t length = 0;
        if (!bytes.Byte(at, length)) {
            return false;
        }
        ++at;
        if (length == 0) {
            return true;
        }
        at += length;
    }
}

PictureHeader ReadGif(const HeaderBytes& bytes) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t flags = 0;
    if (!bytes.Little16(6, width) || !bytes.Little16(8, height) || !bytes.Byte(10, flags)) {
        return kMalformed;
    }
    std::size_t at = 13;
    if ((flags & 0x80) != 0) {
        at += std::size_t{3} << ((flags & 7) + 1);
    }
    // The first image may reach beyond the logical screen; decoders that show it at its own
    // extent need room for both.
    for (;;) {
        std::uint32_t introducer = 0;
        if (!bytes.Byte(at, introducer) || introducer == 0x3B) {
            return Sized(width, height);
        }
        if (introducer == 0x21) {
            at += 2;
            if (!SkipGifSubBlocks(bytes, at)) {
                return Sized(width, height);
            }
            continue;
        }
        if (introducer != 0x2C) {
            return kMalformed;
        }
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        std::uint32_t imageWidth = 0;
        std::uint32_t imageHeight = 0;
        if (!bytes.Little16(at + 1, left) || !bytes.Little16(at + 3, top) ||
            !bytes.Little16(at + 5, imageWidth) || !bytes.Little16(at + 7, imageHeight)) {
            return Sized(width, height);
        }
        return Sized(left + imageWidth > width ? left + imageWidth : width,
                     top + imageHeight > height ? top + imageHeight : height);
    }
}

PictureHeader ReadTiff(const HeaderBytes& bytes, bool bigEndian) {
    std::uint32_t directory = 0;
    std::uint32_t count = 0;
    if (!bytes.Read(4, 4, bigEndian, directory) || !bytes.Read(directory, 2, bigEndian, count)) {
        return kMalformed;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasWidth = false;
    bool hasHeight = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t{directory} + 2 + std::size_t{i} * 12;
        std::uint32_t tag = 0;
        std::uint32_t type = 0;
        std::uint32_t valueCount = 0;
        if (!bytes.Read(entry, 2, bigEndian, tag) || !bytes.Read(entry + 2, 2, bigEndian, type) ||
            !bytes.Read(entry + 4, 4, bigEndian, valueCount)) {
            return kMalformed;
        }
        if (tag != 256 && tag != 257) {
            continue;
        }
        // A SHORT or a LONG, held in the entry itself.
        std::uint32_t value = 0;
        const bool read =
            valueCount == 1 && ((type == 3 && bytes.Read(entry + 8, 2, bigEndian, value)) ||
                                (type == 4 && bytes.Read(entry + 8, 4, bigEndian, value)));
        if (!read) {
            return kMalformed;
        }
        (tag == 256 ? width : height) = value;
        (tag == 256 ? hasWidth : hasHeight) = true;
    }
    return hasWidth && hasHeight ? Sized(width, height) : kMalformed;
}

}  // namespace

PictureHeader ReadPictureHeader(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr) {
        return PictureHeader{};
    }
    const HeaderBytes header(bytes, size);
    if (header.StartsWith("\x89PNG\r\n\x1A\n", 8)) {
        return ReadPng(header);
    }
    if (header.StartsWith("\xFF\xD8", 2)) {
        return ReadJpeg(header);
    }
    if (header.StartsWith("BM", 2)) {
        return ReadBmp(header);
    }
    if (header.StartsWith("GIF87a", 6) || header.StartsWith("GIF89a", 6)) {
        return ReadGif(header);
    }
    if (header.StartsWith("II*\0", 4)) {
        return ReadTiff(header, false);
    }
    if (header.StartsWith("MM\0*", 4)) {
        return ReadTiff(header, true);
    }
    return PictureHeader{};
}

bool PictureHeaderAllowsDecode(const PictureHeader& header) {
    switch (header.kind) {
        case PictureHeaderKind::Unrecognised:
            return true;
        case PictureHeaderKind::Sized:
            return header.width > 0 && header.height > 0 &&
                   std::uint64_t{header.width} * std::uint64_t{header.height} <=
                       static_cast<std::uint64_t>(kMostPicturePixels);
        case PictureHeaderKind::Malformed:
            return false;
    }
    return false;
}

void DecodedPictureSize(std::int32_t width, std::int32_t height, const PictureBound& bound,
                        std::int32_t& decodedWidth, std::int32_t& decodedHeight) {
    decodedWidth = width;
    decodedHeight = height;
    if (width <= 0 || height <= 0 || std::int64_t{width} * height <= kMostFullSizePixels) {
        return;
    }
    if (bound.width > 0 && bound.width < width) {
        decodedWidth = bound.width;
    }
    if (bound.height > 0 && bound.height < height) {
        decodedHeight = bound.height;
    }
}

bool PictureHeaderIsLarge(const PictureHeader& header) {
    return header.kind == PictureHeaderKind::Sized &&
           std::uint64_t{header.width} * std::uint64_t{header.height} >
               static_cast<std::uint64_t>(kMostFullSizePixels);
}

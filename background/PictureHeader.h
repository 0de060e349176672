// The pixel size a picture file states in its header, read before anything is decoded: the
// platform's decoders allocate the whole picture first, so a picture too large to hold is
// refused before they see it. The bytes are outside input; every read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>

// The most pixels a picture may have to be decoded at all (11585 x 11585, or a 100-megapixel
// photo). The platform's decoders hold the whole picture at 4 bytes a pixel while it decodes,
// 512 MB at this size, which a 32-bit process can still find.
constexpr std::int64_t kMostPicturePixels = std::int64_t{1} << 27;
// Up to this many pixels (4096 x 4096) a picture is decoded at its own size, and fitted from all
// its pixels; a larger one is decoded straight to the size the saver can use of it.
constexpr std::int64_t kMostFullSizePixels = std::int64_t{1} << 24;
// The largest picture file that is read (into memory, whole, for the decoders). Larger files are
// refused unread: no picture within the pixel cap needs more in any format the saver reads.
constexpr std::uint64_t kMostPictureFileBytes = std::uint64_t{128} << 20;

enum class PictureHeaderKind : std::uint8_t {
    Unrecognised,  // not a PNG, JPEG, BMP, GIF or TIFF: left to the decoders
    Sized,         // the header's size was read
    Malformed,     // one of those formats, but its header is cut short or impossible
};

struct PictureHeader {
    PictureHeaderKind kind = PictureHeaderKind::Unrecognised;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size stated by a PNG's IHDR, a JPEG's first frame header, a BMP's info header, a GIF's
// logical screen (or its first image, where that reaches beyond it) or a TIFF's first image
// directory.
PictureHeader ReadPictureHeader(const std::uint8_t* bytes, std::size_t size);

// True when the bytes may go to the decoders: a size within kMostPicturePixels, or a format this
// reader does not know (the decoders' own size is checked after them). A malformed header of a
// known format, or a size of 0, is refused.
bool PictureHeaderAllowsDecode(const PictureHeader& header);

// True when the header states a size of more than kMostFullSizePixels.
bool PictureHeaderIsLarge(const PictureHeader& header);

// The most of a picture its caller can use, in pixels a side.
struct PictureBound {
    std::int32_t width = INT32_MAX;
    std::int32_t height = INT32_MAX;
};

// The size a picture of width x height is decoded to: its own up to kMostFullSizePixels, so
// every such picture is fitted from all its pixels; beyond that each side is cut to
// the bound (the aspect ratio may change: the fit stretches to the field anyway). Sides of 0 or
// less stay as they are.
void DecodedPictureSize(std::int32_t width, std::int32_t height, const PictureBound& bound,
                        std::int32_t& decodedWidth, std::int32_t& decodedHeight);

// The pixel size a picture file states in its header, read before anything is decoded: the
// platform's decoders allocate the whole picture first, so a picture too large to hold is
// refused before they see it, and so is a file whose first bytes are no picture at all.
// Containers are read to the picture they hold (an icon's entries, a metafile's frame and
// records), and a PNG's data is held to what its header states. The bytes are outside input;
// every read is bounds-checked.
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
// A metafile of more records than this takes as long to play as a large picture takes to decode
// (about half a second on Wine), so it is treated as one.
constexpr std::uint32_t kMostQuickMetafileRecords = 1u << 17;
// The largest picture file that is read (into memory, whole, for the decoders). Larger files are
// refused unread: no picture within the pixel cap needs more in any format the saver reads.
constexpr std::uint64_t kMostPictureFileBytes = std::uint64_t{128} << 20;

// Copies count bytes of a file from offset at into `into`; false when they cannot be read.
using PictureReadFunction = bool (*)(void* context, std::uint64_t at, void* into,
                                     std::size_t count);

// A picture file's bytes by offset: all of them in memory, or read from the file a window at a
// time where the reader asks for them (a TIFF's directory may follow all its data, an icon's
// pictures and a PNG's chunks lie anywhere in a large file).
class PictureBytes {
  public:
    static constexpr std::size_t kWindowBytes = 32 * 1024;

    PictureBytes(const std::uint8_t* bytes, std::size_t size);
    PictureBytes(PictureReadFunction read, void* context, std::uint64_t size);
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    std::uint64_t Size() const { return size_; }
    // The count bytes (at most kWindowBytes) from at, valid until the next call; null when they
    // reach past the end or cannot be read.
    const std::uint8_t* At(std::uint64_t at, std::size_t count);
    // Where the first byte of that value lies from at on, before end (at most Size()); end when
    // there is none or the bytes cannot be read.
    std::uint64_t Find(std::uint64_t at, std::uint8_t value, std::uint64_t end);

  private:
    const std::uint8_t* memory_ = nullptr;
    PictureReadFunction read_ = nullptr;
    void* context_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t windowAt_ = 0;
    std::size_t windowBytes_ = 0;
    std::uint8_t window_[kWindowBytes];
};

enum class PictureHeaderKind : std::uint8_t {
    Unrecognised,  // no picture format this reader knows: refused unread
    Unsized,       // a format only a codec of the imaging component reads (WebP, HEIF, camera
                   // raw, ...): left to the decoders, which meet the cap on the size they report
    Sized,         // the header's size was read
    Malformed,     // a known format, but its header is cut short or impossible, or its data
                   // outgrows what the header states
};

enum class PictureFormat : std::uint8_t { Other, Png, Jpeg, Bmp, Gif, Tiff, Icon, Metafile };

struct PictureHeader {
    PictureHeaderKind kind = PictureHeaderKind::Unrecognised;
    // In pixels; a metafile's frame at the resolution it was read for.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PictureFormat format = PictureFormat::Other;
    // A metafile's records (0 for other formats).
    std::uint32_t records = 0;
    // The bytes from the file's start that the decoders need: to a PNG's IEND chunk, a JPEG's
    // end of image, a GIF's first image, an icon's last picture or a metafile's last record; the
    // whole file for other formats, and where that end is not found.
    std::uint64_t extent = 0;
    // What the decoders are given after extent, where the picture's end is missing there: the
    // trailer (0x3B) after the first image of a GIF of more than one, the end of image (0xFF
    // 0xD9) of a JPEG whose data runs to the end of the file (cameras and tools write such
    // files, and a decoder that runs out of data looking for it refuses the picture).
    std::uint8_t tail[2] = {};
    std::uint8_t tailBytes = 0;
    // An icon whose largest picture (the one sized above) is a PNG: where that PNG lies in the
    // file (pngBytes 0 otherwise).
    std::uint64_t pngAt = 0;
    std::uint64_t pngBytes = 0;
};

// Pixels per inch a metafile's frame is sized at, as the screen gives them (LOGPIXELSX/Y).
struct PictureResolution {
    std::int32_t x = 96;
    std::int32_t y = 96;
};

// The size stated by a PNG's IHDR, a JPEG's first frame header, a BMP's info header, a GIF's
// logical screen (or its first image, where that reaches beyond it), a TIFF's first image
// directory, the largest picture of an icon or cursor (a PNG or a BMP), or the frame of an
// enhanced or a placeable metafile (with its records counted). A PNG's compressed data (alone or
// in an icon) may not outgrow what its size can need, nor a metafile's records the count its
// header states. The formats that only codecs read are known by their signatures, unsized (a
// WebP, an ISO media file of a HEIF, AVIF or camera brand, JPEG XR, JPEG XL, JPEG 2000, DDS, a
// camera's raw file, a Windows metafile without its placeable header); anything else is
// Unrecognised.
PictureHeader ReadPictureHeader(PictureBytes& bytes, const PictureResolution& resolution = {});
// As above, over a whole file in memory.
PictureHeader ReadPictureHeader(const std::uint8_t* bytes, std::size_t size);

// True when the bytes may go to the decoders: a size within kMostPicturePixels, or a format
// whose size this reader does not read (the decoders' own size is checked after them). A
// malformed header of a known format, a size of 0, or bytes of no known format are refused.
bool PictureHeaderAllowsDecode(const PictureHeader& header);

// True when the header states a size of more than kMostFullSizePixels, or a metafile of more
// than kMostQuickMetafileRecords records.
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

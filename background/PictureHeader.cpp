#include "background/PictureHeader.h"

#include <cstring>

PictureBytes::PictureBytes(const std::uint8_t* bytes, std::size_t size)
    : memory_(bytes), size_(bytes != nullptr ? size : 0) {}

PictureBytes::PictureBytes(PictureReadFunction read, void* context, std::uint64_t size)
    : read_(read), context_(context), size_(read != nullptr ? size : 0) {}

const std::uint8_t* PictureBytes::At(std::uint64_t at, std::size_t count) {
    if (count == 0 || count > kWindowBytes || at > size_ || count > size_ - at) {
        return nullptr;
    }
    if (read_ == nullptr) {
        return memory_ + at;
    }
    if (at < windowAt_ || at - windowAt_ + count > windowBytes_) {
        const std::uint64_t left = size_ - at;
        const std::size_t wanted =
            left < kWindowBytes ? static_cast<std::size_t>(left) : kWindowBytes;
        windowBytes_ = 0;
        if (!read_(context_, at, window_, wanted)) {
            return nullptr;
        }
        windowAt_ = at;
        windowBytes_ = wanted;
    }
    return window_ + (at - windowAt_);
}

std::uint64_t PictureBytes::Find(std::uint64_t at, std::uint8_t value, std::uint64_t end) {
    if (end > size_) {
        end = size_;
    }
    while (at < end) {
        const std::uint64_t left = end - at;
        const std::size_t count =
            left < kWindowBytes ? static_cast<std::size_t>(left) : kWindowBytes;
        const std::uint8_t* bytes = At(at, count);
        if (bytes == nullptr) {
            return end;
        }
        if (const void* found = std::memchr(bytes, value, count)) {
            return at + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - bytes);
        }
        at += count;
    }
    return end;
}

namespace {

// Bounds-checked reads from part of a file (all of it, or one picture of an icon), by offsets
// from the part's start; a read past the part's end gives false.
class HeaderBytes {
  public:
    HeaderBytes(PictureBytes& bytes, std::uint64_t start, std::uint64_t size)
        : bytes_(bytes), start_(start), size_(size) {}

    std::uint64_t Start() const { return start_; }
    std::uint64_t Size() const { return size_; }
    bool Has(std::uint64_t at, std::uint64_t count) const {
        return at <= size_ && count <= size_ - at;
    }
    // The part of count bytes from at, which the caller has checked with Has.
    HeaderBytes Part(std::uint64_t at, std::uint64_t count) const {
        return HeaderBytes(bytes_, start_ + at, count);
    }
    // Where the next byte of that value lies from at on; Size() when there is none.
    std::uint64_t Find(std::uint64_t at, std::uint8_t value) const {
        return bytes_.Find(start_ + at, value, start_ + size_) - start_;
    }
    bool Matches(std::uint64_t at, const char* text, std::size_t count) const {
        const std::uint8_t* found = Has(at, count) ? bytes_.At(start_ + at, count) : nullptr;
        return found != nullptr && std::memcmp(found, text, count) == 0;
    }
    bool StartsWith(const char* signature, std::size_t count) const {
        return Matches(0, signature, count);
    }
    bool Byte(std::uint64_t at, std::uint32_t& value) const { return Read(at, 1, false, value); }
    bool Big16(std::uint64_t at, std::uint32_t& value) const { return Read(at, 2, true, value); }
    bool Little16(std::uint64_t at, std::uint32_t& value) const {
        return Read(at, 2, false, value);
    }
    bool Big32(std::uint64_t at, std::uint32_t& value) const { return Read(at, 4, true, value); }
    bool Little32(std::uint64_t at, std::uint32_t& value) const {
        return Read(at, 4, false, value);
    }
    bool Read(std::uint64_t at, std::size_t count, bool bigEndian, std::uint32_t& value) const {
        const std::uint8_t* found = Has(at, count) ? bytes_.At(start_ + at, count) : nullptr;
        if (found == nullptr) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = (value << 8) | found[bigEndian ? i : count - 1 - i];
        }
        return true;
    }

  private:
    PictureBytes& bytes_;
    std::uint64_t start_;
    std::uint64_t size_;
};

PictureHeader Sized(std::uint32_t width, std::uint32_t height) {
    PictureHeader header;
    header.kind = PictureHeaderKind::Sized;
    header.width = width;
    header.height = height;
    return header;
}

PictureHeader Malformed() {
    PictureHeader header;
    header.kind = PictureHeaderKind::Malformed;
    return header;
}

std::uint64_t Larger(std::uint64_t a, std::uint64_t b) {
    return a > b ? a : b;
}

// Bits a pixel of a PNG's colour type and bit depth takes; 0 for a pair the format does not have.
std::uint32_t PngBitsPerPixel(std::uint32_t colourType, std::uint32_t depth) {
    const bool byteDepth = depth == 8 || depth == 16;
    const bool anyDepth = byteDepth || depth == 1 || depth == 2 || depth == 4;
    switch (colourType) {
        case 0:  // grey
            return anyDepth ? depth : 0;
        case 2:  // red, green, blue
            return byteDepth ? 3 * depth : 0;
        case 3:  // palette
            return anyDepth && depth != 16 ? depth : 0;
        case 4:  // grey and alpha
            return byteDepth ? 2 * depth : 0;
        case 6:  // red, green, blue and alpha
            return byteDepth ? 4 * depth : 0;
        default:
            return 0;
    }
}

// The most compressed data a PNG of this size may hold. Its rows (each with a filter byte, in
// each pass of an interlaced picture) are what the data inflates to; a deflate stream larger than
// twice that, with a few bytes for each row's block and the stream's own, is no encoder's output
// but data meant to inflate to far more than the picture, which a decoder would go through
// before it could refuse it.
std::uint64_t MostPngDataBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                               bool interlaced) {
    // Far beyond the pixel cap, which refuses it anyway; the sums below stay in 64 bits.
    if (std::uint64_t{width} * height > (std::uint64_t{1} << 32)) {
        return UINT64_MAX;
    }
    struct Pass {
        std::uint32_t left, top, across, down;
    };
    constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass* passes = interlaced ? kAdam7 : kWhole;
    const int passCount = interlaced ? 7 : 1;
    std::uint64_t rowBytes = 0;
    std::uint64_t rows = 0;
    for (int i = 0; i < passCount; ++i) {
        const Pass& pass = passes[i];
        const std::uint64_t columns =
            width > pass.left ? (width - pass.left + pass.across - 1) / pass.across : 0;
        const std::uint64_t passRows =
            height > pass.top ? (height - pass.top + pass.down - 1) / pass.down : 0;
        if (columns > 0 && passRows > 0) {
            rowBytes += passRows * (1 + (columns * bits + 7) / 8);
            rows += passRows;
        }
    }
    return 2 * rowBytes + 8 * rows + 1024;
}

// The signature, then the IHDR chunk: its length (13), its type, width, height, depth, colour
// type and interlace method; then the chunks to IEND, whose compressed data is held to what the
// size may need.
PictureHeader ReadPng(const HeaderBytes& bytes) {
    std::uint32_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t colourType = 0;
    std::uint32_t interlace = 0;
    if (!bytes.Big32(8, length) || length != 13 || !bytes.Matches(12, "IHDR", 4) ||
        !bytes.Big32(16, width) || !bytes.Big32(20, height) || !bytes.Byte(24, depth) ||
        !bytes.Byte(25, colourType) || !bytes.Byte(28, interlace)) {
        return Malformed();
    }
    const std::uint32_t bits = PngBitsPerPixel(colourType, depth);
    if (bits == 0 || interlace > 1) {
        return Malformed();
    }
    const std::uint64_t mostData = MostPngDataBytes(width, height, bits, interlace == 1);
    std::uint64_t data = 0;
    PictureHeader header = Sized(width, height);
    // A file cut short is left to the decoders, which may show what it holds.
    header.extent = bytes.Size();
    for (std::uint64_t at = 8; bytes.Big32(at, length);) {
        if (length > 0x7FFFFFFFu) {
            return Malformed();
        }
        const std::uint64_t end = at + 12 + length;
        if (bytes.Matches(at + 4, "IDAT", 4)) {
            data += length;
            if (data > mostData) {
                return Malformed();
            }
        } else if (bytes.Matches(at + 4, "IEND", 4)) {
            header.extent = end < bytes.Size() ? end : bytes.Size();
            break;
        }
        at = end;
    }
    return header;
}

// Markers that stand alone, without a length: the restart markers, TEM and the start of image.
bool StandAloneJpegMarker(std::uint32_t marker) {
    return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01;
}

// The frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
bool JpegFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The end of a JPEG's picture, from the end of its frame header: its segments by their lengths
// and the data of its scans up to the marker after each (a stuffed 0xFF is followed by 0, a
// restart marker stands alone) to the end of image. A thumbnail's end within a segment is
// passed over with it. Where the end is not found, the whole file, and ended is false.
std::uint64_t JpegEnd(const HeaderBytes& bytes, std::uint64_t at, bool& ended) {
    ended = false;
    for (;;) {
        at = bytes.Find(at, 0xFF);
        std::uint32_t marker = 0;
        if (!bytes.Byte(at + 1, marker)) {
            return bytes.Size();
        }
        if (marker == 0xD9) {
            ended = true;
            return at + 2;
        }
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x00 || StandAloneJpegMarker(marker)) {
            at += 2;
            continue;
        }
        std::uint32_t length = 0;
        if (!bytes.Big16(at + 2, length) || length < 2) {
            return bytes.Size();
        }
        at += 2 + length;
    }
}

// A Huffman table of a JPEG's scans: how many codes of each length (1 to 16), and their
// symbols in code order.
struct HuffmanTable {
    bool defined = false;
    std::uint32_t counts[17] = {};
    std::uint8_t symbols[256] = {};
};

// The bits of a scan's coded data, a stuffed 0xFF (followed by 0) read as itself; a marker, or
// the file's end, ends them.
class ScanBits {
  public:
    ScanBits(const HeaderBytes& bytes, std::uint64_t at) : bytes_(bytes), at_(at) {}

    bool Next(std::uint32_t& bit) {
        if (left_ == 0) {
            std::uint32_t next = 0;
            if (!bytes_.Byte(at_, byte_) ||
                (byte_ == 0xFF && (!bytes_.Byte(at_ + 1, next) || next != 0))) {
                return false;
            }
            at_ += byte_ == 0xFF ? 2 : 1;
            left_ = 8;
        }
        --left_;
        bit = (byte_ >> left_) & 1;
        return true;
    }
    bool Skip(std::uint32_t count) {
        std::uint32_t bit = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!Next(bit)) {
                return false;
            }
        }
        return true;
    }
    // Past what is left of the byte and the restart marker that follows (after fill bytes).
    bool Restart() {
        left_ = 0;
        std::uint32_t value = 0;
        if (!bytes_.Byte(at_, value) || value != 0xFF) {
            return false;
        }
        while (bytes_.Byte(at_ + 1, value) && value == 0xFF) {
            ++at_;
        }
        if (value < 0xD0 || value > 0xD7) {
            return false;
        }
        at_ += 2;
        return true;
    }
    // Where the data after the last whole byte read lies.
    std::uint64_t At() const { return at_; }

  private:
    const HeaderBytes& bytes_;
    std::uint64_t at_;
    std::uint32_t byte_ = 0;
    std::uint32_t left_ = 0;
};

bool DecodeSymbol(ScanBits& bits, const HuffmanTable& table, std::uint32_t& symbol) {
    std::uint32_t code = 0;
    std::uint32_t first = 0;
    std::uint32_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        std::uint32_t bit = 0;
        if (!bits.Next(bit)) {
            return false;
        }
        code = (code << 1) | bit;
        const std::uint32_t count = table.counts[length];
        if (code - first < count) {
            symbol = table.symbols[index + code - first];
            return true;
        }
        index += count;
        first = (first + count) << 1;
    }
    return false;
}

// One block of a sequential scan: its DC difference and its AC coefficients to the end of block.
bool SkipBlock(ScanBits& bits, const HuffmanTable& dc, const HuffmanTable& ac) {
    std::uint32_t size = 0;
    if (!DecodeSymbol(bits, dc, size) || size > 16 || !bits.Skip(size)) {
        return false;
    }
    for (std::uint32_t k = 1; k < 64;) {
        std::uint32_t symbol = 0;
        if (!DecodeSymbol(bits, ac, symbol)) {
            return false;
        }
        const std::uint32_t run = symbol >> 4;
        size = symbol & 15;
        if (size == 0 && run != 15) {
            return true;
        }
        if (!bits.Skip(size)) {
            return false;
        }
        k += run + 1;
    }
    return true;
}

constexpr int kMostJpegComponents = 4;

struct JpegFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t components = 0;
    std::uint32_t ids[kMostJpegComponents] = {};
    std::uint32_t across[kMostJpegComponents] = {};  // horizontal sampling factor
    std::uint32_t down[kMostJpegComponents] = {};    // vertical sampling factor
    std::uint32_t mostAcross = 1;
    std::uint32_t mostDown = 1;
    bool scanned[kMostJpegComponents] = {};
};

bool ReadJpegFrame(const HeaderBytes& bytes, std::uint64_t at, std::uint32_t length,
                   JpegFrame& frame) {
    if (!bytes.Big16(at + 3, frame.height) || !bytes.Big16(at + 5, frame.width) ||
        !bytes.Byte(at + 7, frame.components) || frame.components == 0 ||
        frame.components > kMostJpegComponents || length < 8 + 3 * frame.components ||
        frame.width == 0 || frame.height == 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < frame.components; ++i) {
        std::uint32_t sampling = 0;
        if (!bytes.Byte(at + 8 + 3 * i, frame.ids[i]) || !bytes.Byte(at + 9 + 3 * i, sampling)) {
            return false;
        }
        frame.across[i] = sampling >> 4;
        frame.down[i] = sampling & 15;
        if (frame.across[i] < 1 || frame.across[i] > 4 || frame.down[i] < 1 || frame.down[i] > 4) {
            return false;
        }
        frame.mostAcross = frame.across[i] > frame.mostAcross ? frame.across[i] : frame.mostAcross;
        frame.mostDown = frame.down[i] > frame.mostDown ? frame.down[i] : frame.mostDown;
    }
    return true;
}

// The tables of a DHT segment of that length at `at` (after its marker).
bool ReadHuffmanTables(const HeaderBytes& bytes, std::uint64_t at, std::uint32_t length,
                       HuffmanTable (&tables)[8]) {
    std::uint64_t next = at + 2;
    while (next < at + length) {
        std::uint32_t kind = 0;
        if (!bytes.Byte(next, kind) || (kind >> 4) > 1 || (kind & 15) > 3) {
            return false;
        }
        HuffmanTable& table = tables[(kind >> 4) * 4 + (kind & 15)];
        std::uint32_t total = 0;
        for (int i = 1; i <= 16; ++i) {
            if (!bytes.Byte(next + static_cast<std::uint64_t>(i), table.counts[i])) {
                return false;
            }
            total += table.counts[i];
        }
        if (total > 256 || next + 17 + total > at + length) {
            return false;
        }
        for (std::uint32_t i = 0; i < total; ++i) {
            std::uint32_t symbol = 0;
            if (!bytes.Byte(next + 17 + i, symbol)) {
                return false;
            }
            table.symbols[i] = static_cast<std::uint8_t>(symbol);
        }
        table.defined = true;
        next += 17 + total;
    }
    return true;
}

std::uint32_t CeilDiv(std::uint32_t value, std::uint32_t by) {
    return (value + by - 1) / by;
}

// The coded data of a sequential scan from at, the SOS segment of that length before it: true
// when it holds every block of its components, and then `at` is where that data ends.
bool ReadWholeScan(const HeaderBytes& bytes, std::uint64_t& at, std::uint64_t segmentAt,
                   std::uint32_t length, JpegFrame& frame, const HuffmanTable (&tables)[8],
                   std::uint32_t restartInterval) {
    std::uint32_t count = 0;
    if (!bytes.Byte(segmentAt + 2, count) || count == 0 || count > frame.components ||
        length < 6 + 2 * count) {
        return false;
    }
    int component[kMostJpegComponents] = {};
    const HuffmanTable* dc[kMostJpegComponents] = {};
    const HuffmanTable* ac[kMostJpegComponents] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        std::uint32_t selectors = 0;
        if (!bytes.Byte(segmentAt + 3 + 2 * i, id) ||
            !bytes.Byte(segmentAt + 4 + 2 * i, selectors) || (selectors >> 4) > 3 ||
            (selectors & 15) > 3) {
            return false;
        }
        component[i] = -1;
        for (std::uint32_t c = 0; c < frame.components; ++c) {
            component[i] = frame.ids[c] == id ? static_cast<int>(c) : component[i];
        }
        dc[i] = &tables[selectors >> 4];
        ac[i] = &tables[4 + (selectors & 15)];
        if (component[i] < 0 || !dc[i]->defined || !ac[i]->defined) {
            return false;
        }
    }
    // A scan of one component codes its blocks one by one; one of several, in units of each
    // component's sampling factors.
    const int only = component[0];
    const std::uint64_t units =
        count == 1 ? std::uint64_t{CeilDiv(
                         CeilDiv(frame.width * frame.across[only], frame.mostAcross), 8)} *
                         CeilDiv(CeilDiv(frame.height * frame.down[only], frame.mostDown), 8)
                   : std::uint64_t{CeilDiv(frame.width, 8 * frame.mostAcross)} *
                         CeilDiv(frame.height, 8 * frame.mostDown);
    ScanBits bits(bytes, at);
    for (std::uint64_t unit = 0; unit < units; ++unit) {
        if (restartInterval > 0 && unit > 0 && unit % restartInterval == 0 && !bits.Restart()) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto c = static_cast<std::uint32_t>(component[i]);
            const std::uint32_t blocks = count == 1 ? 1 : frame.across[c] * frame.down[c];
            for (std::uint32_t block = 0; block < blocks; ++block) {
                if (!SkipBlock(bits, *dc[i], *ac[i])) {
                    return false;
                }
            }
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        frame.scanned[component[i]] = true;
    }
    at = bits.At();
    return true;
}

// Whether a sequential JPEG coded with Huffman tables, whose data ends without its end of
// image, holds every block of its picture: only the marker is missing, and the decoders given
// one show the whole picture. A file cut within its scans (they would show their fill for the
// rest), a progressive or an arithmetic-coded one, or anything malformed gives false.
bool JpegScansAreWhole(const HeaderBytes& bytes) {
    HuffmanTable tables[8];
    JpegFrame frame;
    bool framed = false;
    std::uint32_t restartInterval = 0;
    std::uint64_t at = 2;
    for (;;) {
        at = bytes.Find(at, 0xFF);
        std::uint32_t marker = 0;
        if (!bytes.Byte(at + 1, marker)) {
            break;
        }
        if (marker == 0xFF || marker == 0x00 || StandAloneJpegMarker(marker)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        std::uint32_t length = 0;
        if (marker == 0xD9 || !bytes.Big16(at + 2, length) || length < 2 ||
            !bytes.Has(at + 2, length)) {
            return false;
        }
        const std::uint64_t segment = at + 2;
        at = segment + length;
        if (marker == 0xC0 || marker == 0xC1) {
            if (framed || !ReadJpegFrame(bytes, segment, length, frame)) {
                return false;
            }
            framed = true;
        } else if (JpegFrameMarker(marker)) {
            return false;
        } else if (marker == 0xC4) {
            if (!ReadHuffmanTables(bytes, segment, length, tables)) {
                return false;
            }
        } else if (marker == 0xDD) {
            if (length != 4 || !bytes.Big16(segment + 2, restartInterval)) {
                return false;
            }
        } else if (marker == 0xDA) {
            if (!framed ||
                !ReadWholeScan(bytes, at, segment, length, frame, tables, restartInterval)) {
                return false;
            }
        }
    }
    bool whole = framed;
    for (std::uint32_t c = 0; c < frame.components; ++c) {
        whole = whole && frame.scanned[c];
    }
    return whole;
}

PictureHeader ReadJpeg(const HeaderBytes& bytes) {
    std::uint64_t at = 2;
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
                return Malformed();
            }
        }
        ++at;
        if (marker == 0x00 || StandAloneJpegMarker(marker)) {
            continue;
        }
        // The picture's data or its end before any frame header: nothing gives its size.
        if (marker == 0xDA || marker == 0xD9) {
            return Malformed();
        }
        std::uint32_t length = 0;
        if (!bytes.Big16(at, length) || length < 2) {
            return Malformed();
        }
        if (JpegFrameMarker(marker)) {
            std::uint32_t height = 0;
            std::uint32_t width = 0;
            if (length < 8 || !bytes.Big16(at + 3, height) || !bytes.Big16(at + 5, width)) {
                return Malformed();
            }
            // A height of 0 is given later by a DNL marker, which the decoders refuse.
            PictureHeader header = Sized(width, height);
            bool ended = false;
            header.extent = JpegEnd(bytes, at + length, ended);
            // Where a camera or a tool left out the end of image after whole scans, the
            // decoders are given one: the picture loader runs out of data looking for it and
            // refuses the picture. After half a marker (0xFF) it reads as a fill byte. A file cut
            // within its scans is left as it is: given the end, the decoders would show the
            // rest as a flat grey.
            if (!ended && JpegScansAreWhole(bytes)) {
                header.tail[0] = 0xFF;
                header.tail[1] = 0xD9;
                header.tailBytes = 2;
            }
            return header;
        }
        at += length;
    }
    return Malformed();
}

// The size in a bitmap's info header at `at` (an OS/2 core header, or one of at least
// leastSize bytes).
bool ReadBitmapInfoSize(const HeaderBytes& bytes, std::uint64_t at, std::uint32_t leastSize,
                        std::uint32_t& width, std::uint32_t& height) {
    std::uint32_t headerSize = 0;
    if (!bytes.Little32(at, headerSize)) {
        return false;
    }
    if (headerSize == 12) {
        // The OS/2 core header: unsigned 16-bit sizes.
        return bytes.Little16(at + 4, width) && bytes.Little16(at + 6, height);
    }
    std::uint32_t storedHeight = 0;
    if (headerSize < leastSize || !bytes.Little32(at + 4, width) ||
        !bytes.Little32(at + 8, storedHeight)) {
        return false;
    }
    // Signed sizes; a negative height stores the rows top-down. A negative width is no picture.
    const auto signedWidth = static_cast<std::int32_t>(width);
    const auto signedHeight = static_cast<std::int32_t>(storedHeight);
    if (signedWidth < 0 || signedHeight == INT32_MIN) {
        return false;
    }
    height = static_cast<std::uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight);
    return true;
}

PictureHeader ReadBmp(const HeaderBytes& bytes) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    return ReadBitmapInfoSize(bytes, 14, 16, width, height) ? Sized(width, height) : Malformed();
}

// Skips the data sub-blocks of a GIF extension, from the first block's length byte; false when
// they run past the end.
bool SkipGifSubBlocks(const HeaderBytes& bytes, std::uint64_t& at) {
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
        return Malformed();
    }
    std::uint64_t at = 13;
    if ((flags & 0x80) != 0) {
        at += std::uint64_t{3} << ((flags & 7) + 1);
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
            return Malformed();
        }
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        std::uint32_t imageWidth = 0;
        std::uint32_t imageHeight = 0;
        if (!bytes.Little16(at + 1, left) || !bytes.Little16(at + 3, top) ||
            !bytes.Little16(at + 5, imageWidth) || !bytes.Little16(at + 7, imageHeight)) {
            return Sized(width, height);
        }
        PictureHeader header = Sized(left + imageWidth > width ? left + imageWidth : width,
                                     top + imageHeight > height ? top + imageHeight : height);
        // The first image's colour table and data, then the trailer: the decoders show that
        // image alone, and an animation's later frames (which one of them inflates, every one,
        // before it shows the first) are none of theirs.
        std::uint32_t imageFlags = 0;
        std::uint64_t end = at + 10;
        if (bytes.Byte(at + 9, imageFlags)) {
            if ((imageFlags & 0x80) != 0) {
                end += std::uint64_t{3} << ((imageFlags & 7) + 1);
            }
            // Past the data's code size.
            ++end;
            std::uint32_t next = 0;
            if (SkipGifSubBlocks(bytes, end)) {
                const bool trailer = bytes.Byte(end, next) && next == 0x3B;
                header.extent = trailer ? end + 1 : end;
                if (!trailer) {
                    header.tail[0] = 0x3B;
                    header.tailBytes = 1;
                }
            }
        }
        return header;
    }
}

PictureHeader ReadTiff(const HeaderBytes& bytes, bool bigEndian) {
    std::uint32_t directory = 0;
    std::uint32_t count = 0;
    if (!bytes.Read(4, 4, bigEndian, directory) || !bytes.Read(directory, 2, bigEndian, count)) {
        return Malformed();
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasWidth = false;
    bool hasHeight = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = std::uint64_t{directory} + 2 + std::uint64_t{i} * 12;
        std::uint32_t tag = 0;
        std::uint32_t type = 0;
        std::uint32_t valueCount = 0;
        if (!bytes.Read(entry, 2, bigEndian, tag) || !bytes.Read(entry + 2, 2, bigEndian, type) ||
            !bytes.Read(entry + 4, 4, bigEndian, valueCount)) {
            return Malformed();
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
            return Malformed();
        }
        (tag == 256 ? width : height) = value;
        (tag == 256 ? hasWidth : hasHeight) = true;
    }
    return hasWidth && hasHeight ? Sized(width, height) : Malformed();
}

// More pictures than any icon holds; beyond it each would cost a window's read.
constexpr std::uint32_t kMostIconPictures = 256;

// The size of a bitmap picture of an icon: its info header (or an OS/2 core header), whose height
// counts the mask below the colours.
bool ReadIconBitmapSize(const HeaderBytes& bytes, std::uint32_t& width, std::uint32_t& height) {
    if (!ReadBitmapInfoSize(bytes, 0, 40, width, height)) {
        return false;
    }
    height /= 2;
    return true;
}

// An icon or a cursor: a directory of pictures, each a PNG or a bitmap. Which one a decoder
// shows is its own choice, so the largest stands for the icon (each side at least what the
// directory says, to which a decoder may stretch it), and every PNG is held to its size.
PictureHeader ReadIcon(const HeaderBytes& bytes) {
    std::uint32_t count = 0;
    if (!bytes.Little16(4, count) || count == 0 || count > kMostIconPictures) {
        return Malformed();
    }
    const std::uint64_t directoryEnd = 6 + std::uint64_t{count} * 16;
    if (!bytes.Has(0, directoryEnd)) {
        return Malformed();
    }
    std::uint64_t extent = directoryEnd;
    // The pictures together fit in the file after the directory, so that an icon never makes
    // the reader walk more than its own bytes.
    std::uint64_t pictureBytes = 0;
    PictureHeader header = Sized(0, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + std::uint64_t{i} * 16;
        std::uint32_t listedWidth = 0;
        std::uint32_t listedHeight = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        if (!bytes.Byte(entry, listedWidth) || !bytes.Byte(entry + 1, listedHeight) ||
            !bytes.Little32(entry + 8, size) || !bytes.Little32(entry + 12, offset) ||
            !bytes.Has(offset, size)) {
            return Malformed();
        }
        pictureBytes += size;
        if (pictureBytes > bytes.Size() - directoryEnd) {
            return Malformed();
        }
        extent = Larger(extent, std::uint64_t{offset} + size);
        const HeaderBytes picture = bytes.Part(offset, size);
        const bool png = picture.StartsWith("\x89PNG\r\n\x1A\n", 8);
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (png) {
            const PictureHeader stated = ReadPng(picture);
            if (stated.kind != PictureHeaderKind::Sized) {
                return Malformed();
            }
            width = stated.width;
            height = stated.height;
        } else if (!ReadIconBitmapSize(picture, width, height)) {
            return Malformed();
        }
        // A listed side of 0 is 256.
        width = static_cast<std::uint32_t>(Larger(width, listedWidth == 0 ? 256 : listedWidth));
        height = static_cast<std::uint32_t>(Larger(height, listedHeight == 0 ? 256 : listedHeight));
        if (std::uint64_t{width} * height > std::uint64_t{header.width} * header.height) {
            header.width = width;
            header.height = height;
            header.pngAt = png ? picture.Start() : 0;
            header.pngBytes = png ? size : 0;
        }
    }
    header.extent = extent;
    return header;
}

// MulDiv's rounding (half away from zero) for the positive values a frame has.
std::uint64_t ScaleRounded(std::uint64_t value, std::uint64_t by, std::uint64_t over) {
    return (value * by + over / 2) / over;
}

constexpr std::uint64_t kHimetricPerInch = 2540;

// A frame side in hundredths of a millimetre, as pixels at the resolution; false for a side of
// no pixels (the decoders' picture would have none) or one far over the cap.
bool FrameSide(std::int64_t himetric, std::int32_t pixelsPerInch, std::uint32_t& pixels) {
    if (himetric <= 0 || pixelsPerInch <= 0) {
        return false;
    }
    const std::uint64_t scaled =
        ScaleRounded(static_cast<std::uint64_t>(himetric),
                     static_cast<std::uint64_t>(pixelsPerInch), kHimetricPerInch);
    if (scaled == 0 || scaled > UINT32_MAX) {
        return false;
    }
    pixels = static_cast<std::uint32_t>(scaled);
    return true;
}

bool SignedLittle32(const HeaderBytes& bytes, std::uint64_t at, std::int64_t& value) {
    std::uint32_t read = 0;
    if (!bytes.Little32(at, read)) {
        return false;
    }
    value = static_cast<std::int32_t>(read);
    return true;
}

// An enhanced metafile: its header record's frame (in hundredths of a millimetre), its size and
// its record count, then the records themselves, each of at least 8 bytes, up to the end record:
// no more of them than the header counts, which is what the platform plays.
PictureHeader ReadEnhancedMetafile(const HeaderBytes& bytes, const PictureResolution& resolution) {
    std::uint32_t headerSize = 0;
    std::uint32_t stated = 0;
    std::uint32_t records = 0;
    if (!bytes.Little32(4, headerSize) || headerSize < 88 || !bytes.Little32(48, stated) ||
        stated < headerSize || !bytes.Little32(52, records)) {
        return Malformed();
    }
    // Left, top, right and bottom.
    std::int64_t frame[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!SignedLittle32(bytes, 24 + 4 * static_cast<std::uint64_t>(i), frame[i])) {
            return Malformed();
        }
    }
    PictureHeader header = Sized(0, 0);
    if (!FrameSide(frame[2] - frame[0], resolution.x, header.width) ||
        !FrameSide(frame[3] - frame[1], resolution.y, header.height)) {
        return Malformed();
    }
    const std::uint64_t end = stated < bytes.Size() ? stated : bytes.Size();
    constexpr std::uint32_t kEndRecord = 14;
    std::uint64_t at = 0;
    std::uint32_t walked = 0;
    while (at < end) {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        if (!bytes.Little32(at, type) || !bytes.Little32(at + 4, size) || size < 8 ||
            size % 4 != 0 || !bytes.Has(at, size) || ++walked > records) {
            return Malformed();
        }
        at += size;
        if (type == kEndRecord) {
            break;
        }
    }
    header.records = records;
    header.extent = at;
    return header;
}

// A placeable metafile: its bounding box in units of which inch make an inch, then a Windows
// metafile's header and records (each of at least 3 words) up to the end record, counted.
PictureHeader ReadPlaceableMetafile(const HeaderBytes& bytes, const PictureResolution& resolution) {
    std::uint32_t box[4] = {};
    std::uint32_t inch = 0;
    std::uint32_t type = 0;
    std::uint32_t headerWords = 0;
    for (int i = 0; i < 4; ++i) {
        if (!bytes.Little16(6 + 2 * static_cast<std::uint64_t>(i), box[i])) {
            return Malformed();
        }
    }
    if (!bytes.Little16(14, inch) || inch == 0 || !bytes.Little16(22, type) ||
        (type != 1 && type != 2) || !bytes.Little16(24, headerWords) || headerWords != 9) {
        return Malformed();
    }
    const auto side = [&](int from, int to) {
        return std::int64_t{static_cast<std::int16_t>(box[to])} -
               static_cast<std::int16_t>(box[from]);
    };
    // The picture's size in hundredths of a millimetre, rounded as MulDiv rounds it.
    const auto himetric = [&](std::int64_t units) {
        return units <= 0 ? 0
                          : static_cast<std::int64_t>(ScaleRounded(
                                static_cast<std::uint64_t>(units), kHimetricPerInch, inch));
    };
    PictureHeader header = Sized(0, 0);
    if (!FrameSide(himetric(side(0, 2)), resolution.x, header.width) ||
        !FrameSide(himetric(side(1, 3)), resolution.y, header.height)) {
        return Malformed();
    }
    constexpr std::uint64_t kFirstRecord = 22 + 18;
    if (!bytes.Has(0, kFirstRecord)) {
        return Malformed();
    }
    std::uint64_t at = kFirstRecord;
    std::uint32_t records = 0;
    while (at < bytes.Size()) {
        std::uint32_t words = 0;
        std::uint32_t function = 0;
        if (!bytes.Little32(at, words) || !bytes.Little16(at + 4, function) || words < 3 ||
            !bytes.Has(at, std::uint64_t{words} * 2)) {
            return Malformed();
        }
        at += std::uint64_t{words} * 2;
        ++records;
        if (function == 0) {
            break;
        }
    }
    header.records = records;
    header.extent = at;
    return header;
}

// The first bytes of formats that only a codec of the imaging component reads (the system's
// own, or one it adds: HEIF, AVIF, WebP, JPEG XL, camera raw files), and of a Windows metafile
// without its placeable header. Camera raw files laid out as a TIFF are read as one.
struct Signature {
    const char* bytes;
    std::size_t count;
};
constexpr Signature kCodecSignatures[] = {
    {"II\xBC", 3},                     // JPEG XR (HD Photo)
    {"DDS ", 4},                       // DirectDraw surface
    {"\xFF\x0A", 2},                   // JPEG XL codestream
    {"\0\0\0\x0CJXL \r\n\x87\n", 12},  // JPEG XL container
    {"\0\0\0\x0CjP  \r\n\x87\n", 12},  // JPEG 2000
    {"\xFF\x4F\xFF\x51", 4},           // JPEG 2000 codestream
    {"II+\0", 4},                      // BigTIFF
    {"MM\0+", 4},
    {"IIRO", 4},  // Olympus raw
    {"IIRS", 4},
    {"MMOR", 4},
    {"IIU\0", 4},                  // Panasonic raw
    {"FUJIFILMCCD-RAW", 15},       // Fujifilm raw
    {"II\x1A\0\0\0HEAPCCDR", 14},  // Canon raw, before CR2
    {"\0MRM", 4},                  // Minolta raw
    {"FOVb", 4},                   // Sigma raw
    {"\x01\0\x09\0\0\x03", 6},     // Windows metafile, in memory
    {"\x02\0\x09\0\0\x03", 6},     // and on disk
};
// Major brands of an ISO media file ("ftyp" at 4) that hold a picture: HEIF and its HEVC
// forms, AVIF, and a Canon raw file (CR3).
constexpr const char* kPictureBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                          "mif1", "msf1", "avif", "avis", "crx "};

bool CodecFormat(const HeaderBytes& header) {
    for (const Signature& signature : kCodecSignatures) {
        if (header.StartsWith(signature.bytes, signature.count)) {
            return true;
        }
    }
    if (header.StartsWith("RIFF", 4) && header.Matches(8, "WEBP", 4)) {
        return true;
    }
    if (header.Matches(4, "ftyp", 4)) {
        for (const char* brand : kPictureBrands) {
            if (header.Matches(8, brand, 4)) {
                return true;
            }
        }
    }
    return false;
}

PictureHeader ReadKnownFormat(const HeaderBytes& header, const PictureResolution& resolution,
                              PictureFormat& format) {
    std::uint32_t first = 0;
    header.Little32(0, first);
    if (header.StartsWith("\x89PNG\r\n\x1A\n", 8)) {
        format = PictureFormat::Png;
        return ReadPng(header);
    }
    if (header.StartsWith("\xFF\xD8", 2)) {
        format = PictureFormat::Jpeg;
        return ReadJpeg(header);
    }
    if (header.StartsWith("BM", 2)) {
        format = PictureFormat::Bmp;
        return ReadBmp(header);
    }
    if (header.StartsWith("GIF87a", 6) || header.StartsWith("GIF89a", 6)) {
        format = PictureFormat::Gif;
        return ReadGif(header);
    }
    if (header.StartsWith("II*\0", 4) || header.StartsWith("MM\0*", 4)) {
        format = PictureFormat::Tiff;
        return ReadTiff(header, header.StartsWith("MM", 2));
    }
    // An icon (type 1) or a cursor (type 2).
    if (header.StartsWith("\0\0\1\0", 4) || header.StartsWith("\0\0\2\0", 4)) {
        format = PictureFormat::Icon;
        return ReadIcon(header);
    }
    if (first == 1 && header.Matches(40, " EMF", 4)) {
        format = PictureFormat::Metafile;
        return ReadEnhancedMetafile(header, resolution);
    }
    if (first == 0x9AC6CDD7u) {
        format = PictureFormat::Metafile;
        return ReadPlaceableMetafile(header, resolution);
    }
    PictureHeader other;
    other.kind = CodecFormat(header) ? PictureHeaderKind::Unsized : PictureHeaderKind::Unrecognised;
    return other;
}

}  // namespace

PictureHeader ReadPictureHeader(PictureBytes& bytes, const PictureResolution& resolution) {
    const HeaderBytes whole(bytes, 0, bytes.Size());
    PictureFormat format = PictureFormat::Other;
    PictureHeader header = ReadKnownFormat(whole, resolution, format);
    if (header.kind != PictureHeaderKind::Sized && header.kind != PictureHeaderKind::Unsized) {
        header = PictureHeader{};
        header.kind = format == PictureFormat::Other ? PictureHeaderKind::Unrecognised
                                                     : PictureHeaderKind::Malformed;
    }
    header.format = format;
    if (header.extent == 0) {
        header.extent = bytes.Size();
    }
    return header;
}

PictureHeader ReadPictureHeader(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr) {
        return PictureHeader{};
    }
    PictureBytes memory(bytes, size);
    return ReadPictureHeader(memory);
}

bool PictureHeaderAllowsDecode(const PictureHeader& header) {
    switch (header.kind) {
        case PictureHeaderKind::Unsized:
            return true;
        case PictureHeaderKind::Unrecognised:
            return false;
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
           (std::uint64_t{header.width} * std::uint64_t{header.height} >
                static_cast<std::uint64_t>(kMostFullSizePixels) ||
            header.records > kMostQuickMetafileRecords);
}

// libFuzzer entry for the picture header reader, which reads outside input (every picture file
// before it is decoded). Built by hand with clang, as JpegOrientationFuzzer is:
//   clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
//       background/PictureHeader.cpp tests/fuzz/PictureHeaderFuzzer.cpp \
//       -o build/picture_header_fuzzer
//   build/picture_header_fuzzer -max_total_time=60 tests/fuzz/corpus/PictureHeader
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "background/PictureHeader.h"

namespace {

bool ReadFromBytes(void* context, std::uint64_t at, void* into, std::size_t count) {
    const auto& bytes = *static_cast<const std::vector<std::uint8_t>*>(context);
    if (at > bytes.size() || count > bytes.size() - at) {
        return false;
    }
    std::memcpy(into, bytes.data() + at, count);
    return true;
}

bool SameHeader(const PictureHeader& a, const PictureHeader& b) {
    return a.kind == b.kind && a.format == b.format && a.width == b.width && a.height == b.height &&
           a.records == b.records && a.extent == b.extent && a.pngAt == b.pngAt &&
           a.pngBytes == b.pngBytes && a.tailBytes == b.tailBytes && a.tail[0] == b.tail[0] &&
           a.tail[1] == b.tail[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read one past the end leaves the allocation.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const PictureHeader header = ReadPictureHeader(bytes.data(), bytes.size());
    const bool allowed = PictureHeaderAllowsDecode(header);
    // What the cap lets through is never an empty or oversized picture, and a header that is not
    // read carries no size.
    if (header.kind == PictureHeaderKind::Sized && allowed &&
        (header.width == 0 || header.height == 0 ||
         std::uint64_t{header.width} * header.height >
             static_cast<std::uint64_t>(kMostPicturePixels))) {
        std::abort();
    }
    if (header.kind != PictureHeaderKind::Sized && (header.width != 0 || header.height != 0)) {
        std::abort();
    }
    // Bytes of no known format never reach the decoders; nor does a tail of more than a JPEG's
    // end marker.
    if ((header.kind == PictureHeaderKind::Unrecognised && allowed) || header.tailBytes > 2) {
        std::abort();
    }
    // The picture's bytes lie within the file, and reading the file a window at a time sees
    // what reading it whole does.
    if (header.extent > size || header.pngAt > size || header.pngBytes > size - header.pngAt) {
        std::abort();
    }
    std::vector<std::uint8_t> file = bytes;
    PictureBytes windows(ReadFromBytes, &file, file.size());
    if (!SameHeader(ReadPictureHeader(windows), header)) {
        std::abort();
    }
    return 0;
}

// libFuzzer entry for the picture header reader, which reads outside input (every picture file
// before it is decoded). Built by hand with clang, as JpegOrientationFuzzer is:
//   clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
//       background/PictureHeader.cpp tests/fuzz/PictureHeaderFuzzer.cpp \
//       -o build/picture_header_fuzzer
//   build/picture_header_fuzzer -max_total_time=60 tests/fuzz/corpus/PictureHeader
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "background/PictureHeader.h"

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
    return 0;
}

// libFuzzer entry for the JPEG orientation reader, which reads outside input. Not part of the
// CMake build (the presets use g++); built and run by hand with clang:
//   clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
//       background/PictureOrientation.cpp raster/Surface.cpp tests/fuzz/JpegOrientationFuzzer.cpp \
//       -o build/jpeg_orientation_fuzzer
//   build/jpeg_orientation_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "background/PictureOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read one past the end leaves the allocation.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::int32_t orientation = ReadJpegOrientation(bytes.data(), bytes.size());
    if (orientation < kUprightOrientation || orientation > kLastOrientation) {
        std::abort();
    }
    // Turn a small picture by what was read, so the turn runs under the sanitizer too.
    Surface picture;
    if (picture.Create(3, 2)) {
        OrientPicture(picture, orientation);
    }
    return 0;
}

// libFuzzer target of the JPEG orientation reader (an EXIF block of a picture file): any bytes
// give an orientation of 1 to 8, and turning a picture by it stays within the picture.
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

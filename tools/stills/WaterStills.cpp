// Frames of the water as the saver draws them, for the documents' pictures: the real effects at
// the store's default settings over a picture, from a fixed seed, so that the same command
// always gives the same frame and a lit and an unlit run show the same drops.
//   tarnwick_water_stills PICTURE.ppm FRAMES LIGHT OUTPUT.ppm [STRENGTH]
// PICTURE is a binary PPM (P6, 8 bits a channel) whose width is a multiple of 4; LIGHT is 0 or 1
// ("Light On Water"), STRENGTH 1 to 5 ("Light Strength", 3 unless given). OUTPUT is the frame
// after FRAMES frames, as the platform widens RGB565.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/common/raster/EffectFrames.h"

namespace {

constexpr std::uint32_t kDefaultEffects = 7;
constexpr std::uint32_t kSeed = 20;

bool ReadPicture(const char* path, std::int32_t& width, std::int32_t& height,
                 std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    int most = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &width, &height, &most) == 3 &&
                        std::fgetc(file) != EOF && most == 255 && width > 0 && height > 2 &&
                        width % 4 == 0 && width <= 8192 && height <= 8192;
    if (header) {
        rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    }
    const bool read = header && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
    std::fclose(file);
    return read;
}

bool WriteFrame(const char* path, const Surface& frame) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "P6 %d %d 255\n", frame.width, frame.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(frame.width) * 3);
    bool written = true;
    for (std::int32_t y = 0; y < frame.height && written; ++y) {
        for (std::size_t x = 0; x < row.size() / 3; ++x) {
            const std::uint32_t word = frame.Row(y)[x];
            const std::uint32_t red = word >> 11, green = word >> 5 & 0x3F, blue = word & 0x1F;
            row[3 * x] = static_cast<unsigned char>(red << 3 | red >> 2);
            row[3 * x + 1] = static_cast<unsigned char>(green << 2 | green >> 4);
            row[3 * x + 2] = static_cast<unsigned char>(blue << 3 | blue >> 2);
        }
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s PICTURE.ppm FRAMES LIGHT OUTPUT.ppm [STRENGTH]\n", argv[0]);
        return 2;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<unsigned char> rgb;
    if (!ReadPicture(argv[1], width, height, rgb)) {
        std::fprintf(stderr, "%s: not a binary PPM with a width of a multiple of 4\n", argv[1]);
        return 1;
    }
    const auto strength = static_cast<std::uint32_t>(argc == 6 ? std::atoi(argv[5]) : 3);
    rastertest::EffectFrames frames(width, height, kDefaultEffects, kSeed, std::atoi(argv[3]) != 0,
                                    strength);
    if (!frames.Ready()) {
        return 1;
    }
    const auto columns = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < columns; ++x) {
            const unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * columns + x) * 3];
            frames.backgroundSurface.Row(y)[x] = static_cast<std::uint16_t>(
                (pixel[0] >> 3) << 11 | (pixel[1] >> 2) << 5 | pixel[2] >> 3);
        }
    }
    for (int frame = std::atoi(argv[2]); frame > 0; --frame) {
        frames.Next();
    }
    return WriteFrame(argv[4], frames.outputSurface) ? 0 : 1;
}

#include "raster/PaletteDither.h"

namespace {

// The 8 x 8 ordered-dither matrix: each cell's rank among the 64.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// A channel of 0 to 255 is on at a cell when it exceeds the cell's threshold, (rank + 0.5) / 64
// of 255: over the 64 cells the share that is on is the channel's share of 255, to within 1/128.
bool ChannelOn(std::uint32_t value, std::uint32_t rank) {
    return value * 128 > (2 * rank + 1) * 255;
}

// The 8-bit value of a 5- or 6-bit channel, as the platform widens RGB565.
std::uint32_t Widen5(std::uint32_t value) {
    return (value << 3) | (value >> 2);
}
std::uint32_t Widen6(std::uint32_t value) {
    return (value << 2) | (value >> 4);
}

}  // namespace

DitherColour DitherPaletteColour(std::int32_t index) {
    const auto level = [&](int bit) {
        return static_cast<std::uint8_t>((index >> bit) & 1 ? 255 : 0);
    };
    return DitherColour{level(0), level(1), level(2)};
}

void DitherFrame(const Surface& frame, std::uint8_t* target, std::int32_t targetPitch,
                 std::int32_t width, std::int32_t height) {
    if (frame.pixels == nullptr || target == nullptr) {
        return;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint16_t* source = frame.Row(row);
        std::uint8_t* indices = target + static_cast<std::intptr_t>(row) * targetPitch;
        const std::uint8_t* ranks = kBayer[row & 7];
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint32_t word = source[column];
            const std::uint32_t rank = ranks[column & 7];
            indices[column] =
                static_cast<std::uint8_t>((ChannelOn(Widen5(word >> 11), rank) ? 1 : 0) |
                                          (ChannelOn(Widen6((word >> 5) & 0x3F), rank) ? 2 : 0) |
                                          (ChannelOn(Widen5(word & 0x1F), rank) ? 4 : 0));
        }
    }
}

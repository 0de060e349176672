/*
 * Checks that a 16-bit frame reduced to palette indices keeps its colours when seen from a
 * distance. Each test builds a frame with Word, runs DitherFrame into a byte buffer and looks the
 * indices up with DitherPaletteColour. The first two compare the mean over small areas with the
 * frame's own colour as Channels expands it, so the loss from rounding to 16 bits is not charged
 * to the dithering. The last one asks for an exact index at each pixel and also guards the bytes
 * beyond the row width.
 */
#include "raster/PaletteDither.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The channels must lie in 0 to 255, or they would spill into their neighbours. The low bits are
// dropped: 192, 48, 48 becomes 24, 12, 6, which packs to 0xC186.
std::uint16_t Word(int red, int green, int blue) {
    return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

// The 8-bit channels the platform shows for a word.
void Channels(std::uint16_t word, double channels[3]) {
    const std::uint32_t red = word >> 11;
    const std::uint32_t green = (word >> 5) & 0x3F;
    const std::uint32_t blue = word & 0x1F;
    // Repeating the top bits at the bottom stretches the range to its full 255: 31 gives 248 | 7 =
    // 255, and 0 stays 0. A red of 192 is stored as 24 and comes back as 192 | 6 = 198.
    channels[0] = (red << 3) | (red >> 2);
    channels[1] = (green << 2) | (green >> 4);
    channels[2] = (blue << 3) | (blue >> 2);
}

TEST(PaletteDither, EveryAreaKeepsTheMeanColourOfTheFrame) {
    // Flat colours and colours with noise, as a photo has.
    const struct {
        int red, green, blue, noise;
    } cases[] = {
        {192, 48, 48, 0},  {192, 48, 48, 40}, {48, 48, 192, 40}, {128, 128, 128, 0},
        {10, 200, 90, 25}, {250, 250, 5, 5},  {3, 3, 3, 0},      {90, 60, 30, 60},
    };
    constexpr std::int32_t kSize = 64;
    for (const auto& colour : cases) {
        Surface frame;
        ASSERT_TRUE(frame.Create(kSize, kSize));
        // Seeding anew for each colour makes the noise independent of the cases that ran before.
        std::srand(7);
        const auto noisy = [&](int value) {
            const int offset =
                colour.noise == 0 ? 0 : std::rand() % (2 * colour.noise + 1) - colour.noise;
            // A noise of 40 takes the remainder by 81 and gives offsets from -40 to 40. The sum is
            // clamped because Word needs 0 to 255.
            const int noisyValue = value + offset;
            return noisyValue < 0 ? 0 : noisyValue > 255 ? 255 : noisyValue;
        };
        for (std::int32_t row = 0; row < kSize; ++row) {
            for (std::int32_t column = 0; column < kSize; ++column) {
                frame.Row(row)[column] =
                    Word(noisy(colour.red), noisy(colour.green), noisy(colour.blue));
            }
        }
        std::vector<std::uint8_t> indices(kSize * kSize, 0xEE);
        DitherFrame(frame, indices.data(), kSize, kSize, kSize);
        // Flat areas as small as one dither cell (8 x 8) come within its step of 255 / 64; with
        // noise, the rounding of each pixel no longer cancels within one cell, but within 16 x 16.
        const std::int32_t area = colour.noise == 0 ? 8 : 16;
        // Held as a double so that the divisions below keep their fractions. The areas have 64 or
        // 256 pixels, and both sides divide 64, so they tile the frame without a remainder.
        const double count = area * area;
        for (std::int32_t top = 0; top < kSize; top += area) {
            for (std::int32_t left = 0; left < kSize; left += area) {
                double wanted[3] = {0, 0, 0};
                double shown[3] = {0, 0, 0};
                for (std::int32_t row = top; row < top + area; ++row) {
                    for (std::int32_t column = left; column < left + area; ++column) {
                        double channels[3];
                        // The wanted mean comes from the stored word, so it includes the noise,
                        // the clamping and the 16-bit rounding.
                        Channels(frame.Row(row)[column], channels);
                        const std::uint8_t index =
                            indices[static_cast<std::size_t>(row * kSize + column)];
                        ASSERT_LT(index, kDitherColours);
                        const DitherColour palette = DitherPaletteColour(index);
                        const double paletteChannels[3] = {
                            double(palette.red), double(palette.green), double(palette.blue)};
                        for (int c = 0; c < 3; ++c) {
                            wanted[c] += channels[c] / count;
                            shown[c] += paletteChannels[c] / count;
                        }
                    }
                }
                // The flat limit of 4.0 lies just above one dither step, 255 / 64 = 3.98.
                const double limit = colour.noise == 0 ? 4.0 : 12.0;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(shown[c], wanted[c], limit)
                        << colour.red << "," << colour.green << "," << colour.blue << " noise "
                        << colour.noise << " channel " << c << " at " << left << "," << top;
                }
            }
        }
    }
}

TEST(PaletteDither, EveryAreaOfAGreyRampShowsItsGrey) {
    // All 256 greys, each flat over one 16 x 16 area of a 256 x 256 frame.
    constexpr std::int32_t kArea = 16;
    constexpr std::int32_t kSize = 16 * kArea;
    Surface frame;
    ASSERT_TRUE(frame.Create(kSize, kSize));
    for (std::int32_t row = 0; row < kSize; ++row) {
        for (std::int32_t column = 0; column < kSize; ++column) {
            // The greys run left to right, then down: row 40, column 100 gives 2 * 16 + 6 = 38.
            // The loop below inverts this, and 38 leads back to top 32 and left 96.
            const int grey = row / kArea * 16 + column / kArea;
            frame.Row(row)[column] = Word(grey, grey, grey);
        }
    }
    std::vector<std::uint8_t> indices(kSize * kSize);
    DitherFrame(frame, indices.data(), kSize, kSize, kSize);
    for (int grey = 0; grey < 256; ++grey) {
        const std::int32_t top = grey / 16 * kArea;
        const std::int32_t left = grey % 16 * kArea;
        double shown[3] = {0, 0, 0};
        for (std::int32_t row = top; row < top + kArea; ++row) {
            for (std::int32_t column = left; column < left + kArea; ++column) {
                const DitherColour colour =
                    DitherPaletteColour(indices[static_cast<std::size_t>(row * kSize + column)]);
                shown[0] += colour.red;
                shown[1] += colour.green;
                shown[2] += colour.blue;
            }
        }
        double wanted[3];
        // The expected channels can differ within one grey, since green keeps a bit more: 100
        // comes back as 99 in red and blue but as 101 in green.
        Channels(Word(grey, grey, grey), wanted);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(shown[c] / (kArea * kArea), wanted[c], 2.0)
                << "grey " << grey << " channel " << c;
        }
    }
}

TEST(PaletteDither, ThePaletteColoursThemselvesAreShownExactly) {
    Surface frame;
    ASSERT_TRUE(frame.Create(16, 8));
    for (std::int32_t index = 0; index < kDitherColours; ++index) {
        const DitherColour colour = DitherPaletteColour(index);
        frame.Clear(Word(colour.red, colour.green, colour.blue));
        std::vector<std::uint8_t> indices(16 * 8 + 4, 0xEE);
        // A row step of 17 for a width of 16 leaves one guard byte after each row. The last one
        // checked is at 6 * 17 + 16 = 118, inside the 132 bytes.
        DitherFrame(frame, indices.data(), 17, 16, 7);
        for (std::int32_t row = 0; row < 7; ++row) {
            for (std::int32_t column = 0; column < 16; ++column) {
                ASSERT_EQ(indices[static_cast<std::size_t>(row * 17 + column)], index);
            }
            // Past the width of each row nothing is written.
            EXPECT_EQ(indices[static_cast<std::size_t>(row * 17 + 16)], 0xEE);
        }
    }
    // The loop above would pass with the palette in another order, because both sides use the same
    // table. These lines pin the order itself.
    EXPECT_EQ(DitherPaletteColour(0).red, 0);
    EXPECT_EQ(DitherPaletteColour(1).red, 255);
    EXPECT_EQ(DitherPaletteColour(2).green, 255);
    EXPECT_EQ(DitherPaletteColour(4).blue, 255);
    EXPECT_EQ(DitherPaletteColour(4).red, 0);
}

}  // namespace

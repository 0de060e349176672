#include "background/FitBackground.h"

namespace {

// The scale factor as the quotient rounded to single precision. It goes through memory because
// on x87 the compiler may otherwise keep it at extended precision, and the single-precision
// value decides which source pixel an exact fraction takes (1280 to 1024: 0.800000011920929).
float SingleFactor(std::int32_t fieldSize, std::int32_t pictureSize) {
    volatile float factor =
        static_cast<float>(static_cast<double>(fieldSize) / static_cast<double>(pictureSize));
    return factor;
}

// The source index of a destination index: divided by the factor in double precision,
// truncated toward zero and clamped to the picture.
std::int32_t SourceIndex(std::int32_t destination, float factor, std::int32_t pictureSize) {
    const double source = static_cast<double>(destination) / static_cast<double>(factor);
    if (!(source >= 0.0)) {
        return 0;
    }
    if (source >= static_cast<double>(pictureSize)) {
        return pictureSize - 1;
    }
    return static_cast<std::int32_t>(source);
}

}  // namespace

bool FitBackground(Surface& picture, Surface& background, Surface& output, std::int32_t fieldWidth,
                   std::int32_t fieldHeight) {
    // Resampling an empty picture would clamp its indices to -1.
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    if (!background.Create(fieldWidth, fieldHeight) || !output.Create(fieldWidth, fieldHeight)) {
        return false;
    }

    if (picture.width == fieldWidth && picture.height == fieldHeight) {
        picture.CopyTo(background, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                       kOwnValue);
        picture.CopyTo(output, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
        return true;
    }

    const float columnFactor = SingleFactor(fieldWidth, picture.width);
    const float rowFactor = SingleFactor(fieldHeight, picture.height);
    for (std::int32_t y = 0; y < fieldHeight; ++y) {
        const std::uint16_t* source = picture.Row(SourceIndex(y, rowFactor, picture.height));
        std::uint16_t* destination = background.Row(y);
        for (std::int32_t x = 0; x < fieldWidth; ++x) {
            destination[x] = source[SourceIndex(x, columnFactor, picture.width)];
        }
    }
    background.CopyTo(output, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
    return true;
}

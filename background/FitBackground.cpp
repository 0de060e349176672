#include "background/FitBackground.h"

#include <algorithm>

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

bool IsEmpty(const Surface& picture) {
    return picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0;
}

// Stretches the whole picture into one rectangle of the background by nearest neighbour, the
// rectangle's own top-left pixel counting as destination (0, 0).
void StretchInto(const Surface& picture, Surface& background, const PixelRect& part) {
    const float columnFactor = SingleFactor(part.right - part.left, picture.width);
    const float rowFactor = SingleFactor(part.bottom - part.top, picture.height);
    for (std::int32_t y = part.top; y < part.bottom; ++y) {
        const std::uint16_t* source =
            picture.Row(SourceIndex(y - part.top, rowFactor, picture.height));
        std::uint16_t* destination = background.Row(y);
        for (std::int32_t x = part.left; x < part.right; ++x) {
            destination[x] = source[SourceIndex(x - part.left, columnFactor, picture.width)];
        }
    }
}

// A screen coordinate as an offset from the client's origin, clamped to 0..size. Widened to 64
// bits: a far monitor edge less the client's origin may not fit in 32.
std::int32_t ClientOffset(std::int32_t screen, std::int32_t origin, std::int32_t size) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{screen} - origin, 0, size));
}

void CopyWhole(Surface& source, Surface& destination) {
    source.CopyTo(destination, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
}

}  // namespace

bool FitBackground(Surface& picture, Surface& background, Surface& output, std::int32_t fieldWidth,
                   std::int32_t fieldHeight) {
    // Resampling an empty picture would clamp its indices to -1.
    if (IsEmpty(picture)) {
        return false;
    }
    if (!background.Create(fieldWidth, fieldHeight) || !output.Create(fieldWidth, fieldHeight)) {
        return false;
    }

    if (picture.width == fieldWidth && picture.height == fieldHeight) {
        CopyWhole(picture, background);
        CopyWhole(picture, output);
        return true;
    }

    StretchInto(picture, background, PixelRect{0, 0, fieldWidth, fieldHeight});
    CopyWhole(background, output);
    return true;
}

bool ShrinkPicture(Surface& picture, std::int32_t maxWidth, std::int32_t maxHeight) {
    if (IsEmpty(picture) || maxWidth <= 0 || maxHeight <= 0 ||
        (picture.width <= maxWidth && picture.height <= maxHeight)) {
        return true;
    }
    const std::int32_t width = std::min(picture.width, maxWidth);
    const std::int32_t height = std::min(picture.height, maxHeight);
    Surface shrunk;
    if (!shrunk.Create(width, height)) {
        return false;
    }
    StretchInto(picture, shrunk, PixelRect{0, 0, width, height});
    picture.TakeOver(shrunk);
    return true;
}

bool FitBackgroundToParts(Surface& picture, Surface& background, Surface& output,
                          std::int32_t fieldWidth, std::int32_t fieldHeight,
                          const RectList& parts) {
    const Surface* only = &picture;
    return FitPicturesToParts(&only, 1, background, output, fieldWidth, fieldHeight, parts);
}

bool FitPicturesToParts(const Surface* const* pictures, std::int32_t pictureCount,
                        Surface& background, Surface& output, std::int32_t fieldWidth,
                        std::int32_t fieldHeight, const RectList& parts) {
    if (pictureCount <= 0) {
        return false;
    }
    for (std::int32_t i = 0; i < pictureCount; ++i) {
        if (pictures[i] == nullptr || IsEmpty(*pictures[i])) {
            return false;
        }
    }
    if (!background.Create(fieldWidth, fieldHeight) || !output.Create(fieldWidth, fieldHeight)) {
        return false;
    }
    for (std::int32_t i = 0; i < parts.Size(); ++i) {
        // Clipped again, so a part beyond the field can never write outside the raster.
        const PixelRect part{std::max(parts[i].left, 0), std::max(parts[i].top, 0),
                             std::min(parts[i].right, fieldWidth),
                             std::min(parts[i].bottom, fieldHeight)};
        if (part.left < part.right && part.top < part.bottom) {
            StretchInto(*pictures[i % pictureCount], background, part);
        }
    }
    CopyWhole(background, output);
    return true;
}

bool MonitorPartsOfField(const RectList& monitors, const PixelRect& client, std::int32_t fieldWidth,
                         std::int32_t fieldHeight, RectList& parts) {
    parts.Clear();
    const std::int32_t clientWidth = client.right - client.left;
    const std::int32_t clientHeight = client.bottom - client.top;
    if (clientWidth <= 0 || clientHeight <= 0) {
        return true;
    }
    for (std::int32_t i = 0; i < monitors.Size(); ++i) {
        // The monitor's share of the client area, in client pixels.
        PixelRect part{ClientOffset(monitors[i].left, client.left, clientWidth),
                       ClientOffset(monitors[i].top, client.top, clientHeight),
                       ClientOffset(monitors[i].right, client.left, clientWidth),
                       ClientOffset(monitors[i].bottom, client.top, clientHeight)};
        if (part.left >= part.right || part.top >= part.bottom) {
            continue;
        }
        if (part.right == clientWidth) {
            part.right = std::max(fieldWidth, clientWidth);
        }
        if (part.bottom == clientHeight) {
            part.bottom = std::max(fieldHeight, clientHeight);
        }
        if (!parts.Append(part)) {
            return false;
        }
    }
    return true;
}

bool CopyPicturePart(Surface& picture, const PixelRect& rect, Surface& target) {
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min(rect.right, picture.width);
    const std::int32_t bottom = std::min(rect.bottom, picture.height);
    if (picture.pixels == nullptr || left >= right || top >= bottom ||
        !target.Create(right - left, bottom - top)) {
        return false;
    }
    picture.CopyTo(target, 0, 0, left, top, kOwnValue, kOwnValue);
    return true;
}

#include "raster/HalfFrame.h"

#include "platform/KernelChoice.h"
#include "platform/WorkerPool.h"

namespace raster {
extern const HalfFrameKernel kReferenceHalfFrame;
#if defined(__i386__) || defined(__x86_64__)
extern const HalfFrameKernel kSse2HalfFrame;
#endif

namespace {

const HalfFrameKernel* const kKernels[] = {
    &kReferenceHalfFrame,
#if defined(__i386__) || defined(__x86_64__)
    &kSse2HalfFrame,
#endif
};

constexpr std::int32_t kKernelCount = sizeof kKernels / sizeof kKernels[0];

bool SameSize(const Surface& a, const Surface& b) {
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

bool FitsFrame(const HalfFrame& frame) {
    return SameSize(*frame.output, *frame.background) &&
           (frame.last == nullptr || SameSize(*frame.output, *frame.last)) &&
           frame.output->width > 0 && frame.output->height > 0;
}

template <typename Pixel>
HalfFrameRow<Pixel> RowOf(const HalfFrame& frame, std::int32_t row, const Pixel* full,
                          Pixel* target, std::intptr_t pitch) {
    const std::intptr_t top = 2 * static_cast<std::intptr_t>(row) * pitch;
    return HalfFrameRow<Pixel>{frame.output->Row(row),
                               frame.last != nullptr ? frame.last->Row(row) : nullptr,
                               frame.background->Row(row),
                               {full + top, full + top + pitch},
                               {target + top, target + top + pitch},
                               frame.output->width};
}

struct BandedHalfFrame {
    const HalfFrameKernel* kernel;
    const HalfFrame* frame;
    const std::uint32_t* full;
    std::uint32_t* target;
    std::int32_t pitch;
    RowChange* notes;
};

// Rows of cells are independent: each reads its own rows and writes its own two frame rows and
// their notes.
void DrawBand(void* context, std::int32_t band, std::int32_t bandCount) {
    const BandedHalfFrame& b = *static_cast<const BandedHalfFrame*>(context);
    const RowBand rows = BandOfRows(b.frame->output->height, band, bandCount);
    for (std::int32_t row = rows.first; row < rows.end; ++row) {
        const RowChange change = b.kernel->drawRow(RowOf(*b.frame, row, b.full, b.target, b.pitch));
        b.notes[2 * row] = change;
        b.notes[2 * row + 1] = change;
    }
}

// The rounded mean of one channel (bits wide at bit lowest) of four pixels.
std::uint32_t MeanChannel(const std::uint16_t (&pixels)[4], int lowest, std::uint32_t mask) {
    std::uint32_t sum = 2;
    for (std::uint16_t pixel : pixels) {
        sum += static_cast<std::uint32_t>(pixel >> lowest) & mask;
    }
    return (sum / 4) << lowest;
}

}  // namespace
}  // namespace raster

std::int32_t HalfFrameKernelCount() {
    return raster::kKernelCount;
}

const HalfFrameKernel& HalfFrameKernelAt(std::int32_t index) {
    return *raster::kKernels[index];
}

const HalfFrameKernel& DispatchedHalfFrameKernel() {
    static const HalfFrameKernel& chosen = PreferredKernel(raster::kKernels);
    return chosen;
}

const HalfFrameKernel& ReferenceHalfFrameKernel() {
    return raster::kReferenceHalfFrame;
}

bool DrawHalfFrameXrgb(const HalfFrameKernel& kernel, const HalfFrame& frame,
                       const std::uint32_t* full, std::uint32_t* target, std::int32_t pitch,
                       RowChange* notes, WorkerPool* pool) {
    if (!raster::FitsFrame(frame) || full == nullptr || target == nullptr || notes == nullptr ||
        pitch < 2 * frame.output->width) {
        return false;
    }
    raster::BandedHalfFrame banded{&kernel, &frame, full, target, pitch, notes};
    if (pool != nullptr) {
        pool->Run(raster::DrawBand, &banded);
    } else {
        raster::DrawBand(&banded, 0, 1);
    }
    return true;
}

bool DrawHalfFrameRgb565(const HalfFrame& frame, const Surface& full, Surface& target) {
    if (!raster::FitsFrame(frame) || !raster::SameSize(full, target) ||
        full.width != 2 * frame.output->width || full.height != 2 * frame.output->height) {
        return false;
    }
    for (std::int32_t row = 0; row < frame.output->height; ++row) {
        HalfFrameRow<std::uint16_t> cells{frame.output->Row(row),
                                          frame.last != nullptr ? frame.last->Row(row) : nullptr,
                                          frame.background->Row(row),
                                          {full.Row(2 * row), full.Row(2 * row + 1)},
                                          {target.Row(2 * row), target.Row(2 * row + 1)},
                                          frame.output->width};
        DrawHalfFrameRowRgb565(cells);
    }
    return true;
}

bool ExtendPicture(Surface& picture, std::int32_t width, std::int32_t height) {
    if (picture.pixels == nullptr || width < picture.width || height < picture.height) {
        return false;
    }
    if (width == picture.width && height == picture.height) {
        return true;
    }
    Surface extended;
    if (!extended.Create(width, height)) {
        return false;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint16_t* source = picture.Row(row < picture.height ? row : picture.height - 1);
        std::uint16_t* target = extended.Row(row);
        for (std::int32_t column = 0; column < width; ++column) {
            target[column] = source[column < picture.width ? column : picture.width - 1];
        }
    }
    picture.TakeOver(extended);
    return true;
}

bool HalvePicture(const Surface& full, Surface& half) {
    if (!half.Create(full.width / 2, full.height / 2)) {
        return false;
    }
    for (std::int32_t row = 0; row < half.height; ++row) {
        const std::uint16_t* top = full.Row(2 * row);
        const std::uint16_t* bottom = full.Row(2 * row + 1);
        std::uint16_t* out = half.Row(row);
        for (std::int32_t column = 0; column < half.width; ++column) {
            const std::uint16_t block[4] = {top[2 * column], top[2 * column + 1],
                                            bottom[2 * column], bottom[2 * column + 1]};
            out[column] = static_cast<std::uint16_t>(raster::MeanChannel(block, 11, 0x1F) |
                                                     raster::MeanChannel(block, 5, 0x3F) |
                                                     raster::MeanChannel(block, 0, 0x1F));
        }
    }
    return true;
}

bool HalfFrameSurfaces::Create(const Surface& fullPicture) {
    Release();
    if (!HalvePicture(fullPicture, background) ||
        !outputs[0].Create(background.width, background.height) ||
        !outputs[1].Create(background.width, background.height)) {
        Release();
        return false;
    }
    return true;
}

void HalfFrameSurfaces::Release() {
    background.Release();
    outputs[0].Release();
    outputs[1].Release();
    next = 0;
    hasLast = false;
}

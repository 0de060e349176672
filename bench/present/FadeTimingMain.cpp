// Timing runner of what a frame of a picture's fade adds ("Picture Seconds"), on the host and on
// Wine alike: for each screen size the blend of the two fitted backgrounds by each blend kernel,
// the expansion of the blend into the 32-bit background the pass reads, and at half detail the
// blend of the half-size pictures; beside them the frame's own pass with its drop ticks at full
// detail, for scale. The median of repeated frames in milliseconds, on the calling thread.
// Arguments, if any, are substrings of the figures to measure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/FigureFilter.h"
#include "raster/BlendKernel.h"
#include "raster/XrgbRaster.h"
#include "tests/common/raster/EffectFrames.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kSizes[][2] = {{1920, 1080}, {3840, 2160}};
constexpr std::size_t kFrames = 41;

double MedianMs(const std::function<void(std::int32_t)>& frame) {
    std::vector<double> seconds;
    for (std::int32_t i = 0; seconds.size() < kFrames; ++i) {
        const Clock::time_point start = Clock::now();
        frame(i);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return 1e3 * seconds[seconds.size() / 2];
}

// Two pictures of every pixel different, as two photos are.
bool MakePictures(std::int32_t width, std::int32_t height, Surface& from, Surface& to,
                  Surface& target) {
    if (!from.Create(width, height) || !to.Create(width, height) || !target.Create(width, height)) {
        return false;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            from.Row(row)[column] = static_cast<std::uint16_t>(column * 31 + row * 7);
            to.Row(row)[column] = static_cast<std::uint16_t>(column * 5 + row * 131 + 977);
        }
    }
    return true;
}

void Report(const std::string& name, int argc, char** argv,
            const std::function<void(std::int32_t)>& frame) {
    if (bench::Wanted(name, argc, argv)) {
        std::printf("%-36s %8.3f ms a frame\n", name.c_str(), MedianMs(frame));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& size : kSizes) {
        const std::string sizeName = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        Surface from;
        Surface to;
        Surface target;
        Surface halfFrom;
        Surface halfTo;
        Surface halfTarget;
        XrgbRaster expanded;
        if (!MakePictures(size[0], size[1], from, to, target) ||
            !MakePictures(size[0] / 2, size[1] / 2, halfFrom, halfTo, halfTarget) ||
            !expanded.ExpandFrom(target)) {
            std::printf("%-36s no memory\n", sizeName.c_str());
            continue;
        }
        // Each frame a weight further on, as the fade goes.
        const auto weightOf = [](std::int32_t i) { return 1 + i % (kWholeBlend - 1); };
        for (std::int32_t k = 0; k < BlendKernelCount(); ++k) {
            const BlendKernel& kernel = BlendKernelAt(k);
            if (!kernel.isSupported()) {
                continue;
            }
            Report(std::string("blend/") + kernel.name + "/" + sizeName, argc, argv,
                   [&](std::int32_t i) { BlendPictures(kernel, from, to, weightOf(i), target); });
            Report(std::string("half blend/") + kernel.name + "/" + sizeName, argc, argv,
                   [&](std::int32_t i) {
                       BlendPictures(kernel, halfFrom, halfTo, weightOf(i), halfTarget);
                   });
        }
        Report("blend+expand/" + sizeName, argc, argv, [&](std::int32_t i) {
            BlendPictures(DispatchedBlendKernel(), from, to, weightOf(i), target);
            expanded.ExpandFrom(target);
        });
        rastertest::EffectFrames frames(size[0], size[1], 7, 20261219);
        if (frames.Ready()) {
            for (int frame = 0; frame < 200; ++frame) {
                frames.Next();
            }
            Report("pass+drops/" + sizeName, argc, argv, [&](std::int32_t) { frames.Next(); });
        }
    }
    return 0;
}

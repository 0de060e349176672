// Timing runner of half detail's frame, on the host and on Wine alike: the real effects at the
// default settings, scaled as half detail scales them, over a half-size field, after 200 frames;
// for each screen size the pass over the half field (with its drop ticks), the share of cells
// that changed since the frame before and of calm ones, then each half-frame kernel drawing the
// full-size 32-bit frame from the pass's output and the last one, on the calling thread; the
// median of repeated frames in milliseconds. Arguments, if any, are substrings of the figures to
// measure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/FigureFilter.h"
#include "raster/HalfFrame.h"
#include "tests/common/raster/EffectFrames.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kSizes[][2] = {{1920, 1080}, {3840, 2160}};
constexpr std::size_t kFrames = 41;

double Median(std::vector<double>& seconds) {
    std::sort(seconds.begin(), seconds.end());
    return 1e3 * seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& size : kSizes) {
        const std::string sizeName = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        rastertest::EffectFrames frames((size[0] + 1) / 2, (size[1] + 1) / 2, 7, 20261219, false, 3,
                                        2);
        if (!frames.Ready()) {
            std::printf("%-32s no memory\n", sizeName.c_str());
            continue;
        }
        for (int frame = 0; frame < 200; ++frame) {
            frames.Next();
        }
        const std::int32_t pitch = 2 * frames.fieldWidth;
        std::vector<std::uint32_t> full(
            static_cast<std::size_t>(pitch) * 2 * static_cast<std::size_t>(frames.fieldHeight),
            0x203040u);
        std::vector<std::uint32_t> target(full.size());
        std::vector<RowChange> notes(2 * static_cast<std::size_t>(frames.fieldHeight));
        Surface last;
        last.Create(frames.fieldWidth, frames.fieldHeight);
        const std::string passName = "pass+drops/" + sizeName;
        if (bench::Wanted(passName, argc, argv)) {
            std::vector<double> seconds;
            while (seconds.size() < kFrames) {
                const Clock::time_point start = Clock::now();
                frames.Next();
                seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            std::printf("%-32s %8.3f ms a frame\n", passName.c_str(), Median(seconds));
        }
        // How much of the frame moves: cells whose pixel changed since the frame before, and
        // calm cells (their own pixel of the picture).
        frames.outputSurface.CopyTo(last, kOwnValue, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                                    kOwnValue);
        frames.Next();
        std::int64_t changed = 0;
        std::int64_t calm = 0;
        for (std::int32_t row = 0; row < frames.fieldHeight; ++row) {
            for (std::int32_t column = 0; column < frames.fieldWidth; ++column) {
                const std::uint16_t pixel = frames.outputSurface.Row(row)[column];
                changed += pixel != last.Row(row)[column] ? 1 : 0;
                calm += pixel == frames.backgroundSurface.Row(row)[column] ? 1 : 0;
            }
        }
        const double cells = static_cast<double>(frames.fieldWidth) * frames.fieldHeight;
        std::printf("%-32s %5.1f %% of the cells changed, %4.1f %% calm\n",
                    ("cells/" + sizeName).c_str(), 100.0 * static_cast<double>(changed) / cells,
                    100.0 * static_cast<double>(calm) / cells);
        for (std::int32_t k = 0; k < HalfFrameKernelCount(); ++k) {
            const HalfFrameKernel& kernel = HalfFrameKernelAt(k);
            const std::string name = std::string("half frame/") + kernel.name + "/" + sizeName;
            if (!kernel.isSupported() || !bench::Wanted(name, argc, argv)) {
                continue;
            }
            std::vector<double> seconds;
            while (seconds.size() < kFrames) {
                // Each frame meets the changes of one step, as in the running saver.
                frames.outputSurface.CopyTo(last, kOwnValue, kOwnValue, kOwnValue, kOwnValue,
                                            kOwnValue, kOwnValue);
                frames.Next();
                const HalfFrame frame{&frames.outputSurface, &last, &frames.backgroundSurface};
                const Clock::time_point start = Clock::now();
                DrawHalfFrameXrgb(kernel, frame, full.data(), target.data(), pitch, notes.data());
                seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            std::printf("%-32s %8.3f ms a frame\n", name.c_str(), Median(seconds));
        }
        std::fflush(stdout);
    }
    return 0;
}

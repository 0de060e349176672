// Timing runner of half detail's frame, on the host and on Wine alike: the real effects at the
// default settings over a half-size field, after 200 frames; for each screen size the pass over
// the half field (with its drop ticks), then each half-frame kernel drawing the full-size 32-bit
// frame from the pass's output and the last one, on the calling thread; the median of repeated
// frames in milliseconds. Arguments, if any, are substrings of the figures to measure.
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
        rastertest::EffectFrames frames((size[0] + 1) / 2, (size[1] + 1) / 2, 7, 20261219);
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

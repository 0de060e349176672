// Timing runner of a whole frame's work for the Windows build, where no Google Benchmark is at
// hand: five drop ticks, the water pass and the conversion with its changed rectangles, on 1, 2,
// 4 and 8 threads of the Win32 pool, the median of repeated frames in milliseconds. Arguments, if
// any, are substrings of the figures to measure ("11520x2160", "threads:4").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/FigureFilter.h"
#include "bench/present/FrameScene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMinimumSeconds = 2.0;
constexpr std::size_t kMinimumFrames = 15;

}  // namespace

int main(int argc, char** argv) {
    std::printf("threads for this process: %d\n", static_cast<int>(PoolThreadsForProcess()));
    for (presentbench::Size size : presentbench::kSizes) {
        const std::string sizeName = presentbench::SizeName(size);
        std::unique_ptr<presentbench::FrameScene> scene;
        for (std::int32_t threads : presentbench::kThreadCounts) {
            for (int way = 0; way < 2; ++way) {
                const std::string name = std::string(presentbench::kFrameWays[way]) +
                                         "/threads:" + std::to_string(threads) + "/" + sizeName;
                if (!bench::Wanted(name, argc, argv)) {
                    continue;
                }
                WorkerPool pool;
                if (!pool.Start(threads)) {
                    std::printf("%-40s no threads\n", name.c_str());
                    continue;
                }
                if (!scene) {
                    scene = std::make_unique<presentbench::FrameScene>(size, &pool);
                }
                if (!scene->Ready()) {
                    std::printf("%-40s no memory\n", name.c_str());
                    continue;
                }
                std::vector<double> frames;
                double total = 0.0;
                while (frames.size() < kMinimumFrames || total < kMinimumSeconds) {
                    const Clock::time_point start = Clock::now();
                    if (way == 1) {
                        scene->FusedFrame(&pool);
                    } else {
                        scene->Frame(true, &pool);
                    }
                    const double seconds =
                        std::chrono::duration<double>(Clock::now() - start).count();
                    frames.push_back(seconds);
                    total += seconds;
                }
                std::sort(frames.begin(), frames.end());
                std::printf("%-40s %8.2f ms a frame (median of %d)\n", name.c_str(),
                            1e3 * frames[frames.size() / 2], static_cast<int>(frames.size()));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

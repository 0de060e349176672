// The per-frame cost of presenting in the display's format, on frames of the real effects at
// the default settings: one whole frame (five drop ticks, the water pass and the conversion with
// its change report) on 1, 2, 4 and 8 threads, the frame without the conversion, and each
// conversion kernel alone over the previous frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/present/FrameScene.h"

namespace {

using presentbench::FrameScene;
using presentbench::Size;

std::string Name(const std::string& what, Size size) {
    return what + "/" + presentbench::SizeName(size);
}

// Pools are indexed by their thread count, so threads must lie between 0 and kMostPoolThreads. A
// pool is started at its first use and then kept, which leaves the start of its threads out of the
// timed loops.
WorkerPool& PoolOf(std::int32_t threads) {
    static WorkerPool pools[kMostPoolThreads + 1];
    WorkerPool& pool = pools[threads];
    if (pool.Threads() != threads) {
        pool.Start(threads);
    }
    return pool;
}

// Holds one scene at a time. The old one is freed before the next is built, so the buffers of two
// sizes never share memory. A benchmark on the same size carries on from the frame the last one
// reached.
FrameScene& SceneFor(Size size) {
    static std::unique_ptr<FrameScene> scene;
    static Size current{0, 0};
    if (!scene || current.width != size.width || current.height != size.height) {
        scene.reset();
        scene = std::make_unique<FrameScene>(size, &PoolOf(PoolThreadsForProcess()));
        current = size;
    }
    return *scene;
}

// The counter is an inverted rate: elapsed time over iterations times pixels times 1e-9. At
// 1920x1080, 2,073,600 pixels in 2.0736 ms come out as 1 ns/pixel.
void PerPixel(benchmark::State& state, const FrameScene& scene) {
    state.counters["ns/pixel"] = benchmark::Counter(
        static_cast<double>(scene.Pixels()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// way: 0 the RGB565 pass and (with convert) the conversion, 1 the fused pass.
void WholeFrame(benchmark::State& state, Size size, int way, bool convert, std::int32_t threads) {
    FrameScene& scene = SceneFor(size);
    WorkerPool& pool = PoolOf(threads);
    for (auto _ : state) {
        if (way == 1) {
            scene.FusedFrame(&pool);
        } else {
            scene.Frame(convert, &pool);
        }
        benchmark::ClobberMemory();
    }
    PerPixel(state, scene);
    // The count belongs to the last frame run. Without the conversion it would be left over from
    // earlier frames.
    if (convert) {
        state.counters["rects"] = scene.Rects();
    }
}

void ConversionAlone(benchmark::State& state, Size size, const ConversionKernel* kernel) {
    FrameScene& scene = SceneFor(size);
    for (auto _ : state) {
        // Without the swap, each iteration after the first would convert the frame the section
        // already holds.
        scene.SwapOutput();
        scene.Convert(*kernel);
        benchmark::ClobberMemory();
    }
    PerPixel(state, scene);
}

}  // namespace

int main(int argc, char** argv) {
    // Size is the outermost loop because benchmarks run in the order of registration: SceneFor
    // then repeats its 200 frames only when the size changes.
    for (Size size : presentbench::kSizes) {
        for (std::int32_t threads : presentbench::kThreadCounts) {
            for (int way = 0; way < 2; ++way) {
                // Wall time, since the CPU time measured by default is the calling thread's and
                // would miss work done on the pool's other threads.
                benchmark::RegisterBenchmark(Name(std::string(presentbench::kFrameWays[way]) +
                                                      "/threads:" + std::to_string(threads),
                                                  size)
                                                 .c_str(),
                                             WholeFrame, size, way, true, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
        benchmark::RegisterBenchmark(Name("frame", size).c_str(), WholeFrame, size, 0, false, 1)
            ->Unit(benchmark::kMillisecond);
        for (std::int32_t i = 0; i < ConversionKernelCount(); ++i) {
            const ConversionKernel& kernel = ConversionKernelAt(i);
            // Support is tested here because ConversionAlone runs the kernel it is given
            // unchecked.
            if (kernel.isSupported()) {
                benchmark::RegisterBenchmark(
                    Name(std::string("convert/") + kernel.name, size).c_str(), ConversionAlone,
                    size, &kernel)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

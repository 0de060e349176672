// The per-frame cost of presenting in the display's format, on frames of the real effects at
// the default settings: one whole frame (five drop ticks, the water pass and the conversion with
// its change report), the frame without the conversion, and each conversion kernel alone over
// the previous frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "raster/ConversionKernel.h"
#include "raster/FrameChanges.h"
#include "tests/common/raster/EffectFrames.h"

namespace {

struct Size {
    std::int32_t width;
    std::int32_t height;
};
constexpr Size kSizes[] = {{1366, 768}, {1920, 1080}, {3840, 2160}};
constexpr std::uint32_t kDefaultEffects = 7;

std::string Name(const char* what, Size size) {
    return std::string(what) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The effects after 200 frames, with a section that holds the last frame, as a running saver's.
class Recorded {
  public:
    explicit Recorded(Size size)
        : frames_(size.width, size.height, kDefaultEffects, 20261218),
          section_(static_cast<std::size_t>(frames_.fieldWidth) *
                   static_cast<std::size_t>(frames_.fieldHeight)) {
        changes_.Create(frames_.fieldHeight);
        for (int frame = 0; frame < 200; ++frame) {
            Frame(true);
        }
    }
    void Frame(bool convert) {
        frames_.Next();
        if (convert) {
            Convert(DispatchedConversionKernel());
        }
    }
    void Convert(const ConversionKernel& kernel) {
        changes_.Convert(kernel, frames_.outputSurface, section_.data(), frames_.fieldWidth,
                         frames_.fieldWidth, frames_.fieldHeight);
    }
    // Alternates the output between two consecutive frames, so each conversion meets changes.
    void SwapOutput() {
        if (!other_) {
            other_ = std::make_unique<Surface>();
            other_->Create(frames_.fieldWidth, frames_.fieldHeight);
            frames_.Next();
        }
        std::swap(other_->pixels, frames_.outputSurface.pixels);
    }
    std::int64_t Pixels() const { return std::int64_t{frames_.fieldWidth} * frames_.fieldHeight; }
    std::int32_t Rects() const { return changes_.RectCount(); }

  private:
    rastertest::EffectFrames frames_;
    std::vector<std::uint32_t> section_;
    FrameChanges changes_;
    std::unique_ptr<Surface> other_;
};

Recorded& SceneFor(Size size) {
    static std::unique_ptr<Recorded> scene;
    static Size current{0, 0};
    if (!scene || current.width != size.width || current.height != size.height) {
        scene.reset();
        scene = std::make_unique<Recorded>(size);
        current = size;
    }
    return *scene;
}

void PerPixel(benchmark::State& state, const Recorded& scene) {
    state.counters["ns/pixel"] = benchmark::Counter(
        static_cast<double>(scene.Pixels()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WholeFrame(benchmark::State& state, Size size, bool convert) {
    Recorded& scene = SceneFor(size);
    for (auto _ : state) {
        scene.Frame(convert);
        benchmark::ClobberMemory();
    }
    PerPixel(state, scene);
    if (convert) {
        state.counters["rects"] = scene.Rects();
    }
}

void ConversionAlone(benchmark::State& state, Size size, const ConversionKernel* kernel) {
    Recorded& scene = SceneFor(size);
    for (auto _ : state) {
        scene.SwapOutput();
        scene.Convert(*kernel);
        benchmark::ClobberMemory();
    }
    PerPixel(state, scene);
}

}  // namespace

int main(int argc, char** argv) {
    for (Size size : kSizes) {
        benchmark::RegisterBenchmark(Name("frame+conversion", size).c_str(), WholeFrame, size, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("frame", size).c_str(), WholeFrame, size, false)
            ->Unit(benchmark::kMillisecond);
        for (std::int32_t i = 0; i < ConversionKernelCount(); ++i) {
            const ConversionKernel& kernel = ConversionKernelAt(i);
            if (kernel.isSupported()) {
                benchmark::RegisterBenchmark(
                    Name((std::string("convert/") + kernel.name).c_str(), size).c_str(),
                    ConversionAlone, size, &kernel)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

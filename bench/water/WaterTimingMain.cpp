// Timing runner of the water pass for the Windows build, where no Google Benchmark is at hand:
// the same scenes and figures as the host's benchmark, each the median of repeated timed passes,
// every pass timed right after a stream of the same bytes. Arguments, if any, are substrings of
// the figures to measure ("3840x2160/rain", "avx2").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/FigureFilter.h"
#include "bench/water/WaterScenes.h"

namespace {

using Clock = std::chrono::steady_clock;
using waterbench::FieldKind;
using waterbench::FieldSize;
using waterbench::Figure;
using waterbench::Scene;

constexpr double kMinimumSeconds = 1.0;
constexpr std::size_t kMinimumSamples = 9;
constexpr std::size_t kMaximumSamples = 400;

struct Timing {
    double nsPerCell;   // median of the timed runs
    double overStream;  // median ratio of each run to the stream run just before it
    double overFetch;   // and to the fetch floor's run just before it
};

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The seconds one call of work takes.
template <typename Work>
double Timed(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(start, Clock::now());
}

// Times run repeatedly, each time after an untimed call of prepare and, when paired, after a
// timed stream of the scene's bytes and a timed fetch floor on its water (each followed by
// prepare).
template <typename Prepare, typename Run>
Timing Measure(Scene& scene, bool paired, Prepare prepare, Run run) {
    prepare();
    run();  // warm-up
    std::vector<double> runs;
    std::vector<double> overStream;
    std::vector<double> overFetch;
    double total = 0.0;
    while (runs.size() < kMinimumSamples ||
           (total < kMinimumSeconds && runs.size() < kMaximumSamples)) {
        double stream = 0.0;
        double fetch = 0.0;
        if (paired) {
            stream = Timed([&] { scene.Stream(); });
            prepare();
            fetch = Timed([&] { scene.Fetch(); });
        }
        prepare();
        const double seconds = Timed(run);
        runs.push_back(seconds);
        if (paired) {
            overStream.push_back(seconds / stream);
            overFetch.push_back(seconds / fetch);
        }
        total += seconds;
    }
    return Timing{Median(runs) * 1e9 / static_cast<double>(scene.Cells()),
                  paired ? Median(overStream) : 0.0, paired ? Median(overFetch) : 0.0};
}

void PrintFloor(const std::string& name, const Timing& timing) {
    std::printf("%-32s %8.3f ns/cell\n", name.c_str(), timing.nsPerCell);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Figure> figures;
    for (FieldSize size : waterbench::kFieldSizes) {
        const std::string sizeName = waterbench::SizeName(size);
        for (FieldKind kind : waterbench::kFieldKinds) {
            const std::string field = waterbench::FieldName(kind);
            std::unique_ptr<Scene> scene;
            auto sceneNow = [&]() -> Scene& {
                if (!scene) {
                    scene = std::make_unique<Scene>(size, kind);
                }
                return *scene;
            };
            if (kind == FieldKind::kFlat && bench::Wanted("stream/" + sizeName, argc, argv)) {
                Scene& flat = sceneNow();
                const Timing timing = Measure(
                    flat, false, [] {}, [&] { flat.Stream(); });
                figures.push_back(Figure{"stream", sizeName, "any", timing.nsPerCell, 0.0, 0.0});
                PrintFloor("stream/" + sizeName, timing);
            }
            const std::string fetchName = "fetch/" + sizeName + "/" + field;
            if (bench::Wanted(fetchName, argc, argv)) {
                Scene& current = sceneNow();
                const Timing timing = Measure(
                    current, false, [&] { current.Restore(); }, [&] { current.Fetch(); });
                figures.push_back(Figure{"fetch", sizeName, field, timing.nsPerCell, 0.0, 0.0});
                PrintFloor(fetchName, timing);
            }
            for (std::int32_t i = 0; i < WaterKernelCount() * 4; ++i) {
                const WaterKernel& kernel = WaterKernelAt(i / 4);
                const waterbench::PassWay way = waterbench::kPassWays[i % 4];
                const std::string pass = waterbench::PassName(kernel, way);
                const std::string name = "pass/" + pass + "/" + sizeName + "/" + field;
                if (!kernel.isSupported() || !bench::Wanted(name, argc, argv)) {
                    continue;
                }
                Scene& current = sceneNow();
                const Timing timing = Measure(
                    current, true, [&] { current.Restore(); },
                    [&] { current.Pass(kernel, way.form, way.lit); });
                figures.push_back(Figure{pass, sizeName, field, timing.nsPerCell,
                                         timing.overStream, timing.overFetch});
                std::printf("%-32s %8.3f ns/cell %6.2fx stream %6.2fx fetch\n", name.c_str(),
                            timing.nsPerCell, timing.overStream, timing.overFetch);
                std::fflush(stdout);
            }
        }
    }
    waterbench::PrintRatios(figures);
    return 0;
}

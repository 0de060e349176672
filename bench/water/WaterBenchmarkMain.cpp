// Google Benchmark runner of the water pass: every kernel this CPU runs on every size and field,
// the streaming time of the same bytes, and the ratios between them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/water/WaterScenes.h"

namespace {

using waterbench::FieldKind;
using waterbench::FieldSize;
using waterbench::Figure;
using waterbench::Scene;
using Clock = std::chrono::steady_clock;

// One scene in memory at a time: the benchmarks run in the order they were registered.
Scene& SceneFor(FieldSize size, FieldKind kind) {
    static std::unique_ptr<Scene> scene;
    if (!scene || scene->Size().width != size.width || scene->Size().height != size.height ||
        scene->Kind() != kind) {
        scene.reset();
        scene = std::make_unique<Scene>(size, kind);
    }
    return *scene;
}

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

void CountCells(benchmark::State& state, const Scene& scene) {
    state.counters["ns/cell"] = benchmark::Counter(
        static_cast<double>(scene.Cells()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The seconds one call of work on the scene takes.
template <typename Work>
double Timed(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    benchmark::ClobberMemory();
    return Seconds(start, Clock::now());
}

// The floors the pass is measured against.
enum class Floor { kStream, kFetch };

// A floor alone; the fetch floor's water is put back before each run, untimed.
void FloorBody(benchmark::State& state, FieldSize size, FieldKind kind, Floor floor) {
    Scene& scene = SceneFor(size, kind);
    for (auto _ : state) {
        if (floor == Floor::kFetch) {
            scene.Restore();
            state.SetIterationTime(Timed([&] { scene.Fetch(); }));
        } else {
            state.SetIterationTime(Timed([&] { scene.Stream(); }));
        }
    }
    CountCells(state, scene);
}

// Each iteration streams the scene's bytes, runs the fetch floor on its water, puts the water
// back and times one pass; the pass's time is the iteration's, and its ratios to the stream's
// and the fetch floor's go into the counters x_stream and x_fetch.
void PassBody(benchmark::State& state, FieldSize size, FieldKind kind, const WaterKernel* kernel,
              waterbench::PassWay way) {
    Scene& scene = SceneFor(size, kind);
    double streamSeconds = 0.0;
    double fetchSeconds = 0.0;
    double passSeconds = 0.0;
    for (auto _ : state) {
        streamSeconds += Timed([&] { scene.Stream(); });
        scene.Restore();
        fetchSeconds += Timed([&] { scene.Fetch(); });
        scene.Restore();
        const double pass = Timed([&] { scene.Pass(*kernel, way.form, way.lit); });
        passSeconds += pass;
        state.SetIterationTime(pass);
    }
    CountCells(state, scene);
    state.counters["x_stream"] = passSeconds / streamSeconds;
    state.counters["x_fetch"] = passSeconds / fetchSeconds;
}

// Collects the median of each benchmark's repetitions as a figure for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void Expect(const std::string& name, const Figure& figure, std::int64_t cells) {
        expected_[name] = Expected{figure, cells};
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate ||
                run.aggregate_name != "median") {
                continue;
            }
            const auto found = expected_.find(run.run_name.function_name);
            if (found == expected_.end()) {
                continue;
            }
            Figure figure = found->second.figure;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            figure.nsPerCell = seconds * 1e9 / static_cast<double>(found->second.cells);
            const auto overStream = run.counters.find("x_stream");
            figure.overStream = overStream != run.counters.end() ? overStream->second.value : 0.0;
            const auto overFetch = run.counters.find("x_fetch");
            figure.overFetch = overFetch != run.counters.end() ? overFetch->second.value : 0.0;
            figures.push_back(figure);
        }
    }

    std::vector<Figure> figures;

  private:
    struct Expected {
        Figure figure;
        std::int64_t cells;
    };
    std::map<std::string, Expected> expected_;
};

// Every figure is the median of a few repetitions, each timed by hand.
void Configure(benchmark::internal::Benchmark* registered) {
    registered->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
}

void RegisterPass(RatioReporter& reporter, const std::string& name, const Figure& figure,
                  FieldSize size, FieldKind kind, const WaterKernel& kernel,
                  waterbench::PassWay way) {
    reporter.Expect(name, figure, std::int64_t{size.width} * size.height);
    Configure(benchmark::RegisterBenchmark(name.c_str(), PassBody, size, kind, &kernel, way));
}

void RegisterFloor(RatioReporter& reporter, const std::string& name, const Figure& figure,
                   FieldSize size, FieldKind kind, Floor floor) {
    reporter.Expect(name, figure, std::int64_t{size.width} * size.height);
    Configure(benchmark::RegisterBenchmark(name.c_str(), FloorBody, size, kind, floor));
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    for (FieldSize size : waterbench::kFieldSizes) {
        const std::string sizeName = waterbench::SizeName(size);
        RegisterFloor(reporter, "stream/" + sizeName,
                      Figure{"stream", sizeName, "any", 0.0, 0.0, 0.0}, size, FieldKind::kFlat,
                      Floor::kStream);
        for (FieldKind kind : waterbench::kFieldKinds) {
            const std::string field = waterbench::FieldName(kind);
            RegisterFloor(reporter, "fetch/" + sizeName + "/" + field,
                          Figure{"fetch", sizeName, field, 0.0, 0.0, 0.0}, size, kind,
                          Floor::kFetch);
            for (std::int32_t i = 0; i < WaterKernelCount(); ++i) {
                const WaterKernel& kernel = WaterKernelAt(i);
                for (const waterbench::PassWay& way : waterbench::kPassWays) {
                    if (kernel.isSupported()) {
                        const std::string pass = waterbench::PassName(kernel, way);
                        RegisterPass(reporter, "pass/" + pass + "/" + sizeName + "/" + field,
                                     Figure{pass, sizeName, field, 0.0, 0.0, 0.0}, size, kind,
                                     kernel, way);
                    }
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    waterbench::PrintRatios(reporter.figures);
    benchmark::Shutdown();
    return 0;
}

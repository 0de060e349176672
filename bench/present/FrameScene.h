// The frames the presentation benchmarks run: the real effects at the default settings after 200
// frames, with a 32-bit section that holds the last frame, as a running saver's. Shared by the
// host's Google Benchmark runner and the Windows build's timing runner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WorkerPool.h"
#include "raster/ConversionKernel.h"
#include "raster/FrameChanges.h"
#include "raster/XrgbRaster.h"
#include "tests/common/raster/EffectFrames.h"

namespace presentbench {

struct Size {
    std::int32_t width;
    std::int32_t height;
};
// One screen of each common size, and three 4K monitors side by side.
constexpr Size kSizes[] = {{1366, 768}, {1920, 1080}, {3840, 2160}, {11520, 2160}};
// Threads a whole frame is measured on.
constexpr std::int32_t kThreadCounts[] = {1, 2, 4, 8};
constexpr std::uint32_t kDefaultEffects = 7;
// The two ways a frame reaches the section: the RGB565 pass and the conversion, or the pass
// drawing the section itself.
constexpr const char* kFrameWays[] = {"frame+conversion", "fused frame"};

inline std::string SizeName(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

class FrameScene {
  public:
    FrameScene(Size size, WorkerPool* pool)
        : frames_(size.width, size.height, kDefaultEffects, 20261218),
          section_(static_cast<std::size_t>(frames_.fieldWidth) *
                   static_cast<std::size_t>(frames_.fieldHeight)) {
        changes_.Create(frames_.fieldHeight);
        expanded_.ExpandFrom(frames_.backgroundSurface);
        for (int frame = 0; frame < 200; ++frame) {
            Frame(true, pool);
        }
    }
    // One frame's work on the pool's threads: five drop ticks, the water pass and, with convert,
    // the conversion into the section with its changed rectangles: all that a present needs
    // before the platform's copy.
    void Frame(bool convert, WorkerPool* pool) {
        frames_.Next(pool);
        if (convert) {
            Convert(DispatchedConversionKernel(), pool);
        }
    }
    // The same frame drawn by the pass into the section itself, its notes merged into the
    // changed rectangles.
    void FusedFrame(WorkerPool* pool) {
        frames_.DropTicks();
        const XrgbTarget target{expanded_.pixels,       section_.data(), 0, 0,
                                4 * frames_.fieldWidth, changes_.Notes()};
        TheWaterField().StepAndRefractXrgb(frames_.backgroundSurface.Row(0), 0, 0,
                                           frames_.fieldWidth, frames_.fieldHeight, target, pool);
        changes_.MergeNotes(frames_.fieldHeight);
    }
    void Convert(const ConversionKernel& kernel, WorkerPool* pool = nullptr) {
        changes_.Convert(kernel, frames_.outputSurface, section_.data(), frames_.fieldWidth,
                         frames_.fieldWidth, frames_.fieldHeight, pool);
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
    bool Ready() const {
        return frames_.Ready() && !section_.empty() && expanded_.pixels != nullptr;
    }
    std::int64_t Pixels() const { return std::int64_t{frames_.fieldWidth} * frames_.fieldHeight; }
    std::int32_t Rects() const { return changes_.RectCount(); }

  private:
    rastertest::EffectFrames frames_;
    std::vector<std::uint32_t> section_;
    FrameChanges changes_;
    XrgbRaster expanded_;
    std::unique_ptr<Surface> other_;
};

}  // namespace presentbench

// The fields the water benchmarks step, shared by the Google Benchmark runner of the host and the
// timing runner of the Windows build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace waterbench {

enum class FieldKind { kFlat, kRain, kRandom };
constexpr FieldKind kFieldKinds[] = {FieldKind::kFlat, FieldKind::kRain, FieldKind::kRandom};
const char* FieldName(FieldKind kind);

struct FieldSize {
    std::int32_t width;
    std::int32_t height;
};
constexpr FieldSize kFieldSizes[] = {{1920, 1080}, {3840, 2160}};
std::string SizeName(FieldSize size);

// Cells in a block aligned to a cache line, as the field's rows would be in a tuned program.
template <typename T>
class AlignedCells {
  public:
    explicit AlignedCells(std::size_t count) : storage_(count * sizeof(T) + 64) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
        cells_ = reinterpret_cast<T*>(storage_.data() + ((64 - address % 64) % 64));
    }
    T* data() { return cells_; }
    const T* data() const { return cells_; }

  private:
    std::vector<unsigned char> storage_;
    T* cells_;
};

// One field with its background and output, and a saved state to return to before every pass,
// so that each measured pass sees the same water.
class Scene {
  public:
    Scene(FieldSize size, FieldKind kind);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    FieldSize Size() const { return size_; }
    FieldKind Kind() const { return kind_; }
    std::int64_t Cells() const { return std::int64_t{size_.width} * size_.height; }

    void Restore();
    // The pass in one form: into the RGB565 output, or into a 32-bit one with its notes; lit or
    // not.
    void Pass(const WaterKernel& kernel, PassForm form = PassForm::kRgb565, bool lit = false);
    // Reads background, current and previous and writes previous and output, 16 bytes at a time:
    // the memory traffic of a pass with no work in it.
    void Stream();
    // The stream plus one scalar fetch a cell of the background pixel that the cell's
    // displacement selects (the pass's own, from the same slopes), written to the output: the
    // floor of a pass that fetches each displaced pixel with one load.
    void Fetch();

  private:
    FieldSize size_;
    FieldKind kind_;
    std::size_t cells_;
    AlignedCells<std::int16_t> first_;
    AlignedCells<std::int16_t> second_;
    AlignedCells<std::int16_t> savedCurrent_;
    AlignedCells<std::int16_t> savedPrevious_;
    AlignedCells<std::uint16_t> background_;
    AlignedCells<std::uint16_t> output_;
    AlignedCells<std::uint32_t> xrgbBackground_;
    AlignedCells<std::uint32_t> xrgbOutput_;
    std::vector<RowChange> notes_;
    WaterField field_;
};

// The ways a kernel's pass is measured, and their names in the figures: "avx2", "avx2+xrgb",
// "avx2+lit", "avx2+xrgb+lit".
struct PassWay {
    PassForm form;
    bool lit;
};
constexpr PassWay kPassWays[] = {{PassForm::kRgb565, false},
                                 {PassForm::kXrgb, false},
                                 {PassForm::kRgb565, true},
                                 {PassForm::kXrgb, true}};
std::string PassName(const WaterKernel& kernel, PassWay way);

// One measured figure: a kernel's pass, "stream" on a size (field "any") or "fetch" on a size
// and field. A pass also carries its time over the times of the stream and of the fetch floor
// on the same scene, each measured in alternation with it, so that the ratios hold while other
// loads on the machine come and go.
struct Figure {
    std::string kernel;
    std::string size;
    std::string field;
    double nsPerCell;
    double overStream;
    double overFetch;
};

// The table of nanoseconds per cell and the ratios the targets are stated in.
void PrintRatios(const std::vector<Figure>& figures);

}  // namespace waterbench

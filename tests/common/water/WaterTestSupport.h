// Fixtures of the water tests, shared by the host and the Wine test executables.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/ConversionKernel.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace watertest {

// A field over two buffers of exactly width * height cells, so that the sanitizer sees any cell
// read or written outside them.
struct FieldFixture {
    std::vector<std::int16_t> first;
    std::vector<std::int16_t> second;
    WaterField field;

    FieldFixture(std::int32_t width, std::int32_t height)
        : first(static_cast<std::size_t>(width * height), 0x5A5A),
          second(static_cast<std::size_t>(width * height), 0x5A5A) {
        EXPECT_TRUE(field.Init(width, height, first.data(), second.data()));
    }
    FieldFixture(const FieldFixture& other) : first(other.first), second(other.second) {
        field = other.field;
        // The copy keeps which buffer is current.
        const bool swapped = other.field.current == other.second.data();
        field.current = swapped ? second.data() : first.data();
        field.previous = swapped ? first.data() : second.data();
    }
    FieldFixture& operator=(const FieldFixture&) = delete;

    std::int16_t& Current(std::int32_t column, std::int32_t row) {
        return field.current[row * field.width + column];
    }
    std::int16_t& Previous(std::int32_t column, std::int32_t row) {
        return field.previous[row * field.width + column];
    }
    std::vector<std::int16_t> CurrentCells() const {
        return std::vector<std::int16_t>(field.current, field.current + field.cellCount);
    }
    std::vector<std::int16_t> PreviousCells() const {
        return std::vector<std::int16_t>(field.previous, field.previous + field.cellCount);
    }
};

// Where a pass draws: the output pixels (of pixelBytes each: 2 for RGB565, 4 for the 32-bit
// form) that the region maps to, with a margin of sentinel bytes around the addressed span so
// that stray writes show.
struct OutputFixture {
    static constexpr std::uint8_t kSentinel = 0xC3;
    static constexpr std::int64_t kMargin = 64;

    std::int32_t outX;
    std::int32_t outY;
    std::int32_t outStride;
    std::int32_t pixelBytes;
    std::int64_t origin = 0;  // byte index of output pixel (0, 0) in bytes
    std::vector<std::uint8_t> bytes;

    // Covers every pixel that region rows y0 .. y0 + h - 1 and columns x0 .. x0 + w - 1 map to.
    OutputFixture(std::int32_t x, std::int32_t y, std::int32_t stride, std::int32_t w,
                  std::int32_t h, std::int32_t bytesPerPixel = 2)
        : outX(x), outY(y), outStride(stride), pixelBytes(bytesPerPixel) {
        const std::int64_t firstRow = std::int64_t{y} * stride;
        const std::int64_t lastRow = (std::int64_t{y} + h - 1) * stride;
        const std::int64_t low = std::min(firstRow, lastRow) + pixelBytes * std::int64_t{x};
        const std::int64_t high = std::max(firstRow, lastRow) + pixelBytes * (std::int64_t{x} + w);
        // Pixel (0, 0) keeps the alignment of its size whatever the stride.
        origin = kMargin - low + ((low - kMargin) & (pixelBytes - 1));
        bytes.assign(static_cast<std::size_t>(origin + high + kMargin), kSentinel);
    }

    std::uint16_t* Pixels() { return reinterpret_cast<std::uint16_t*>(bytes.data() + origin); }
    std::uint32_t* XrgbPixels() { return reinterpret_cast<std::uint32_t*>(bytes.data() + origin); }
    std::uint8_t* At(std::int32_t x, std::int32_t y) {
        return bytes.data() + origin + std::int64_t{y} * outStride + pixelBytes * std::int64_t{x};
    }
    std::uint16_t Pixel(std::int32_t x, std::int32_t y) const {
        std::uint16_t pixel;
        std::memcpy(&pixel, bytes.data() + origin + std::int64_t{y} * outStride + 2 * x, 2);
        return pixel;
    }
    bool Untouched(std::int32_t x, std::int32_t y) const {
        const std::uint8_t* at = bytes.data() + origin + std::int64_t{y} * outStride + 2 * x;
        return at[0] == kSentinel && at[1] == kSentinel;
    }
    bool MarginsIntact() const {
        for (std::int64_t i = 0; i < kMargin; ++i) {
            if (bytes[static_cast<std::size_t>(i)] != kSentinel ||
                bytes[bytes.size() - 1 - static_cast<std::size_t>(i)] != kSentinel) {
                return false;
            }
        }
        return true;
    }
};

// What the 32-bit form of the pass must leave: the section of the last frames as the conversion
// made it from the RGB565 output, and the conversion's notes of the last one, in output columns.
struct ConvertedFrame {
    OutputFixture section;
    std::vector<RowChange> notes;

    ConvertedFrame(std::int32_t x, std::int32_t y, std::int32_t stride, std::int32_t w,
                   std::int32_t h)
        : section(x, y, stride, w, h, 4), notes(static_cast<std::size_t>(h)) {}

    // Converts the w x h pixels of output that the region maps to over the section.
    void Convert(OutputFixture& output, std::int32_t w, std::int32_t h) {
        std::vector<std::uint16_t> source(static_cast<std::size_t>(w));
        std::vector<std::uint32_t> target(static_cast<std::size_t>(w));
        for (std::int32_t row = 0; row < h; ++row) {
            std::uint8_t* const sectionRow = section.At(section.outX, section.outY + row);
            std::memcpy(source.data(), output.At(output.outX, output.outY + row),
                        2 * source.size());
            std::memcpy(target.data(), sectionRow, 4 * target.size());
            const RowChange change =
                ReferenceConversionKernel().convertRow(source.data(), target.data(), w);
            std::memcpy(sectionRow, target.data(), 4 * target.size());
            notes[static_cast<std::size_t>(row)] =
                change.Any() ? RowChange{section.outX + change.first, section.outX + change.end}
                             : RowChange{0, 0};
        }
    }
};

// Whether two sets of notes say the same (any empty note equals any other).
inline bool SameNotes(const std::vector<RowChange>& a, const std::vector<RowChange>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const RowChange& x, const RowChange& y) {
            return x.Any() == y.Any() && (!x.Any() || (x.first == y.first && x.end == y.end));
        });
}

// A background whose every pixel differs from its neighbours', so that each displacement shows.
inline std::vector<std::uint16_t> CodedBackground(std::int32_t width, std::int32_t height) {
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint16_t>(i * 40503u + 1u);
    }
    return pixels;
}

// Heights over the whole 16-bit range, with many cells at the extremes and at half of them, so
// that saturation happens often and in every order.
inline void FillExtremeHeights(std::int16_t* cells, std::int32_t count, std::mt19937& random) {
    constexpr std::int16_t kSpecial[] = {32767, -32768, -32767, 16384, -16384, 0, 1, -1};
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> special(0, 7);
    std::uniform_int_distribution<int> any(-32768, 32767);
    for (std::int32_t i = 0; i < count; ++i) {
        cells[i] =
            static_cast<std::int16_t>(kind(random) == 0 ? any(random) : kSpecial[special(random)]);
    }
}

// The kernels this CPU runs, the reference first.
inline std::vector<std::string> SupportedKernelNames() {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < WaterKernelCount(); ++i) {
        if (WaterKernelAt(i).isSupported()) {
            names.push_back(WaterKernelAt(i).name);
        }
    }
    return names;
}

inline const WaterKernel& KernelNamed(const std::string& name) {
    const WaterKernel* kernel = FindWaterKernel(name.c_str());
    if (kernel == nullptr) {
        ADD_FAILURE() << "no kernel " << name;
        return ReferenceWaterKernel();
    }
    return *kernel;
}

// Tests that every kernel must pass, run once per kernel.
class EveryKernel : public testing::TestWithParam<std::string> {
  protected:
    const WaterKernel& Kernel() const { return KernelNamed(GetParam()); }
    // The whole field drawn at (0, 0) with the field's own stride, as the session draws it.
    bool Step(FieldFixture& water, const std::vector<std::uint16_t>& background,
              OutputFixture& output) const {
        return water.field.StepAndRefractWith(Kernel(), background.data(), 0, 0, water.field.width,
                                              water.field.height, output.Pixels(), output.outX,
                                              output.outY, output.outStride);
    }
};

inline std::string KernelTestName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// The heights of the process's field, to run one step of it twice.
struct HeightsSnapshot {
    WaterField field = TheWaterField();
    std::vector<std::int16_t> current{field.current, field.current + field.cellCount};
    std::vector<std::int16_t> previous{field.previous, field.previous + field.cellCount};

    void Restore() const {
        TheWaterField() = field;
        std::copy(current.begin(), current.end(), field.current);
        std::copy(previous.begin(), previous.end(), field.previous);
    }
    // Whether the field's heights are these.
    bool SameAsField() const {
        return std::equal(current.begin(), current.end(), TheWaterField().current) &&
               std::equal(previous.begin(), previous.end(), TheWaterField().previous);
    }
};

}  // namespace watertest

#define WATER_EVERY_KERNEL(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, testing::ValuesIn(watertest::SupportedKernelNames()), \
                             watertest::KernelTestName)

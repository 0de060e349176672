/*
 * Builds repeatable water fields, runs the pass and two cheaper floors over them, and prints how
 * the measured times compare. The Scene constructor fills the picture and the water from a fixed
 * generator, then saves both height buffers. Stream, Fetch and Pass all work on the live water and
 * change it, so a caller that wants equal starting conditions calls Restore before each run.
 * PrintRatios works only on the figures handed to it and finds them by name, so the strings made
 * by SizeName, FieldName and PassName serve as lookup keys as well as labels.
 */
#include "bench/water/WaterScenes.h"

#include <cstdio>
#include <cstring>

#include "water/SweepSpan.h"
#include "water/WaterArithmetic.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>

#include "platform/SimdAttributes.h"
#endif

namespace waterbench {

namespace {

// A small generator of 0 to 32767, so that every run and both builds rain alike.
class Draws {
  public:
    // A linear congruential step in unsigned arithmetic, where overflow wraps by definition. Bits
    // 16 to 30 are returned: from the seed 12345 the state becomes 2644521496, whose upper half
    // 40352 loses its top bit and gives 7584.
    std::int32_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
    }

  private:
    // The seed is fixed and each Scene makes its own generator, so a scene's content doesn't
    // depend on which scenes were built before it.
    std::uint32_t state_ = 12345;
};

#if defined(__i386__) || defined(__x86_64__)
// Reads the picture and both height buffers and writes the older heights and the output, eight
// cells a step. The loads and stores are aligned, so all four pointers need 16-byte alignment, and
// cells must be a multiple of 8 or the last step runs past the end.
__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void StreamCells(
    const std::uint16_t* background, const std::int16_t* current, std::int16_t* previous,
    std::uint16_t* output, std::size_t cells) {
    for (std::size_t i = 0; i < cells; i += 8) {
        const __m128i picture = _mm_load_si128(reinterpret_cast<const __m128i*>(background + i));
        const __m128i now = _mm_load_si128(reinterpret_cast<const __m128i*>(current + i));
        const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(previous + i));
        _mm_store_si128(reinterpret_cast<__m128i*>(previous + i), _mm_adds_epi16(now, before));
        _mm_store_si128(reinterpret_cast<__m128i*>(output + i), picture);
    }
}

// The stream plus one scalar fetch a cell from the background pixel its slopes select, by the
// pass's own displacement (dy rows and floor(dx / 2) pixels, the cell's own pixel where that
// leaves the buffer): the memory traffic and the fetch, without the heights' arithmetic, the
// still-water test or light. Rows 1 to height - 2, as the pass sweeps them.
__attribute__((target("sse2"))) TARNWICK_KERNEL_ENTRY void FetchCells(
    const std::uint16_t* background, const std::int16_t* current, std::int16_t* previous,
    std::uint16_t* output, std::int32_t width, std::int32_t cells, std::int32_t refraction) {
    // The variable shift takes its count from the low bits of a register, not from an integer.
    const __m128i shift = _mm_cvtsi32_si128(refraction);
    // Each 32-bit lane holds width in its low word and 1 in its high word, so multiplying and
    // adding a (dy, halfDx) pair yields dy * width + halfDx in one instruction. With width 1024,
    // dy -2 and halfDx 3 that is -2045. The width has to fit a signed 16-bit word.
    const __m128i rowAndPixel = _mm_set1_epi32((1 << 16) | width);
    // SSE2 compares 32-bit lanes only as signed numbers. Flipping the top bit on both sides turns
    // that into an unsigned comparison, so one test catches both ends: cell 1030 with step -2045
    // lands at -1015, which as unsigned is far above cells.
    const __m128i biasedCount = _mm_set1_epi32(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(cells) ^ 0x80000000u));
    alignas(16) std::int32_t offset[8];
    // The first and last rows are left out because each cell reads the rows above and below it.
    // Aligned access at q and at q plus or minus width requires a width that is a multiple of 8.
    for (std::int32_t q = width; q < cells - width; q += 8) {
        // As the pass asks for the rows its displacements reach before it gets there.
        if ((q & 31) < 8 && q + water::kFetchAheadRows * width < cells) {
            // One request for every 32 cells, which are 64 bytes of picture, the usual cache line.
            // The other condition keeps the address inside the picture near the bottom.
            _mm_prefetch(reinterpret_cast<const char*>(background + q + water::kFetchAheadRows *
                                                                        width),
                         _MM_HINT_T0);
        }
        const __m128i up = _mm_load_si128(reinterpret_cast<const __m128i*>(current + q - width));
        const __m128i down = _mm_load_si128(reinterpret_cast<const __m128i*>(current + q + width));
        // The side neighbours lie one cell off the aligned position, hence the unaligned loads. At
        // a row's first or last cell they come from the adjoining row.
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + q - 1));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + q + 1));
        const __m128i dy = _mm_sra_epi16(_mm_subs_epi16(up, down), shift);
        // Arithmetic shifts round down, so a dx of -3 becomes -2, not -1.
        const __m128i halfDx = _mm_srai_epi16(_mm_sra_epi16(_mm_subs_epi16(left, right), shift), 1);
        const __m128i biased = _mm_add_epi32(
            _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(q) ^ 0x80000000u)),
            _mm_set_epi32(3, 2, 1, 0));
        // The 16-bit slopes widen to 32-bit steps, so eight cells need two rounds: the low halves
        // give cells 0 to 3, the high halves cells 4 to 7.
        for (int half = 0; half < 2; ++half) {
            const __m128i pair =
                half == 0 ? _mm_unpacklo_epi16(dy, halfDx) : _mm_unpackhi_epi16(dy, halfDx);
            const __m128i step = _mm_madd_epi16(pair, rowAndPixel);
            const __m128i own = _mm_add_epi32(biased, _mm_set1_epi32(4 * half));
            // The mask is all ones where the target lies below cells. Elsewhere it clears the step
            // to 0, which makes the cell fetch its own pixel without a branch.
            const __m128i inside = _mm_cmpgt_epi32(biasedCount, _mm_add_epi32(own, step));
            _mm_store_si128(reinterpret_cast<__m128i*>(offset + 4 * half),
                            _mm_and_si128(step, inside));
        }
        const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(previous + q));
        _mm_store_si128(reinterpret_cast<__m128i*>(previous + q), _mm_adds_epi16(up, before));
        // The empty asm claims to read and change offset, so the compiler has to store the steps
        // and load them again for the scalar fetches.
        asm("" : "+m"(offset));
        for (int k = 0; k < 8; ++k) {
            output[q + k] = background[q + k + offset[k]];
        }
    }
}
#else
// The portable form takes any cell count and any alignment.
void StreamCells(const std::uint16_t* background, const std::int16_t* current,
                 std::int16_t* previous, std::uint16_t* output, std::size_t cells) {
    for (std::size_t i = 0; i < cells; ++i) {
        previous[i] = static_cast<std::int16_t>(current[i] + previous[i]);
        output[i] = background[i];
    }
}

// The same displacement, one cell at a time.
void FetchCells(const std::uint16_t* background, const std::int16_t* current,
                std::int16_t* previous, std::uint16_t* output, std::int32_t width,
                std::int32_t cells, std::int32_t refraction) {
    for (std::int32_t q = width; q < cells - width; ++q) {
        const auto slope = [&](std::int16_t a, std::int16_t b) {
            return static_cast<std::int32_t>(water::SubSat(a, b)) >> refraction;
        };
        // The position is computed in 64 bits, so a steep slope times the width can't overflow
        // before the range test. With width 1024, q 1030 and slopes -2 and 7, the source is 1030 -
        // 2048 + 3 = -1015, and the cell keeps its own pixel.
        const std::int64_t source = q + std::int64_t{slope(current[q - width], current[q + width])} *
                                            width + (slope(current[q - 1], current[q + 1]) >> 1);
        output[q] = background[source >= 0 && source < cells ? source : q];
        previous[q] = static_cast<std::int16_t>(current[q - width] + previous[q]);
    }
}
#endif

}  // namespace

const char* FieldName(FieldKind kind) {
    switch (kind) {
        case FieldKind::kFlat:
            return "flat";
        case FieldKind::kRain:
            return "rain";
        case FieldKind::kRandom:
            return "random";
    }
    return "?";
}

std::string SizeName(FieldSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Members are initialised in the order the class declares them, so cells_ has to be declared ahead
// of the buffers sized by it.
Scene::Scene(FieldSize size, FieldKind kind)
    : size_(size),
      kind_(kind),
      cells_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)),
      first_(cells_),
      second_(cells_),
      savedCurrent_(cells_),
      savedPrevious_(cells_),
      background_(cells_),
      output_(cells_),
      xrgbBackground_(cells_),
      xrgbOutput_(cells_),
      notes_(static_cast<std::size_t>(size.height)) {
    // The picture is drawn before any water, so scenes of one size share the same picture whatever
    // their kind.
    Draws draws;
    for (std::size_t i = 0; i < cells_; ++i) {
        // A draw has 15 bits; doubling it and adding one bit of another covers all 16, up to 32767
        // * 2 + 1 = 65535.
        background_.data()[i] = static_cast<std::uint16_t>(draws.Next() * 2 + (draws.Next() & 1));
        xrgbBackground_.data()[i] = XrgbFromRgb565(background_.data()[i]);
        xrgbOutput_.data()[i] = 0;
    }
    field_.Init(size.width, size.height, first_.data(), second_.data());
    field_.SetDampingShift(4);
    field_.SetRefractionShift(4);
    if (kind == FieldKind::kRain) {
        // 200 frames at the default settings: 15 drops of radius 2 and weight 1536 per frame.
        for (std::int32_t frame = 0; frame < 200; ++frame) {
            for (std::int32_t drop = 0; drop < 15; ++drop) {
                const std::int32_t x = draws.Next() % size.width;
                const std::int32_t y = draws.Next() % size.height;
                field_.StampDrop(x, y, 2, 1536);
            }
            Pass(DispatchedWaterKernel());
        }
    } else if (kind == FieldKind::kRandom) {
        // Rows 0 and height - 1 stay flat, as they always are.
        const std::size_t width = static_cast<std::size_t>(size.width);
        // Heights become even numbers from -32768 to 32766, nearly the full range of 16 bits.
        for (std::size_t i = width; i < cells_ - width; ++i) {
            field_.current[i] = static_cast<std::int16_t>(draws.Next() * 2 - 32768);
            field_.previous[i] = static_cast<std::int16_t>(draws.Next() * 2 - 32768);
        }
    }
    // Copied through the field's pointers, not from first_ and second_, so the save is right
    // whichever buffer is current after the rain. The factor 2 is the size of a height in bytes.
    std::memcpy(savedCurrent_.data(), field_.current, cells_ * 2);
    std::memcpy(savedPrevious_.data(), field_.previous, cells_ * 2);
}

// The pointers are reset before the copy, so each run starts with the same buffer in the same
// role, whatever the runs before it left.
void Scene::Restore() {
    field_.current = first_.data();
    field_.previous = second_.data();
    std::memcpy(field_.current, savedCurrent_.data(), cells_ * 2);
    std::memcpy(field_.previous, savedPrevious_.data(), cells_ * 2);
}

void Scene::Pass(const WaterKernel& kernel, PassForm form, bool lit) {
    // The light setting stays in the field, so it is set on each call; otherwise a lit pass would
    // light the next unlit one.
    field_.SetLightOnWater(lit);
    if (form == PassForm::kXrgb) {
        // The row length is in bytes: four for each 32-bit pixel here, two for each 16-bit one in
        // the call below.
        const XrgbTarget target{xrgbBackground_.data(), xrgbOutput_.data(), 0, 0,
                                4 * size_.width,        notes_.data()};
        field_.StepAndRefractXrgbWith(kernel, background_.data(), 0, 0, size_.width, size_.height,
                                      target);
        return;
    }
    field_.StepAndRefractWith(kernel, background_.data(), 0, 0, size_.width, size_.height,
                              output_.data(), 0, 0, 2 * size_.width);
}

// The order of the suffixes matters: PrintRatios puts "+xrgb" before "+lit" when it looks up a lit
// pass, as in "reference+xrgb+lit".
std::string PassName(const WaterKernel& kernel, PassWay way) {
    return std::string(kernel.name) + (way.form == PassForm::kXrgb ? "+xrgb" : "") +
           (way.lit ? "+lit" : "");
}

void Scene::Stream() {
    StreamCells(background_.data(), field_.current, field_.previous, output_.data(), cells_);
}

void Scene::Fetch() {
    FetchCells(background_.data(), field_.current, field_.previous, output_.data(), size_.width,
               static_cast<std::int32_t>(cells_), water::LaneShiftCount(field_.refractionShift));
}

void PrintRatios(const std::vector<Figure>& figures) {
    // Returns the first figure that matches all three names, or null when that benchmark was
    // filtered out or not registered. Callers test for null before they print.
    auto find = [&](const std::string& kernel, const std::string& size,
                    const std::string& field) -> const Figure* {
        for (const Figure& f : figures) {
            if (f.kernel == kernel && f.size == size && f.field == field) {
                return &f;
            }
        }
        return nullptr;
    };
    const std::string dispatched = DispatchedWaterKernel().name;
    std::printf(
        "\nWater pass, ns per cell (dispatched kernel: %s); x stream, x fetch: the pass's time "
        "over the time to stream its bytes and over the fetch floor's (the stream plus one "
        "scalar displaced fetch a cell), each measured in alternation with it\n",
        dispatched.c_str());
    std::printf("%-10s %-7s %-14s %9s %9s %9s %11s\n", "size", "field", "kernel", "ns/cell",
                "x stream", "x fetch", "ref/kernel");
    for (FieldSize size : kFieldSizes) {
        const std::string sizeName = SizeName(size);
        // Streaming doesn't depend on the heights, so it is looked up once per size under the
        // field name "any".
        if (const Figure* stream = find("stream", sizeName, "any")) {
            std::printf("%-10s %-7s %-10s %9.3f\n", sizeName.c_str(), "any", "stream",
                        stream->nsPerCell);
        }
        for (FieldKind kind : kFieldKinds) {
            const Figure* reference = find("reference", sizeName, FieldName(kind));
            if (const Figure* fetch = find("fetch", sizeName, FieldName(kind))) {
                std::printf("%-10s %-7s %-14s %9.3f\n", sizeName.c_str(), FieldName(kind), "fetch",
                            fetch->nsPerCell);
            }
            // One loop over kernels and ways together, which relies on kPassWays having four
            // entries: i = 6 is kernel 1 with way 2.
            for (std::int32_t i = 0; i < WaterKernelCount() * 4; ++i) {
                const std::string name = PassName(WaterKernelAt(i / 4), kPassWays[i % 4]);
                if (const Figure* f = find(name, sizeName, FieldName(kind))) {
                    std::printf("%-10s %-7s %-14s %9.3f %9.2f %9.2f %11.2f\n", sizeName.c_str(),
                                FieldName(kind), f->kernel.c_str(), f->nsPerCell, f->overStream,
                                f->overFetch,
                                reference != nullptr ? reference->nsPerCell / f->nsPerCell : 0.0);
                }
            }
        }
    }
    std::printf("\nTargets for the dispatched kernel (%s):\n", dispatched.c_str());
    for (FieldSize size : kFieldSizes) {
        const std::string sizeName = SizeName(size);
        // The bare kernel name stands for the unlit pass into the 16-bit output, so the targets
        // below judge that form.
        const Figure* flat = find(dispatched, sizeName, "flat");
        const Figure* rain = find(dispatched, sizeName, "rain");
        // Light on the water, in each form, over the unlit pass of that form.
        for (const char* form : {"", "+xrgb"}) {
            const Figure* unlit = find(dispatched + form, sizeName, "rain");
            const Figure* lit = find(dispatched + form + "+lit", sizeName, "rain");
            if (unlit != nullptr && lit != nullptr) {
                // For example, 0.60 ns lit over 0.50 ns unlit is 1.2 and meets the bound of 1.3.
                const double ratio = lit->nsPerCell / unlit->nsPerCell;
                std::printf("%-10s rain, lit%s %.2fx unlit (<= 1.3: %s)\n", sizeName.c_str(), form,
                            ratio, ratio <= 1.3 ? "met" : "MISSED");
            }
        }
        if (rain != nullptr) {
            std::printf("%-10s rain %.2fx the fetch floor (<= 1.3: %s)\n", sizeName.c_str(),
                        rain->overFetch, rain->overFetch <= 1.3 ? "met" : "MISSED");
        }
        const Figure* reference = find("reference", sizeName, "rain");
        // This summary needs all three figures. The lines above it need fewer, so they may already
        // be printed for a size reported here as not measured.
        if (flat == nullptr || rain == nullptr || reference == nullptr) {
            std::printf("%-10s not measured\n", sizeName.c_str());
            continue;
        }
        // A ratio of times on the same rain field: 4.0 ns for the reference over 0.5 ns is 8 times
        // faster, which meets the bound of 7.
        const double speedUp = reference->nsPerCell / rain->nsPerCell;
        std::printf(
            "%-10s flat %.2fx stream (<= 1.5: %s); rain %.2fx stream (<= 4: %s), "
            "%.1fx faster than the reference (>= 7: %s)\n",
            sizeName.c_str(), flat->overStream, flat->overStream <= 1.5 ? "met" : "MISSED",
            rain->overStream, rain->overStream <= 4.0 ? "met" : "MISSED", speedUp,
            speedUp >= 7.0 ? "met" : "MISSED");
    }
}

}  // namespace waterbench

// Every kernel against the reference, bit for bit: both buffers and every output byte, over
// several steps with drops stamped between them; and every kernel's 32-bit form against the
// reference's RGB565 output converted as the presenter converts it, section and notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/WorkerPool.h"
#include "raster/XrgbRaster.h"
#include "tests/common/raster/EffectFrames.h"
#include "tests/common/water/WaterTestSupport.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace {

using watertest::FieldFixture;
using watertest::OutputFixture;

// The reference among them: its RGB565 form meets itself, its 32-bit form the conversion.
using KernelExactness = watertest::EveryKernel;
// The alias gives these tests a suite name of their own without a new fixture class. A suite of
// TEST_P tests has to be instantiated under its own name, so each alias in these tests is followed
// by its own use of the macro.
WATER_EVERY_KERNEL(KernelExactness);

// The light's shift of a scene that leaves it as SetRefractionShift sets it, the refraction's.
constexpr std::int32_t kRefractionsShift = INT32_MIN;

struct Scene {
    std::int32_t width, height;
    std::int32_t dampingShift, refractionShift;
    std::int32_t x0, y0, w, h;
    std::int32_t outX, outY, outStride;
    std::int32_t lightShift = kRefractionsShift;
};

std::string Describe(const Scene& s) {
    return testing::PrintToString(
        std::vector<std::int32_t>{s.width, s.height, s.dampingShift, s.refractionShift, s.x0, s.y0,
                                  s.w, s.h, s.outX, s.outY, s.outStride, s.lightShift});
}

void SetShifts(WaterField& field, const Scene& s) {
    field.SetDampingShift(s.dampingShift);
    field.SetRefractionShift(s.refractionShift);
    if (s.lightShift != kRefractionsShift) {
        field.SetLightShift(s.lightShift);
    }
}

// The scene with the light's own shift.
Scene WithLightShift(Scene s, std::int32_t lightShift) {
    s.lightShift = lightShift;
    return s;
}

enum class Heights { kExtreme, kModerate, kRain };

// Fills both buffers, because a step reads the previous heights as well as the current ones. kRain
// draws nothing from random, so the caller's background then starts at the generator's first
// value.
void FillHeights(FieldFixture& water, Heights heights, std::mt19937& random) {
    if (heights == Heights::kExtreme) {
        watertest::FillExtremeHeights(water.field.current, water.field.cellCount, random);
        watertest::FillExtremeHeights(water.field.previous, water.field.cellCount, random);
        return;
    }
    if (heights == Heights::kModerate) {
        // The cells of the two buffers are drawn in turn from one generator. The range fits 16
        // bits, so the cast loses nothing.
        std::uniform_int_distribution<int> height(-3000, 3000);
        for (std::int32_t i = 0; i < water.field.cellCount; ++i) {
            water.field.current[i] = static_cast<std::int16_t>(height(random));
            water.field.previous[i] = static_cast<std::int16_t>(height(random));
        }
    }
    // kRain: flat water that the drops between steps stir up.
}

// The generator is local and seeded by the caller, so calls with the same seed are meant to stamp
// the same drops into each fixture.
void StampRain(FieldFixture& water, std::uint32_t seed, std::int32_t drops) {
    std::mt19937 random(seed);
    // Centres reach two cells beyond each edge, from -2 to width + 1, so that drops cut off by the
    // border are stamped too. The weights likewise go past what a 16-bit height holds.
    std::uniform_int_distribution<int> column(-2, water.field.width + 1);
    std::uniform_int_distribution<int> row(-2, water.field.height + 1);
    std::uniform_int_distribution<int> radius(1, 7);
    std::uniform_int_distribution<int> weight(-40000, 40000);
    for (std::int32_t i = 0; i < drops; ++i) {
        water.field.StampDrop(column(random), row(random), radius(random), weight(random));
    }
}

// Gives the 32-bit form its background, pixel for pixel the same picture as the 16-bit one.
std::vector<std::uint32_t> Expanded(const std::vector<std::uint16_t>& pixels) {
    std::vector<std::uint32_t> expanded(pixels.size());
    std::transform(pixels.begin(), pixels.end(), expanded.begin(), XrgbFromRgb565);
    return expanded;
}

// The light of a scene: 0 unlit, otherwise lit at that strength, the stored ones 1 to 5 and
// others, which act as the default.
constexpr std::int32_t kUnlit = 0;
constexpr std::int32_t kLights[] = {1, 2, 3, 4, 5, 9, -1};
constexpr std::int32_t kLightCount = sizeof kLights / sizeof kLights[0];

// A light for a case number: every strength in turn.
std::int32_t LightFor(std::uint32_t number) {
    return kLights[number % kLightCount];
}

// Runs the scene with the reference and with the kernel in both forms, lit or not (on the pool's
// threads, when given) for a few steps, stamping the same drops into each between steps, and
// compares everything after each step. The 32-bit form draws with twice the scene's stride, and
// refuses rows that overlap.
void ExpectSameAsReference(const WaterKernel& kernel, const Scene& s, Heights heights,
                           std::uint32_t seed, std::int32_t steps, WorkerPool* pool = nullptr,
                           std::int32_t light = kUnlit) {
    SCOPED_TRACE(Describe(s) + (light != kUnlit ? " lit at " + std::to_string(light) : ""));
    std::mt19937 random(seed);
    FieldFixture reference(s.width, s.height);
    SetShifts(reference.field, s);
    reference.field.SetLightOnWater(light != kUnlit);
    reference.field.SetLightStrength(light);
    FillHeights(reference, heights, random);
    FieldFixture tested(reference);
    std::vector<std::uint16_t> background(static_cast<std::size_t>(s.width * s.height));
    for (std::uint16_t& pixel : background) {
        pixel = static_cast<std::uint16_t>(random());
    }
    OutputFixture referenceOutput(s.outX, s.outY, s.outStride, s.w, s.h);
    OutputFixture testedOutput(s.outX, s.outY, s.outStride, s.w, s.h);
    const std::int32_t drops = std::max(4, s.width * s.height / 2000);

    FieldFixture fused(reference);
    const std::vector<std::uint32_t> xrgbBackground = Expanded(background);
    OutputFixture fusedOutput(s.outX, s.outY, 2 * s.outStride, s.w, s.h, 4);
    watertest::ConvertedFrame converted(s.outX, s.outY, 2 * s.outStride, s.w, s.h);
    // Notes that say something, so that each one the pass leaves unwritten shows.
    std::vector<RowChange> notes(static_cast<std::size_t>(s.h), RowChange{3, 900});
    const XrgbTarget target{
        xrgbBackground.data(), fusedOutput.XrgbPixels(), s.outX, s.outY, 2 * s.outStride,
        notes.data()};
    const bool rowsOverlap = s.h > 1 && std::abs(s.outStride) < 2 * s.w;

    for (std::int32_t step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(reference.field.StepAndRefractWith(
            ReferenceWaterKernel(), background.data(), s.x0, s.y0, s.w, s.h,
            referenceOutput.Pixels(), s.outX, s.outY, s.outStride));
        ASSERT_TRUE(tested.field.StepAndRefractWith(kernel, background.data(), s.x0, s.y0, s.w, s.h,
                                                    testedOutput.Pixels(), s.outX, s.outY,
                                                    s.outStride, pool));
        ASSERT_EQ(reference.field.current == reference.first.data(),
                  tested.field.current == tested.first.data());
        ASSERT_TRUE(reference.CurrentCells() == tested.CurrentCells()) << "current differs";
        ASSERT_TRUE(reference.PreviousCells() == tested.PreviousCells()) << "previous differs";
        ASSERT_TRUE(referenceOutput.bytes == testedOutput.bytes) << "output differs";
        ASSERT_TRUE(referenceOutput.MarginsIntact());

        const bool drawn = fused.field.StepAndRefractXrgbWith(kernel, background.data(), s.x0, s.y0,
                                                              s.w, s.h, target, pool);
        ASSERT_EQ(drawn, !rowsOverlap);
        if (drawn) {
            converted.Convert(referenceOutput, s.w, s.h);
            ASSERT_TRUE(reference.CurrentCells() == fused.CurrentCells()) << "32-bit: current";
            ASSERT_TRUE(reference.PreviousCells() == fused.PreviousCells()) << "32-bit: previous";
            ASSERT_TRUE(converted.section.bytes == fusedOutput.bytes) << "32-bit output differs";
            ASSERT_TRUE(watertest::SameNotes(converted.notes, notes)) << "notes differ";
        } else {
            ASSERT_TRUE(std::all_of(fusedOutput.bytes.begin(), fusedOutput.bytes.end(),
                                    [](std::uint8_t b) { return b == OutputFixture::kSentinel; }));
        }

        const std::uint32_t dropSeed = seed * 31u + static_cast<std::uint32_t>(step);
        StampRain(reference, dropSeed, drops);
        StampRain(tested, dropSeed, drops);
        StampRain(fused, dropSeed, drops);
    }
}

// A field of up to 4 * mostGroups columns and 3 to mostRows rows with random shifts, and a random
// region of it drawn at a random offset; the stride is the caller's.
Scene RandomRegion(std::mt19937& random, std::int32_t mostGroups, std::int32_t mostRows) {
    std::uniform_int_distribution<int> shift(-1, 20);
    const std::int32_t width = 4 * std::uniform_int_distribution<int>(1, mostGroups)(random);
    const std::int32_t height = std::uniform_int_distribution<int>(3, mostRows)(random);
    Scene s{width, height, shift(random), shift(random), 0, 0, 0, 0, 0, 0, 0};
    // Half the regions with a light of their own shift.
    const std::int32_t lightShift = shift(random);
    s.lightShift = (random() & 1) != 0 ? lightShift : kRefractionsShift;
    s.w = 4 * std::uniform_int_distribution<int>(1, width / 4)(random);
    s.x0 = std::uniform_int_distribution<int>(0, width - s.w)(random);
    s.h = std::uniform_int_distribution<int>(1, height)(random);
    s.y0 = std::uniform_int_distribution<int>(0, height - s.h)(random);
    s.outX = std::uniform_int_distribution<int>(-5, 40)(random);
    s.outY = std::uniform_int_distribution<int>(-3, 30)(random);
    return s;
}

// Rows follow each other without a gap: 2 * width bytes, or 80 for a field 40 wide.
Scene WholeField(std::int32_t width, std::int32_t height, std::int32_t damping,
                 std::int32_t refraction) {
    return Scene{width, height, damping, refraction, 0, 0, width, height, 0, 0, 2 * width};
}

TEST_P(KernelExactness, SmallFieldsOfEveryWidthAndHeight) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> shift(-1, 20);
    std::uint32_t seed = 1;
    for (std::int32_t width = 4; width <= 64; width += 4) {
        for (std::int32_t height : {3, 4, 5, 6, 9, 17}) {
            for (Heights heights : {Heights::kExtreme, Heights::kModerate, Heights::kRain}) {
                for (std::int32_t light : {kUnlit, LightFor(seed)}) {
                    const Scene scene = WholeField(width, height, shift(random), shift(random));
                    const std::int32_t lightShift = shift(random);
                    ++seed;
                    ExpectSameAsReference(
                        Kernel(), (seed & 2) != 0 ? WithLightShift(scene, lightShift) : scene,
                        heights, seed, 3, nullptr, light);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

TEST_P(KernelExactness, EveryPairOfShiftCountsFromMinusOneTo20) {
    std::uint32_t seed = 1000;
    for (std::int32_t damping = -1; damping <= 20; ++damping) {
        for (std::int32_t refraction = -1; refraction <= 20; ++refraction) {
            ++seed;
            ExpectSameAsReference(Kernel(), WholeField(40, 7, damping, refraction),
                                  (seed & 1) != 0 ? Heights::kExtreme : Heights::kModerate, seed, 2,
                                  nullptr, (seed & 2) != 0 ? LightFor(seed / 4) : kUnlit);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Lit, the light's shift against the refraction's: the light reads its slopes and curvature by
// its own, the displacement by the refraction's, and the still test of the SIMD kernels holds
// for every pair (a light far more sensitive than the displacement as well).
TEST_P(KernelExactness, EveryPairOfLightAndRefractionShiftsFromMinusOneTo20) {
    std::uint32_t seed = 3000;
    for (std::int32_t refraction = -1; refraction <= 20; ++refraction) {
        for (std::int32_t lightShift = -1; lightShift <= 20; ++lightShift) {
            ++seed;
            ExpectSameAsReference(Kernel(),
                                  WithLightShift(WholeField(40, 7, 4, refraction), lightShift),
                                  (seed & 1) != 0 ? Heights::kExtreme : Heights::kModerate, seed, 2,
                                  nullptr, LightFor(seed / 2));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_P(KernelExactness, RealScreenSizesUnderRain) {
    struct Case {
        Scene scene;
        Heights heights;
        std::int32_t steps;
        std::int32_t light;
    };
    for (const Case& c :
         {Case{WholeField(1368, 768, 4, 4), Heights::kRain, 6, kUnlit},
          Case{WholeField(1368, 768, 5, 3), Heights::kModerate, 1, 3},
          Case{WholeField(1920, 1080, 4, 4), Heights::kRain, 6, kUnlit},
          Case{WholeField(1920, 1080, 4, 4), Heights::kRain, 4, 3},
          Case{WholeField(1920, 1080, 4, 4), Heights::kRain, 3, 5},
          Case{WholeField(1920, 1080, 8, 2), Heights::kExtreme, 1, kUnlit},
          Case{WholeField(1920, 1080, 8, 2), Heights::kModerate, 1, 1},
          // Half detail's field at 1920 x 1080 and its shifts.
          Case{WithLightShift(WholeField(960, 540, 4, 6), 4), Heights::kRain, 6, 3},
          Case{WithLightShift(WholeField(960, 540, 4, 6), 4), Heights::kModerate, 1, 5}}) {
        ExpectSameAsReference(Kernel(), c.scene, c.heights, 77, c.steps, nullptr, c.light);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_P(KernelExactness, RegionsWithinTheFieldDrawnAtOffsetsAndStrides) {
    std::mt19937 random(23);
    const std::int32_t extraStrides[] = {0, 2, 3, 8, 40, 1000};
    for (std::int32_t trial = 0; trial < 400; ++trial) {
        Scene s = RandomRegion(random, 24, 20);
        const std::int32_t width = s.width;
        const std::int32_t extra = extraStrides[trial % 6];
        switch (trial % 5) {
            case 0:  // bottom-up rows
                s.outStride = -(2 * width + extra);
                break;
            case 1:  // rows that overlap, where only the order of every write decides
                s.outStride = std::uniform_int_distribution<int>(-2 * s.w + 1, 2 * s.w - 1)(random);
                break;
            default:
                s.outStride = 2 * width + extra;
                break;
        }
        const Heights heights = trial % 3 == 0 ? Heights::kExtreme : Heights::kModerate;
        ExpectSameAsReference(
            Kernel(), s, heights, static_cast<std::uint32_t>(5000 + trial), 3, nullptr,
            trial / 2 % 2 != 0 ? LightFor(static_cast<std::uint32_t>(trial / 4)) : kUnlit);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Every kernel, its rows split among 1 to 8 threads, against the reference on one: the same
// heights and output byte for byte, at odd sizes, over regions, offsets and strides (rows that
// overlap run whole).
using BandedPass = watertest::EveryKernel;
WATER_EVERY_KERNEL(BandedPass);

TEST_P(BandedPass, OneToEightThreadsGiveTheSingleThreadResult) {
    std::mt19937 random(41);
    for (std::int32_t threads = 1; threads <= kMostPoolThreads; ++threads) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkerPool pool;
        ASSERT_TRUE(pool.Start(threads));
        ASSERT_EQ(pool.Threads(), threads);
        // Fewer rows than threads, a band of each row, bands of a row or two, then many rows.
        for (const Scene& scene :
             {WholeField(4, 3, 4, 4), WholeField(8, 5, 4, 4), WholeField(12, 7, 5, 3),
              WholeField(20, 9, 0, 15), WholeField(44, 13, 4, 4), WholeField(36, 17, 20, -1),
              WholeField(1368, 101, 4, 4), WithLightShift(WholeField(28, 11, 4, 6), 4),
              WithLightShift(WholeField(684, 51, 4, 6), 4)}) {
            ExpectSameAsReference(
                Kernel(), scene, scene.width > 100 ? Heights::kRain : Heights::kExtreme,
                static_cast<std::uint32_t>(threads * 100 + scene.height), 4, &pool,
                (scene.height + threads) % 2 != 0
                    ? LightFor(static_cast<std::uint32_t>(scene.width + threads))
                    : kUnlit);
            if (HasFatalFailure()) {
                return;
            }
        }
        for (std::int32_t trial = 0; trial < 40; ++trial) {
            Scene s = RandomRegion(random, 16, 31);
            const std::int32_t width = s.width;
            const std::int32_t extra = std::uniform_int_distribution<int>(0, 9)(random);
            s.outStride = trial % 4 == 0   ? -(2 * width + extra)
                          : trial % 4 == 1 ? 2 * s.w - 2 - extra
                                           : 2 * width + extra;
            ExpectSameAsReference(
                Kernel(), s, trial % 2 == 0 ? Heights::kExtreme : Heights::kModerate,
                static_cast<std::uint32_t>(9000 + 50 * threads + trial), 3, &pool,
                trial / 2 % 2 != 0 ? LightFor(static_cast<std::uint32_t>(trial)) : kUnlit);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Bands depend on nothing but current and the background: run one by one in any order, they
// give the whole pass.
TEST_P(BandedPass, BandsRunInAnyOrderGiveTheWholePass) {
    std::mt19937 random(43);
    for (const std::int32_t bandCount : {2, 3, 5, 8, 13}) {
        for (const Scene& s : {WholeField(44, 13, 4, 4), WholeField(100, 29, 3, 2),
                               Scene{48, 21, 4, 4, 4, 2, 36, 17, 3, 5, 2 * 48 + 6}}) {
            SCOPED_TRACE(testing::Message() << bandCount << " bands, " << Describe(s));
            FieldFixture whole(s.width, s.height);
            SetShifts(whole.field, s);
            watertest::FillExtremeHeights(whole.field.current, whole.field.cellCount, random);
            watertest::FillExtremeHeights(whole.field.previous, whole.field.cellCount, random);
            FieldFixture banded(whole);
            const std::vector<std::uint16_t> background =
                watertest::CodedBackground(s.width, s.height);
            OutputFixture wholeOutput(s.outX, s.outY, s.outStride, s.w, s.h);
            OutputFixture bandedOutput(s.outX, s.outY, s.outStride, s.w, s.h);
            Kernel().run(whole.field,
                         WaterPass{background.data(), s.x0, s.y0, s.w, s.h, wholeOutput.Pixels(),
                                   s.outX, s.outY, s.outStride, 0, s.height});
            std::vector<std::int32_t> order(static_cast<std::size_t>(bandCount));
            for (std::int32_t i = 0; i < bandCount; ++i) {
                order[static_cast<std::size_t>(i)] = bandCount - 1 - i;
            }
            std::shuffle(order.begin() + 1, order.end(), random);
            for (const std::int32_t band : order) {
                const RowBand rows = BandOfRows(s.height, band, bandCount);
                Kernel().run(banded.field, WaterPass{background.data(), s.x0, s.y0, s.w, s.h,
                                                     bandedOutput.Pixels(), s.outX, s.outY,
                                                     s.outStride, rows.first, rows.end});
            }
            ASSERT_TRUE(whole.PreviousCells() == banded.PreviousCells()) << "heights differ";
            ASSERT_TRUE(wholeOutput.bytes == bandedOutput.bytes) << "output differs";
        }
    }
}

// Frames of every effect at the default settings, as the saver makes them (lit or not, at either
// detail's scale), drawn by
// each kernel's 32-bit form on 1 to 8 threads into a section that holds the previous frame: the
// section and its notes are those of the reference's RGB565 frame and the dispatched conversion.
TEST_P(BandedPass, FramesOfEveryEffectDrawTheSectionTheConversionWould) {
    for (const std::int32_t threads : {1, 2, 5, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkerPool pool;
        ASSERT_TRUE(pool.Start(threads));
        // Lit on some of the thread counts, at a strength of each; scaled as at half detail on
        // others.
        rastertest::EffectFrames frames(203, 97, 7, static_cast<std::uint32_t>(threads),
                                        threads % 2 == 0, static_cast<std::uint32_t>(threads / 2),
                                        threads >= 5 ? 2 : 1);
        ASSERT_TRUE(frames.Ready());
        const std::int32_t width = frames.fieldWidth;
        const std::int32_t height = frames.fieldHeight;
        XrgbRaster expanded;
        ASSERT_TRUE(expanded.ExpandFrom(frames.backgroundSurface));
        std::vector<std::uint32_t> converted(static_cast<std::size_t>(width * height));
        std::vector<RowChange> convertedNotes(static_cast<std::size_t>(height));
        std::vector<std::uint32_t> drawn(converted.size());
        std::vector<RowChange> notes(convertedNotes.size());
        for (std::int32_t frame = 0; frame < 60; ++frame) {
            SCOPED_TRACE(frame);
            frames.DropTicks();
            const watertest::HeightsSnapshot before;
            ASSERT_TRUE(TheWaterField().StepAndRefractWith(
                ReferenceWaterKernel(), frames.backgroundSurface.Row(0), 0, 0, width, height,
                frames.outputSurface.Row(0), 0, 0, frames.outputSurface.stride));
            for (std::int32_t row = 0; row < height; ++row) {
                convertedNotes[static_cast<std::size_t>(row)] =
                    DispatchedConversionKernel().convertRow(frames.outputSurface.Row(row),
                                                            converted.data() + row * width, width);
            }
            const watertest::HeightsSnapshot after;
            before.Restore();
            const XrgbTarget target{expanded.pixels, drawn.data(), 0, 0, 4 * width, notes.data()};
            ASSERT_TRUE(TheWaterField().StepAndRefractXrgbWith(
                Kernel(), frames.backgroundSurface.Row(0), 0, 0, width, height, target, &pool));
            ASSERT_TRUE(TheWaterField().current == after.field.current);
            ASSERT_TRUE(
                std::equal(after.current.begin(), after.current.end(), TheWaterField().current))
                << "heights differ";
            ASSERT_TRUE(drawn == converted) << "section differs";
            ASSERT_TRUE(watertest::SameNotes(notes, convertedNotes)) << "notes differ";
        }
    }
}

TEST(WaterKernelDispatch, PicksTheMostPreferredKernelThisCpuRuns) {
    const std::vector<std::string> supported = watertest::SupportedKernelNames();
    // The names run from least to most preferred: the reference, which must be there on every CPU,
    // comes first and the dispatched kernel last.
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(supported.front(), "reference");
    EXPECT_EQ(DispatchedWaterKernel().name, supported.back());
    // Compares addresses: finding a kernel by name must give the same object as dispatching it,
    // not an equal copy.
    EXPECT_EQ(&DispatchedWaterKernel(), FindWaterKernel(supported.back().c_str()));
    EXPECT_EQ(FindWaterKernel("reference"), &ReferenceWaterKernel());
    EXPECT_EQ(FindWaterKernel("no such kernel"), nullptr);
#if defined(__i386__) || defined(__x86_64__)
    // Every x86 build carries the SIMD kernels; the CPU decides which of them run.
    std::vector<std::string> built;
    // Walks all the kernels in the build, including those this CPU cannot run, so the expected
    // list is the same on every x86 machine.
    for (std::int32_t i = 0; i < WaterKernelCount(); ++i) {
        built.push_back(WaterKernelAt(i).name);
    }
    EXPECT_EQ(built, (std::vector<std::string>{"reference", "sse2", "avx2"}));
#endif
    // Puts into the log which kernels were really exercised, since a CPU without one of them
    // passes without having tried it.
    std::printf("water kernels run here:");
    for (const std::string& name : supported) {
        std::printf(" %s", name.c_str());
    }
    std::printf("; dispatched: %s\n", DispatchedWaterKernel().name);
}

}  // namespace

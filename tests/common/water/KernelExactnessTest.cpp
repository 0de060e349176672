// Every kernel against the reference, bit for bit: both buffers and every output byte, over
// several steps with drops stamped between them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/common/water/WaterTestSupport.h"
#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace {

using watertest::FieldFixture;
using watertest::OutputFixture;

// The kernels held to the reference: all but the reference itself (none on a CPU without SIMD).
std::vector<std::string> KernelsBesideTheReference() {
    std::vector<std::string> names = watertest::SupportedKernelNames();
    names.erase(names.begin());
    return names;
}

using KernelExactness = watertest::EveryKernel;
INSTANTIATE_TEST_SUITE_P(Kernels, KernelExactness, testing::ValuesIn(KernelsBesideTheReference()),
                         watertest::KernelTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelExactness);

struct Scene {
    std::int32_t width, height;
    std::int32_t dampingShift, refractionShift;
    std::int32_t x0, y0, w, h;
    std::int32_t outX, outY, outStride;
};

std::string Describe(const Scene& s) {
    return testing::PrintToString(std::vector<std::int32_t>{s.width, s.height, s.dampingShift,
                                                            s.refractionShift, s.x0, s.y0, s.w, s.h,
                                                            s.outX, s.outY, s.outStride});
}

enum class Heights { kExtreme, kModerate, kRain };

void FillHeights(FieldFixture& water, Heights heights, std::mt19937& random) {
    if (heights == Heights::kExtreme) {
        watertest::FillExtremeHeights(water.field.current, water.field.cellCount, random);
        watertest::FillExtremeHeights(water.field.previous, water.field.cellCount, random);
        return;
    }
    if (heights == Heights::kModerate) {
        std::uniform_int_distribution<int> height(-3000, 3000);
        for (std::int32_t i = 0; i < water.field.cellCount; ++i) {
            water.field.current[i] = static_cast<std::int16_t>(height(random));
            water.field.previous[i] = static_cast<std::int16_t>(height(random));
        }
    }
    // kRain: flat water that the drops between steps stir up.
}

void StampRain(FieldFixture& water, std::uint32_t seed, std::int32_t drops) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> column(-2, water.field.width + 1);
    std::uniform_int_distribution<int> row(-2, water.field.height + 1);
    std::uniform_int_distribution<int> radius(1, 7);
    std::uniform_int_distribution<int> weight(-40000, 40000);
    for (std::int32_t i = 0; i < drops; ++i) {
        water.field.StampDrop(column(random), row(random), radius(random), weight(random));
    }
}

// Runs the scene with the reference and with the kernel for a few steps, stamping the same drops
// into both between steps, and compares everything after each step.
void ExpectSameAsReference(const WaterKernel& kernel, const Scene& s, Heights heights,
                           std::uint32_t seed, std::int32_t steps) {
    SCOPED_TRACE(Describe(s));
    std::mt19937 random(seed);
    FieldFixture reference(s.width, s.height);
    reference.field.SetDampingShift(s.dampingShift);
    reference.field.SetRefractionShift(s.refractionShift);
    FillHeights(reference, heights, random);
    FieldFixture tested(reference);
    std::vector<std::uint16_t> background(static_cast<std::size_t>(s.width * s.height));
    for (std::uint16_t& pixel : background) {
        pixel = static_cast<std::uint16_t>(random());
    }
    OutputFixture referenceOutput(s.outX, s.outY, s.outStride, s.w, s.h);
    OutputFixture testedOutput(s.outX, s.outY, s.outStride, s.w, s.h);
    const std::int32_t drops = std::max(4, s.width * s.height / 2000);

    for (std::int32_t step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(reference.field.StepAndRefractWith(
            ReferenceWaterKernel(), background.data(), s.x0, s.y0, s.w, s.h,
            referenceOutput.Pixels(), s.outX, s.outY, s.outStride));
        ASSERT_TRUE(tested.field.StepAndRefractWith(kernel, background.data(), s.x0, s.y0, s.w, s.h,
                                                    testedOutput.Pixels(), s.outX, s.outY,
                                                    s.outStride));
        ASSERT_EQ(reference.field.current == reference.first.data(),
                  tested.field.current == tested.first.data());
        ASSERT_TRUE(reference.CurrentCells() == tested.CurrentCells()) << "current differs";
        ASSERT_TRUE(reference.PreviousCells() == tested.PreviousCells()) << "previous differs";
        ASSERT_TRUE(referenceOutput.bytes == testedOutput.bytes) << "output differs";
        ASSERT_TRUE(referenceOutput.MarginsIntact());
        const std::uint32_t dropSeed = seed * 31u + static_cast<std::uint32_t>(step);
        StampRain(reference, dropSeed, drops);
        StampRain(tested, dropSeed, drops);
    }
}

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
                ExpectSameAsReference(Kernel(),
                                      WholeField(width, height, shift(random), shift(random)),
                                      heights, ++seed, 3);
                if (HasFatalFailure()) {
                    return;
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
                                  (seed & 1) != 0 ? Heights::kExtreme : Heights::kModerate, seed,
                                  2);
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
    };
    for (const Case& c : {Case{WholeField(1368, 768, 4, 4), Heights::kRain, 6},
                          Case{WholeField(1368, 768, 5, 3), Heights::kModerate, 1},
                          Case{WholeField(1920, 1080, 4, 4), Heights::kRain, 6},
                          Case{WholeField(1920, 1080, 8, 2), Heights::kExtreme, 1}}) {
        ExpectSameAsReference(Kernel(), c.scene, c.heights, 77, c.steps);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_P(KernelExactness, RegionsWithinTheFieldDrawnAtOffsetsAndStrides) {
    std::mt19937 random(23);
    std::uniform_int_distribution<int> shift(-1, 20);
    const std::int32_t extraStrides[] = {0, 2, 3, 8, 40, 1000};
    for (std::int32_t trial = 0; trial < 400; ++trial) {
        const std::int32_t width = 4 * std::uniform_int_distribution<int>(1, 24)(random);
        const std::int32_t height = std::uniform_int_distribution<int>(3, 20)(random);
        Scene s{width, height, shift(random), shift(random), 0, 0, 0, 0, 0, 0, 0};
        s.w = 4 * std::uniform_int_distribution<int>(1, width / 4)(random);
        s.x0 = std::uniform_int_distribution<int>(0, width - s.w)(random);
        s.h = std::uniform_int_distribution<int>(1, height)(random);
        s.y0 = std::uniform_int_distribution<int>(0, height - s.h)(random);
        s.outX = std::uniform_int_distribution<int>(-5, 40)(random);
        s.outY = std::uniform_int_distribution<int>(-3, 30)(random);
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
        ExpectSameAsReference(Kernel(), s, heights, static_cast<std::uint32_t>(5000 + trial), 3);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(WaterKernelDispatch, PicksTheMostPreferredKernelThisCpuRuns) {
    const std::vector<std::string> supported = watertest::SupportedKernelNames();
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(supported.front(), "reference");
    EXPECT_EQ(DispatchedWaterKernel().name, supported.back());
    EXPECT_EQ(&DispatchedWaterKernel(), FindWaterKernel(supported.back().c_str()));
    EXPECT_EQ(FindWaterKernel("reference"), &ReferenceWaterKernel());
    EXPECT_EQ(FindWaterKernel("no such kernel"), nullptr);
#if defined(__i386__) || defined(__x86_64__)
    // Every x86 build carries the SIMD kernels; the CPU decides which of them run.
    std::vector<std::string> built;
    for (std::int32_t i = 0; i < WaterKernelCount(); ++i) {
        built.push_back(WaterKernelAt(i).name);
    }
    EXPECT_EQ(built, (std::vector<std::string>{"reference", "sse2", "avx2"}));
#endif
    std::printf("water kernels run here:");
    for (const std::string& name : supported) {
        std::printf(" %s", name.c_str());
    }
    std::printf("; dispatched: %s\n", DispatchedWaterKernel().name);
}

}  // namespace

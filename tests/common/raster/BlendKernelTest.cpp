// The blend kernels against the reference at every weight over every pair of channel values,
// rows that leave every tail, and a target that is one of the pictures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/BlendKernel.h"

namespace {

TEST(BlendReference, EndsAreThePicturesAndBetweenRoundsEachChannel) {
    struct Case {
        std::uint16_t from, to;
        std::int32_t weight;
        std::uint16_t blended;
    };
    for (const Case& c : {
             Case{0x1234, 0xFEDC, 0, 0x1234}, Case{0x1234, 0xFEDC, kWholeBlend, 0xFEDC},
             Case{0x0000, 0xFFFF, 128, 0x8410},  // 31 -> 16, 63 -> 32 (15.5, 31.5 rounded up)
             Case{0xFFFF, 0x0000, 128, 0x8410},
             Case{0x0000, 0xFFFF, 1, 0x0000},    // 31 / 256 and 63 / 256 round to 0
             Case{0x0000, 0xFFFF, 255, 0xFFFF},  // 31 * 255 / 256 rounds to 31
             Case{0x0000, 0x07E0, 64, 0x0200},   // green 63 / 4 = 15.75 -> 16
             Case{0xF800, 0x001F, 192, 0x4017},  // red 7.75 -> 8, blue 23.25 -> 23
         }) {
        EXPECT_EQ(BlendRgb565(c.from, c.to, c.weight), c.blended)
            << std::hex << c.from << " " << c.to << " " << std::dec << c.weight;
    }
}

class BlendExactness : public testing::TestWithParam<std::int32_t> {
  protected:
    const BlendKernel& Kernel() const { return BlendKernelAt(GetParam()); }
};

std::vector<std::int32_t> KernelsBesideTheReference() {
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 1; i < BlendKernelCount(); ++i) {
        if (BlendKernelAt(i).isSupported()) {
            indices.push_back(i);
        }
    }
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlendExactness, testing::ValuesIn(KernelsBesideTheReference()),
                         [](const testing::TestParamInfo<std::int32_t>& kernel) {
                             return std::string(BlendKernelAt(kernel.param).name);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BlendExactness);

// 4096 pixel pairs that hold every pair of green values and, four times over, every pair of red
// and of blue values.
void EveryChannelPair(std::vector<std::uint16_t>& from, std::vector<std::uint16_t>& to) {
    from.resize(4096);
    to.resize(4096);
    for (std::uint32_t i = 0; i < 4096; ++i) {
        const std::uint32_t low = i % 32;
        const std::uint32_t high = i / 32 % 32;
        from[i] = static_cast<std::uint16_t>(low << 11 | (i / 64) << 5 | high);
        to[i] = static_cast<std::uint16_t>(high << 11 | (i % 64) << 5 | low);
    }
}

TEST_P(BlendExactness, EveryWeightOverEveryPairOfChannelValues) {
    std::vector<std::uint16_t> from;
    std::vector<std::uint16_t> to;
    EveryChannelPair(from, to);
    const auto count = static_cast<std::int32_t>(from.size());
    for (std::int32_t weight = 0; weight <= kWholeBlend; ++weight) {
        std::vector<std::uint16_t> byKernel(from.size(), 0xABCD);
        std::vector<std::uint16_t> byReference(from.size(), 0x1357);
        Kernel().blendRow(from.data(), to.data(), byKernel.data(), count, weight);
        ReferenceBlendKernel().blendRow(from.data(), to.data(), byReference.data(), count, weight);
        ASSERT_EQ(byKernel, byReference) << "weight " << weight;
    }
}

TEST_P(BlendExactness, RowsOfEveryLengthIntoEitherPicture) {
    std::mt19937 random(23);
    for (std::int32_t count = 1; count <= 41; ++count) {
        const std::int32_t weight = static_cast<std::int32_t>(random() % (kWholeBlend + 1));
        // Guard pixels past the row catch a write beyond count.
        std::vector<std::uint16_t> from(static_cast<std::size_t>(count) + 8);
        std::vector<std::uint16_t> to(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            from[i] = static_cast<std::uint16_t>(random());
            to[i] = static_cast<std::uint16_t>(random());
        }
        std::vector<std::uint16_t> expected = from;
        ReferenceBlendKernel().blendRow(from.data(), to.data(), expected.data(), count, weight);
        std::vector<std::uint16_t> intoFrom = from;
        Kernel().blendRow(intoFrom.data(), to.data(), intoFrom.data(), count, weight);
        EXPECT_EQ(intoFrom, expected) << count << " pixels at weight " << weight;
        std::vector<std::uint16_t> intoTo = to;
        Kernel().blendRow(from.data(), intoTo.data(), intoTo.data(), count, weight);
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            ASSERT_EQ(intoTo[i], expected[i]) << count << " pixels, pixel " << i;
        }
        for (std::size_t i = static_cast<std::size_t>(count); i < to.size(); ++i) {
            ASSERT_EQ(intoTo[i], to[i]) << "guard past " << count << " pixels";
        }
    }
}

TEST(BlendPictures, BlendsEveryRowOfPicturesOfOneSizeAndRefusesOthers) {
    Surface from;
    Surface to;
    Surface target;
    ASSERT_TRUE(from.Create(13, 5) && to.Create(13, 5) && target.Create(13, 5));
    from.Clear(0xF800);
    to.Clear(0x001F);
    for (const std::int32_t weight : {0, 100, kWholeBlend}) {
        ASSERT_TRUE(BlendPictures(DispatchedBlendKernel(), from, to, weight, target));
        for (std::int32_t row = 0; row < 5; ++row) {
            for (std::int32_t column = 0; column < 13; ++column) {
                ASSERT_EQ(target.Row(row)[column], BlendRgb565(0xF800, 0x001F, weight));
            }
        }
    }
    Surface other;
    ASSERT_TRUE(other.Create(12, 5));
    target.Clear(0x1234);
    EXPECT_FALSE(BlendPictures(DispatchedBlendKernel(), from, other, 100, target));
    EXPECT_FALSE(BlendPictures(DispatchedBlendKernel(), from, to, 100, other));
    EXPECT_FALSE(BlendPictures(DispatchedBlendKernel(), from, to, kWholeBlend + 1, target));
    EXPECT_FALSE(BlendPictures(DispatchedBlendKernel(), from, to, -1, target));
    EXPECT_EQ(target.Row(4)[12], 0x1234);
}

TEST(BlendDispatch, PicksTheLastSupportedKernel) {
    std::int32_t preferred = 0;
    for (std::int32_t i = 1; i < BlendKernelCount(); ++i) {
        if (BlendKernelAt(i).isSupported()) {
            preferred = i;
        }
    }
    EXPECT_EQ(&DispatchedBlendKernel(), &BlendKernelAt(preferred));
    EXPECT_EQ(&ReferenceBlendKernel(), &BlendKernelAt(0));
}

}  // namespace

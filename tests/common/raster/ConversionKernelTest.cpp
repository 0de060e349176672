// The conversion kernels against the reference on every RGB565 value, row lengths that leave
// every tail, and targets that already hold part of the frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/ConversionKernel.h"

namespace {

TEST(ConversionReference, RepeatsEachChannelsTopBitsBelowIt) {
    struct Case {
        std::uint16_t pixel;
        std::uint32_t expanded;
    };
    // 0x1234 as Wine's GDI draws it from an RGB565 bit-field bitmap.
    for (const Case& c : {Case{0x0000, 0x000000}, Case{0xFFFF, 0xFFFFFF}, Case{0xF800, 0xFF0000},
                          Case{0x07E0, 0x00FF00}, Case{0x001F, 0x0000FF}, Case{0x0821, 0x080408},
                          Case{0x1234, 0x1045A5}, Case{0x8410, 0x848284}}) {
        EXPECT_EQ(XrgbFromRgb565(c.pixel), c.expanded) << std::hex << c.pixel;
    }
}

class ConversionExactness : public testing::TestWithParam<std::int32_t> {
  protected:
    const ConversionKernel& Kernel() const { return ConversionKernelAt(GetParam()); }
};

std::vector<std::int32_t> KernelsBesideTheReference() {
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 1; i < ConversionKernelCount(); ++i) {
        if (ConversionKernelAt(i).isSupported()) {
            indices.push_back(i);
        }
    }
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConversionExactness,
                         testing::ValuesIn(KernelsBesideTheReference()),
                         [](const testing::TestParamInfo<std::int32_t>& kernel) {
                             return std::string(ConversionKernelAt(kernel.param).name);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConversionExactness);

void ExpectSameChange(const RowChange& kernel, const RowChange& reference) {
    EXPECT_EQ(kernel.Any(), reference.Any());
    if (reference.Any()) {
        EXPECT_EQ(kernel.first, reference.first);
        EXPECT_EQ(kernel.end, reference.end);
    }
}

TEST_P(ConversionExactness, EverySixteenBitValueInRowsOfEveryLength) {
    std::vector<std::uint16_t> values(65536);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::uint16_t>(i * 40503u);  // every value once, shuffled
    }
    std::mt19937 random(11);
    std::size_t at = 0;
    for (std::int32_t length = 1; at < values.size(); length = length % 41 + 1) {
        const std::int32_t count = static_cast<std::int32_t>(
            std::min<std::size_t>(static_cast<std::size_t>(length), values.size() - at));
        const std::uint16_t* row = values.data() + at;
        // Guard words past the row catch a write beyond count.
        std::vector<std::uint32_t> byKernel(static_cast<std::size_t>(count) + 8, 0xABCDEF01u);
        for (std::int32_t i = 0; i < count; ++i) {
            // Some pixels already hold their expansion, the rest something else.
            byKernel.data()[i] = random() % 3 == 0 ? XrgbFromRgb565(row[i]) : random() & 0xFFFFFF;
        }
        std::vector<std::uint32_t> byReference = byKernel;
        const RowChange kernelChange = Kernel().convertRow(row, byKernel.data(), count);
        const RowChange referenceChange =
            ReferenceConversionKernel().convertRow(row, byReference.data(), count);
        ASSERT_EQ(byKernel, byReference) << "row of " << count << " from value " << at;
        ExpectSameChange(kernelChange, referenceChange);
        at += static_cast<std::size_t>(count);
    }
}

TEST_P(ConversionExactness, ChangesAreTheFirstAndLastPixelThatDiffered) {
    constexpr std::int32_t kCount = 37;
    std::vector<std::uint16_t> row(kCount);
    for (std::int32_t i = 0; i < kCount; ++i) {
        row.data()[i] = static_cast<std::uint16_t>(i * 1777 + 3);
    }
    struct Case {
        std::vector<std::int32_t> differing;
        RowChange expected;
    };
    for (const Case& c : {Case{{}, {0, 0}}, Case{{0}, {0, 1}}, Case{{36}, {36, 37}},
                          Case{{7, 8}, {7, 9}}, Case{{3, 33}, {3, 34}}, Case{{32}, {32, 33}}}) {
        for (const ConversionKernel* kernel : {&Kernel(), &ReferenceConversionKernel()}) {
            std::uint32_t target[kCount];
            for (std::int32_t i = 0; i < kCount; ++i) {
                target[i] = XrgbFromRgb565(row.data()[i]);
            }
            for (std::int32_t i : c.differing) {
                target[i] ^= 0x010000;
            }
            const RowChange change = kernel->convertRow(row.data(), target, kCount);
            SCOPED_TRACE(testing::Message() << kernel->name << ", " << c.differing.size()
                                            << " differing from " << c.expected.first);
            ExpectSameChange(change, c.expected);
            for (std::int32_t i = 0; i < kCount; ++i) {
                ASSERT_EQ(target[i], XrgbFromRgb565(row.data()[i]));
            }
        }
    }
}

TEST(ConversionDispatch, PicksTheLastSupportedKernel) {
    std::int32_t preferred = 0;
    for (std::int32_t i = 1; i < ConversionKernelCount(); ++i) {
        if (ConversionKernelAt(i).isSupported()) {
            preferred = i;
        }
    }
    EXPECT_EQ(&DispatchedConversionKernel(), &ConversionKernelAt(preferred));
    EXPECT_EQ(&ReferenceConversionKernel(), &ConversionKernelAt(0));
}

}  // namespace

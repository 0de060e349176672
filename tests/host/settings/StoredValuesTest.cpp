// What each stored byte pattern loads as, for the numbers and both forms of the picture path.
#include "settings/StoredValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCurrent = 0x11223344;
constexpr std::uint32_t kDefault = 7;

StoredValue Found(const std::vector<std::uint8_t>& bytes) {
    return {true, bytes.data(), bytes.size()};
}

TEST(StoredNumberTest, TakesFourBytesOrFewerOverTheFieldAndTheDefaultOtherwise) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint32_t expected;
    } cases[] = {
        {{0x05, 0x00, 0x00, 0x00}, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        // Shorter values of any type fill only the field's first bytes.
        {{0xAA}, 0x112233AA},
        {{0xAA, 0xBB}, 0x1122BBAA},
        {{0xAA, 0xBB, 0xCC}, 0x11CCBBAA},
        {{}, kCurrent},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(StoredNumber(Found(testCase.bytes), kCurrent, kDefault), testCase.expected)
            << testCase.bytes.size() << " bytes";
    }
}

TEST(StoredNumberTest, MissingOrLargerValuesTakeTheDefault) {
    const std::vector<std::uint8_t> five(5, 0x01);
    EXPECT_EQ(StoredNumber({}, kCurrent, kDefault), kDefault);
    EXPECT_EQ(StoredNumber(Found(five), kCurrent, kDefault), kDefault);
    // A query reporting more bytes than its buffer holds is never read beyond it.
    EXPECT_EQ(StoredNumber({true, five.data(), 1u << 20}, kCurrent, kDefault), kDefault);
    EXPECT_EQ(StoredNumber({true, nullptr, 2}, kCurrent, kDefault), kDefault);
}

TEST(StoredNumberTest, DropSizeIsBounded) {
    EXPECT_EQ(BoundedDropSize(std::numeric_limits<std::int32_t>::min()), 0);
    EXPECT_EQ(BoundedDropSize(-1), 0);
    EXPECT_EQ(BoundedDropSize(0), 0);
    EXPECT_EQ(BoundedDropSize(kLargestDropSize), kLargestDropSize);
    EXPECT_EQ(BoundedDropSize(kLargestDropSize + 1), kLargestDropSize);
    EXPECT_EQ(BoundedDropSize(std::numeric_limits<std::int32_t>::max()), kLargestDropSize);
}

TEST(PictureSecondsChoiceTest, AChoiceLoadsAsItIsAnyOtherNumberAsTheNextLongerOne) {
    const std::uint32_t cases[][2] = {
        {0, 0},     {1, 10},     {10, 10},     {11, 30},     {30, 30},      {31, 60},
        {60, 60},   {61, 120},   {120, 120},   {121, 300},   {300, 300},    {599, 600},
        {600, 600}, {601, 1800}, {1800, 1800}, {1801, 1800}, {86400, 1800}, {0xFFFFFFFFu, 1800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureSecondsChoice(c[0]), c[1]) << c[0];
    }
    for (const std::uint32_t choice : kPictureSecondsChoices) {
        EXPECT_EQ(PictureSecondsChoice(choice), choice);
    }
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(StoredPictureFileTest, KeepsTheTextToItsFirstZeroWithinTheField) {
    const std::string longest(kPictureFileBytes - 1, 'a');
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {Bytes(std::string("C:\\lake.jpg") + '\0'), "C:\\lake.jpg"},
        {Bytes("C:\\no-terminator.bmp"), "C:\\no-terminator.bmp"},
        {Bytes(std::string("first\0second", 12)), "first"},
        {Bytes(longest + 'b'), longest},
        {{}, ""},
    };
    for (const auto& testCase : cases) {
        char field[kPictureFileBytes];
        std::memset(field, 'x', sizeof field);
        StoredPictureFile(Found(testCase.bytes), field);
        EXPECT_EQ(std::string(field), testCase.expected);
        // Zero-filled after the text, so the field stays terminated.
        for (std::size_t i = testCase.expected.size(); i < sizeof field; ++i) {
            ASSERT_EQ(field[i], '\0') << i;
        }
    }
    char field[kPictureFileBytes] = {'x'};
    StoredPictureFile({}, field);
    EXPECT_EQ(field[0], '\0');
}

TEST(StoredWidePictureFileTest, KeepsTextValuesTerminatedAndEmptiesTheRest) {
    const std::vector<std::uint8_t> lake = {'C', 0, ':', 0, 0x34, 0x6C, 0, 0};
    std::uint16_t field[kPictureFileBytes];
    StoredWidePictureFile(Found(lake), true, field);
    EXPECT_EQ(field[0], u'C');
    EXPECT_EQ(field[2], 0x6C34);
    EXPECT_EQ(field[3], 0);

    // Not text, or not found: empty.
    StoredWidePictureFile(Found(lake), false, field);
    EXPECT_EQ(field[0], 0);
    StoredWidePictureFile({}, true, field);
    EXPECT_EQ(field[0], 0);

    // A full field without a terminator, and an odd length: the last unit is always zero.
    const std::vector<std::uint8_t> full(sizeof field + 7, 'a');
    StoredWidePictureFile(Found(full), true, field);
    EXPECT_EQ(field[kPictureFileBytes - 2], 0x6161);
    EXPECT_EQ(field[kPictureFileBytes - 1], 0);
    const std::vector<std::uint8_t> odd = {'a', 0, 'b'};
    StoredWidePictureFile(Found(odd), true, field);
    EXPECT_EQ(field[1], u'b');
    EXPECT_EQ(field[2], 0);
}

}  // namespace

// libFuzzer target of the settings' stored values as the registry returns them: the first byte
// picks the field and whether the query found a value of a text type, the rest are its bytes.
// Every field comes out within its bounds ("Picture Seconds" one of its choices), the picture
// paths terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/StoredValues.h"

namespace {

void CheckNumber(const StoredValue& value) {
    constexpr std::uint32_t kCurrent = 0xA5A5A5A5;
    constexpr std::uint32_t kDefault = 4;
    const std::uint32_t number = StoredNumber(value, kCurrent, kDefault);
    if (value.length > sizeof number && number != kDefault) {
        std::abort();
    }
    std::int32_t signedNumber = 0;
    std::memcpy(&signedNumber, &number, sizeof signedNumber);
    const std::int32_t dropSize = BoundedDropSize(signedNumber);
    if (dropSize < 0 || dropSize > kLargestDropSize) {
        std::abort();
    }
    // "Picture Seconds" comes out one of the list's choices.
    const std::uint32_t seconds = PictureSecondsChoice(number);
    bool listed = false;
    for (const std::uint32_t choice : kPictureSecondsChoices) {
        listed = listed || seconds == choice;
    }
    if (!listed) {
        std::abort();
    }
}

void CheckPictureFile(const StoredValue& value) {
    char field[kPictureFileBytes];
    std::memset(field, 0x55, sizeof field);
    StoredPictureFile(value, field);
    if (field[kPictureFileBytes - 1] != '\0') {
        std::abort();
    }
}

void CheckWidePictureFile(const StoredValue& value, bool isText) {
    std::uint16_t field[kPictureFileBytes];
    std::memset(field, 0x55, sizeof field);
    StoredWidePictureFile(value, isText, field);
    if (field[kPictureFileBytes - 1] != 0 || (!isText && field[0] != 0)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    // An exact-size copy of the value, so that a read past its end leaves the allocation; a
    // query hands over at most its buffer's size.
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    const StoredValue value{(choice & 4) == 0, bytes.data(), bytes.size()};
    switch (choice & 3) {
        case 0:
            CheckNumber(value);
            break;
        case 1:
            CheckPictureFile(value);
            break;
        default:
            CheckWidePictureFile(value, (choice & 8) == 0);
            break;
    }
    return 0;
}

#include "settings/StoredValues.h"

#include <algorithm>
#include <cstring>
#include <iterator>

std::uint32_t StoredNumber(const StoredValue& value, std::uint32_t current,
                           std::uint32_t defaultValue) {
    if (!value.found || value.length > sizeof current || (value.length > 0 && !value.bytes)) {
        return defaultValue;
    }
    // The registry writes the bytes over the field's first bytes, as they are stored.
    std::uint8_t bytes[sizeof current];
    std::memcpy(bytes, &current, sizeof bytes);
    if (value.length > 0) {
        std::memcpy(bytes, value.bytes, value.length);
    }
    std::uint32_t result = 0;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

std::int32_t BoundedDropSize(std::int32_t stored) {
    return std::clamp<std::int32_t>(stored, 0, kLargestDropSize);
}

std::uint32_t PictureSecondsChoice(std::uint32_t stored) {
    for (const std::uint32_t choice : kPictureSecondsChoices) {
        if (stored <= choice) {
            return choice;
        }
    }
    return kPictureSecondsChoices[std::size(kPictureSecondsChoices) - 1];
}

void StoredPictureFile(const StoredValue& value, char (&field)[kPictureFileBytes]) {
    std::memset(field, 0, sizeof field);
    if (!value.found || !value.bytes) {
        return;
    }
    // A text without its terminating zero still ends within the field.
    const std::size_t available = std::min<std::size_t>(value.length, kPictureFileBytes - 1);
    const void* zero = std::memchr(value.bytes, 0, available);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - value.bytes)
             : available;
    std::memcpy(field, value.bytes, length);
}

void StoredWidePictureFile(const StoredValue& value, bool isText,
                           std::uint16_t (&field)[kPictureFileBytes]) {
    std::memset(field, 0, sizeof field);
    if (!value.found || !isText || !value.bytes) {
        return;
    }
    std::memcpy(field, value.bytes, std::min(value.length, sizeof field));
    field[kPictureFileBytes - 1] = 0;
}

// How a value the registry returned for the settings becomes a field of SaverSettings. Portable:
// the store's queries hand over what they got, and these decide, so every stored byte pattern
// can be tried on the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/SaverSettings.h"

// One value as a query returned it: its bytes (length of them, as the query reported) in the
// query's buffer, or found false when the query failed (missing, or larger than the buffer).
struct StoredValue {
    bool found = false;
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
};

// A numeric field: defaultValue unless a value of at most four bytes was found; its type is not
// examined, and a shorter value replaces only the first bytes of current.
std::uint32_t StoredNumber(const StoredValue& value, std::uint32_t current,
                           std::uint32_t defaultValue);

// dropSize as loaded, bounded to 0 ... kLargestDropSize.
std::int32_t BoundedDropSize(std::int32_t stored);

// "Picture Seconds" as loaded: a choice as it is; any other number the next longer choice,
// and beyond the longest the longest, so that the picture never changes more often than the
// stored number says.
std::uint32_t PictureSecondsChoice(std::uint32_t stored);

// "BG File Name" as the ANSI query returned it: the text up to its first zero, at most
// kPictureFileBytes - 1 bytes, zero-filled; empty when none was found.
void StoredPictureFile(const StoredValue& value, char (&field)[kPictureFileBytes]);

// "BG File Name" as the wide query returned it, in UTF-16 units: the bytes as they came, the last
// unit always zero; empty when none was found or its type is not text (isText false).
void StoredWidePictureFile(const StoredValue& value, bool isText,
                           std::uint16_t (&field)[kPictureFileBytes]);

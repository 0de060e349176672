// The settings record's registry store: one key under HKEY_CURRENT_USER.
#include <windows.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/WideText.h"
#include "settings/SaverSettings.h"

namespace {

// The numeric values in store order, with their defaults when loading.
struct NumericValue {
    const char* name;
    std::uint32_t defaultValue;
};

constexpr NumericValue kNumericValues[] = {
    {"Tarnwick Style", 7}, {"Snapshot", 0},       {"Wallpaper", 1},
    {"Sound Effects", 1},  {"Tarnwick Size", 4},  {"Tarnwick Depth", 4},
    {"Drop Size", 2},      {"Drop Weight", 1536}, {"Light On Water", 0},
};
constexpr std::size_t kNumericCount = sizeof(kNumericValues) / sizeof(kNumericValues[0]);

constexpr char kPictureFileValue[] = "BG File Name";
constexpr auto kWidePictureFileValue = Widened(kPictureFileValue);

// The fields of kNumericValues, in the same order: four bytes each, which the registry reads
// into and writes from as they are.
template <typename Record>
auto NumericFields(Record& settings) {
    using Bytes = std::conditional_t<std::is_const<Record>::value, const void*, void*>;
    static_assert(sizeof(settings.effectMask) == 4 && sizeof(settings.dropWeight) == 4,
                  "every numeric field is a 4-byte value");
    return std::array<Bytes, kNumericCount>{
        &settings.effectMask,   &settings.snapshot,   &settings.wallpaper,
        &settings.soundEffects, &settings.waveSize,   &settings.waveDepth,
        &settings.dropSize,     &settings.dropWeight, &settings.lightOnWater};
}

// The key, created when missing; null when it can be neither opened nor created.
HKEY OpenStore() {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

// The types that the ANSI query converts from wide text; any other type it reads by its bytes,
// which pictureFile then holds as they are.
bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// "BG File Name" as wide text, cut to the field like the ANSI form; empty when it is missing,
// larger than the field, or not text.
void QueryWidePictureFile(HKEY key, wchar_t (&path)[kPictureFileBytes]) {
    DWORD type = REG_NONE;
    DWORD size = sizeof(path);
    std::memset(path, 0, sizeof(path));
    if (RegQueryValueExW(key, kWidePictureFileValue.text, nullptr, &type,
                         reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS ||
        !IsTextType(type)) {
        std::memset(path, 0, sizeof(path));
    }
    path[kPictureFileBytes - 1] = L'\0';
}

void WritePictureFile(HKEY key, const SaverSettings& settings) {
    if (settings.widePictureFile[0] != L'\0' && UsesWidePictureFile()) {
        wchar_t text[kPictureFileBytes] = {};
        const std::size_t length = wcsnlen(settings.widePictureFile, kPictureFileBytes - 1);
        std::memcpy(text, settings.widePictureFile, length * sizeof(wchar_t));
        RegSetValueExW(key, kWidePictureFileValue.text, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
        return;
    }
    char text[kPictureFileBytes] = {};
    const std::size_t length = strnlen(settings.pictureFile, kPictureFileBytes - 1);
    std::memcpy(text, settings.pictureFile, length);
    RegSetValueExA(key, kPictureFileValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(length + 1));
}

// Writes the record. "BG File Name" only when the picture is the chosen background and, with
// keepStoredPictureFile, only when the store has no value of that name yet.
void SaveRecord(const SaverSettings& settings, bool keepStoredPictureFile) {
    HKEY key = OpenStore();
    if (key == nullptr) {
        return;
    }
    const auto fields = NumericFields(settings);
    for (std::size_t i = 0; i < kNumericCount; ++i) {
        RegSetValueExA(key, kNumericValues[i].name, 0, REG_DWORD,
                       static_cast<const BYTE*>(fields[i]), sizeof(std::uint32_t));
    }
    const bool keepsStoredValue =
        keepStoredPictureFile && RegQueryValueExA(key, kPictureFileValue, nullptr, nullptr, nullptr,
                                                  nullptr) != ERROR_FILE_NOT_FOUND;
    if (settings.snapshot == 0 && settings.wallpaper == 0 && !keepsStoredValue) {
        WritePictureFile(key, settings);
    }
    RegCloseKey(key);
}

}  // namespace

void SaverSettings::Load() {
    HKEY key = OpenStore();

    // A value larger than the field fails the query and takes the default; its type is not
    // examined, so a shorter value of any type fills the field's first bytes.
    const auto fields = NumericFields(*this);
    for (std::size_t i = 0; i < kNumericCount; ++i) {
        DWORD size = sizeof(std::uint32_t);
        const LONG status = key == nullptr
                                ? ERROR_FILE_NOT_FOUND
                                : RegQueryValueExA(key, kNumericValues[i].name, nullptr, nullptr,
                                                   static_cast<BYTE*>(fields[i]), &size);
        if (status != ERROR_SUCCESS) {
            std::memcpy(fields[i], &kNumericValues[i].defaultValue, sizeof(std::uint32_t));
        }
    }
    // A switch: anything but 0 or 1 is a hand-edited value, and the default.
    if (lightOnWater > 1) {
        lightOnWater = 0;
    }
    // See kLargestDropSize: beyond these bounds one drop tick could stall the saver or overflow.
    if (dropSize < 0) {
        dropSize = 0;
    } else if (dropSize > kLargestDropSize) {
        dropSize = kLargestDropSize;
    }

    // The buffer is cleared first, so a stored text without its terminating zero still ends
    // within it; at most kPictureFileBytes - 1 characters are kept, so the field stays terminated.
    char stored[kPictureFileBytes] = {};
    DWORD size = sizeof(stored);
    const LONG status = key == nullptr ? ERROR_FILE_NOT_FOUND
                                       : RegQueryValueExA(key, kPictureFileValue, nullptr, nullptr,
                                                          reinterpret_cast<BYTE*>(stored), &size);
    std::memset(pictureFile, 0, sizeof(pictureFile));
    if (status == ERROR_SUCCESS) {
        std::memcpy(pictureFile, stored, strnlen(stored, kPictureFileBytes - 1));
    }
    std::memset(widePictureFile, 0, sizeof(widePictureFile));
    if (key != nullptr && UsesWidePictureFile()) {
        QueryWidePictureFile(key, widePictureFile);
        KeepWidePictureFileOnlyWhereNeeded();
    }

    if (key != nullptr) {
        RegCloseKey(key);
    }
}

void SaverSettings::Save() const {
    SaveRecord(*this, false);
}

void SaverSettings::SaveKeepingStoredPictureFile() const {
    SaveRecord(*this, true);
}

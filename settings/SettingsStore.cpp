// The settings record's registry store: one key under HKEY_CURRENT_USER.
#include <windows.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/WideText.h"
#include "settings/SaverSettings.h"
#include "settings/StoredValues.h"

namespace {

// The numeric values in store order, with their defaults when loading. An option is stored only
// where it differs from its default and loads as its default unless it is 0 or 1, so that a
// store without it (an older build's) means what it always meant.
struct NumericValue {
    const char* name;
    std::uint32_t defaultValue;
    bool isOption;
};

constexpr NumericValue kNumericValues[] = {
    {"Tarnwick Style", 7, false},   {"Snapshot", 0, false},       {"Wallpaper", 1, false},
    {"Sound Effects", 1, false},    {"Tarnwick Size", 4, false},  {"Tarnwick Depth", 4, false},
    {"Drop Size", 2, false},        {"Drop Weight", 1536, false}, {"Picture Folder", 0, true},
    {"Main Monitor Only", 0, true}, {"Light On Water", 0, true},  {"Half Detail", 0, true},
};
constexpr std::size_t kNumericCount = sizeof(kNumericValues) / sizeof(kNumericValues[0]);

constexpr char kPictureFileValue[] = "BG File Name";
constexpr auto kWidePictureFileValue = Widened(kPictureFileValue);
constexpr char kLastFolderPictureValue[] = "Last Folder Picture";
constexpr auto kWideLastFolderPictureValue = Widened(kLastFolderPictureValue);

// The fields of kNumericValues, in the same order: four bytes each, which the registry reads
// into and writes from as they are.
template <typename Record>
auto NumericFields(Record& settings) {
    using Bytes = std::conditional_t<std::is_const<Record>::value, const void*, void*>;
    static_assert(sizeof(settings.effectMask) == 4 && sizeof(settings.dropWeight) == 4 &&
                      sizeof(settings.pictureFolder) == 4 && sizeof(settings.lightOnWater) == 4 &&
                      sizeof(settings.halfDetail) == 4,
                  "every numeric field is a 4-byte value");
    return std::array<Bytes, kNumericCount>{
        &settings.effectMask,      &settings.snapshot,    &settings.wallpaper,
        &settings.soundEffects,    &settings.waveSize,    &settings.waveDepth,
        &settings.dropSize,        &settings.dropWeight,  &settings.pictureFolder,
        &settings.mainMonitorOnly, &settings.lightOnWater, &settings.halfDetail};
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
// which the ANSI field then holds as they are.
bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A text value by its ANSI and its wide name: read and written, as the record holds a path, from
// an ANSI field and a wide one of kPictureFileBytes each.
struct TextValue {
    const char* name;
    const wchar_t* wideName;
};
constexpr TextValue kPictureFileText{kPictureFileValue, kWidePictureFileValue.text};
constexpr TextValue kLastFolderPictureText{kLastFolderPictureValue,
                                           kWideLastFolderPictureValue.text};

// The value as wide text, cut to the field like the ANSI form; empty when it is missing,
// larger than the field, or not text.
void QueryWideText(HKEY key, const TextValue& value, wchar_t (&text)[kPictureFileBytes]) {
    static_assert(sizeof(wchar_t) == sizeof(std::uint16_t), "wide text is UTF-16");
    DWORD type = REG_NONE;
    std::uint8_t bytes[sizeof(text)] = {};
    DWORD size = sizeof(bytes);
    const bool found =
        RegQueryValueExW(key, value.wideName, nullptr, &type, bytes, &size) == ERROR_SUCCESS;
    std::uint16_t units[kPictureFileBytes];
    StoredWidePictureFile({found, bytes, size}, IsTextType(type), units);
    std::memcpy(text, units, sizeof(text));
}

// The value as ANSI text, cut to the field (StoredPictureFile).
void QueryAnsiText(HKEY key, const TextValue& value, char (&text)[kPictureFileBytes]) {
    std::uint8_t stored[kPictureFileBytes] = {};
    DWORD size = sizeof(stored);
    const bool found = key != nullptr && RegQueryValueExA(key, value.name, nullptr, nullptr, stored,
                                                          &size) == ERROR_SUCCESS;
    StoredPictureFile({found, stored, size}, text);
}

void WriteText(HKEY key, const TextValue& value, const char (&ansi)[kPictureFileBytes],
               const wchar_t (&wide)[kPictureFileBytes]) {
    if (wide[0] != L'\0' && UsesWidePictureFile()) {
        wchar_t text[kPictureFileBytes] = {};
        const std::size_t length = wcsnlen(wide, kPictureFileBytes - 1);
        std::memcpy(text, wide, length * sizeof(wchar_t));
        RegSetValueExW(key, value.wideName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
        return;
    }
    char text[kPictureFileBytes] = {};
    const std::size_t length = strnlen(ansi, kPictureFileBytes - 1);
    std::memcpy(text, ansi, length);
    RegSetValueExA(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(length + 1));
}

void WriteNumbers(HKEY key, const SaverSettings& settings) {
    const auto fields = NumericFields(settings);
    for (std::size_t i = 0; i < kNumericCount; ++i) {
        const NumericValue& value = kNumericValues[i];
        std::uint32_t number = 0;
        std::memcpy(&number, fields[i], sizeof(number));
        if (value.isOption && number == value.defaultValue) {
            RegDeleteValueA(key, value.name);
        } else {
            RegSetValueExA(key, value.name, 0, REG_DWORD, static_cast<const BYTE*>(fields[i]),
                           sizeof(std::uint32_t));
        }
    }
}

// Writes the record. "BG File Name" only when the picture is the chosen background and, with
// keepStoredPictureFile, only when the store has no value of that name yet.
void SaveRecord(const SaverSettings& settings, bool keepStoredPictureFile) {
    HKEY key = OpenStore();
    if (key == nullptr) {
        return;
    }
    WriteNumbers(key, settings);
    const bool keepsStoredValue =
        keepStoredPictureFile && RegQueryValueExA(key, kPictureFileValue, nullptr, nullptr, nullptr,
                                                  nullptr) != ERROR_FILE_NOT_FOUND;
    if (settings.snapshot == 0 && settings.wallpaper == 0 && !keepsStoredValue) {
        WriteText(key, kPictureFileText, settings.pictureFile, settings.widePictureFile);
        // Another picture's folder starts from that picture.
        RegDeleteValueA(key, kLastFolderPictureValue);
    }
    RegCloseKey(key);
}

}  // namespace

void SaverSettings::Load() {
    HKEY key = OpenStore();

    // A value larger than the field fails the query and takes the default (StoredNumber).
    const auto fields = NumericFields(*this);
    for (std::size_t i = 0; i < kNumericCount; ++i) {
        const NumericValue& value = kNumericValues[i];
        std::uint8_t bytes[sizeof(std::uint32_t)] = {};
        DWORD size = sizeof(bytes);
        const bool found = key != nullptr && RegQueryValueExA(key, value.name, nullptr, nullptr,
                                                              bytes, &size) == ERROR_SUCCESS;
        std::uint32_t current = 0;
        std::memcpy(&current, fields[i], sizeof(current));
        std::uint32_t loaded = StoredNumber({found, bytes, size}, current, value.defaultValue);
        // An option means only 0 or 1; anything else is its default, today's behaviour.
        if (value.isOption && loaded > 1) {
            loaded = value.defaultValue;
        }
        std::memcpy(fields[i], &loaded, sizeof(loaded));
    }
    // See kLargestDropSize: beyond these bounds one drop tick could stall the saver or overflow.
    dropSize = BoundedDropSize(dropSize);

    QueryAnsiText(key, kPictureFileText, pictureFile);
    QueryAnsiText(key, kLastFolderPictureText, lastFolderPicture);
    std::memset(widePictureFile, 0, sizeof(widePictureFile));
    std::memset(wideLastFolderPicture, 0, sizeof(wideLastFolderPicture));
    if (key != nullptr && UsesWidePictureFile()) {
        QueryWideText(key, kPictureFileText, widePictureFile);
        KeepWidePictureFileOnlyWhereNeeded();
        QueryWideText(key, kLastFolderPictureText, wideLastFolderPicture);
        if (!LosesCharactersInAnsi(wideLastFolderPicture)) {
            std::memset(wideLastFolderPicture, 0, sizeof(wideLastFolderPicture));
        }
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

void SaverSettings::SaveLastFolderPicture() const {
    HKEY key = OpenStore();
    if (key == nullptr) {
        return;
    }
    WriteText(key, kLastFolderPictureText, lastFolderPicture, wideLastFolderPicture);
    RegCloseKey(key);
}

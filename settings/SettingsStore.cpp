// The settings record's registry store: one key under HKEY_CURRENT_USER.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/WideText.h"
#include "settings/SaverSettings.h"
#include "settings/StoredValues.h"

namespace {

// A numeric field of the record: four bytes, signed or unsigned, which the registry reads and
// writes as they are. Made from the member itself, so that a row of the table names its field.
class NumericField {
  public:
    constexpr NumericField(std::uint32_t SaverSettings::*field) : unsigned_(field) {}
    constexpr NumericField(std::int32_t SaverSettings::*field) : signed_(field) {}

    std::uint32_t Get(const SaverSettings& settings) const {
        return unsigned_ != nullptr ? settings.*unsigned_
                                    : static_cast<std::uint32_t>(settings.*signed_);
    }
    void Set(SaverSettings& settings, std::uint32_t number) const {
        if (unsigned_ != nullptr) {
            settings.*unsigned_ = number;
        } else {
            settings.*signed_ = static_cast<std::int32_t>(number);
        }
    }

  private:
    std::uint32_t SaverSettings::*unsigned_ = nullptr;
    std::int32_t SaverSettings::*signed_ = nullptr;
};

// A numeric value: its name, its field and its default when loading. A value is always written
// and loads as stored. An option is stored only where it differs from its default and loads as
// its default unless it lies in lowest .. highest (0 or 1 for a choice of two), so that a store
// without it (an older build's) means what it always meant.
struct NumericValue {
    const char* name;
    NumericField field;
    std::uint32_t defaultValue;
    bool isOption;
    std::uint32_t lowest;
    std::uint32_t highest;
    // An option of listed choices: what a stored number loads as, in place of the range.
    std::uint32_t (*choice)(std::uint32_t stored) = nullptr;
};

constexpr NumericValue Value(const char* name, NumericField field, std::uint32_t defaultValue) {
    return {name, field, defaultValue, false, 0, 0};
}

constexpr NumericValue Option(const char* name, NumericField field, std::uint32_t defaultValue,
                              std::uint32_t lowest = 0, std::uint32_t highest = 1) {
    return {name, field, defaultValue, true, lowest, highest};
}

constexpr NumericValue Choice(const char* name, NumericField field, std::uint32_t defaultValue,
                              std::uint32_t (*choice)(std::uint32_t stored)) {
    return {name, field, defaultValue, true, 0, 0, choice};
}

// The numeric values in store order. These defaults are the ones a load gives, and this is the
// one place to change them: a fresh record's values hold only until its load.
constexpr NumericValue kNumericValues[] = {
    Value("Tarnwick Style", &SaverSettings::effectMask, 7),
    Value("Snapshot", &SaverSettings::snapshot, 0),
    Value("Wallpaper", &SaverSettings::wallpaper, 1),
    Value("Sound Effects", &SaverSettings::soundEffects, 1),
    Value("Tarnwick Size", &SaverSettings::waveSize, 4),
    Value("Tarnwick Depth", &SaverSettings::waveDepth, 4),
    Value("Drop Size", &SaverSettings::dropSize, 2),
    Value("Drop Weight", &SaverSettings::dropWeight, 1536),
    Option("Picture Folder", &SaverSettings::pictureFolder, 0),
    Option("Main Monitor Only", &SaverSettings::mainMonitorOnly, 0),
    Option("Light On Water", &SaverSettings::lightOnWater, 0),
    Option("Light Strength", &SaverSettings::lightStrength, 3, kFaintestLightStrength,
           kBrightestLightStrength),
    Option("Half Detail", &SaverSettings::halfDetail, 0),
    Choice("Picture Seconds", &SaverSettings::pictureSeconds, 0, &PictureSecondsChoice),
};

constexpr char kPictureFileValue[] = "BG File Name";
constexpr auto kWidePictureFileValue = Widened(kPictureFileValue);
constexpr char kLastFolderPictureValue[] = "Last Folder Picture";
constexpr auto kWideLastFolderPictureValue = Widened(kLastFolderPictureValue);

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
    for (const NumericValue& value : kNumericValues) {
        const std::uint32_t number = value.field.Get(settings);
        if (value.isOption && number == value.defaultValue) {
            RegDeleteValueA(key, value.name);
        } else {
            RegSetValueExA(key, value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof(number));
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
    for (const NumericValue& value : kNumericValues) {
        std::uint8_t bytes[sizeof(std::uint32_t)] = {};
        DWORD size = sizeof(bytes);
        const bool found = key != nullptr && RegQueryValueExA(key, value.name, nullptr, nullptr,
                                                              bytes, &size) == ERROR_SUCCESS;
        std::uint32_t loaded =
            StoredNumber({found, bytes, size}, value.field.Get(*this), value.defaultValue);
        // A hand-edited option beyond its values loads as its default; an option of listed
        // choices as its row's function makes of it.
        if (value.choice != nullptr) {
            loaded = value.choice(loaded);
        } else if (value.isOption && (loaded < value.lowest || loaded > value.highest)) {
            loaded = value.defaultValue;
        }
        value.field.Set(*this, loaded);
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

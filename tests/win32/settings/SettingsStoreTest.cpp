#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "settings/SaverSettings.h"
#include "tests/win32/settings/StoredPictureFile.h"

namespace {

// Every test starts without the key, in the test prefix's own registry, and removes it again.
class SettingsStore : public testing::Test {
  protected:
    void SetUp() override { RemoveKey(); }
    void TearDown() override { RemoveKey(); }

    // A missing key counts as success, because SetUp usually finds none and some tests call this
    // in the middle of a run. The ASSERT returns from this helper alone, so a test goes on after a
    // failure here, although the failure is still recorded.
    static void RemoveKey() {
        const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
        ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
    }

    static void Store(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A value stored as its type and bytes, and what its field loads as.
    template <typename Field>
    struct RawValue {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        Field loaded;
    };
    template <typename Field>
    static void Store(const char* name, const RawValue<Field>& stored) {
        Store(name, stored.type, stored.data, stored.size);
    }
    static void StoreNumber(const char* name, std::uint32_t value) {
        Store(name, REG_DWORD, &value, sizeof(value));
    }
    static void StoreText(const std::string& text) {
        Store("BG File Name", REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }

    // The status starts as "not found", so a missing key and a missing value look the same to a
    // test that expects nothing to be stored.
    struct StoredValue {
        LONG status = ERROR_FILE_NOT_FOUND;
        DWORD type = REG_NONE;
        std::vector<unsigned char> bytes;
    };
    static StoredValue Read(const char* name) {
        StoredValue value;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return value;
        }
        DWORD size = 0;
        // The first query passes no buffer and yields the type and the size; the second one fills
        // a vector of that size. A value that is missing leaves bytes empty and its error in
        // status.
        value.status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
        if (value.status == ERROR_SUCCESS) {
            value.bytes.resize(size);
            value.status =
                RegQueryValueExA(key, name, nullptr, &value.type, value.bytes.data(), &size);
        }
        RegCloseKey(key);
        return value;
    }

    // What the ANSI registry functions read of the value.
    static std::string ReadAnsiText() {
        const StoredValue value = Read("BG File Name");
        // Going through c_str() cuts the text at its first zero, which drops the stored
        // terminator. Without this, a comparison with a C string field would fail on the extra
        // zero. A missing value gives an empty text.
        return std::string(value.bytes.begin(), value.bytes.end()).c_str();
    }

    // Loads into a fresh record, so an assertion sees what the registry holds and not what an
    // earlier record in the test still carries.
    static SaverSettings Loaded() {
        SaverSettings settings;
        settings.Load();
        return settings;
    }
};

void ExpectDefaults(const SaverSettings& settings) {
    EXPECT_EQ(settings.effectMask, 7u);
    EXPECT_EQ(settings.snapshot, 0u);
    EXPECT_EQ(settings.wallpaper, 1u);
    EXPECT_EQ(settings.soundEffects, 1u);
    EXPECT_EQ(settings.waveSize, 4);
    EXPECT_EQ(settings.waveDepth, 4);
    EXPECT_EQ(settings.dropSize, 2);
    EXPECT_EQ(settings.dropWeight, 1536);
    EXPECT_EQ(settings.mainMonitorOnly, 0u);
    EXPECT_EQ(settings.lightStrength, 3u);
    EXPECT_EQ(settings.pictureSeconds, 0u);
    const char empty[kPictureFileBytes] = {};
    EXPECT_EQ(std::memcmp(settings.pictureFile, empty, sizeof(empty)), 0);
}

TEST_F(SettingsStore, NoKeyLoadsTheDefaultsAndCreatesTheKey) {
    SaverSettings settings;
    // Dirties the field first: a Load that left the path alone when no value exists would keep the
    // 'x' bytes and fail the comparison with zeros.
    std::memset(settings.pictureFile, 'x', sizeof(settings.pictureFile));
    settings.Load();
    ExpectDefaults(settings);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Starts at a number that cannot pass, so the zero expected below has to come from the query.
    // Zero values means that loading creates the key but does not write the defaults into it.
    DWORD values = 99;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);
}

// Loading does not correct these numbers: an effect mask of 0 stays 0 and does not turn into the
// default 7. Drop size is the exception with bounds of its own, tested separately; the 7 used here
// lies within them.
TEST_F(SettingsStore, NumbersLoadAsStoredOutsideTheDialogsRanges) {
    StoreNumber("Tarnwick Style", 0);
    StoreNumber("Snapshot", 1);
    StoreNumber("Wallpaper", 1);
    StoreNumber("Sound Effects", 0);
    StoreNumber("Tarnwick Size", 12);
    // Negative numbers travel as their two's complement bits: -3 is stored as 0xFFFFFFFD and must
    // come back as -3 in the signed field.
    StoreNumber("Tarnwick Depth", static_cast<std::uint32_t>(-3));
    StoreNumber("Drop Size", 7);
    StoreNumber("Drop Weight", 1000);
    const SaverSettings settings = Loaded();
    EXPECT_EQ(settings.effectMask, 0u);
    EXPECT_EQ(settings.snapshot, 1u);
    EXPECT_EQ(settings.wallpaper, 1u);
    EXPECT_EQ(settings.soundEffects, 0u);
    EXPECT_EQ(settings.waveSize, 12);
    EXPECT_EQ(settings.waveDepth, -3);
    EXPECT_EQ(settings.dropSize, 7);
    EXPECT_EQ(settings.dropWeight, 1000);

    // Bits without a meaning are carried through.
    StoreNumber("Tarnwick Style", 0xFFFFFFF5u);
    EXPECT_EQ(Loaded().effectMask, 0xFFFFFFF5u);
}

TEST_F(SettingsStore, ValuesOfTheWrongSizeOrTypeLoadByTheirBytes) {
    const std::uint64_t eight = 3;
    const unsigned char two[] = {0x34, 0x12};
    const std::uint32_t bigEndian = 0x09000000u;
    // Of "Tarnwick Depth", whose default is 4.
    const RawValue<std::int32_t> cases[] = {
        {"8-byte number", REG_QWORD, &eight, 8, 4},
        {"8 bytes of binary", REG_BINARY, &eight, 8, 4},
        {"text too long for 4 bytes", REG_SZ, "1536", 5, 4},
        {"text that fits: '7' and its zero", REG_SZ, "7", 2, 0x37},
        {"2 bytes fill the low half", REG_BINARY, two, 2, 0x1234},
        {"big-endian number taken as its bytes", REG_DWORD_BIG_ENDIAN, &bigEndian, 4, 0x09000000},
    };
    for (const auto& stored : cases) {
        Store("Tarnwick Depth", stored);
        const SaverSettings settings = Loaded();
        EXPECT_EQ(settings.waveDepth, stored.loaded) << stored.what;
        EXPECT_EQ(settings.waveSize, 4) << stored.what;  // missing
    }
}

// Values below 0 load as 0 and values above kLargestDropSize load as that limit, so an
// out-of-range number is clamped and not replaced by the default 2. A stored 0 stays 0. The cases
// sit on both sides of the upper limit and at the ends of the 32-bit range, where a comparison
// made on unsigned values would turn -1 into the largest size.
TEST_F(SettingsStore, DropSizeIsBoundedToWhatADropTickCanStamp) {
    const struct {
        std::int32_t stored, loaded;
    } cases[] = {{1, 1},
                 {7, 7},
                 {0, 0},
                 {kLargestDropSize, kLargestDropSize},
                 {kLargestDropSize + 1, kLargestDropSize},
                 {1000000, kLargestDropSize},
                 {INT32_MAX, kLargestDropSize},
                 {-1, 0},
                 {INT32_MIN, 0}};
    for (const auto& size : cases) {
        StoreNumber("Drop Size", static_cast<std::uint32_t>(size.stored));
        EXPECT_EQ(Loaded().dropSize, size.loaded) << size.stored;
    }
}

// The field holds 260 bytes, the last of them reserved for the zero. A value of exactly 260 bytes
// is accepted and its last byte gives way to the zero, so the 'X' is lost; with 261 bytes the
// value is refused and the path is empty, not cut.
TEST_F(SettingsStore, PictureFileLoadsUpTo259Characters) {
    const std::string longest(259, 'L');
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;  // stored as they are, no zero added
        std::string loaded;
    } cases[] = {
        {"a path", REG_SZ, std::string("C:\\pictures\\lake.jpg", 21), "C:\\pictures\\lake.jpg"},
        {"empty", REG_SZ, std::string(1, '\0'), ""},
        {"259 characters and the zero", REG_SZ, longest + '\0', longest},
        {"260 bytes without a zero", REG_BINARY, longest + 'X', longest},
        {"261 bytes", REG_SZ, longest + "XY", ""},
        {"a zero inside", REG_BINARY, std::string("C:\\a.bmp\0junk", 13), "C:\\a.bmp"},
    };
    for (const auto& stored : cases) {
        Store("BG File Name", stored.type, stored.bytes.data(),
              static_cast<DWORD>(stored.bytes.size()));
        SaverSettings settings;
        // The fill makes the comparison cover the tail too: behind the text the field must be
        // zeros to its end. For the case with a zero inside, this means "junk" may not survive
        // behind "C:\a.bmp".
        std::memset(settings.pictureFile, 'x', sizeof(settings.pictureFile));
        settings.Load();
        char expected[kPictureFileBytes] = {};
        std::memcpy(expected, stored.loaded.data(), stored.loaded.size());
        EXPECT_EQ(std::memcmp(settings.pictureFile, expected, sizeof(expected)), 0)
            << stored.what << ": " << std::string(settings.pictureFile, 20);
    }
}

// Follows one path through load, save and load again. The wide field keeps the exact text while
// the ANSI field holds the lossy form, and a save must write from the wide one, or the characters
// outside the code page would be lost for good.
TEST_F(SettingsStore, PathOutsideTheAnsiCodePageLoadsWholeAndSavesBackExactly) {
    const std::wstring path = L"C:\\pictures\\" + kNonAnsiName + L".bmp";
    // Guards the premise: under a code page that can express the name, the wide field would stay
    // empty and the checks below would not apply.
    ASSERT_TRUE(LosesCharactersInAnsi(path.c_str())) << "code page " << GetACP();
    StorePictureFile(StoredText(path));
    SaverSettings settings = Loaded();
    EXPECT_EQ(std::wstring(settings.widePictureFile), path);
    // Everything that reads the ANSI field gets what the ANSI registry functions give.
    EXPECT_EQ(std::string(settings.pictureFile), std::string(ReadAnsiText()));

    // With the key gone, the path read back after Save can come only from the record and not from
    // the value stored above.
    RemoveKey();
    // Save writes the path only when both of these are 0, and wallpaper loads as 1 by default.
    settings.snapshot = 0;
    settings.wallpaper = 0;
    settings.Save();
    EXPECT_EQ(ReadStoredPictureFile(), StoredText(path));
    const SaverSettings again = Loaded();
    // Compares the records byte for byte, so both path fields must match up to their last element,
    // including what follows the text.
    EXPECT_EQ(std::memcmp(&again, &settings, sizeof(settings)), 0);
}

// An empty wide field means that the ANSI field names the file completely. The wide field is
// filled for REG_SZ and REG_EXPAND_SZ texts that the code page cannot express. The same characters
// stored as REG_BINARY leave it empty.
TEST_F(SettingsStore, WidePathIsKeptOnlyWhereTheAnsiFieldCannotNameIt) {
    // The lengths add up to the longest path that fits: 252 letters, 3 characters of kNonAnsiName
    // and 4 of "\x.b" make 259, leaving one place for the zero. The assertion below catches a
    // change in the length of the name.
    const std::wstring longest = std::wstring(252, L'w') + kNonAnsiName + L"\\x.b";
    ASSERT_EQ(longest.size(), 259u);
    const struct {
        const char* what;
        DWORD type;
        std::wstring stored;  // as it is, no zero added
        std::wstring wide;    // what widePictureFile loads
    } cases[] = {
        {"plain ASCII", REG_SZ, std::wstring(L"C:\\lake.jpg\0", 12), L""},
        {"Western letters the code page has", REG_SZ, L"C:\\caf\u00e9.jpg", L""},
        {"259 characters and the zero", REG_SZ, longest + L'\0', longest},
        {"260 characters without a zero: cut", REG_SZ, longest + L'X', longest},
        {"261 characters: too large", REG_SZ, longest + L"XY", L""},
        {"expandable text", REG_EXPAND_SZ, kNonAnsiName + L".bmp", kNonAnsiName + L".bmp"},
        {"a zero inside", REG_SZ, kNonAnsiName + std::wstring(L"\0junk", 5), kNonAnsiName},
        {"binary: read by its bytes, as before", REG_BINARY, kNonAnsiName + L".bmp", L""},
    };
    for (const auto& stored : cases) {
        StorePictureFile(StoredBytes(stored.type, WideBytes(stored.stored)));
        const SaverSettings settings = Loaded();
        EXPECT_EQ(std::wstring(settings.widePictureFile), stored.wide) << stored.what;
        // The last element must be zero even where 260 characters were stored without one;
        // otherwise reading the field as a string would run past its end.
        EXPECT_EQ(settings.widePictureFile[kPictureFileBytes - 1], L'\0') << stored.what;
    }
}

// These values would not survive a load followed by an ordinary save: a path of 303 characters
// does not fit the field, and the type would become REG_SZ. SaveKeepingStoredPictureFile has to
// leave type and bytes alone while it still writes the numbers.
TEST_F(SettingsStore, SavingKeepingTheStoredPathLeavesItsEveryByte) {
    const unsigned char odd[] = {'C', ':', 0x81, 0x00, 'x'};  // binary, a zero inside
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'p');
    const struct {
        const char* what;
        DWORD type;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"outside the code page", REG_SZ, WideBytes(L"C:\\" + kNonAnsiName + L".bmp" + L'\0')},
        {"longer than 259", REG_SZ, WideBytes(longPath + L'\0')},
        {"expandable", REG_EXPAND_SZ, WideBytes(std::wstring(L"%TEMP%\\a.bmp\0", 13))},
        {"binary", REG_BINARY, std::vector<unsigned char>(odd, odd + sizeof(odd))},
    };
    for (const auto& stored : cases) {
        RemoveKey();
        StorePictureFile(StoredBytes(stored.type, stored.bytes));
        SaverSettings settings = Loaded();
        // Snapshot and wallpaper both 0 is the combination in which Save would write the path, so
        // an unchanged value shows that this method really passes over it.
        settings.snapshot = 0;
        settings.wallpaper = 0;
        // Differs from the default 4, so reading 7 back proves that the save took place and did
        // not merely leave the key untouched.
        settings.waveSize = 7;
        settings.SaveKeepingStoredPictureFile();
        EXPECT_EQ(ReadStoredPictureFile(), StoredBytes(stored.type, stored.bytes)) << stored.what;
        EXPECT_EQ(Loaded().waveSize, 7) << stored.what;
    }

    // With no value stored yet, the path is written as Save writes it.
    RemoveKey();
    SaverSettings first;
    first.snapshot = 0;
    first.wallpaper = 0;
    first.SaveKeepingStoredPictureFile();
    EXPECT_EQ(ReadStoredPictureFile(), StoredText(L""));
}

TEST_F(SettingsStore, SaveWritesEveryNumberAsItIs) {
    SaverSettings settings;
    settings.effectMask = 0;
    settings.snapshot = 1;
    settings.wallpaper = 0;
    settings.soundEffects = 0;
    settings.waveSize = 12;
    // Must appear in the registry as 0xFFFFFFFF, the same 32 bits, as the table below expects.
    settings.waveDepth = -1;
    settings.dropSize = 7;
    settings.dropWeight = 2304;
    settings.mainMonitorOnly = 1;
    // With snapshot set to 1 this path must not reach the registry; the check after the loop
    // expects no "BG File Name" value at all.
    std::strcpy(settings.pictureFile, "C:\\not-written.bmp");
    settings.Save();

    const struct {
        const char* name;
        std::uint32_t value;
    } expected[] = {{"Tarnwick Style", 0}, {"Snapshot", 1},       {"Wallpaper", 0},
                    {"Sound Effects", 0},  {"Tarnwick Size", 12}, {"Tarnwick Depth", 0xFFFFFFFFu},
                    {"Drop Size", 7},      {"Drop Weight", 2304}, {"Main Monitor Only", 1}};
    for (const auto& number : expected) {
        const StoredValue stored = Read(number.name);
        // The assertions on status and size stop the test before the copy below could read 4 bytes
        // from a shorter vector.
        ASSERT_EQ(stored.status, ERROR_SUCCESS) << number.name;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD)) << number.name;
        ASSERT_EQ(stored.bytes.size(), 4u) << number.name;
        std::uint32_t value = 0;
        std::memcpy(&value, stored.bytes.data(), 4);
        EXPECT_EQ(value, number.value) << number.name;
    }
    EXPECT_EQ(Read("BG File Name").status, ERROR_FILE_NOT_FOUND);

    const SaverSettings loaded = Loaded();
    EXPECT_EQ(loaded.snapshot, 1u);
    EXPECT_EQ(loaded.waveSize, 12);
    EXPECT_EQ(loaded.waveDepth, -1);
    EXPECT_EQ(loaded.dropWeight, 2304);
}

// Choosing the snapshot or the wallpaper neither overwrites nor deletes the stored path, so a user
// who returns to a picture of their own finds the earlier one.
TEST_F(SettingsStore, PictureFileIsWrittenOnlyWithNeitherSnapshotNorWallpaper) {
    SaverSettings chosen;
    chosen.snapshot = 0;
    chosen.wallpaper = 0;
    std::strcpy(chosen.pictureFile, "C:\\pictures\\lake.jpg");
    chosen.Save();
    const StoredValue stored = Read("BG File Name");
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(stored.bytes.begin(), stored.bytes.end()),
              std::string("C:\\pictures\\lake.jpg", 21));

    // The snapshot or the wallpaper chosen: the earlier path stays and loads again.
    for (const std::uint32_t snapshot : {1u, 0u}) {
        SaverSettings other;
        other.snapshot = snapshot;
        // The two passes give the pairs 1, 0 and 0, 1, so each choice is tested with the other one
        // off.
        other.wallpaper = 1 - snapshot;
        std::strcpy(other.pictureFile, "C:\\elsewhere.bmp");
        other.Save();
        EXPECT_STREQ(Loaded().pictureFile, "C:\\pictures\\lake.jpg") << snapshot;
    }

    // A field filled to the last byte is stored as its first 259 characters and the zero.
    SaverSettings full;
    full.snapshot = 0;
    full.wallpaper = 0;
    // Leaves no zero in the field, so Save must limit the length itself and not rely on a
    // terminator.
    std::memset(full.pictureFile, 'F', sizeof(full.pictureFile));
    full.Save();
    EXPECT_EQ(Read("BG File Name").bytes.size(), 260u);
    EXPECT_EQ(std::string(Loaded().pictureFile), std::string(259, 'F'));
}

// The whole record is compared, so fields not set here must also load as their defaults. The path
// fills the field, 259 characters and the zero, and is plain ASCII, so the wide field stays empty
// on both sides. The drop size lies within its bounds, or loading would change it.
TEST_F(SettingsStore, SavedRecordLoadsBackUnchanged) {
    SaverSettings saved;
    saved.effectMask = 5;
    saved.snapshot = 0;
    saved.wallpaper = 0;
    saved.soundEffects = 1;
    saved.waveSize = 2;
    saved.waveDepth = 8;
    saved.dropSize = 1;
    saved.dropWeight = 768;
    const std::string path(259, 'P');
    std::memcpy(saved.pictureFile, path.c_str(), path.size() + 1);
    saved.Save();
    const SaverSettings loaded = Loaded();
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof(saved)), 0);
}

// The options of "More Options": 0 or 1 as stored, anything else (hand-edited, or too large
// for the field) their default 0; stored only where set, so a store of default options is what
// an older build wrote.
TEST_F(SettingsStore, OptionsLoadAsZeroOrOneAndAreStoredOnlyWhereSet) {
    // Pointers to members let one loop run the same checks on each option; an option that follows
    // the same rules needs just a row here.
    const struct {
        const char* name;
        std::uint32_t SaverSettings::*field;
    } options[] = {{"Picture Folder", &SaverSettings::pictureFolder},
                   {"Main Monitor Only", &SaverSettings::mainMonitorOnly},
                   {"Light On Water", &SaverSettings::lightOnWater},
                   {"Half Detail", &SaverSettings::halfDetail}};
    for (const auto& option : options) {
        SCOPED_TRACE(option.name);
        RemoveKey();
        EXPECT_EQ(Loaded().*option.field, 0u);
        // Each pair is the stored number and the loaded one. A 2 becomes 0, not 1: anything but 1
        // counts as off.
        const std::uint32_t loadedAs[][2] = {{0, 0}, {1, 1}, {2, 0}, {0xFFFFFFFFu, 0}};
        for (const auto& value : loadedAs) {
            StoreNumber(option.name, value[0]);
            EXPECT_EQ(Loaded().*option.field, value[1]) << value[0];
        }
        // The low 4 bytes of this value hold 1, so a loader that cut it to the field's size would
        // switch the option on. It is too large and must load as 0.
        const std::uint64_t wide = 1;
        Store(option.name, REG_QWORD, &wide, sizeof(wide));
        EXPECT_EQ(Loaded().*option.field, 0u);

        RemoveKey();
        SaverSettings set = Loaded();
        set.*option.field = 1;
        set.Save();
        const StoredValue stored = Read(option.name);
        ASSERT_EQ(stored.status, ERROR_SUCCESS);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(stored.bytes, (std::vector<unsigned char>{1, 0, 0, 0}));
        EXPECT_EQ(Loaded().*option.field, 1u);
        // Just the option that was set may be present; one left at 0 has no value, not a stored 0.
        for (const auto& other : options) {
            EXPECT_EQ(Read(other.name).status, other.field == option.field
                                                   ? ERROR_SUCCESS
                                                   : static_cast<LONG>(ERROR_FILE_NOT_FOUND))
                << other.name;
        }
        // Switching the option off must delete the value written before. Merely skipping it would
        // leave the old 1, and the option would come back on at the next load.
        set.*option.field = 0;
        set.SaveKeepingStoredPictureFile();
        EXPECT_EQ(Read(option.name).status, ERROR_FILE_NOT_FOUND);
    }
}

// "Light Strength": 1 to 5 as stored, anything else its default 3, the middle one, whatever the
// value's bytes; stored only where it is not 3, so a store at the default is an older build's.
TEST_F(SettingsStore, LightStrengthLoadsFromOneToFiveAndIsStoredOnlyWhereNotTheMiddle) {
    EXPECT_EQ(Loaded().lightStrength, 3u);
    const std::uint32_t numbers[][2] = {{1, 1}, {2, 2}, {4, 4},           {5, 5},          {3, 3},
                                        {0, 3}, {6, 3}, {0xFFFFFFFFu, 3}, {0x00010001u, 3}};
    for (const auto& number : numbers) {
        StoreNumber("Light Strength", number[0]);
        EXPECT_EQ(Loaded().lightStrength, number[1]) << number[0];
    }
    const std::uint64_t wideOne = 1;
    const unsigned char oneByte[] = {5};
    const unsigned char twoBytes[] = {2, 0};
    const unsigned char twoBytesBeyond[] = {2, 1};
    const std::uint32_t bigEndianFour = 0x04000000u;
    const RawValue<std::uint32_t> cases[] = {
        {"an 8-byte 1", REG_QWORD, &wideOne, 8, 3},
        {"one byte over the default's low byte", REG_BINARY, oneByte, 1, 5},
        {"two bytes", REG_BINARY, twoBytes, 2, 2},
        {"two bytes beyond", REG_BINARY, twoBytesBeyond, 2, 3},
        {"big-endian 4, taken as its bytes", REG_DWORD_BIG_ENDIAN, &bigEndianFour, 4, 3},
        {"text '4' and its zero", REG_SZ, "4", 2, 3},
        {"no bytes", REG_BINARY, "", 0, 3},
    };
    for (const auto& stored : cases) {
        Store("Light Strength", stored);
        const SaverSettings settings = Loaded();
        EXPECT_EQ(settings.lightStrength, stored.loaded) << stored.what;
        EXPECT_EQ(settings.lightOnWater, 0u) << stored.what;
    }

    for (const std::uint32_t strength : {1u, 2u, 4u, 5u}) {
        RemoveKey();
        SaverSettings set = Loaded();
        set.lightStrength = strength;
        set.Save();
        const StoredValue stored = Read("Light Strength");
        ASSERT_EQ(stored.status, ERROR_SUCCESS) << strength;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(stored.bytes,
                  (std::vector<unsigned char>{static_cast<unsigned char>(strength), 0, 0, 0}));
        EXPECT_EQ(Loaded().lightStrength, strength);
        set.lightStrength = 3;
        set.SaveKeepingStoredPictureFile();
        EXPECT_EQ(Read("Light Strength").status, ERROR_FILE_NOT_FOUND) << strength;
        EXPECT_EQ(Loaded().lightStrength, 3u);
    }
}

// "Picture Seconds": any stored bytes of at most four load as a number (its type unexamined, a
// shorter value over the fresh record's 0) that becomes a choice; more bytes, or none, never.
// Stored only where it is not 0.
TEST_F(SettingsStore, PictureSecondsLoadsAsAChoiceAndIsStoredOnlyWhereSet) {
    EXPECT_EQ(Loaded().pictureSeconds, 0u);
    const struct {
        DWORD type;
        std::vector<unsigned char> bytes;
        std::uint32_t loaded;
    } cases[] = {
        {REG_DWORD, {0, 0, 0, 0}, 0},
        {REG_DWORD, {10, 0, 0, 0}, 10},
        {REG_DWORD, {0x2C, 0x01, 0, 0}, 300},
        {REG_DWORD, {45, 0, 0, 0}, 60},
        {REG_DWORD, {0x08, 0x07, 0, 0}, 1800},
        {REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, 1800},
        {REG_BINARY, {30}, 30},
        {REG_BINARY, {0x58, 0x02}, 600},
        {REG_BINARY, {}, 0},
        {REG_SZ, {'5', 0}, 60},  // read by its bytes: 0x0035, 53
        {REG_QWORD, {10, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        Store("Picture Seconds", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        EXPECT_EQ(Loaded().pictureSeconds, c.loaded)
            << c.type << ", " << c.bytes.size() << " bytes";
    }

    RemoveKey();
    SaverSettings set = Loaded();
    set.pictureSeconds = 600;
    set.Save();
    const StoredValue stored = Read("Picture Seconds");
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored.bytes, (std::vector<unsigned char>{0x58, 0x02, 0, 0}));
    EXPECT_EQ(Loaded().pictureSeconds, 600u);
    set.pictureSeconds = 0;
    set.SaveKeepingStoredPictureFile();
    EXPECT_EQ(Read("Picture Seconds").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Loaded().pictureSeconds, 0u);
}

// Runs once with a name the code page can express and once with one it cannot. The trace shows the
// length, 5 for "b.jpg" and 7 for the other, which tells the passes apart.
TEST_F(SettingsStore, LastFolderPictureIsWrittenAloneAndForgottenWithANewPicture) {
    for (const std::wstring& name : {std::wstring(L"b.jpg"), kNonAnsiName + L".png"}) {
        SCOPED_TRACE(name.size());
        RemoveKey();
        SaverSettings shown;
        ASSERT_TRUE(shown.SetLastFolderPicture(name.c_str()));
        shown.SaveLastFolderPicture();
        // The one value a running saver writes.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        DWORD values = 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        wchar_t stored[kPictureFileBytes] = {};
        DWORD size = sizeof(stored);
        DWORD type = REG_NONE;
        // Read through the wide function, because the ANSI one would replace the characters
        // outside the code page and the comparison with the name would fail.
        EXPECT_EQ(RegQueryValueExW(key, L"Last Folder Picture", nullptr, &type,
                                   reinterpret_cast<BYTE*>(stored), &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // The key was removed at the start of the pass, so a count of 1 shows that this save adds
        // no settings besides the remembered name.
        EXPECT_EQ(values, 1u);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(std::wstring(stored), name);

        // Loaded in the form that names it: the ANSI field, with the wide one only where needed.
        const SaverSettings loaded = Loaded();
        const bool needsWide = LosesCharactersInAnsi(name.c_str());
        EXPECT_EQ(std::wstring(loaded.wideLastFolderPicture), needsWide ? name : L"");
        if (!needsWide) {
            EXPECT_STREQ(loaded.lastFolderPicture, "b.jpg");
        }

        // A save that keeps the picture keeps the memory; one of a picture forgets it.
        SaverSettings wallpaper = Loaded();
        wallpaper.wallpaper = 1;
        std::strcpy(wallpaper.pictureFile, "C:\\elsewhere\\a.jpg");
        wallpaper.Save();
        EXPECT_EQ(Read("Last Folder Picture").status, ERROR_SUCCESS);
        SaverSettings picture = Loaded();
        // Snapshot is already 0, so clearing wallpaper is enough to make this save write the
        // picture path, and writing it drops the remembered name.
        picture.wallpaper = 0;
        picture.Save();
        EXPECT_EQ(Read("Last Folder Picture").status, ERROR_FILE_NOT_FOUND);
    }
}

}  // namespace

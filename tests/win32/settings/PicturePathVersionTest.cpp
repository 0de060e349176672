// The picture path on either family of Windows, through the built saver run as a Windows version
// of its own: on the NT family the settings dialog shows and stores a path outside the ANSI code
// page whole, on 95/98/Me it stays ANSI; on every version, OK leaves a path it did not change as
// it is stored; and a full-screen start in folder mode, which lists its folder with the ANSI
// functions on 95/98/Me and the wide ones on the NT family, moves on to the folder's next picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "resources/ResourceIds.h"
#include "settings/SaverSettings.h"
#include "tests/win32/background/PictureFiles.h"
#include "tests/win32/settings/StoredPictureFile.h"
#include "tests/win32/support/VersionedProgram.h"

namespace {

constexpr UINT kAnswerTimeoutMs = 5000;

struct VersionCase {
    const char* name;     // part of the program's name
    const char* version;  // Wine's Windows version for that name
    // The path field carries wide text: on the NT family, unless the control skinner has taken
    // it in with its ANSI procedure (NT 3.51), which passes ANSI text only.
    bool wideField;
};

const VersionCase kCases[] = {
    {"win98", "win98", false}, {"winme", "winme", false}, {"nt351", "nt351", false},
    {"nt40", "nt40", true},    {"winxp", "winxp", true},  {"win10", "win10", true},
};

void PrintTo(const VersionCase& versionCase, std::ostream* out) {
    *out << versionCase.name;
}

const std::wstring kStoredPath = L"C:\\pictures\\" + kNonAnsiName + L".bmp";
const std::wstring kTypedPath = L"D:\\\u6c60\\lake.jpg";

// A text as the ANSI code page gives it back.
std::wstring ThroughAnsi(const std::wstring& text) {
    char ansi[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi, sizeof(ansi), nullptr, nullptr);
    wchar_t back[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 1024);
    return back;
}

void StorePath(const std::wstring& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    const DWORD zero = 0;
    for (const char* flag : {"Snapshot", "Wallpaper"}) {
        RegSetValueExA(key, flag, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
    }
    RegCloseKey(key);
    StorePictureFile(StoredText(path));
}

// The system carries these across processes.
std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        kAnswerTimeoutMs, &answer);
    return text;
}

void SetTextOf(HWND window, const std::wstring& text) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                        kAnswerTimeoutMs, &answer);
}

class PicturePathVersion : public testing::TestWithParam<VersionCase> {
  protected:
    void SetUp() override {
        RemoveStore();
        ASSERT_NE(ThroughAnsi(kStoredPath), kStoredPath) << "code page " << GetACP();
        const VersionCase& c = GetParam();
        program.Install(SAVER_PROGRAM_PATH, "tarnwick-path-", c.name, c.version);
        StorePath(kStoredPath);
    }
    void TearDown() override {
        program.Remove();
        RemoveStore();
    }
    static void RemoveStore() { RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath); }

    // Opens the settings and returns the path field, after checking what it shows.
    HWND OpenSettings() {
        program.StartSettings();
        dialog = program.WaitForSettingsDialog();
        EXPECT_NE(dialog, nullptr) << "no settings dialog";
        WaitForInputIdle(program.process.hProcess, kAnswerTimeoutMs);
        HWND field = GetDlgItem(dialog, IDC_PICTURE_FILE);
        const bool wide = GetParam().wideField;
        EXPECT_EQ(IsWindowUnicode(field) != FALSE, wide);
        EXPECT_EQ(TextOf(field), wide ? kStoredPath : ThroughAnsi(kStoredPath));
        return field;
    }
    void PressOk() {
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(program.EndsWith(0));
    }

    VersionedProgram program;
    HWND dialog = nullptr;
};

TEST_P(PicturePathVersion, OkLeavesAnUnchangedPathAsStored) {
    OpenSettings();
    if (dialog == nullptr) {
        return;
    }
    PressOk();
    EXPECT_EQ(ReadStoredPictureFile(), StoredText(kStoredPath));
}

TEST_P(PicturePathVersion, OkStoresATypedPathWholeOnlyOnTheNtFamily) {
    HWND field = OpenSettings();
    if (dialog == nullptr) {
        return;
    }
    SetTextOf(field, kTypedPath);
    PressOk();
    EXPECT_EQ(ReadStoredPictureFile(),
              StoredText(GetParam().wideField ? kTypedPath : ThroughAnsi(kTypedPath)));
}

TEST_P(PicturePathVersion, AFullScreenStartInFolderModeMovesOnToTheNextPicture) {
    ScratchFolder folder;
    for (const char* name : {"a.bmp", "b.bmp"}) {
        WriteBytes(folder.Path() + name, BmpBytes(8, 8, [name](std::int32_t column, std::int32_t) {
                       return Rgb{static_cast<std::uint8_t>(column * 30), 0,
                                  static_cast<std::uint8_t>(name[0])};
                   }));
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExA(key, "Picture Folder", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    const std::string chosen = folder.Path() + "a.bmp";
    RegSetValueExA(key, "BG File Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(chosen.c_str()),
                   static_cast<DWORD>(chosen.size() + 1));
    RegSetValueExA(key, "Last Folder Picture", 0, REG_SZ, reinterpret_cast<const BYTE*>("a.bmp"),
                   6);

    program.Start("/s");
    std::string last;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 15000 && last != "b.bmp";
         Sleep(100)) {
        char text[64] = {};
        DWORD size = sizeof(text) - 1;
        if (RegQueryValueExA(key, "Last Folder Picture", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS) {
            last = text;
        }
    }
    RegCloseKey(key);
    EXPECT_EQ(last, "b.bmp");
    // Ended before its folder goes, so that no file of it is held open.
    program.Remove();
}

INSTANTIATE_TEST_SUITE_P(Versions, PicturePathVersion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VersionCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

// The record's picture path in its two forms: the ANSI field every reader knows, and on the NT
// family the wide text for a path that the ANSI code page cannot spell.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/WindowsFamily.h"
#include "settings/SaverSettings.h"

namespace {

// No code page takes more than 4 bytes for one UTF-16 unit.
constexpr int kLongestAnsiForm = 4 * kPictureFileBytes;

}  // namespace

bool UsesWidePictureFile() {
    return !IsWindows9xFamily();
}

bool LosesCharactersInAnsi(const wchar_t* text) {
    char ansi[kLongestAnsiForm] = {};
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof(ansi), nullptr, nullptr) == 0) {
        return true;
    }
    wchar_t back[kPictureFileBytes] = {};
    return MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, kPictureFileBytes) == 0 ||
           std::wcscmp(back, text) != 0;
}

namespace {

// Takes text (at most kPictureFileBytes - 1 characters) into a record's two fields of a path:
// its ANSI form, and the text itself where that form loses characters on the NT family. False,
// with both unchanged, when neither can hold it.
bool SetBothForms(const wchar_t* text, char (&ansiField)[kPictureFileBytes],
                  wchar_t (&wideField)[kPictureFileBytes]) {
    if (text == nullptr || wcsnlen(text, kPictureFileBytes) == kPictureFileBytes) {
        return false;
    }
    char ansi[kPictureFileBytes] = {};
    const bool ansiFits =
        WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof(ansi), nullptr, nullptr) != 0;
    const bool needsWide = UsesWidePictureFile() && LosesCharactersInAnsi(text);
    if (!ansiFits && !needsWide) {
        return false;
    }
    // A conversion that runs out of room stops part-way: the wide text alone then names it.
    if (!ansiFits) {
        std::memset(ansi, 0, sizeof(ansi));
    }
    std::memcpy(ansiField, ansi, sizeof(ansi));
    std::memset(wideField, 0, sizeof(wideField));
    if (needsWide) {
        std::wcscpy(wideField, text);
    }
    return true;
}

}  // namespace

bool SaverSettings::SetPictureFile(const wchar_t* path) {
    return SetBothForms(path, pictureFile, widePictureFile);
}

bool SaverSettings::SetLastFolderPicture(const wchar_t* name) {
    return SetBothForms(name, lastFolderPicture, wideLastFolderPicture);
}

void SaverSettings::KeepWidePictureFileOnlyWhereNeeded() {
    widePictureFile[kPictureFileBytes - 1] = L'\0';
    if (!UsesWidePictureFile() || !LosesCharactersInAnsi(widePictureFile)) {
        std::memset(widePictureFile, 0, sizeof(widePictureFile));
    }
}

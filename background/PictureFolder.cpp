// The picture folder source: the folder of the chosen picture file, listed through the platform
// (the wide functions on the NT family, the ANSI ones on 95/98/Me), its names ordered and chosen
// from by FolderPictures, each file read as a single picture file is.
#include <cstring>
#include <cwchar>
#include <new>

#include "background/BackgroundSources.h"
#include "background/FolderPictures.h"
#include "background/SourceOrder.h"

namespace {

using NameText = char16_t[kPictureFileBytes];

// UTF-16 both: wchar_t is the platform's spelling of it.
void ToName(const wchar_t* text, NameText& name) {
    std::size_t i = 0;
    for (; i + 1 < kPictureFileBytes && text[i] != L'\0'; ++i) {
        name[i] = static_cast<char16_t>(text[i]);
    }
    name[i] = u'\0';
}

void FromName(const char16_t* name, wchar_t (&text)[kPictureFileBytes]) {
    std::size_t i = 0;
    for (; i + 1 < kPictureFileBytes && name[i] != u'\0'; ++i) {
        text[i] = static_cast<wchar_t>(name[i]);
    }
    text[i] = L'\0';
}

// The record's text in its wide form: the wide field where it holds one, else the ANSI field
// widened. False when the ANSI field cannot be widened.
bool WideForm(const char (&ansi)[kPictureFileBytes], const wchar_t (&wide)[kPictureFileBytes],
              wchar_t (&text)[kPictureFileBytes]) {
    if (wide[0] != L'\0') {
        std::wcscpy(text, wide);
        return true;
    }
    return MultiByteToWideChar(CP_ACP, 0, ansi, -1, text, kPictureFileBytes) != 0;
}

// Where the file's name starts in a path: after its last separator or drive colon.
std::size_t NameStart(const wchar_t* path) {
    std::size_t start = 0;
    for (std::size_t i = 0; path[i] != L'\0'; ++i) {
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') {
            start = i + 1;
        }
    }
    return start;
}

// Short of memory, a name is left out: the folder then shows the others.
void AddIfPicture(const wchar_t* fileName, DWORD attributes, FolderNames& names) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
    }
    NameText name{};
    ToName(fileName, name);
    if (IsFolderPictureName(name)) {
        names.Add(name);
    }
}

// The picture files of the folder (its path with the separator, or empty for the current one).
// False when it cannot be listed.
bool ListFolder(const wchar_t* folder, FolderNames& names) {
    wchar_t pattern[kPictureFileBytes] = {};
    const std::size_t length = std::wcslen(folder);
    if (length + 2 > kPictureFileBytes - 1) {
        return false;
    }
    std::wcscpy(pattern, folder);
    std::wcscat(pattern, L"*");
    if (UsesWidePictureFile()) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(pattern, &found);
        if (search == INVALID_HANDLE_VALUE) {
            return false;
        }
        do {
            AddIfPicture(found.cFileName, found.dwFileAttributes, names);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    } else {
        char ansiPattern[kPictureFileBytes] = {};
        if (WideCharToMultiByte(CP_ACP, 0, pattern, -1, ansiPattern, sizeof(ansiPattern), nullptr,
                                nullptr) == 0) {
            return false;
        }
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA(ansiPattern, &found);
        if (search == INVALID_HANDLE_VALUE) {
            return false;
        }
        do {
            wchar_t wide[kPictureFileBytes] = {};
            if (MultiByteToWideChar(CP_ACP, 0, found.cFileName, -1, wide, kPictureFileBytes) != 0) {
                AddIfPicture(wide, found.dwFileAttributes, names);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    names.SortByName();
    return true;
}

// The longest path the wide file functions take in the long form ("\\?\" and a full path).
constexpr std::size_t kLongestPath = 32767;

// The file of that name in the folder by its long form, for a path longer than the usual form
// holds (a long name in a deep folder); the NT family alone has it. The form takes the path
// as it is, so the folder is made full first (its separators and "." and ".." resolved).
bool LoadLongPathFile(const wchar_t* folder, const wchar_t* fileName, const PictureBound& bound,
                      Surface& picture) {
    if (!UsesWidePictureFile() || folder[0] == L'\0') {
        return false;
    }
    wchar_t* const path = new (std::nothrow) wchar_t[kLongestPath + 1];
    if (path == nullptr) {
        return false;
    }
    constexpr wchar_t kLongForm[] = L"\\\\?\\";
    constexpr std::size_t kLongFormLength = 4;
    std::size_t length = 0;
    if (std::wcsncmp(folder, kLongForm, kLongFormLength) == 0) {
        std::wcscpy(path, folder);
        length = std::wcslen(path);
    } else {
        std::wcscpy(path, kLongForm);
        const DWORD room = static_cast<DWORD>(kLongestPath - kLongFormLength);
        const DWORD full = GetFullPathNameW(folder, room, path + kLongFormLength, nullptr);
        length = full > 0 && full < room ? kLongFormLength + full : 0;
        // A share's path (\\server\share\...) takes the form's own spelling: \\?\UNC\server\...
        if (length > 0 && path[kLongFormLength] == L'\\' && path[kLongFormLength + 1] == L'\\') {
            constexpr wchar_t kShareForm[] = L"UNC";
            if (length + 2 > kLongestPath) {
                length = 0;
            } else {
                std::wmemmove(path + kLongFormLength + 3, path + kLongFormLength + 1,
                              length - kLongFormLength);
                std::wmemcpy(path + kLongFormLength, kShareForm, 3);
                length += 2;
            }
        }
    }
    const std::size_t nameLength = std::wcslen(fileName);
    bool loaded = false;
    if (length > 0 && length + nameLength <= kLongestPath) {
        std::wcscpy(path + length, fileName);
        loaded = LoadPictureFile(picture, path, bound);
    }
    delete[] path;
    return loaded;
}

// The folder's file of that name, read as the record's picture file would be.
bool LoadFolderFile(const wchar_t* folder, const char16_t* name, const PictureBound& bound,
                    Surface& picture) {
    wchar_t fileName[kPictureFileBytes] = {};
    FromName(name, fileName);
    bool loaded = false;
    if (std::wcslen(folder) + std::wcslen(fileName) > kPictureFileBytes - 1) {
        loaded = LoadLongPathFile(folder, fileName, bound, picture);
    } else {
        wchar_t path[kPictureFileBytes] = {};
        std::wcscpy(path, folder);
        std::wcscat(path, fileName);
        SaverSettings file;
        loaded = file.SetPictureFile(path) && LoadPictureFile(picture, file, bound);
    }
    return loaded && !IsSingleColour(picture);
}

// Stores the name as the folder's memory, for the next start to move on from.
void RememberFolderPicture(const SaverSettings& settings, const wchar_t* name) {
    SaverSettings memory = settings;
    if (memory.SetLastFolderPicture(name)) {
        memory.SaveLastFolderPicture();
    }
}

}  // namespace

void BackgroundPictures::Release() {
    for (Surface& picture : pictures) {
        picture.Release();
    }
    count = 0;
    isSnapshot = false;
    fromFolder = false;
    std::memset(lastFolderPicture, 0, sizeof(lastFolderPicture));
}

bool LoadFolderPictures(const SaverSettings& settings, const BackgroundRequest& request,
                        BackgroundPictures& pictures) {
    pictures.Release();
    wchar_t folder[kPictureFileBytes] = {};
    wchar_t last[kPictureFileBytes] = {};
    if (!WideForm(settings.pictureFile, settings.widePictureFile, folder) ||
        !WideForm(settings.lastFolderPicture, settings.wideLastFolderPicture, last)) {
        return false;
    }
    NameText chosen{};
    const std::size_t nameStart = NameStart(folder);
    ToName(folder + nameStart, chosen);
    folder[nameStart] = L'\0';

    FolderNames names;
    if (!ListFolder(folder, names)) {
        return false;
    }
    NameText lastName{};
    ToName(last, lastName);
    const std::int32_t first = FirstFolderPicture(names, lastName, chosen, request.moveOn);
    const std::int32_t wanted =
        request.wanted < 1
            ? 1
            : (request.wanted > kMostFolderPictures ? kMostFolderPictures : request.wanted);
    // Each name at most once: a folder of fewer pictures than monitors shows them again in turn.
    const DWORD began = GetTickCount();
    std::int32_t skipped = 0;
    for (std::int32_t tried = 0;
         tried < names.Count() && pictures.count < wanted && skipped < kMostSkippedFolderPictures &&
         (tried == 0 || GetTickCount() - began < kFolderSearchMs);
         ++tried) {
        const char16_t* name = names.Name((first + tried) % names.Count());
        FromName(name, pictures.lastFolderPicture);
        // Remembered before it is read: a file whose decode never ends (a hung codec, a share
        // that stopped answering) is then behind the next start, which moves past it, and a
        // start ended early has moved on as far as it got.
        if (request.moveOn) {
            RememberFolderPicture(settings, pictures.lastFolderPicture);
        }
        Surface& picture = pictures.pictures[pictures.count];
        if (LoadFolderFile(folder, name, request.bound, picture)) {
            ++pictures.count;
            continue;
        }
        picture.Release();
        ++skipped;
    }
    pictures.fromFolder = pictures.count > 0;
    return pictures.count > 0;
}

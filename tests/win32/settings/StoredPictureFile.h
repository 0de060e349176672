// "BG File Name" as the wide registry functions see it, type and bytes as they are, for tests
// of paths outside the ANSI code page.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/SaverSettings.h"

// Japanese for "picture of water": none of it is in the test prefix's ANSI code page (1252).
const std::wstring kNonAnsiName = L"\u6c34\u306e\u7d75";

struct StoredPictureFile {
    LONG status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<unsigned char> bytes;
    bool operator==(const StoredPictureFile& other) const {
        return status == other.status && type == other.type && bytes == other.bytes;
    }
};

// The characters' bytes, no zero added.
inline std::vector<unsigned char> WideBytes(const std::wstring& text) {
    const auto* first = reinterpret_cast<const unsigned char*>(text.data());
    return std::vector<unsigned char>(first, first + text.size() * sizeof(wchar_t));
}

inline StoredPictureFile StoredBytes(DWORD type, std::vector<unsigned char> bytes) {
    return {ERROR_SUCCESS, type, std::move(bytes)};
}

// A REG_SZ value of the text and its terminating zero.
inline StoredPictureFile StoredText(const std::wstring& text) {
    return StoredBytes(REG_SZ, WideBytes(text + L'\0'));
}

inline void StorePictureFile(const StoredPictureFile& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"BG File Name", 0, value.type, value.bytes.data(),
                             static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline StoredPictureFile ReadStoredPictureFile() {
    StoredPictureFile value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return value;
    }
    value.bytes.resize(4096);
    DWORD size = static_cast<DWORD>(value.bytes.size());
    value.status =
        RegQueryValueExW(key, L"BG File Name", nullptr, &value.type, value.bytes.data(), &size);
    value.bytes.resize(value.status == ERROR_SUCCESS ? size : 0);
    RegCloseKey(key);
    return value;
}

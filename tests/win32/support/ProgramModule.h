// The built program opened as data, for tests that read its resources.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

class ProgramModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        module_ = LoadLibraryExA(SAVER_PROGRAM_NAME, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << "run from the folder that holds " << SAVER_PROGRAM_NAME;
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    // The bytes of resource id of that type and their count; null when there is no such one.
    const BYTE* FindResourceBytes(LPCSTR type, int id, DWORD* size) const {
        HRSRC resource = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (resource == nullptr) {
            return nullptr;
        }
        *size = SizeofResource(module_, resource);
        return static_cast<const BYTE*>(LockResource(LoadResource(module_, resource)));
    }
    HMODULE module_ = nullptr;
};

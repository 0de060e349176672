// A stand-in for the outside skinning library, built in three variants: the start-up export
// (number 1) with the C calling convention, the same with the standard one, and one without it.
// Each call is recorded as one line in SkinPlusPlusDLL.log next to the library.
#include <windows.h>

#include <cstdio>
#include <cstring>

#if defined(STAND_IN_STDCALL)
#define STAND_IN_CALL __stdcall
#else
#define STAND_IN_CALL __cdecl
#endif

namespace {

HMODULE standIn = nullptr;

void Record(const char* line) {
    char path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameA(standIn, path, MAX_PATH);
    char* extension = std::strrchr(path, '.');
    if (length == 0 || length >= MAX_PATH || extension == nullptr) {
        return;
    }
    std::strcpy(extension, ".log");
    HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(log, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    CloseHandle(log);
}

}  // namespace

extern "C" {

#if !defined(STAND_IN_WITHOUT_START)
int STAND_IN_CALL StartSkin(const char* skinFile) {
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, directory);
    char line[2 * MAX_PATH + 16] = {};
    std::snprintf(line, sizeof(line), "start %s in %s\n", skinFile, directory);
    Record(line);
    return 1;
}
#endif

int ExitSkin() {
    Record("exit\n");
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        standIn = instance;
    }
    return TRUE;
}

}  // extern "C"

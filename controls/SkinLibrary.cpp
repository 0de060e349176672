#include "controls/SkinLibrary.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "controls/ControlSkinner.h"

namespace {

// GetModuleFileNameA's capacity; _splitpath's buffers hold any path it can return.
constexpr DWORD kModulePathCapacity = 259;
constexpr std::size_t kPathPartCapacity = 260;
// The start-up export, which the library exports by number only.
constexpr WORD kStartSkinOrdinal = 1;
constexpr char kExitSkinName[] = "ExitSkin";

using ExitSkinProc = int (*)();

// Set once the library has been started; it stays loaded for the rest of the run, as an imported
// one would.
FARPROC exitSkin = nullptr;

// The start-up export takes the skin file's name. Its calling convention is not stated, so the
// stack pointer is kept in a callee-saved register across the call: a callee that removes its
// argument (stdcall) and one that leaves it (cdecl) both return to a sound stack.
void CallWithName(FARPROC entry, const char* name) {
#if defined(__i386__)
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %1\n\t"
        "call *%0\n\t"
        "movl %%esi, %%esp"
        :
        : "r"(entry), "r"(name)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
#else
    reinterpret_cast<int (*)(const char*)>(reinterpret_cast<void (*)()>(entry))(name);
#endif
}

// The program's folder with its trailing separator, or false when the program's path does not
// fit (a cut path could name another folder).
bool ProgramFolder(char (&folder)[2 * kPathPartCapacity]) {
    char path[kModulePathCapacity + 1] = {};
    const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), path, kModulePathCapacity);
    if (length == 0 || length >= kModulePathCapacity) {
        return false;
    }
    char drive[kPathPartCapacity] = {};
    char directory[kPathPartCapacity] = {};
    char name[kPathPartCapacity] = {};
    char extension[kPathPartCapacity] = {};
    _splitpath(path, drive, directory, name, extension);
    const int joined = std::snprintf(folder, sizeof(folder), "%s%s", drive, directory);
    return joined > 0 && static_cast<std::size_t>(joined) < sizeof(folder);
}

}  // namespace

bool SkinLibraryApplies() {
    // Where the settings dialog has the skinner, the library has no part.
    if (UsesControlSkinner()) {
        return false;
    }
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    static_assert(sizeof(OSVERSIONINFOEXA) == 156, "the extended version record");
    auto* plain = reinterpret_cast<OSVERSIONINFOA*>(&info);
    BOOL known = GetVersionExA(plain);
    if (!known) {
        // Systems before NT 4.0 SP6 know only the plain record.
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        static_assert(sizeof(OSVERSIONINFOA) == 148, "the plain version record");
        known = GetVersionExA(plain);
    }
    const bool xpOrLater = known && info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                           info.dwMajorVersion >= 5 && info.dwMinorVersion >= 1;
    return !xpOrLater;
}

void StartSkinLibrary() {
    std::atexit(EndSkinLibrary);
    if (!SkinLibraryApplies()) {
        return;
    }
    char folder[2 * kPathPartCapacity] = {};
    if (!ProgramFolder(folder)) {
        return;
    }
    // The library reads the skin file from the current directory; the change stays.
    SetCurrentDirectoryA(folder);

    char libraryPath[sizeof(folder) + sizeof(kSkinLibraryFile)] = {};
    std::snprintf(libraryPath, sizeof(libraryPath), "%s%s", folder, kSkinLibraryFile);
    // By full path only, never through the search path; its own imports come from its folder.
    // A library that cannot load must not bring up the system's error box either.
    const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryExA(libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(errorMode);
    if (library == nullptr) {
        return;
    }
    FARPROC startSkin = GetProcAddress(library, MAKEINTRESOURCEA(kStartSkinOrdinal));
    if (startSkin == nullptr) {
        // Without its start-up there is nothing to end either.
        FreeLibrary(library);
        return;
    }
    CallWithName(startSkin, kSkinFile);
    exitSkin = GetProcAddress(library, kExitSkinName);
}

void EndSkinLibrary() {
    if (exitSkin == nullptr || !SkinLibraryApplies()) {
        return;
    }
    reinterpret_cast<ExitSkinProc>(reinterpret_cast<void (*)()>(exitSkin))();
}

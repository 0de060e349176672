// Uninstall.exe, what the list of installed programs and deployment scripts start. The
// uninstaller proper (Uninstall.dat beside this program, made by the installer) must run from
// outside the folder it removes: this program runs it from a copy in a temporary folder, waits
// for it and ends with its exit code, so the caller learns whether the program was removed. The
// uninstaller moves this program's file, which Windows keeps while it runs, out of the folder.
// ANSI throughout, as the installer is, so that it runs on the Windows 95/98/Me family too.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kUninstallerName[] = "Uninstall.dat";
constexpr char kCopyName[] = "Uninstall.exe";
// The uninstaller's own exit code for a run that changed nothing.
constexpr DWORD kAborted = 2;
// Its code, and the system's error, for a run without administrator rights (the headers of older
// systems lack the name).
constexpr DWORD kElevationRequired = 740;
// The longest command line CreateProcess takes.
constexpr std::size_t kCommandLineLength = 32768;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The command line after the program's name.
const char* SkipProgramName(const char* line) {
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') {
            ++line;
        }
        if (*line == '"') {
            ++line;
        }
    } else {
        while (*line != '\0' && !IsBlank(*line)) {
            ++line;
        }
    }
    while (IsBlank(*line)) {
        ++line;
    }
    return line;
}

// Takes a folder the caller names, as the uninstaller itself takes it: "_?=" at the end of the
// arguments, first or after a blank, unquoted. Cuts it off the arguments; null when none is named.
const char* TakeGivenFolder(char* arguments) {
    char* given = nullptr;
    for (char* found = std::strstr(arguments, "_?="); found != nullptr;
         found = std::strstr(found + 1, "_?=")) {
        if (found == arguments || IsBlank(found[-1])) {
            given = found;
        }
    }
    if (given == nullptr) {
        return nullptr;
    }
    char* end = given;
    while (end > arguments && IsBlank(end[-1])) {
        --end;
    }
    *end = '\0';
    return given + 3;
}

// folder\name into path; false when it does not fit.
bool JoinPath(char (&path)[MAX_PATH], const char* folder, const char* name) {
    const int length = std::snprintf(path, sizeof(path), "%s\\%s", folder, name);
    return length > 0 && static_cast<std::size_t>(length) < sizeof(path);
}

// This program's folder, without a trailing backslash.
bool FindOwnFolder(char (&folder)[MAX_PATH]) {
    const DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    char* slash = std::strrchr(folder, '\\');
    if (slash == nullptr) {
        return false;
    }
    *slash = '\0';
    return true;
}

// A new, empty folder in the temporary folder, named after a unique file GetTempFileName makes.
bool MakeTemporaryFolder(char (&folder)[MAX_PATH]) {
    char temporary[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temporary);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(temporary, "tsu", 0, folder) == 0) {
        return false;
    }
    DeleteFileA(folder);
    return CreateDirectoryA(folder, nullptr) != FALSE;
}

// Runs the command line in folder (no process may stand in the folder the uninstaller removes)
// and returns its exit code.
DWORD RunAndWait(char* commandLine, const char* folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &process)) {
        // Not elevated, the uninstaller cannot start: the code it gives without the rights.
        return GetLastError() == kElevationRequired ? kElevationRequired : kAborted;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = kAborted;
    if (!GetExitCodeProcess(process.hProcess, &code)) {
        code = kAborted;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// What cannot go now goes at the next restart.
void RemoveNowOrAtRestart(const char* path, BOOL(WINAPI* remove)(LPCSTR)) {
    if (!remove(path)) {
        MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

// Runs a copy of the uninstaller in folder with the arguments, from a temporary folder removed
// after; its exit code.
DWORD Uninstall(const char* folder, const char* arguments) {
    char uninstaller[MAX_PATH];
    char temporary[MAX_PATH];
    if (!JoinPath(uninstaller, folder, kUninstallerName) || !MakeTemporaryFolder(temporary)) {
        return kAborted;
    }
    DWORD code = kAborted;
    char copy[MAX_PATH];
    if (JoinPath(copy, temporary, kCopyName) && CopyFileA(uninstaller, copy, FALSE)) {
        static char commandLine[kCommandLineLength];
        const int length = std::snprintf(commandLine, sizeof(commandLine), "\"%s\" %s _?=%s", copy,
                                         arguments, folder);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof(commandLine)) {
            SetCurrentDirectoryA(temporary);
            code = RunAndWait(commandLine, temporary);
        }
        RemoveNowOrAtRestart(copy, DeleteFileA);
    }
    // Out of the temporary folder, so that it can go.
    char parent[MAX_PATH];
    if (GetTempPathA(MAX_PATH, parent) != 0) {
        SetCurrentDirectoryA(parent);
    }
    RemoveNowOrAtRestart(temporary, RemoveDirectoryA);
    return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    static char arguments[kCommandLineLength];
    const char* passed = SkipProgramName(GetCommandLineA());
    if (std::strlen(passed) >= sizeof(arguments)) {
        return static_cast<int>(kAborted);
    }
    std::strcpy(arguments, passed);
    // The folder named, as by a caller that runs a copy of this program the way uninstallers are
    // run, or else this program's own.
    const char* folder = TakeGivenFolder(arguments);
    char ownFolder[MAX_PATH];
    if (folder == nullptr) {
        if (!FindOwnFolder(ownFolder)) {
            return static_cast<int>(kAborted);
        }
        folder = ownFolder;
    }
    return static_cast<int>(Uninstall(folder, arguments));
}

// Uninstall.exe, what the list of installed programs and deployment scripts start. The
// uninstaller proper (Uninstall.dat beside this program, made by the installer) must run from
// outside the folder it removes: this program runs it from a copy in a temporary folder, waits
// for it and ends with its exit code, so the caller learns whether the program was removed. The
// uninstaller moves this program's file, which Windows keeps while it runs, out of the folder.
// The uninstaller takes its folder from the end of its command line, reads no more of the line
// than its limit and takes a "/D=" as the line's end: so this program passes none of the caller's
// words on, but makes the uninstaller's command line itself, and refuses what it does not take.
// ANSI throughout, as the installer is, so that it runs on the Windows 95/98/Me family too.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Version.h"

namespace {

constexpr char kUninstallerName[] = "Uninstall.dat";
constexpr char kCopyName[] = "Uninstall.exe";
// The uninstaller's own exit code for a run that changed nothing.
constexpr DWORD kAborted = 2;
// Its code, and the system's error, for a run without administrator rights (the headers of older
// systems lack the name).
constexpr DWORD kElevationRequired = 740;
// The code for a command line refused: nothing was changed.
constexpr DWORD kRefused = ERROR_INVALID_PARAMETER;
// The longest command line CreateProcess takes.
constexpr std::size_t kCommandLineLength = 32768;
// The uninstaller reads no more of its command line than this.
constexpr std::size_t kUninstallerLineLength = 1024;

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

// The caller's arguments, as this program takes them.
struct Request {
    bool silent = false;
    // The folder named with "_?=", or null for this program's own.
    const char* folder = nullptr;
    // The first word it does not take, or null when it takes them all.
    const char* refused = nullptr;
};

bool IsSilentSwitch(const char* word, std::size_t length) {
    return length == 2 && word[0] == '/' && (word[1] == 'S' || word[1] == 's');
}

// Reads the words of arguments: "/S" (or "/s"), then at most a folder named as the uninstaller
// takes it, "_?=" and the rest of the line, unquoted. Any other word is refused, "/D=" above all:
// the uninstaller would take the line as ending there. Cuts the words off in arguments.
Request ReadArguments(char* arguments) {
    Request request;
    char* word = arguments;
    while (*word != '\0') {
        char* end = word;
        while (*end != '\0' && !IsBlank(*end)) {
            ++end;
        }
        const std::size_t length = static_cast<std::size_t>(end - word);
        if (std::strncmp(word, "_?=", 3) == 0) {
            request.folder = word + 3;
            char* last = word + std::strlen(word);
            while (last > word && IsBlank(last[-1])) {
                --last;
            }
            *last = '\0';
            // The uninstaller would stop reading its line at a "/D=" inside the folder too.
            if (std::strstr(request.folder, " /D=") != nullptr) {
                request.refused = word;
            }
            return request;
        }
        if (IsSilentSwitch(word, length)) {
            request.silent = true;
        } else if (request.refused == nullptr) {
            request.refused = word;
        }
        word = end;
        while (IsBlank(*word)) {
            *word++ = '\0';
        }
    }
    return request;
}

// Says, unless silent, that the command line was refused and nothing changed.
DWORD Refuse(const Request& request) {
    if (!request.silent) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Uninstall.exe does not take \"%.60s\".\r\n\r\nIt takes /S, to run "
                      "silently. Nothing was changed.",
                      request.refused);
        MessageBoxA(nullptr, text, TARNWICK_PRODUCT " Uninstall", MB_OK | MB_ICONSTOP);
    }
    return kRefused;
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
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                        &process)) {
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

// Runs a copy of the uninstaller in folder, silently or not, from a temporary folder removed
// after; its exit code. Its command line is this program's alone, so that nothing displaces the
// folder on it.
DWORD Uninstall(const char* folder, bool silent) {
    char uninstaller[MAX_PATH];
    char temporary[MAX_PATH];
    if (!JoinPath(uninstaller, folder, kUninstallerName) || !MakeTemporaryFolder(temporary)) {
        return kAborted;
    }
    DWORD code = kAborted;
    char copy[MAX_PATH];
    if (JoinPath(copy, temporary, kCopyName) && CopyFileA(uninstaller, copy, FALSE)) {
        char commandLine[kUninstallerLineLength];
        const int length = std::snprintf(commandLine, sizeof(commandLine), "\"%s\"%s _?=%s", copy,
                                         silent ? " /S" : "", folder);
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
        return static_cast<int>(kRefused);
    }
    std::strcpy(arguments, passed);
    Request request = ReadArguments(arguments);
    if (request.refused != nullptr) {
        return static_cast<int>(Refuse(request));
    }
    // The folder named, as by a caller that runs a copy of this program the way uninstallers are
    // run, or else this program's own.
    char folder[MAX_PATH];
    if (request.folder != nullptr) {
        // The uninstaller's path in it must fit.
        if (std::strlen(request.folder) + sizeof(kUninstallerName) + 1 > sizeof(folder)) {
            request.refused = request.folder;
            return static_cast<int>(Refuse(request));
        }
        std::strcpy(folder, request.folder);
    } else if (!FindOwnFolder(folder)) {
        return static_cast<int>(kAborted);
    }
    return static_cast<int>(Uninstall(folder, request.silent));
}

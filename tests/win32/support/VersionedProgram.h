// The built saver copied under a name of its own into a folder of its own, with that name given a
// Windows version in Wine (the AppDefaults key): the way to run the program's version-dependent
// paths. Its settings mode is started and its dialog found from this process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// Wine shows the build folders under drive Z:.
inline std::string WinePath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

class VersionedProgram {
  public:
    static constexpr char kSettingsTitle[] = "Tarnwick Screensaver Settings";
    static constexpr DWORD kDialogTimeoutMs = 20000;
    static constexpr DWORD kExitTimeoutMs = 10000;

    // Copies the program at unixPath into the folder prefix + name, as "tarnwick-NAME.scr", which
    // Wine then runs as that Windows version.
    void Install(const std::string& unixPath, const std::string& prefix, const std::string& name,
                 const char* version) {
        char temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        folder = std::string(temp) + prefix + name + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        programName = "tarnwick-" + name + ".scr";
        program = folder + programName;
        ASSERT_TRUE(CopyFileA(WinePath(unixPath).c_str(), program.c_str(), FALSE));
        appDefaults = "Software\\Wine\\AppDefaults\\" + programName;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, appDefaults.c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>(std::string(version).size() + 1));
        RegCloseKey(key);
    }

    // Ends a run still going, then removes the key, the program and its folder (which must hold
    // nothing else by then).
    void Remove() {
        EndRun();
        if (!appDefaults.empty()) {
            RegDeleteKeyA(HKEY_CURRENT_USER, appDefaults.c_str());
        }
        DeleteFileA(program.c_str());
        RemoveDirectoryA(folder.c_str());
    }

    // Starts the settings mode from another current directory.
    void StartSettings() { Start("/c"); }

    // Starts the program with the argument (a mode) from another current directory.
    void Start(const char* argument) {
        EndRun();
        std::string commandLine = "\"" + program + "\" " + argument;
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                                   nullptr, temp, &startup, &process));
    }

    // The run's visible settings dialog, or null when none shows in time.
    HWND WaitForSettingsDialog() const {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kDialogTimeoutMs) {
            DialogSearch search{process.dwProcessId, nullptr};
            EnumWindows(MatchSettingsDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) {
                return search.found;
            }
            Sleep(50);
        }
        return nullptr;
    }

    // The run's exit code, or a failure when it does not end in time.
    testing::AssertionResult EndsWith(DWORD expected) const {
        if (WaitForSingleObject(process.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0) {
            return testing::AssertionFailure() << programName << " did not end";
        }
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        if (exitCode != expected) {
            return testing::AssertionFailure() << programName << " ended with " << exitCode;
        }
        return testing::AssertionSuccess();
    }

    std::string folder;  // ends in a backslash
    std::string programName;
    std::string program;
    std::string appDefaults;
    PROCESS_INFORMATION process{};

  private:
    struct DialogSearch {
        DWORD processId;
        HWND found;
    };

    static BOOL CALLBACK MatchSettingsDialog(HWND window, LPARAM parameter) {
        auto* search = reinterpret_cast<DialogSearch*>(parameter);
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        char className[16] = {};
        char title[64] = {};
        GetClassNameA(window, className, sizeof(className));
        GetWindowTextA(window, title, sizeof(title));
        if (processId == search->processId && std::string(className) == "#32770" &&
            std::string(title) == kSettingsTitle && IsWindowVisible(window)) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }

    void EndRun() {
        if (process.hProcess == nullptr) {
            return;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, kExitTimeoutMs);
        }
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        process = PROCESS_INFORMATION{};
    }
};

#include <windows.h>

#include "background/BackgroundDecode.h"
#include "saver/framework/ScreenSaverFramework.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const int code = RunScreenSaver(instance, commandLine);
    // A picture still decoding once the saver has ended would only be thrown away: the process
    // ends at once, without waiting for it and without running any exit code of the program or
    // its libraries while that thread holds what it holds.
    if (BackgroundDecode::AnyRunning()) {
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    }
    return code;
}

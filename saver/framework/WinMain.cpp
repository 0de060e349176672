#include <windows.h>

#include "saver/framework/ScreenSaverFramework.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return RunScreenSaver(instance, commandLine);
}

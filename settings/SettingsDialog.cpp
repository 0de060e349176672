// The settings dialog shown in the settings mode.
#include <windows.h>

#include <commctrl.h>

#include "saver/framework/ScreenSaverFramework.h"

BOOL WINAPI RegisterDialogClasses(HANDLE) {
    InitCommonControls();
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = 8;
    classes.dwICC = 0x1FFF;
    InitCommonControlsEx(&classes);
    return TRUE;
}

INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

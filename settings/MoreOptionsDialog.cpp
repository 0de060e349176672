// "More Options": a modal dialog over the settings dialog, on its thread, so the control skinner
// that the settings dialog switched on (where it does) takes in its controls as they are made.
#include "settings/MoreOptionsDialog.h"

#include <commctrl.h>

#include <cstdint>
#include <iterator>

#include "resources/ResourceIds.h"

namespace {

// Each option with its two buttons: the first for 0, the second for 1. Light on the water is a
// single check box, which is its own second button.
struct OptionButtons {
    std::uint32_t SaverSettings::*option;
    int offButton;
    int onButton;
};
constexpr OptionButtons kOptionButtons[] = {
    {&SaverSettings::pictureFolder, IDC_THIS_PICTURE, IDC_PICTURE_FOLDER},
    {&SaverSettings::mainMonitorOnly, IDC_EVERY_MONITOR, IDC_MAIN_MONITOR_ONLY},
    {&SaverSettings::halfDetail, IDC_FULL_DETAIL, IDC_HALF_DETAIL},
    {&SaverSettings::lightOnWater, 0, IDC_LIGHT_ON_WATER},
};

// The list of "Picture Seconds", an entry for each of kPictureSecondsChoices in its order.
constexpr const char* kPictureSecondsNames[] = {
    "Never",           "Every 10 seconds", "Every 30 seconds", "Every minute",
    "Every 2 minutes", "Every 5 minutes",  "Every 10 minutes", "Every 30 minutes",
};
static_assert(std::size(kPictureSecondsNames) == std::size(kPictureSecondsChoices),
              "a name for each choice");

// The list's entry of a number (a loaded record holds a choice; any other shows as Never).
WPARAM PictureSecondsEntry(std::uint32_t seconds) {
    for (std::size_t i = 0; i < std::size(kPictureSecondsChoices); ++i) {
        if (kPictureSecondsChoices[i] == seconds) {
            return i;
        }
    }
    return 0;
}

// The list matters only where the folder is shown: elsewhere it is greyed, its choice kept.
void EnablePictureSeconds(HWND dialog, bool folder) {
    EnableWindow(GetDlgItem(dialog, IDC_PICTURE_SECONDS_LABEL), folder);
    EnableWindow(GetDlgItem(dialog, IDC_PICTURE_SECONDS), folder);
}

void ShowPictureSeconds(HWND dialog, const SaverSettings& record) {
    for (const char* name : kPictureSecondsNames) {
        SendDlgItemMessageA(dialog, IDC_PICTURE_SECONDS, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(name));
    }
    SendDlgItemMessageA(dialog, IDC_PICTURE_SECONDS, CB_SETCURSEL,
                        PictureSecondsEntry(record.pictureSeconds), 0);
    EnablePictureSeconds(dialog, record.pictureFolder != 0);
}

void ReadPictureSeconds(HWND dialog, SaverSettings& record) {
    const LRESULT entry = SendDlgItemMessageA(dialog, IDC_PICTURE_SECONDS, CB_GETCURSEL, 0, 0);
    record.pictureSeconds =
        entry >= 0 && static_cast<std::size_t>(entry) < std::size(kPictureSecondsChoices)
            ? kPictureSecondsChoices[entry]
            : 0;
}

bool IsChecked(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool checked) {
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The light's strength: a slider beside the light's check box, which only the light on uses.
void EnableLightStrength(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDC_LIGHT_STRENGTH), IsChecked(dialog, IDC_LIGHT_ON_WATER));
}

void ShowLightStrength(HWND dialog, const SaverSettings& record) {
    SendDlgItemMessageA(dialog, IDC_LIGHT_STRENGTH, TBM_SETRANGE, FALSE,
                        MAKELPARAM(kFaintestLightStrength, kBrightestLightStrength));
    SendDlgItemMessageA(dialog, IDC_LIGHT_STRENGTH, TBM_SETPOS, TRUE,
                        static_cast<LPARAM>(record.lightStrength));
    EnableLightStrength(dialog);
}

void ReadLightStrength(HWND dialog, SaverSettings& record) {
    record.lightStrength = static_cast<std::uint32_t>(
        SendDlgItemMessageA(dialog, IDC_LIGHT_STRENGTH, TBM_GETPOS, 0, 0));
}

void ShowOptions(HWND dialog, const SaverSettings& record) {
    for (const OptionButtons& buttons : kOptionButtons) {
        const bool on = record.*buttons.option != 0;
        if (buttons.offButton != 0) {
            SetChecked(dialog, buttons.offButton, !on);
        }
        SetChecked(dialog, buttons.onButton, on);
    }
}

void ReadOptions(HWND dialog, SaverSettings& record) {
    for (const OptionButtons& buttons : kOptionButtons) {
        record.*buttons.option = IsChecked(dialog, buttons.onButton) ? 1 : 0;
    }
}

INT_PTR CALLBACK MoreOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            ShowOptions(dialog, *reinterpret_cast<const SaverSettings*>(lParam));
            ShowLightStrength(dialog, *reinterpret_cast<const SaverSettings*>(lParam));
            ShowPictureSeconds(dialog, *reinterpret_cast<const SaverSettings*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_LIGHT_ON_WATER && HIWORD(wParam) == BN_CLICKED) {
                EnableLightStrength(dialog);
                return TRUE;
            }
            if ((LOWORD(wParam) == IDC_THIS_PICTURE || LOWORD(wParam) == IDC_PICTURE_FOLDER) &&
                HIWORD(wParam) == BN_CLICKED) {
                EnablePictureSeconds(dialog, IsChecked(dialog, IDC_PICTURE_FOLDER));
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                auto& record =
                    *reinterpret_cast<SaverSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
                ReadOptions(dialog, record);
                ReadLightStrength(dialog, record);
                ReadPictureSeconds(dialog, record);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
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

}  // namespace

bool ShowMoreOptions(HWND owner, SaverSettings& record) {
    // The template is the program's, where the owner's came from.
    const auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    return DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_MORE_OPTIONS), owner, MoreOptionsProc,
                           reinterpret_cast<LPARAM>(&record)) == IDOK;
}

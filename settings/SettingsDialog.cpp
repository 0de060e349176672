// The settings dialog shown in the settings mode: loads its own record when it opens, shows it in
// the controls and stores it on OK.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "controls/ControlSkinner.h"
#include "platform/WideText.h"
#include "resources/ResourceIds.h"
#include "saver/framework/ScreenSaverFramework.h"
#include "settings/DialogBanner.h"
#include "settings/MoreOptionsDialog.h"
#include "settings/SaverSettings.h"

namespace {

struct EffectBox {
    int id;
    std::uint32_t bit;
};
constexpr EffectBox kEffectBoxes[] = {
    {IDC_RAIN_EFFECT, RainEffect},
    {IDC_REBOUND_EFFECT, ReboundEffect},
    {IDC_FANCY_EFFECT, FancyEffect},
};

struct SliderRange {
    int id;
    int minimum;
    int maximum;
};
constexpr SliderRange kSliderRanges[] = {
    {IDC_WAVE_SIZE, 2, 8},
    {IDC_WAVE_DEPTH, 2, 8},
    {IDC_DROP_SIZE, 1, 7},
    {IDC_DROP_WEIGHT, 3, 9},
};

// The slider shows the drop weight in these units.
constexpr std::int32_t kDropWeightUnit = 256;

// The open-file dialog's earlier structure layout, without the trailing reserved fields.
constexpr DWORD kOpenFileNameSize =
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
static_assert(sizeof(void*) != 4 || kOpenFileNameSize == 76, "the 32-bit layout is 76 bytes");
static_assert(sizeof(OPENFILENAMEW) == sizeof(OPENFILENAMEA), "the wide form has the same layout");
constexpr DWORD kOpenFileFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kOpenFileFlags == 0x81004, "explorer style, existing files, no read-only box");
// The picture loader's types first, then those the imaging component reads where it exists.
constexpr char kPictureFilter[] =
    "JPEG Files (*.jpg)\0*.jpg;*.jpeg\0BMP Files (*.bmp)\0*.bmp\0"
    "PNG Files (*.png)\0*.png\0TIFF Files (*.tif)\0*.tif;*.tiff\0"
    "All Pictures\0*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.gif;*.png;*.tif;*.tiff;*.ico;*.heic;*.heif;"
    "*.webp;*.jxr;*.wdp\0All Files (*.*)\0*.*\0";
// Browse opens on "All Pictures" (filter entries count from 1), so every type shows at once.
constexpr DWORD kAllPicturesFilter = 5;
constexpr char kBrowseTitle[] = "Select a picture";
constexpr auto kWidePictureFilter = Widened(kPictureFilter);
constexpr auto kWideBrowseTitle = Widened(kBrowseTitle);

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

bool IsChecked(HWND dialog, int id) {
    return SendItem(dialog, id, BM_GETCHECK) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool checked) {
    SendItem(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

// A trackbar's range and position are LONG values.
int SliderValue(HWND dialog, int id, UINT message) {
    return static_cast<int>(SendItem(dialog, id, message));
}

// The depth slider runs the other way: "Shallow" on the left is the largest shift.
int MirroredOnSlider(HWND dialog, int id, std::int32_t value) {
    const std::int64_t minimum = SliderValue(dialog, id, TBM_GETRANGEMIN);
    const std::int64_t maximum = SliderValue(dialog, id, TBM_GETRANGEMAX);
    // Clamped here, as the trackbar would, so that a hand-edited value cannot overflow.
    std::int64_t mirrored = minimum + maximum - value;
    if (mirrored < minimum) {
        mirrored = minimum;
    } else if (mirrored > maximum) {
        mirrored = maximum;
    }
    return static_cast<int>(mirrored);
}

// The record's path in the path field, wholly selected: the wide path where the record holds
// one.
void ShowPictureFile(HWND dialog, const SaverSettings& record) {
    if (record.widePictureFile[0] != L'\0') {
        SendDlgItemMessageW(dialog, IDC_PICTURE_FILE, WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(record.widePictureFile));
    } else {
        SendItem(dialog, IDC_PICTURE_FILE, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(record.pictureFile));
    }
    SendItem(dialog, IDC_PICTURE_FILE, EM_SETSEL, 0, -1);
}

// The path field into the record: pictureFile as ANSI reads it (a longer text keeps its first
// kPictureFileBytes - 1 characters) and, on the NT family, the wide text where ANSI loses some.
void ReadPictureEdit(HWND dialog, SaverSettings& record) {
    SendItem(dialog, IDC_PICTURE_FILE, WM_GETTEXT, sizeof(record.pictureFile),
             reinterpret_cast<LPARAM>(record.pictureFile));
    std::memset(record.widePictureFile, 0, sizeof(record.widePictureFile));
    if (UsesWidePictureFile()) {
        SendDlgItemMessageW(dialog, IDC_PICTURE_FILE, WM_GETTEXT, kPictureFileBytes,
                            reinterpret_cast<LPARAM>(record.widePictureFile));
        record.KeepWidePictureFileOnlyWhereNeeded();
    }
}

bool SamePictureFile(const SaverSettings& one, const SaverSettings& other) {
    return std::strncmp(one.pictureFile, other.pictureFile, kPictureFileBytes) == 0 &&
           std::wcsncmp(one.widePictureFile, other.widePictureFile, kPictureFileBytes) == 0;
}

// The open-file dialog in either character set, starting from the path in file, which holds the
// choice when it returns true.
template <typename Request, typename Char>
bool AskForPicture(BOOL(WINAPI* ask)(Request*), HWND dialog, Char (&file)[kPictureFileBytes],
                   const Char* filter, const Char* title) {
    Request request{};
    request.lStructSize = kOpenFileNameSize;
    request.hwndOwner = dialog;
    request.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    request.lpstrFilter = filter;
    request.nFilterIndex = kAllPicturesFilter;
    request.lpstrFile = file;
    request.nMaxFile = kPictureFileBytes;
    request.lpstrTitle = title;
    request.Flags = kOpenFileFlags;
    if (!ask(&request)) {
        return false;
    }
    file[kPictureFileBytes - 1] = 0;
    return true;
}

void EnablePictureChoice(HWND dialog, bool enabled) {
    EnableWindow(GetDlgItem(dialog, IDC_PICTURE_FILE), enabled ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_BROWSE), enabled ? TRUE : FALSE);
}

// The dialog's one piece of state: its own record, loaded when it opens.
class SettingsDialog {
  public:
    void OnInitDialog(HWND dialog);
    INT_PTR OnCommand(HWND dialog, WPARAM wParam);
    void OnDestroy(HWND dialog);

  private:
    void ChooseBackground(HWND dialog, std::uint32_t snapshot, std::uint32_t wallpaper);
    INT_PTR StoreAndClose(HWND dialog);
    void BrowseForPicture(HWND dialog);

    SaverSettings settings;
    // The path field as it read once the dialog had filled it: while it reads the same, OK
    // leaves the stored "BG File Name" exactly as it was.
    SaverSettings opened;
    DialogBanner banner;
};

void SettingsDialog::OnInitDialog(HWND dialog) {
    settings = SaverSettings{};
    settings.Load();

    for (const EffectBox& box : kEffectBoxes) {
        SetChecked(dialog, box.id, (settings.effectMask & box.bit) != 0);
    }
    SetChecked(dialog, IDC_SOUND_EFFECTS, settings.soundEffects != 0);

    ShowPictureFile(dialog, settings);

    // The same precedence as the saver's: the snapshot over the wallpaper over the file.
    int chosen = IDC_OWN_PICTURE;
    if (settings.snapshot != 0) {
        chosen = IDC_DESKTOP_SNAPSHOT;
    } else if (settings.wallpaper != 0) {
        chosen = IDC_CURRENT_WALLPAPER;
    }
    SetChecked(dialog, chosen, true);
    EnablePictureChoice(dialog, chosen == IDC_OWN_PICTURE);

    for (const SliderRange& slider : kSliderRanges) {
        SendItem(dialog, slider.id, TBM_SETRANGE, TRUE, MAKELPARAM(slider.minimum, slider.maximum));
    }
    // The trackbar puts a position outside its range at the nearer end.
    SendItem(dialog, IDC_WAVE_SIZE, TBM_SETPOS, TRUE, settings.waveSize);
    SendItem(dialog, IDC_WAVE_DEPTH, TBM_SETPOS, TRUE,
             MirroredOnSlider(dialog, IDC_WAVE_DEPTH, settings.waveDepth));
    SendItem(dialog, IDC_DROP_SIZE, TBM_SETPOS, TRUE, settings.dropSize);
    SendItem(dialog, IDC_DROP_WEIGHT, TBM_SETPOS, TRUE, settings.dropWeight / kDropWeightUnit);

    banner.ScaleTo(GetDlgItem(dialog, IDC_BANNER), WindowDpi(dialog));

    // Last, so that the skinner finds every control in its state.
    if (UsesControlSkinner()) {
        ControlSkinner::Apply(nullptr, 1);
    }
    // Read once the skinner has taken the field in, as every later read is: its ANSI procedure
    // passes the field's text on as ANSI.
    opened = SaverSettings{};
    ReadPictureEdit(dialog, opened);
}

// The notification code in the high word is not examined.
INT_PTR SettingsDialog::OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            return StoreAndClose(dialog);
        case IDCANCEL:
            return EndDialog(dialog, 0);
        case IDC_DESKTOP_SNAPSHOT:
            ChooseBackground(dialog, 1, 0);
            return TRUE;
        case IDC_CURRENT_WALLPAPER:
            ChooseBackground(dialog, 0, 1);
            return TRUE;
        case IDC_OWN_PICTURE:
            ChooseBackground(dialog, 0, 0);
            return TRUE;
        case IDC_BROWSE:
            BrowseForPicture(dialog);
            return TRUE;
        case IDC_MORE_OPTIONS:
            // Its choices join the record, which only OK stores.
            ShowMoreOptions(dialog, settings);
            return TRUE;
        default:
            return FALSE;
    }
}

void SettingsDialog::OnDestroy(HWND dialog) {
    if (UsesControlSkinner()) {
        ControlSkinner::Apply(nullptr, 0);
    }
    banner.Restore(GetDlgItem(dialog, IDC_BANNER));
}

void SettingsDialog::ChooseBackground(HWND dialog, std::uint32_t snapshot,
                                      std::uint32_t wallpaper) {
    EnablePictureChoice(dialog, snapshot == 0 && wallpaper == 0);
    settings.snapshot = snapshot;
    settings.wallpaper = wallpaper;
    ReadPictureEdit(dialog, settings);
}

// The background flags are not read here: they hold what the load or the last background button
// put there.
INT_PTR SettingsDialog::StoreAndClose(HWND dialog) {
    for (const EffectBox& box : kEffectBoxes) {
        if (IsChecked(dialog, box.id)) {
            settings.effectMask |= box.bit;
        } else {
            settings.effectMask &= ~box.bit;
        }
    }
    settings.soundEffects = IsChecked(dialog, IDC_SOUND_EFFECTS) ? 1 : 0;
    ReadPictureEdit(dialog, settings);
    settings.waveSize = SliderValue(dialog, IDC_WAVE_SIZE, TBM_GETPOS);
    settings.waveDepth = SliderValue(dialog, IDC_WAVE_DEPTH, TBM_GETRANGEMIN) +
                         SliderValue(dialog, IDC_WAVE_DEPTH, TBM_GETRANGEMAX) -
                         SliderValue(dialog, IDC_WAVE_DEPTH, TBM_GETPOS);
    settings.dropSize = SliderValue(dialog, IDC_DROP_SIZE, TBM_GETPOS);
    settings.dropWeight = SliderValue(dialog, IDC_DROP_WEIGHT, TBM_GETPOS) * kDropWeightUnit;
    if (SamePictureFile(settings, opened)) {
        settings.SaveKeepingStoredPictureFile();
    } else {
        settings.Save();
    }
    return EndDialog(dialog, 0);
}

// Starts from the record's path: text typed since the last background button is not taken. On the
// NT family the wide open-file dialog, which can choose any file.
void SettingsDialog::BrowseForPicture(HWND dialog) {
    if (UsesWidePictureFile()) {
        wchar_t file[kPictureFileBytes] = {};
        if (settings.widePictureFile[0] != L'\0') {
            std::wcscpy(file, settings.widePictureFile);
        } else {
            MultiByteToWideChar(CP_ACP, 0, settings.pictureFile, -1, file, kPictureFileBytes);
        }
        // A choice that neither field can hold is dropped, as the ANSI dialog drops one too long
        // for its buffer.
        if (!AskForPicture(GetOpenFileNameW, dialog, file, kWidePictureFilter.text,
                           kWideBrowseTitle.text) ||
            !settings.SetPictureFile(file)) {
            return;
        }
    } else {
        char file[kPictureFileBytes] = {};
        std::memcpy(file, settings.pictureFile, strnlen(settings.pictureFile, sizeof(file) - 1));
        if (!AskForPicture(GetOpenFileNameA, dialog, file, kPictureFilter, kBrowseTitle)) {
            return;
        }
        std::memcpy(settings.pictureFile, file, sizeof(file));
    }
    ShowPictureFile(dialog, settings);
}

// The settings run shows the dialog once; its record lives here for that time.
SettingsDialog settingsDialog;

}  // namespace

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
            settingsDialog.OnInitDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            return settingsDialog.OnCommand(dialog, wParam);
        case WM_DESTROY:
            settingsDialog.OnDestroy(dialog);
            return TRUE;
        case WM_CLOSE:
            return EndDialog(dialog, 0);
        default:
            return FALSE;
    }
}

// The settings dialog's banner on a scaled display.
#pragma once

#include <windows.h>

// The banner control shows its bitmap at the bitmap's own size, which suits 96 DPI. At another
// DPI the dialog grows with its font, so the control is given a copy of the bitmap stretched to
// dpi / 96 of that size, smoothly, and takes that size; at 96 DPI nothing changes.
class DialogBanner {
  public:
    void ScaleTo(HWND control, UINT dpi);
    // Gives the control its own bitmap back and frees the copy.
    void Restore(HWND control);

  private:
    HBITMAP original = nullptr;
    HBITMAP scaled = nullptr;
};

// The DPI a window is shown at: its monitor's where the system scales each monitor on its own,
// else the system's.
UINT WindowDpi(HWND window);

// "More Options": the choices beyond the settings dialog, opened from its "More..." button.
#pragma once

#include <windows.h>

#include "settings/SaverSettings.h"

// Shows the dialog, modal over owner, with the record's options; its OK puts the choices into
// the record (nothing is stored: that is the settings dialog's OK), its Cancel leaves the record
// as it was. True when OK ended it.
bool ShowMoreOptions(HWND owner, SaverSettings& record);

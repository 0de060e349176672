// Which family of Windows runs the program: the 95/98/Me family has ANSI-only system services for
// much of what the NT family offers in wide characters.
#pragma once

#include <windows.h>

// GetVersion's top bit marks the 95/98/Me family.
constexpr bool IsWindows9xFamilyVersion(DWORD version) {
    return (version & 0x80000000u) != 0;
}

inline bool IsWindows9xFamily() {
    return IsWindows9xFamilyVersion(GetVersion());
}

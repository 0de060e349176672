// Window-system handle types for declarations shared by the portable core and the Windows build.
// On Windows they are the platform's own; on the host they are opaque stand-ins, so that a core
// type such as SaverSession can carry a window handle without pulling in the platform headers.
#pragma once

#ifdef _WIN32
#include <windef.h>
#else
struct HWND__;
struct HDC__;
struct HINSTANCE__;
struct HBITMAP__;
using HWND = HWND__*;
using HDC = HDC__*;
using HINSTANCE = HINSTANCE__*;
using HBITMAP = HBITMAP__*;
#endif

// Which desktop the saver runs on. The desktop functions are looked up at run time: Windows 95,
// 98 and Me have no desktops and lack them.
#include "background/BackgroundSources.h"
#include "platform/SystemProcedure.h"
#include "platform/WindowsFamily.h"

namespace {

using GetThreadDesktopProc = HDESK(WINAPI*)(DWORD);
using GetUserObjectInformationWProc = BOOL(WINAPI*)(HANDLE, int, void*, DWORD, DWORD*);

// Desktop names compare without regard to case; "Default" is plain ASCII.
bool IsDefaultDesktopName(const wchar_t* name) {
    const char* expected = "default";
    for (; *expected != '\0'; ++name, ++expected) {
        const wchar_t lower = *name >= L'A' && *name <= L'Z' ? *name - L'A' + L'a' : *name;
        if (lower != static_cast<wchar_t>(*expected)) {
            return false;
        }
    }
    return *name == L'\0';
}

}  // namespace

bool OnUsersOwnDesktop() {
    if (IsWindows9xFamily()) {
        return true;
    }
    const auto threadDesktop =
        LookUpSystemProcedure<GetThreadDesktopProc>("user32.dll", "GetThreadDesktop");
    const auto objectInformation = LookUpSystemProcedure<GetUserObjectInformationWProc>(
        "user32.dll", "GetUserObjectInformationW");
    if (threadDesktop == nullptr || objectInformation == nullptr) {
        return true;
    }
    // A desktop whose name cannot be read is not taken for the user's: a snapshot there could
    // show what the locked session protects, or nothing.
    wchar_t name[64] = {};
    HDESK desktop = threadDesktop(GetCurrentThreadId());
    if (desktop == nullptr ||
        !objectInformation(desktop, UOI_NAME, name, sizeof(name) - sizeof(wchar_t), nullptr)) {
        return false;
    }
    return IsDefaultDesktopName(name);
}

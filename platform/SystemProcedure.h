// Looks up a function of a system module at run time, for what older versions of Windows lack.
#pragma once

#include <windows.h>

// The function name of the loaded module (by module name), or null when either is missing.
template <typename Procedure>
Procedure LookUpProcedure(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    if (handle == nullptr) {
        return nullptr;
    }
    // Through the generic function type, so the cast states that the signature is known.
    return reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// Functions that older Windows versions lack, looked up at run time in a system library the
// program already has loaded, so that the program still starts where they are missing.
#pragma once

#include <windows.h>

// The named function of the loaded module (e.g. "user32.dll"), as the given pointer type; null
// where the module or the function is missing.
template <typename Procedure>
Procedure LookUpSystemProcedure(const char* module, const char* name) {
    HMODULE loaded = GetModuleHandleA(module);
    if (loaded == nullptr) {
        return nullptr;
    }
    // Through the generic function type, so the cast states that the signature is known.
    return reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

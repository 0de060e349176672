// Functions that older Windows versions lack, looked up at run time, so that the program still
// starts where they are missing.
#pragma once

#include <windows.h>

// The named function of a module the caller holds, as the given pointer type; null where the
// module (null) or the function is missing.
template <typename Procedure>
Procedure ProcedureOf(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    // Through the generic function type, so the cast states that the signature is known.
    return reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The named function of a system library the program already has loaded (e.g. "user32.dll").
template <typename Procedure>
Procedure LookUpSystemProcedure(const char* module, const char* name) {
    return ProcedureOf<Procedure>(GetModuleHandleA(module), name);
}

// How many GDI objects and kernel handles the process holds, to show that an operation leaves
// none behind. Wine answers GetGuiResources and GetProcessHandleCount with 0, so there the
// counts come from its GDI handle table (GetObjectType finds a live object by table index) and
// from the system's handle list.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/SystemProcedure.h"

struct ProcessResources {
    long gdiObjects = 0;
    long handles = 0;

    bool operator==(const ProcessResources& other) const {
        return gdiObjects == other.gdiObjects && handles == other.handles;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ProcessResources& resources) {
    return out << resources.gdiObjects << " GDI objects, " << resources.handles << " handles";
}

inline long CountGdiObjects() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (reported != 0) {
        return static_cast<long>(reported);
    }
    long live = 0;
    for (std::uintptr_t index = 1; index < 0x10000; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) {
            ++live;
        }
    }
    return live;
}

inline long CountHandles() {
    DWORD reported = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported != 0) {
        return static_cast<long>(reported);
    }
    struct HandleEntry {
        USHORT processId;
        USHORT creatorBackTraceIndex;
        UCHAR objectType;
        UCHAR attributes;
        USHORT handle;
        void* object;
        ACCESS_MASK access;
    };
    using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    const auto query =
        LookUpSystemProcedure<QuerySystemInformation>("ntdll.dll", "NtQuerySystemInformation");
    if (query == nullptr) {
        ADD_FAILURE() << "no way to count the process's handles";
        return -1;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) {
            ADD_FAILURE() << "handle list unavailable: " << std::hex << status;
            return -1;
        }
        break;
    }
    // A count, then the entries from the pointer-aligned offset after it.
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof(count));
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(void*));
    const auto self = static_cast<USHORT>(GetCurrentProcessId());
    long own = 0;
    for (ULONG i = 0; i < count; ++i) {
        own += entries[i].processId == self ? 1 : 0;
    }
    return own;
}

inline ProcessResources CountProcessResources() {
    return {CountGdiObjects(), CountHandles()};
}

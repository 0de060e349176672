#include <windows.h>

#include "platform/SseSupport.h"
#include "platform/SystemProcedure.h"

// The system reports SSE only when it saves the registers. The query is looked up at run time:
// the Windows 95/98/Me family may not export it, and then the SIMD kernels stay unused.
bool SystemSupportsSse() {
    using FeatureQuery = BOOL(WINAPI*)(DWORD feature);
    const auto isProcessorFeaturePresent =
        LookUpSystemProcedure<FeatureQuery>("kernel32.dll", "IsProcessorFeaturePresent");
    return isProcessorFeaturePresent != nullptr &&
           isProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE;
}

// Whether the system saves the SSE registers across task switches. A CPU may have SSE2 under a
// system that predates it (Windows 95, NT 4.0), where the first SSE instruction faults.
#pragma once

bool SystemSupportsSse();

#if defined(__i386__) || defined(__x86_64__)
// Whether SSE2 kernels can run here: the CPU has the instructions and the system keeps them.
inline bool Sse2KernelsRun() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") && SystemSupportsSse();
}
#endif

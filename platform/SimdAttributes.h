// Attributes of the SIMD kernels. Each function carries its own target so that the program as a
// whole still runs on a CPU without SSE2; helpers are inlined into the kernels' entry points.
#pragma once

#define TARNWICK_SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline

#if defined(__i386__)
// 32-bit Windows calls window procedures, and so the frame tick, on a stack aligned to 4 bytes
// only; kernel entry points realign it for their 16-byte spills.
#define TARNWICK_KERNEL_ENTRY __attribute__((force_align_arg_pointer))
#else
#define TARNWICK_KERNEL_ENTRY
#endif

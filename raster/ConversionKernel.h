// The expansion of RGB565 rows into the 32-bit pixels of the display: a portable reference that
// states the arithmetic, and SIMD kernels that must match it bit for bit. Each conversion also
// reports which of its target pixels it changed, so that only those are presented.
#pragma once

#include <cstdint>

#include "platform/Span.h"

// The target pixels of a row that a conversion changed.
using RowChange = Span;

// The platform's expansion of an RGB565 pixel to 0x00RRGGBB: each channel's top bits repeated
// into its low bits, so that 0 stays 0 and the largest value becomes 0xFF.
constexpr std::uint32_t XrgbFromRgb565(std::uint16_t pixel) {
    const std::uint32_t red = pixel >> 11u;
    const std::uint32_t green = (pixel >> 5u) & 0x3Fu;
    const std::uint32_t blue = pixel & 0x1Fu;
    return (red << 3u | red >> 2u) << 16u | (green << 2u | green >> 4u) << 8u |
           (blue << 3u | blue >> 2u);
}

struct ConversionKernel {
    const char* name;
    bool (*isSupported)();  // whether this CPU (and its system) can run the kernel
    // Writes count expanded pixels of source over target and reports which target pixels
    // differed from what they held before.
    RowChange (*convertRow)(const std::uint16_t* source, std::uint32_t* target, std::int32_t count);
};

// Every kernel of this build, the reference first, the rest in rising order of preference.
std::int32_t ConversionKernelCount();
const ConversionKernel& ConversionKernelAt(std::int32_t index);

// The most preferred kernel this CPU can run, chosen on the first call.
const ConversionKernel& DispatchedConversionKernel();

const ConversionKernel& ReferenceConversionKernel();

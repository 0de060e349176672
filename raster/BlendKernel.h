// The cross-fade of two RGB565 pictures, which a picture that arrives during a run comes in by:
// a portable reference that states the arithmetic, and SIMD kernels that must match it bit for
// bit.
#pragma once

#include <cstdint>

#include "raster/Surface.h"

// The weight of the arriving picture, from 0 (the one before it) to kWholeBlend (it alone).
constexpr std::int32_t kWholeBlend = 256;

// One channel of the blend: (from * (kWholeBlend - weight) + to * weight + 128) / kWholeBlend,
// rounded down, so weight 0 gives from and kWholeBlend gives to exactly.
constexpr std::uint32_t BlendChannel(std::uint32_t from, std::uint32_t to, std::int32_t weight) {
    return (from * static_cast<std::uint32_t>(kWholeBlend - weight) +
            to * static_cast<std::uint32_t>(weight) + 128u) >>
           8u;
}

// An RGB565 pixel blended channel by channel.
constexpr std::uint16_t BlendRgb565(std::uint16_t from, std::uint16_t to, std::int32_t weight) {
    return static_cast<std::uint16_t>(BlendChannel(from >> 11u, to >> 11u, weight) << 11u |
                                      BlendChannel((from >> 5u) & 0x3Fu, (to >> 5u) & 0x3Fu, weight)
                                          << 5u |
                                      BlendChannel(from & 0x1Fu, to & 0x1Fu, weight));
}

struct BlendKernel {
    const char* name;
    bool (*isSupported)();  // whether this CPU (and its system) can run the kernel
    // Writes count pixels of from and to blended at weight (0 ... kWholeBlend) into target,
    // which may be either of them.
    void (*blendRow)(const std::uint16_t* from, const std::uint16_t* to, std::uint16_t* target,
                     std::int32_t count, std::int32_t weight);
};

// Every kernel of this build, the reference first, the rest in rising order of preference.
std::int32_t BlendKernelCount();
const BlendKernel& BlendKernelAt(std::int32_t index);
// The most preferred kernel this CPU can run, chosen on the first call.
const BlendKernel& DispatchedBlendKernel();
const BlendKernel& ReferenceBlendKernel();

// Every row of from and to blended at weight into target. False, with nothing written, when the
// three are not of one size or weight is outside 0 ... kWholeBlend.
bool BlendPictures(const BlendKernel& kernel, const Surface& from, const Surface& to,
                   std::int32_t weight, Surface& target);

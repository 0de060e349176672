// The 16-bit bitmap section every background source draws into, so that the platform converts
// each source's colours to RGB565, and its hand-over to a surface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/Surface.h"

// A top-down RGB565 section of width x height selected into a memory context compatible with a
// reference context. Made whole or not at all; the destructor selects the old bitmap back and
// deletes the section and the context, in that order. The reference context stays the
// caller's and must outlive it.
class Rgb565Section {
  public:
    Rgb565Section(HDC reference, std::int32_t width, std::int32_t height);
    ~Rgb565Section();
    Rgb565Section(const Rgb565Section&) = delete;
    Rgb565Section& operator=(const Rgb565Section&) = delete;

    // True when the section is made and selected, ready to be drawn into.
    bool Ready() const { return previousBitmap_ != nullptr; }
    // The memory context holding the section.
    HDC Context() const { return memory_; }

    // Creates the target at the section's size and copies each section row, 2 * width rounded
    // up to a multiple of 4 bytes, into the start of the target row (never shorter: its stride
    // is a multiple of 8). False, with the target empty, when the section is not ready or the
    // target cannot be created.
    bool CopyTo(Surface& target) const;

  private:
    HDC memory_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    void* bits_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

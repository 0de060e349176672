// The frame-to-frame part of presenting in the display's format: converting the output rows
// into a 32-bit frame while noting which pixels changed, and merging those rows into a few
// rectangles to present.
#pragma once

#include <cstdint>

#include "platform/PixelRect.h"
#include "raster/ConversionKernel.h"
#include "raster/Surface.h"

class WorkerPool;

// Pixels of a frame that changed.
using ChangeRect = PixelRect;

// Each present is a separate platform call, so changes are gathered into at most this many.
constexpr std::int32_t kMostChangeRects = 8;

class FrameChanges {
  public:
    FrameChanges() = default;
    ~FrameChanges() { Release(); }
    FrameChanges(const FrameChanges&) = delete;
    FrameChanges& operator=(const FrameChanges&) = delete;

    // Room for the notes of frames of that many rows; false when it cannot be allocated.
    bool Create(std::int32_t rows);
    void Release();

    // Converts the first width pixels of rows 0 to height - 1 (at most the rows Create made room
    // for) of the output over the target, whose rows are targetPitch pixels apart, and merges
    // the changed pixels into rectangles. With a pool, its threads share the rows in bands.
    void Convert(const ConversionKernel& kernel, const Surface& output, std::uint32_t* target,
                 std::int32_t targetPitch, std::int32_t width, std::int32_t height,
                 WorkerPool* pool = nullptr);

    // For a pass that writes the frame itself: one note per row (of the rows Create made room
    // for), which it fills as the conversion would, then MergeNotes of its first height rows.
    RowChange* Notes() { return rows_; }
    void MergeNotes(std::int32_t height);

    std::int32_t RectCount() const { return rectCount_; }
    const ChangeRect& Rect(std::int32_t index) const { return rects_[index]; }

  private:
    RowChange* rows_ = nullptr;
    std::int32_t capacity_ = 0;
    ChangeRect rects_[kMostChangeRects] = {};
    std::int32_t rectCount_ = 0;
};

// Covers every changed pixel of rows 0 to height - 1 with at most kMostChangeRects rectangles,
// top to bottom; returns how many. Runs of changed rows closer than a few rows apart share one.
std::int32_t MergeRowChanges(const RowChange* rows, std::int32_t height,
                             ChangeRect (&rects)[kMostChangeRects]);

// Half detail: the water runs one cell per 2 x 2 pixels, and its frame is shown at the full
// size. A cell that shows its own pixel of the half-size picture (the water over it is calm)
// shows the four pixels of the full-size picture beneath it, so calm water and the picture stay
// sharp; any other cell shows its pixel as a 2 x 2 block. Only cells whose pixel changed since
// the last frame are drawn, and their rows noted, so only those are presented. A portable
// reference states it; SIMD kernels of the 32-bit form must match it bit for bit.
#pragma once

#include <cstdint>

#include "raster/ConversionKernel.h"
#include "raster/Surface.h"

class WorkerPool;

// One row of cells and the two rows of frame pixels it covers.
template <typename Pixel>
struct HalfFrameRow {
    const std::uint16_t* output;      // this frame's cells (the pass's RGB565 output)
    const std::uint16_t* last;        // the last frame's, or null: every cell is drawn
    const std::uint16_t* background;  // the half-size picture the pass refracts
    const Pixel* full[2];             // the full-size picture's two rows under the cells
    Pixel* target[2];                 // the frame's two rows
    std::int32_t count;               // cells
};

// The 32-bit form: frame pixels are XrgbFromRgb565 of what the RGB565 form would hold.
struct HalfFrameKernel {
    const char* name;
    bool (*isSupported)();  // whether this CPU (and its system) can run the kernel
    // Draws the row's changed cells and returns the frame columns they cover (2 per cell).
    RowChange (*drawRow)(const HalfFrameRow<std::uint32_t>& row);
};

// Every kernel of this build, the reference first, the rest in rising order of preference.
std::int32_t HalfFrameKernelCount();
const HalfFrameKernel& HalfFrameKernelAt(std::int32_t index);
// The most preferred kernel this CPU can run, chosen on the first call.
const HalfFrameKernel& DispatchedHalfFrameKernel();
const HalfFrameKernel& ReferenceHalfFrameKernel();

// The RGB565 form of a row, for frames that go to the platform as RGB565 (no 32-bit section, a
// palette display); stated by the reference alone.
RowChange DrawHalfFrameRowRgb565(const HalfFrameRow<std::uint16_t>& row);

// A whole frame: the cells of output (and last, when given) over background, all of one size,
// drawn into target over full, both twice that size. In the 32-bit form the rows of full and
// target are pitch pixels apart and notes (one per frame row) get each row's changed columns.
struct HalfFrame {
    const Surface* output;
    const Surface* last;
    const Surface* background;
};
// False, with nothing drawn, when a size does not match.
bool DrawHalfFrameXrgb(const HalfFrameKernel& kernel, const HalfFrame& frame,
                       const std::uint32_t* full, std::uint32_t* target, std::int32_t pitch,
                       RowChange* notes, WorkerPool* pool = nullptr);
bool DrawHalfFrameRgb565(const HalfFrame& frame, const Surface& full, Surface& target);

// The picture widened and heightened to width x height (at least its own size), its last column
// and row repeated: half detail's frame is fitted as full detail's and extended to the frame's
// even size, so that every pixel full detail shows is the same. False (and picture unchanged)
// when the larger raster cannot be allocated.
bool ExtendPicture(Surface& picture, std::int32_t width, std::int32_t height);

// The half-size picture of full (width and height even): each pixel the mean of its 2 x 2 block,
// channel by channel, rounded to nearest. False (and half empty) when it cannot be allocated.
bool HalvePicture(const Surface& full, Surface& half);

// The half-size rasters of half detail: the picture the pass refracts, and the pass's outputs of
// this frame and the last one, which take turns.
struct HalfFrameSurfaces {
    Surface background;
    Surface outputs[2];
    std::int32_t next = 0;
    // outputs[1 - next] holds the last frame, which the frame shows.
    bool hasLast = false;

    // The half of fullPicture and two outputs of its size; false, and empty, when they cannot
    // be allocated.
    bool Create(const Surface& fullPicture);
    void Release();
    bool Ready() const { return background.pixels != nullptr; }
    // Where the pass draws this frame's cells.
    Surface& Next() { return outputs[next]; }
    // This frame's cells over the last, once the pass has drawn them.
    HalfFrame Frame() const {
        return HalfFrame{&outputs[next], hasLast ? &outputs[1 - next] : nullptr, &background};
    }
    // The frame is shown: its cells become the last ones.
    void Advance() {
        next = 1 - next;
        hasLast = true;
    }
    // The frame no longer shows the last cells (another picture): the next one draws every cell.
    void Forget() { hasLast = false; }
};

// Presents the frame in the display's own format: a 32-bit DIB section, drawn into by the water
// pass itself or filled from the RGB565 output by the conversion kernel, and drawn with BitBlt
// only where the frame changed.
// Where no section can be made (a 16-bit display, too little memory) or the full-frame path is
// asked for, each frame goes to the platform whole, as RGB565. A palette display (8 bits a
// pixel) gets each frame whole through a palette, dithered (PaletteFrame).
#pragma once

#include <cstdint>

#include "platform/PlatformHandles.h"
#include "raster/FrameChanges.h"
#include "raster/MemorySection.h"
#include "raster/PaletteFrame.h"
#include "raster/Surface.h"

#ifdef _WIN32
#include <windows.h>
#endif

class WorkerPool;

// Environment variable that, set to 1 when the saver starts, keeps every frame on the full-frame
// path: the measurements compare the two with it.
constexpr char kFullFrameVariable[] = "TARNWICK_FULL_FRAME";

class FramePresenter {
  public:
    FramePresenter() = default;
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // The session holds one on the host too, where nothing is presented and the class is empty.
#ifdef _WIN32
    ~FramePresenter() {
        Release();
    }

    // Makes the section for frames of width x height when the window's display shows 24 or 32
    // bits a pixel, or the palette and its section on a palette display; false (and the
    // full-frame path) otherwise.
    bool Create(HWND window, std::int32_t width, std::int32_t height);
    // Frees the section and its device context; the full-frame path again.
    void Release();
    bool HasSection() const {
        return section_.Ready();
    }

    // Presents the output at the device context's origin: on the first frame, after a frame that
    // could not be shown, and on the full-frame path the whole of it, otherwise what changed.
    // With a pool, its threads share the conversion.
    void Present(HDC deviceContext, const Surface& output, WorkerPool* pool = nullptr);
    // Brings the section up to the output without presenting (the window's device context was
    // not available); the next present then shows the whole frame.
    void Skip(const Surface& output, WorkerPool* pool = nullptr);
    // The screen may no longer show the last frame (it was dark, say): the next present shows
    // the whole frame.
    void PresentWholeNext() {
        presentAll_ = true;
    }
    // Paints area of the window (a repaint request) from the section where there is one, else
    // from the output, once a frame tick has run.
    void Repaint(HDC deviceContext, const Surface& output, const RECT& area);
    // Where frames go in the window, after Create: the frame's corner at the top left of area,
    // showing no more of the frame than area holds, and each whole present paints the rest of
    // client black. Until then a frame shows whole at the window's origin and nothing else.
    void Place(const RECT& area, const RECT& client);
    // The palette messages of the window: realises the palette of a palette display (in the
    // background when another window realised its own) and presents the whole frame next. False
    // when there is no palette.
    bool RealizePalette(HWND window, bool background);

    // For a pass that draws a frame into the section itself (rows 4 * width bytes apart) and
    // notes each row's changes in SectionNotes(), as the conversion would: GDI is flushed, so
    // that no batched drawing reads the section while it is rewritten. Null without a section.
    std::uint32_t* BeginDrawnFrame();
    // The section's pixels as they stand (the last frame), rows of width pixels; null without
    // a section.
    const std::uint32_t* SectionPixels() const {
        return bits_;
    }
    RowChange* SectionNotes() {
        return changes_.Notes();
    }
    // Presents the frame so drawn, as Present does (only its changed rows, as a rule); Skip's
    // counterpart for when the window's device context was not available.
    void PresentDrawnFrame(HDC deviceContext);
    void SkipDrawnFrame();

  private:
    void Convert(const Surface& output, WorkerPool* pool);
    // Shows the section's frame: whole after presentAll_, otherwise the changed rectangles.
    void ShowChanges(HDC deviceContext);
    // Frame pixels [left, right) x [top, bottom), as far as the frame's area shows them.
    bool Blit(HDC deviceContext, std::int32_t left, std::int32_t top, std::int32_t right,
              std::int32_t bottom) const;
    // Black over the client area outside the frame's, where there is any.
    void PaintSurround(HDC deviceContext) const;
    // How many columns and rows of an output that wide and high the frame's area shows.
    std::int32_t ShownWidth(std::int32_t width) const;
    std::int32_t ShownHeight(std::int32_t height) const;

    MemorySection section_;
    std::uint32_t* bits_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    PaletteFrame palette_;
    FrameChanges changes_;
    // The screen no longer matches the section everywhere (nothing shown yet, or a present or a
    // device context failed): the next present shows the whole frame.
    bool presentAll_ = true;
    // A frame tick has run since the section was made: the output (and the section) hold a
    // frame to repaint from.
    bool hasFrame_ = false;
    // The window's pixels that show the frame, and its client area, of which the part outside
    // frameArea_ is painted black.
    ChangeRect frameArea_{0, 0, INT32_MAX, INT32_MAX};
    ChangeRect clientArea_{0, 0, 0, 0};
#endif
};

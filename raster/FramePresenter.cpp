#include "raster/FramePresenter.h"

#include <algorithm>

#include "raster/XrgbBitmapInfo.h"

namespace {

bool FullFrameRequested() {
    char value[4] = {};
    const DWORD length = GetEnvironmentVariableA(kFullFrameVariable, value, sizeof value);
    return length == 1 && value[0] == '1';
}

// The display formats whose pixels a 32-bit section reaches with a plain copy (or, at 24 bits,
// a plain repacking), not a conversion of each channel.
bool WideDisplay(HWND window) {
    HDC windowDc = GetDC(window);
    if (windowDc == nullptr) {
        return false;
    }
    const int bitsPerPixel = GetDeviceCaps(windowDc, BITSPIXEL) * GetDeviceCaps(windowDc, PLANES);
    ReleaseDC(window, windowDc);
    return bitsPerPixel == 32 || bitsPerPixel == 24;
}

}  // namespace

bool FramePresenter::Create(HWND window, std::int32_t width, std::int32_t height) {
    Release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Colours go wrong on a palette display by any other path, the full-frame path too.
    if (PaletteFrame::PaletteDisplay(window)) {
        return palette_.Create(width, height);
    }
    if (FullFrameRequested() || !WideDisplay(window)) {
        return false;
    }
    if (!section_.Create(TopDownXrgbInfo(width, height)) || !changes_.Create(height)) {
        Release();
        return false;
    }
    bits_ = static_cast<std::uint32_t*>(section_.Bits());
    width_ = width;
    height_ = height;
    presentAll_ = true;
    return true;
}

void FramePresenter::Release() {
    palette_.Release();
    section_.Release();
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    changes_.Release();
    presentAll_ = true;
    hasFrame_ = false;
    frameArea_ = ChangeRect{0, 0, INT32_MAX, INT32_MAX};
    clientArea_ = ChangeRect{0, 0, 0, 0};
}

void FramePresenter::Place(const RECT& area, const RECT& client) {
    frameArea_ = ChangeRect{area.left, area.top, area.right, area.bottom};
    clientArea_ = ChangeRect{client.left, client.top, client.right, client.bottom};
    presentAll_ = true;
}

std::int32_t FramePresenter::ShownWidth(std::int32_t width) const {
    return std::min(width, frameArea_.right - frameArea_.left);
}

std::int32_t FramePresenter::ShownHeight(std::int32_t height) const {
    return std::min(height, frameArea_.bottom - frameArea_.top);
}

void FramePresenter::PaintSurround(HDC deviceContext) const {
    if (frameArea_.left <= clientArea_.left && frameArea_.top <= clientArea_.top &&
        frameArea_.right >= clientArea_.right && frameArea_.bottom >= clientArea_.bottom) {
        return;
    }
    const int saved = SaveDC(deviceContext);
    ExcludeClipRect(deviceContext, frameArea_.left, frameArea_.top, frameArea_.right,
                    frameArea_.bottom);
    const RECT client{clientArea_.left, clientArea_.top, clientArea_.right, clientArea_.bottom};
    FillRect(deviceContext, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(deviceContext, saved);
}

void FramePresenter::Convert(const Surface& output, WorkerPool* pool) {
    // Drawing that GDI may still hold in its batch must not read the section while it is
    // rewritten.
    GdiFlush();
    changes_.Convert(DispatchedConversionKernel(), output, bits_, width_, width_, height_, pool);
}

bool FramePresenter::Blit(HDC deviceContext, std::int32_t left, std::int32_t top,
                          std::int32_t right, std::int32_t bottom) const {
    right = ShownWidth(right);
    bottom = ShownHeight(bottom);
    if (left >= right || top >= bottom) {
        return true;
    }
    return BitBlt(deviceContext, frameArea_.left + left, frameArea_.top + top, right - left,
                  bottom - top, section_.Context(), left, top, SRCCOPY) != FALSE;
}

void FramePresenter::Present(HDC deviceContext, const Surface& output, WorkerPool* pool) {
    hasFrame_ = true;
    if (presentAll_) {
        PaintSurround(deviceContext);
    }
    if (palette_.Ready()) {
        palette_.Update(output);
        presentAll_ = !palette_.Draw(deviceContext, frameArea_.left, frameArea_.top, 0, 0,
                                     ShownWidth(output.width), ShownHeight(output.height));
        return;
    }
    if (!HasSection()) {
        presentAll_ = !output.Present(deviceContext, frameArea_.left, frameArea_.top, 0, 0,
                                      ShownWidth(output.width), ShownHeight(output.height));
        return;
    }
    Convert(output, pool);
    ShowChanges(deviceContext);
}

void FramePresenter::ShowChanges(HDC deviceContext) {
    bool shown = true;
    if (presentAll_) {
        shown = Blit(deviceContext, 0, 0, width_, height_);
    } else {
        for (std::int32_t i = 0; i < changes_.RectCount(); ++i) {
            const ChangeRect& rect = changes_.Rect(i);
            shown = Blit(deviceContext, rect.left, rect.top, rect.right, rect.bottom) && shown;
        }
    }
    presentAll_ = !shown;
}

void FramePresenter::Skip(const Surface& output, WorkerPool* pool) {
    hasFrame_ = true;
    palette_.Update(output);
    if (HasSection()) {
        Convert(output, pool);
        presentAll_ = true;
    }
}

std::uint32_t* FramePresenter::BeginDrawnFrame() {
    if (HasSection()) {
        GdiFlush();
    }
    return bits_;
}

void FramePresenter::PresentDrawnFrame(HDC deviceContext) {
    hasFrame_ = true;
    if (presentAll_) {
        PaintSurround(deviceContext);
    }
    changes_.MergeNotes(height_);
    ShowChanges(deviceContext);
}

void FramePresenter::SkipDrawnFrame() {
    hasFrame_ = true;
    presentAll_ = true;
}

void FramePresenter::Repaint(HDC deviceContext, const Surface& output, const RECT& area) {
    // Before the first frame the window shows what lay beneath it, as it always has.
    if (!hasFrame_ || output.pixels == nullptr) {
        return;
    }
    // The painting's own clip keeps the black to the area asked for.
    PaintSurround(deviceContext);
    // The area in frame pixels.
    const std::int32_t left = std::max<std::int32_t>(area.left - frameArea_.left, 0);
    const std::int32_t top = std::max<std::int32_t>(area.top - frameArea_.top, 0);
    const std::int32_t right =
        ShownWidth(std::min<std::int32_t>(area.right - frameArea_.left, output.width));
    const std::int32_t bottom =
        ShownHeight(std::min<std::int32_t>(area.bottom - frameArea_.top, output.height));
    if (left >= right || top >= bottom) {
        return;
    }
    if (palette_.Ready()) {
        palette_.Draw(deviceContext, frameArea_.left, frameArea_.top, left, top, right, bottom);
        return;
    }
    if (!HasSection()) {
        output.Present(deviceContext, frameArea_.left + left, frameArea_.top + top, left, top,
                       right - left, bottom - top);
        return;
    }
    // Every frame tick brings the section up to the frame (converted from the output, or drawn
    // into it by the pass), so it holds the last frame.
    if (!Blit(deviceContext, left, top, right, bottom)) {
        presentAll_ = true;
    }
}

bool FramePresenter::RealizePalette(HWND window, bool background) {
    if (!palette_.Ready()) {
        return false;
    }
    HDC windowDc = GetDC(window);
    if (windowDc != nullptr) {
        palette_.Realize(windowDc, background);
        ReleaseDC(window, windowDc);
    }
    // Whatever the screen showed through the palette before may have other colours now.
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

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
    if (width <= 0 || height <= 0 || FullFrameRequested() || !WideDisplay(window)) {
        return false;
    }
    const BITMAPINFO info = TopDownXrgbInfo(width, height);
    memoryDc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    if (memoryDc_ != nullptr) {
        section_ = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (section_ == nullptr || bits == nullptr || !changes_.Create(height)) {
        Release();
        return false;
    }
    previousBitmap_ = static_cast<HBITMAP>(SelectObject(memoryDc_, section_));
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    presentAll_ = true;
    return true;
}

void FramePresenter::Release() {
    if (memoryDc_ != nullptr && previousBitmap_ != nullptr) {
        SelectObject(memoryDc_, previousBitmap_);
    }
    if (section_ != nullptr) {
        DeleteObject(section_);
    }
    if (memoryDc_ != nullptr) {
        DeleteDC(memoryDc_);
    }
    memoryDc_ = nullptr;
    section_ = nullptr;
    previousBitmap_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    changes_.Release();
    presentAll_ = true;
    hasFrame_ = false;
}

void FramePresenter::Convert(const Surface& output, WorkerPool* pool) {
    // Drawing that GDI may still hold in its batch must not read the section while it is
    // rewritten.
    GdiFlush();
    changes_.Convert(DispatchedConversionKernel(), output, bits_, width_, width_, height_, pool);
}

bool FramePresenter::Blit(HDC deviceContext, std::int32_t left, std::int32_t top,
                          std::int32_t right, std::int32_t bottom) const {
    return BitBlt(deviceContext, left, top, right - left, bottom - top, memoryDc_, left, top,
                  SRCCOPY) != FALSE;
}

void FramePresenter::Present(HDC deviceContext, const Surface& output, WorkerPool* pool) {
    hasFrame_ = true;
    if (!HasSection()) {
        output.Present(deviceContext, 0, 0, kOwnValue, kOwnValue, kOwnValue, kOwnValue);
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
    const std::int32_t left = std::max<std::int32_t>(area.left, 0);
    const std::int32_t top = std::max<std::int32_t>(area.top, 0);
    const std::int32_t right = std::min<std::int32_t>(area.right, output.width);
    const std::int32_t bottom = std::min<std::int32_t>(area.bottom, output.height);
    if (left >= right || top >= bottom) {
        return;
    }
    if (!HasSection()) {
        output.Present(deviceContext, left, top, left, top, right - left, bottom - top);
        return;
    }
    // Every frame tick brings the section up to the frame (converted from the output, or drawn
    // into it by the pass), so it holds the last frame.
    if (!Blit(deviceContext, left, top, right, bottom)) {
        presentAll_ = true;
    }
}

// A device-independent bitmap section selected into a memory device context of its own, as the
// presenters draw from: made whole or not at all, and released in the order the platform needs
// (the old bitmap selected back, then the section and the context deleted).
#pragma once

#ifdef _WIN32
#include <windows.h>

class MemorySection {
  public:
    MemorySection() = default;
    ~MemorySection() { Release(); }
    MemorySection(const MemorySection&) = delete;
    MemorySection& operator=(const MemorySection&) = delete;

    // A section of the header's format in a context compatible with the screen; false, with
    // nothing left made, when either cannot be made.
    bool Create(const BITMAPINFO& info) {
        Release();
        memoryDc_ = CreateCompatibleDC(nullptr);
        if (memoryDc_ != nullptr) {
            section_ = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        }
        if (section_ == nullptr || bits_ == nullptr) {
            Release();
            return false;
        }
        previousBitmap_ = SelectObject(memoryDc_, section_);
        return true;
    }
    void Release() {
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
    }
    bool Ready() const { return bits_ != nullptr; }
    HDC Context() const { return memoryDc_; }
    void* Bits() const { return bits_; }

  private:
    HDC memoryDc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    void* bits_ = nullptr;
};
#endif

// A picture file of the user's choice, read whole into memory and decoded by the platform's
// picture loader.
#include <olectl.h>

#include "background/BackgroundSources.h"
#include "background/SectionRows.h"

namespace {

constexpr int kHimetricPerInch = 2540;

// Draws the picture upright at w x h pixels into a fresh section and hands it to the target.
bool RenderPicture(IPicture* picture, OLE_XSIZE_HIMETRIC himetricWidth,
                   OLE_YSIZE_HIMETRIC himetricHeight, Surface& target) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    const std::int32_t width =
        MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), kHimetricPerInch);
    const std::int32_t height =
        MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), kHimetricPerInch);

    bool rendered = false;
    HDC memory = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    // A size that rounds to 0 (or that MulDiv cannot express, -1) is a picture not obtained.
    if (width > 0 && height > 0) {
        memory = CreateCompatibleDC(screen);
    }
    void* bits = nullptr;
    if (memory != nullptr) {
        section = CreateRgb565Section(screen, width, height, &bits);
    }
    if (section != nullptr) {
        previousBitmap = SelectObject(memory, section);
        if (previousBitmap == HGDI_ERROR) {
            previousBitmap = nullptr;
        }
    }
    // The picture's own coordinates run bottom-up: starting at its height with a negative
    // extent draws it upright.
    if (previousBitmap != nullptr &&
        SUCCEEDED(picture->Render(memory, 0, 0, width, height, 0, himetricHeight, himetricWidth,
                                  -himetricHeight, nullptr))) {
        rendered = CopySectionToSurface(bits, width, height, target);
    }

    if (previousBitmap != nullptr) {
        SelectObject(memory, previousBitmap);
    }
    if (section != nullptr) {
        DeleteObject(section);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return rendered;
}

}  // namespace

bool LoadPictureStream(Surface& target, IStream* stream) {
    // Not in run mode: a picture loaded in run mode does not own its bitmap on Wine and leaves
    // it behind when released. Otherwise the flag only decides whether the picture keeps its
    // original bytes for saving, which nothing here does.
    constexpr BOOL kRunMode = FALSE;
    IPicture* picture = nullptr;
    if (stream == nullptr ||
        FAILED(OleLoadPicture(stream, 0, kRunMode, IID_IPicture,
                              reinterpret_cast<void**>(&picture))) ||
        picture == nullptr) {
        return false;
    }
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    bool loaded = false;
    if (SUCCEEDED(picture->get_Width(&himetricWidth)) &&
        SUCCEEDED(picture->get_Height(&himetricHeight))) {
        loaded = RenderPicture(picture, himetricWidth, himetricHeight, target);
    }
    picture->Release();
    return loaded;
}

namespace {

// Reads the opened file whole into memory and decodes it; closes the file.
bool LoadOpenedPictureFile(Surface& target, HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) {
        CloseHandle(file);
        return false;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* contents = block != nullptr ? GlobalLock(block) : nullptr;
    if (contents == nullptr) {
        if (block != nullptr) {
            GlobalFree(block);
        }
        CloseHandle(file);
        return false;
    }
    // A short read leaves part of the block unwritten, so it fails like a read error.
    DWORD bytesRead = 0;
    if (!ReadFile(file, contents, size, &bytesRead, nullptr) || bytesRead != size) {
        GlobalUnlock(block);
        GlobalFree(block);
        CloseHandle(file);
        return false;
    }
    GlobalUnlock(block);
    CloseHandle(file);

    // The stream owns the block from here on and frees it when released.
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &stream);
    if (stream == nullptr) {
        GlobalFree(block);
        return false;
    }
    const bool loaded = LoadPictureStream(target, stream);
    stream->Release();
    return loaded;
}

}  // namespace

bool LoadPictureFile(Surface& target, const char* path) {
    if (path == nullptr) {
        return false;
    }
    return LoadOpenedPictureFile(
        target, CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool LoadPictureFile(Surface& target, const wchar_t* path) {
    if (path == nullptr) {
        return false;
    }
    return LoadOpenedPictureFile(
        target, CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool LoadPictureFile(Surface& target, const SaverSettings& settings) {
    if (settings.widePictureFile[0] != L'\0') {
        return LoadPictureFile(target, settings.widePictureFile);
    }
    return LoadPictureFile(target, settings.pictureFile);
}

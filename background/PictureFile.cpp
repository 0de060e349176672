// A picture file of the user's choice, read whole into memory and decoded by the platform's
// picture loader, or by the imaging component where that loader refuses it.
#include <olectl.h>

#include <cstring>

#include "background/BackgroundSources.h"
#include "background/PictureOrientation.h"
#include "background/Rgb565Section.h"
#include "background/WicPicture.h"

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
    {
        const Rgb565Section section(screen, width, height);
        // The picture's own coordinates run bottom-up: starting at its height with a negative
        // extent draws it upright.
        rendered =
            section.Ready() &&
            SUCCEEDED(picture->Render(section.Context(), 0, 0, width, height, 0, himetricHeight,
                                      himetricWidth, -himetricHeight, nullptr)) &&
            section.CopyTo(target);
    }
    ReleaseDC(nullptr, screen);
    return rendered;
}

bool LoadWithPictureLoader(Surface& target, IStream* stream) {
    // Not in run mode: a picture loaded in run mode does not own its bitmap on Wine and leaves
    // it behind when released. Otherwise the flag only decides whether the picture keeps its
    // original bytes for saving, which nothing here does.
    constexpr BOOL kRunMode = FALSE;
    IPicture* picture = nullptr;
    if (FAILED(OleLoadPicture(stream, 0, kRunMode, IID_IPicture,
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

}  // namespace

bool LoadPictureStream(Surface& target, IStream* stream) {
    if (stream == nullptr) {
        return false;
    }
    // Where the picture starts, for a second reading by the imaging component.
    ULARGE_INTEGER start{};
    const LARGE_INTEGER noMove{};
    const bool startKnown = SUCCEEDED(stream->Seek(noMove, STREAM_SEEK_CUR, &start));
    if (LoadWithPictureLoader(target, stream)) {
        return true;
    }
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    return startKnown && SUCCEEDED(stream->Seek(back, STREAM_SEEK_SET, nullptr)) &&
           LoadPictureWithImagingComponent(target, stream);
}

namespace {

// Decodes the whole file held in the block, which it takes over (and frees) in every case.
bool LoadPictureBlock(Surface& target, HGLOBAL block) {
    // A photo's orientation comes from its own bytes: neither decoder turns the picture.
    std::int32_t orientation = kUprightOrientation;
    if (const void* contents = GlobalLock(block)) {
        orientation =
            ReadJpegOrientation(static_cast<const std::uint8_t*>(contents), GlobalSize(block));
        GlobalUnlock(block);
    }
    // The stream owns the block from here on and frees it when released.
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &stream);
    if (stream == nullptr) {
        GlobalFree(block);
        return false;
    }
    const bool loaded = LoadPictureStream(target, stream);
    stream->Release();
    // Short of memory for the turn, the picture is still shown, as stored.
    if (loaded) {
        OrientPicture(target, orientation);
    }
    return loaded;
}

// A movable block of global memory, as a stream on it needs, locked: its contents, or null with
// nothing left allocated.
void* NewLockedBlock(DWORD size, HGLOBAL& block) {
    block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* contents = block != nullptr ? GlobalLock(block) : nullptr;
    if (contents == nullptr && block != nullptr) {
        GlobalFree(block);
        block = nullptr;
    }
    return contents;
}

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
    HGLOBAL block = nullptr;
    void* contents = NewLockedBlock(size, block);
    if (contents == nullptr) {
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
    return LoadPictureBlock(target, block);
}

}  // namespace

bool LoadPictureBytes(Surface& target, const void* bytes, std::size_t size) {
    HGLOBAL block = nullptr;
    void* contents = bytes != nullptr && size > 0 && size <= MAXDWORD
                         ? NewLockedBlock(static_cast<DWORD>(size), block)
                         : nullptr;
    if (contents == nullptr) {
        return false;
    }
    std::memcpy(contents, bytes, size);
    GlobalUnlock(block);
    return LoadPictureBlock(target, block);
}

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

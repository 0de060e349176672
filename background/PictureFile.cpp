// A picture file of the user's choice, its picture's bytes read into memory and decoded by the
// platform's picture loader, or by the imaging component where that loader refuses it.
#include <olectl.h>

#include <cstring>

#include "background/BackgroundSources.h"
#include "background/PictureFileBytes.h"
#include "background/PictureHeader.h"
#include "background/PictureOrientation.h"
#include "background/Rgb565Section.h"
#include "background/WicPicture.h"
#include "raster/PaletteFrame.h"

namespace {

constexpr int kHimetricPerInch = 2540;

// Draws the picture upright at its w x h pixels (or, when large, at the size the bound lets
// through) into a fresh section and hands it to the target.
bool RenderPicture(IPicture* picture, OLE_XSIZE_HIMETRIC himetricWidth,
                   OLE_YSIZE_HIMETRIC himetricHeight, const PictureBound& bound, Surface& target) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    const std::int32_t width =
        MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), kHimetricPerInch);
    const std::int32_t height =
        MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), kHimetricPerInch);
    // The size the loader reports meets the cap too, before the section is made, whatever the
    // header stated.
    const bool withinCap = PictureHeaderAllowsDecode(
        PictureHeader{PictureHeaderKind::Sized, static_cast<std::uint32_t>(width > 0 ? width : 0),
                      static_cast<std::uint32_t>(height > 0 ? height : 0)});
    std::int32_t drawnWidth = 0;
    std::int32_t drawnHeight = 0;
    DecodedPictureSize(width, height, bound, drawnWidth, drawnHeight);

    bool rendered = false;
    if (withinCap) {
        const Rgb565Section section(screen, drawnWidth, drawnHeight);
        // A reduced picture takes whole source pixels, as the fit does, not a blend or an AND
        // of them.
        if (section.Ready() && (drawnWidth != width || drawnHeight != height)) {
            SetStretchBltMode(section.Context(), COLORONCOLOR);
        }
        // The picture's own coordinates run bottom-up: starting at its height with a negative
        // extent draws it upright.
        rendered =
            section.Ready() &&
            SUCCEEDED(picture->Render(section.Context(), 0, 0, drawnWidth, drawnHeight, 0,
                                      himetricHeight, himetricWidth, -himetricHeight, nullptr)) &&
            section.CopyTo(target);
    }
    ReleaseDC(nullptr, screen);
    return rendered;
}

bool LoadWithPictureLoader(Surface& target, IStream* stream, const PictureBound& bound) {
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
        loaded = RenderPicture(picture, himetricWidth, himetricHeight, bound, target);
    }
    picture->Release();
    return loaded;
}

}  // namespace

namespace {

// One decoder, then from the same start the other where the first refuses the picture. The
// stream is never null: each caller has checked it.
bool LoadWithEitherDecoder(Surface& target, IStream* stream, const PictureBound& bound,
                           bool imagingComponentFirst) {
    // Where the picture starts, for a second reading.
    ULARGE_INTEGER start{};
    const LARGE_INTEGER noMove{};
    const bool startKnown = SUCCEEDED(stream->Seek(noMove, STREAM_SEEK_CUR, &start));
    const auto decode = [&](bool imagingComponent) {
        return imagingComponent ? LoadPictureWithImagingComponent(target, stream, bound)
                                : LoadWithPictureLoader(target, stream, bound);
    };
    if (decode(imagingComponentFirst)) {
        return true;
    }
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    return startKnown && SUCCEEDED(stream->Seek(back, STREAM_SEEK_SET, nullptr)) &&
           decode(!imagingComponentFirst);
}

}  // namespace

bool LoadPictureStream(Surface& target, IStream* stream, const PictureBound& bound) {
    return stream != nullptr && LoadWithEitherDecoder(target, stream, bound, false);
}

namespace {

// Whether the screen works through a palette.
bool PaletteScreen() {
    HDC screen = GetDC(nullptr);
    const bool palette = PaletteFrame::PaletteDevice(screen);
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return palette;
}

// Decodes the picture held in the block, which it takes over (and frees) in every case.
bool LoadPictureBlock(Surface& target, HGLOBAL block, std::size_t size, PictureBound bound,
                      bool large) {
    // A photo's orientation comes from its own bytes: neither decoder turns the picture.
    std::int32_t orientation = kUprightOrientation;
    if (const void* contents = GlobalLock(block)) {
        orientation = ReadJpegOrientation(static_cast<const std::uint8_t*>(contents), size);
        GlobalUnlock(block);
    }
    // The bound is for the upright picture; a quarter turn swaps the sides it is decoded at.
    if (orientation >= 5) {
        const std::int32_t width = bound.width;
        bound.width = bound.height;
        bound.height = width;
    }
    // The stream owns the block from here on and frees it when released.
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &stream);
    if (stream == nullptr) {
        GlobalFree(block);
        return false;
    }
    // A large picture goes to the imaging component first: its scaler draws the reduced picture
    // from the decoded one, where the picture loader would first make a second whole copy at 32
    // bits. So does every picture on a palette display, where the loader keeps the picture in
    // the display's format, the palette's few colours (a dark grey becomes blue and black), and
    // the frame's dither could no longer give the picture's own colours. (Without the component
    // the loader still reads it.)
    const bool loaded = LoadWithEitherDecoder(target, stream, bound, large || PaletteScreen());
    stream->Release();
    // Short of memory for the turn, the picture is still shown, as stored.
    if (loaded) {
        OrientPicture(target, orientation);
    }
    return loaded;
}

// The screen's pixels per inch, at which the picture loader sizes a metafile.
PictureResolution ScreenResolution() {
    PictureResolution resolution;
    if (HDC screen = GetDC(nullptr)) {
        resolution.x = GetDeviceCaps(screen, LOGPIXELSX);
        resolution.y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return resolution;
}

// Reads the header from the bytes and, where it allows, hands the decoders just the bytes of the
// picture, as read for the header (a PNG or a JPEG to its end, a GIF's first image, an icon to
// its last picture, a metafile to its last record; the whole file for other formats), with the
// end a GIF or a JPEG lacks. A file of no known picture format is refused from its first bytes.
// A large PNG in an icon is decoded as that PNG alone: the icon's decoders would hold the whole
// picture two and three times over, where the PNG's go to the reduced size in bands.
bool LoadPicture(Surface& target, PictureFileBytes& bytes, const PictureBound& bound) {
    const PictureHeader header = ReadPictureHeader(bytes.Bytes(), ScreenResolution());
    // The decoders allocate the whole picture before anything can refuse its size.
    if (!PictureHeaderAllowsDecode(header)) {
        return false;
    }
    const bool large = PictureHeaderIsLarge(header);
    const bool pngAlone = large && header.pngBytes > 0;
    const std::uint64_t count = pngAlone ? header.pngBytes : header.extent;
    HGLOBAL block =
        bytes.TakeBlock(pngAlone ? header.pngAt : 0, count, header.tail, header.tailBytes);
    return block != nullptr &&
           LoadPictureBlock(target, block, static_cast<std::size_t>(count) + header.tailBytes,
                            bound, large);
}

// Another program may hold the picture open, even for writing (a viewer, a sync client, a virus
// scanner): it is read all the same, at once, while the other goes on.
constexpr DWORD kOldPictureSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kPictureSharing = kOldPictureSharing | FILE_SHARE_DELETE;

// Decodes the opened file and closes it; false when the file is not open or is larger than
// kMostPictureFileBytes, which is not read.
bool LoadOpenedPictureFile(Surface& target, HANDLE file, const PictureBound& bound) {
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD sizeHigh = 0;
    const DWORD size = GetFileSize(file, &sizeHigh);
    const bool sizeKnown = size != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
    bool loaded = false;
    if (sizeKnown && sizeHigh == 0 && size <= kMostPictureFileBytes) {
        // The only reader of the file.
        PictureFileBytes bytes(file, size);
        loaded = LoadPicture(target, bytes, bound);
    }
    CloseHandle(file);
    return loaded;
}

}  // namespace

bool LoadPictureBytes(Surface& target, const void* bytes, std::size_t size) {
    PictureFileBytes memory(static_cast<const std::uint8_t*>(bytes), size);
    return LoadPicture(target, memory, PictureBound{});
}

namespace {

// The picture file opened for reading, shared with any other program; INVALID_HANDLE_VALUE when
// it cannot be opened.
HANDLE OpenPictureFile(const char* path) {
    if (path == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file =
        CreateFileA(path, GENERIC_READ, kPictureSharing, nullptr, OPEN_EXISTING, 0, nullptr);
    // Windows 95, 98 and Me refuse the share mode that lets another delete the file.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
        file =
            CreateFileA(path, GENERIC_READ, kOldPictureSharing, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    return file;
}

HANDLE OpenPictureFile(const wchar_t* path) {
    // The wide path is the NT family's, which takes every share mode.
    return path == nullptr ? INVALID_HANDLE_VALUE
                           : CreateFileW(path, GENERIC_READ, kPictureSharing, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
}

// The record's picture file, by widePictureFile where the record holds one.
HANDLE OpenPictureFile(const SaverSettings& settings) {
    return settings.widePictureFile[0] != L'\0' ? OpenPictureFile(settings.widePictureFile)
                                                : OpenPictureFile(settings.pictureFile);
}

}  // namespace

bool LoadPictureFile(Surface& target, const char* path, const PictureBound& bound) {
    return LoadOpenedPictureFile(target, OpenPictureFile(path), bound);
}

bool LoadPictureFile(Surface& target, const wchar_t* path, const PictureBound& bound) {
    return LoadOpenedPictureFile(target, OpenPictureFile(path), bound);
}

bool LoadPictureFile(Surface& target, const SaverSettings& settings, const PictureBound& bound) {
    return LoadOpenedPictureFile(target, OpenPictureFile(settings), bound);
}

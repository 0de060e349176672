#include "background/WicPicture.h"

#include <wincodec.h>

#include <new>

#include "background/Rgb565Section.h"

namespace {

// Rows of 32-bit pixels are handed from the component to the platform in bands of about this
// many bytes, so no second copy of a large picture is ever held.
constexpr std::int64_t kBandBytes = 1 << 20;

template <typename Interface>
void ReleaseOnce(Interface*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// A band of top-down 32-bit rows, as the platform takes them.
BITMAPINFO BandInfo(std::int32_t width, std::int32_t rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Copies the converted picture into the section band by band. A reduced picture's scaler reads
// every source row a band spans at once (sourceRowBytes for each of the sourceRows in all), so
// its bands are kept as small in the source.
bool DrawInBands(IWICBitmapSource* source, std::int32_t width, std::int32_t height,
                 std::int64_t sourceRowBytes, std::int64_t sourceRows,
                 const Rgb565Section& section) {
    const std::int64_t rowBytes = std::int64_t{width} * 4;
    // What one band row costs: itself and the source rows it spans (at least one).
    const std::int64_t spannedRows = (sourceRows + height - 1) / height;
    const std::int64_t costPerRow = rowBytes + sourceRowBytes * spannedRows;
    const std::int64_t bandRows64 = costPerRow >= kBandBytes ? 1 : kBandBytes / costPerRow;
    const auto bandRows = static_cast<std::int32_t>(bandRows64 < height ? bandRows64 : height);
    const auto bandBytes = static_cast<std::size_t>(rowBytes * bandRows);
    auto* band = new (std::nothrow) BYTE[bandBytes];
    if (band == nullptr) {
        return false;
    }
    bool drawn = true;
    for (std::int32_t top = 0; drawn && top < height; top += bandRows) {
        const std::int32_t rows = height - top < bandRows ? height - top : bandRows;
        const WICRect part{0, top, width, rows};
        const BITMAPINFO info = BandInfo(width, rows);
        drawn = SUCCEEDED(source->CopyPixels(&part, static_cast<UINT>(rowBytes),
                                             static_cast<UINT>(rowBytes * rows), band)) &&
                StretchDIBits(section.Context(), 0, top, width, rows, 0, 0, width, rows, band,
                              &info, DIB_RGB_COLORS, SRCCOPY) > 0;
    }
    delete[] band;
    return drawn;
}

// The frame as it is drawn: itself, or through the component's scaler when it is reduced (whole
// source pixels, as the fit takes them). Adds a reference for the caller to release.
IWICBitmapSource* DrawnSource(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, UINT width,
                              UINT height, UINT drawnWidth, UINT drawnHeight) {
    if (drawnWidth == width && drawnHeight == height) {
        frame->AddRef();
        return frame;
    }
    IWICBitmapScaler* scaler = nullptr;
    if (FAILED(factory->CreateBitmapScaler(&scaler))) {
        return nullptr;
    }
    if (FAILED(scaler->Initialize(frame, drawnWidth, drawnHeight,
                                  WICBitmapInterpolationModeNearestNeighbor))) {
        scaler->Release();
        return nullptr;
    }
    return scaler;
}

bool DecodeFirstFrame(IWICImagingFactory* factory, IStream* stream, const PictureBound& bound,
                      Surface& target) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapSource* drawn = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0;
    UINT height = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool decoded = false;
    if (SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        PictureHeaderAllowsDecode(PictureHeader{PictureHeaderKind::Sized, width, height})) {
        // Within the cap, both sides fit in 32 signed bits.
        DecodedPictureSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                           bound, w, h);
        drawn =
            DrawnSource(factory, frame, width, height, static_cast<UINT>(w), static_cast<UINT>(h));
    }
    if (drawn != nullptr && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(drawn, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        HDC screen = GetDC(nullptr);
        if (screen != nullptr) {
            {
                const Rgb565Section section(screen, w, h);
                const bool scaled = static_cast<UINT>(w) != width || static_cast<UINT>(h) != height;
                const std::int64_t sourceRowBytes = scaled ? std::int64_t{width} * 4 : 0;
                decoded = section.Ready() &&
                          DrawInBands(converter, w, h, sourceRowBytes, height, section) &&
                          section.CopyTo(target);
            }
            ReleaseDC(nullptr, screen);
        }
    }
    ReleaseOnce(converter);
    ReleaseOnce(drawn);
    ReleaseOnce(frame);
    ReleaseOnce(decoder);
    return decoded;
}

}  // namespace

bool LoadPictureWithImagingComponent(Surface& target, IStream* stream, const PictureBound& bound) {
    if (stream == nullptr) {
        return false;
    }
    // Only a successful initialisation is undone: a thread of another apartment keeps its own.
    const HRESULT initialised = CoInitialize(nullptr);
    // Made by its class id: systems without the component (95 to 2000, XP before SP3) have no
    // such class, and the program never links to the component's library.
    IWICImagingFactory* factory = nullptr;
    bool loaded = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        factory != nullptr) {
        loaded = DecodeFirstFrame(factory, stream, bound, target);
        factory->Release();
    }
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return loaded;
}

#include "raster/XrgbRaster.h"

#include <new>

#include "raster/ConversionKernel.h"

bool XrgbRaster::ExpandFrom(const Surface& source) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0) {
        Release();
        return false;
    }
    // Every pixel is written below: the buffer is not cleared, and one of the same size is kept.
    if (pixels == nullptr || width != source.width || height != source.height) {
        Release();
        pixels = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(source.width) *
                                                  static_cast<std::size_t>(source.height)];
        if (pixels == nullptr) {
            return false;
        }
    }
    width = source.width;
    height = source.height;
    const ConversionKernel& kernel = DispatchedConversionKernel();
    for (std::int32_t row = 0; row < height; ++row) {
        kernel.convertRow(source.Row(row), pixels + static_cast<std::intptr_t>(row) * width, width);
    }
    return true;
}

void XrgbRaster::Release() {
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
}

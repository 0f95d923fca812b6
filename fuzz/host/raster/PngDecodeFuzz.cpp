// Any bytes as PNG data: a surface within the size limits, or an error; never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/raster/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto surface = raster::DecodePng(std::span(data, size), &error);
    fuzzsupport::Check(surface ? surface->width() <= raster::kMaxSide && surface->height() <= raster::kMaxSide
                               : !error.empty());
    if (surface) surface->PixelAt(surface->width() - 1, surface->height() - 1);
    return 0;
}

#pragma once
// Small PNG fixtures made on the spot: rectangles of solid colour on a transparent or filled
// image, encoded with the raster library's PNG writer, so that a test shows which piece of an
// image lands where.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"

namespace elementtest {

struct ColourBlock {
    int left, top, right, bottom;
    uint32_t argb;  // 0xAARRGGBB
};

// A width × height image filled with `background`, then each block in order.
inline std::string MakeBlockPng(int width, int height, uint32_t background, std::initializer_list<ColourBlock> blocks = {}) {
    auto surface = raster::Surface::Create(raster::Format::Bgra32, width, height);
    auto pixel = [](uint32_t argb) {
        return raster::MakePixel(static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                 static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) surface->SetPixelAt(x, y, pixel(background));
    for (const ColourBlock& block : blocks)
        for (int y = block.top; y < block.bottom; ++y)
            for (int x = block.left; x < block.right; ++x) surface->SetPixelAt(x, y, pixel(block.argb));
    std::vector<uint8_t> bytes = raster::EncodePng(*surface, raster::PngAlpha::Keep);
    return std::string(bytes.begin(), bytes.end());
}

// The RGB part of a COLORREF as 0xFFRRGGBB, the form PixelOf reads.
inline uint32_t Opaque(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

}  // namespace elementtest

#pragma once
// PNG files of the raster core (libpng): a surface written as RGB (its fourth byte ignored) or as
// RGBA (a premultiplied Bgra32 surface, un-premultiplied on the way), and PNG data read into a
// premultiplied Bgra32 surface.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/raster/Surface.h"

namespace raster {

enum class PngAlpha { Ignore, Keep };

// False with `error` set when the file cannot be written.
bool WritePng(const Surface& surface, const std::string& path, PngAlpha alpha, std::string* error);
std::vector<uint8_t> EncodePng(const Surface& surface, PngAlpha alpha);
// Null with `error` for data that is no PNG, is damaged, or is larger than `maxSide` a side or
// kMaxDecodedPixels in all.
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;  // 256 MB of pixels: far above any picture we show
std::shared_ptr<Surface> DecodePng(std::span<const uint8_t> data, std::string* error, int maxSide = kMaxSide);
std::shared_ptr<Surface> ReadPng(const std::string& path, std::string* error);

}  // namespace raster

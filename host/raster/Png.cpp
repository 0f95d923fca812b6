/*
 * Converts between surfaces and PNG data through libpng's simplified png_image interface. For
 * encoding, Rows turns the surface into packed RGB or straight RGBA bytes read through PixelAt,
 * and EncodePng compresses them in memory in two passes: the first finds the size and the second
 * writes the data. WritePng stores the result in a file. DecodePng checks the image's dimensions
 * before allocating, has libpng expand the data into a new Bgra32 surface, then premultiplies the
 * colour channels; ReadPng reads a file through hostinput and decodes it.
 */
#include "host/raster/Png.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/input/InputFile.h"

namespace raster {

namespace {

// The surface as rows of RGB or straight RGBA bytes.
std::vector<uint8_t> Rows(const Surface& surface, PngAlpha alpha, int& channels) {
    // The channel count is also handed back to the caller, which needs it for the PNG header.
    channels = alpha == PngAlpha::Keep ? 4 : 3;
    std::vector<uint8_t> bytes(static_cast<size_t>(surface.width()) * static_cast<size_t>(surface.height()) *
                               static_cast<size_t>(channels));
    size_t at = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            Pixel p = surface.PixelAt(x, y);
            uint8_t r = RedOf(p), g = GreenOf(p), b = BlueOf(p), a = AlphaOf(p);
            // Colour is divided back by alpha only where alpha is partial: alpha 0 would divide by
            // zero, and alpha 255 changes nothing. With a = 128 and c = 64, (16320 + 64) / 128 =
            // 128. The min caps colour bytes that exceed their alpha.
            if (channels == 4 && surface.format() == Format::Bgra32 && a != 0 && a != 255) {
                auto unmultiply = [a](uint8_t c) { return static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a)); };
                r = unmultiply(r), g = unmultiply(g), b = unmultiply(b);
            }
            // Formats other than Bgra32 are written fully opaque, whatever their fourth byte
            // holds.
            if (channels == 4 && surface.format() != Format::Bgra32) a = 255;
            bytes[at++] = r;
            bytes[at++] = g;
            bytes[at++] = b;
            if (channels == 4) bytes[at++] = a;
        }
    }
    return bytes;
}

png_image Header(const Surface& surface, int channels) {
    png_image image;
    // libpng expects the png_image zeroed apart from the fields set here.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return image;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, PngAlpha alpha, std::string* error) {
    std::vector<uint8_t> data = EncodePng(surface, alpha);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Both a failed encoding (no data) and a failed stream end as the same error.
    if (data.empty() || !out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodePng(const Surface& surface, PngAlpha alpha) {
    int channels = 0;
    std::vector<uint8_t> rows = Rows(surface, alpha, channels);
    png_image image = Header(surface, channels);
    png_alloc_size_t size = 0;
    // A null buffer makes libpng report only the needed size. The zero row stride means the rows
    // are packed one after another.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr)) return {};
    std::vector<uint8_t> data(size);
    if (!png_image_write_to_memory(&image, data.data(), &size, 0, rows.data(), 0, nullptr)) return {};
    // The second call reports the size actually written.
    data.resize(size);
    return data;
}

std::shared_ptr<Surface> DecodePng(std::span<const uint8_t> data, std::string* error, int maxSide) {
    auto fail = [error](const std::string& why) -> std::shared_ptr<Surface> {
        if (error) *error = why;
        return nullptr;
    };
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return fail(std::string("not a PNG image: ") + image.message);
    // The caller's limit can narrow kMaxSide but never widen it.
    const int64_t side = std::min(maxSide, kMaxSide);
    if (image.width < 1 || image.height < 1 || image.width > side || image.height > side ||
        int64_t{image.width} * image.height > kMaxDecodedPixels) {
        png_image_free(&image);
        return fail("PNG image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels is out of range");
    }
    // libpng converts whatever the file holds into 8-bit straight BGRA, matching the surface's
    // byte order.
    image.format = PNG_FORMAT_BGRA;
    auto surface = Surface::Create(Format::Bgra32, static_cast<int>(image.width), static_cast<int>(image.height));
    if (!surface) {
        png_image_free(&image);
        return fail("no memory for the PNG image");
    }
    if (!png_image_finish_read(&image, nullptr, surface->Row(0), static_cast<png_int_32>(surface->Step()), nullptr))
        return fail(std::string("damaged PNG image: ") + image.message);
    for (int y = 0; y < surface->height(); ++y) {
        uint8_t* row = surface->Row(y);
        for (int x = 0; x < surface->width(); ++x) {
            uint8_t* p = row + x * 4;
            uint32_t a = p[3];
            // Premultiplies each colour byte, (c * a) / 255 rounded to nearest. With c = 200 and a
            // = 128, 51455 / 510 = 100.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a * 2 + 255) / 510);
        }
    }
    return surface;
}

std::shared_ptr<Surface> ReadPng(const std::string& path, std::string* error) {
    std::string bytes, why;
    if (!hostinput::ReadInputFile(path, bytes, why)) {
        if (error) *error = hostinput::CannotRead(path, why);
        return nullptr;
    }
    // Decoding uses the default limit, kMaxSide.
    return DecodePng(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
}

}  // namespace raster

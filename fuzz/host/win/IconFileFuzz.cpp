// Any bytes as an .ico file: images within the size limits with every pixel readable, or an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/win/cursors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto images = hostwin::ReadIconFile(std::span(data, size), 32, 32, &error);
    fuzzsupport::Check(!images.empty() || !error.empty());
    for (const auto& image : images) {
        fuzzsupport::Check(image.pixels && image.width == image.pixels->width() && image.height == image.pixels->height());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) image.pixels->PixelAt(x, y);
    }
    return 0;
}

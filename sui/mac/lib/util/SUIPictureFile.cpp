/*
 * Reads the animation a PNG declares in its "pAni" chunk and makes lightened or darkened copies of
 * pictures. SUIReadPictureFrames walks the PNG chunk by chunk on the bytes alone, with no image
 * decoding. SUICopyLightened draws the picture into its own 32-bit bitmap and changes each channel
 * in place before making the new image from that bitmap.
 */
#include "sui/mac/lib/util/SUIPictureFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Reads the 32-bit big-endian chunk lengths of the PNG chunk headers.
uint32_t PictureFileBigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The result is cast to signed, so a value with its top bit set comes out negative; the caller
// clamps the count to at least 1 and the time to at least 0.
int32_t PictureFileLittleEndian(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}

}  // namespace

// Without the eight signature bytes every PNG starts with, or with fewer than eight bytes, the
// defaults are returned: one frame, 0 ms.
SUIPictureFrames SUIReadPictureFrames(const std::string& png) {
    SUIPictureFrames frames;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    if (png.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) return frames;
    size_t at = 8;
    // Each chunk takes 12 bytes besides its data: a 4-byte length, a 4-byte type and a 4-byte
    // trailer after the data, which is stepped over.
    while (png.size() - at >= 12) {
        uint32_t length = PictureFileBigEndian(bytes + at);
        // Written as a subtraction so that a huge length cannot overflow. For example, with 100
        // bytes and at = 8, a length up to 80 fits and 81 stops the walk.
        if (length > png.size() - at - 12) break;  // a chunk that does not fit ends the walk
        const unsigned char* type = bytes + at + 4;
        const unsigned char* data = bytes + at + 8;
        // The walk goes on after a pAni chunk, so a later one replaces an earlier one.
        if (std::memcmp(type, "pAni", 4) == 0 && length >= 8) {
            int32_t count = PictureFileLittleEndian(data), hundredths = PictureFileLittleEndian(data + 4);
            frames.count = std::max(count, 1);
            // Multiplied in 64 bits so that a large count of hundredths cannot overflow: 5
            // hundredths give 50 ms, and -3 gives 0.
            frames.msPerFrame = static_cast<int>(std::clamp<int64_t>(int64_t{hundredths} * 10, 0, INT_MAX));
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += size_t{12} + length;
    }
    return frames;
}

CGImageRef SUICopyLightened(CGImageRef image, int lighten, int darken) {
    if (!image) return nullptr;
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Premultiplied alpha first with a 32-bit little-endian order puts each pixel in memory as
    // blue, green, red, alpha, so p[3] is alpha.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context) return nullptr;
    // Copy mode makes the picture's pixels replace what the context holds instead of being blended
    // over it.
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    CGContextDrawImage(context, CGRectMake(0, 0, width, height), image);
    auto* pixels = static_cast<uint8_t*>(CGBitmapContextGetData(context));
    size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            uint8_t* p = pixels + y * stride + x * 4;
            int alpha = p[3];
            if (alpha == 0) continue;
            for (int i = 0; i < 3; ++i) {
                // Un-premultiplies, applies the change, then premultiplies again. For example, p =
                // 64 and alpha = 128 give 127; with lighten 50 that is 177; 177 * 128 / 255 stores
                // 88.
                int c = p[i] * 255 / alpha;
                c = std::max(std::min(255, c + lighten) - darken, 0);  // lightened first, then darkened
                p[i] = static_cast<uint8_t>(c * alpha / 255);
            }
        }
    CGImageRef changed = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return changed;
}

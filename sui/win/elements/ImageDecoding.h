#pragma once
// Image files into bitmaps: GIF (87a and 89a, the first image only, by the framework's own LZW
// decoder) and PNG (through libpng, with the framework's "pAni" chunk declaring a frame strip).
// Every bitmap made here is a top-down DIB section: 32-bit pixels blue, green, red, alpha with the
// colours premultiplied, or 24-bit pixels blue, green, red with rows padded to 4 bytes.
//
// The bytes are outside input: a decode that fails for any reason (a truncated, corrupt or hostile
// file, no memory) answers null and leaves nothing allocated. Each call keeps its own decoder state.
#include <cstdint>

#include "host/win/gdi.h"

// Larger images are refused before any pixel memory is taken: no picture of the program comes near
// them, and a file of a few bytes must not make the decoder allocate gigabytes.
constexpr int kMaxImageSide = 32767;
constexpr int64_t kMaxImagePixels = int64_t{64} << 20;

// A frame strip's facts as the decoders report them.
struct DecodedImageFacts {
    bool hasAlpha = false;     // the image carries meaningful alpha (every PNG does)
    int32_t frameCount = 1;    // frames side by side, 1 to the image's width
    int32_t frameTimeMs = 0;   // how long each frame shows, 0 and above
};

// GIF first, then PNG. A 32-bit result without alpha is copied into a 24-bit bitmap (kept 32-bit
// when that copy cannot be made).
HBITMAP DecodeImage(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts);
// A 32-bit canvas of the logical screen with the first image drawn at its origin; has-alpha when
// the image uses a transparent colour. Null when the data is no GIF.
HBITMAP DecodeGif(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts);
// A 32-bit bitmap; has-alpha is always set; the last "pAni" chunk of 8 bytes or more gives the
// frame count (1 to the width) and the frame time (hundredths of a second, 0 and above, times 10).
HBITMAP DecodePng(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts);
// A zeroed top-down DIB section of 24 or 32 bits per pixel made against the screen; null for other
// depths or when it cannot be made. `bits` (optional) receives the pixels.
HBITMAP CreateDib(int width, int height, int bitsPerPixel, void** bits);

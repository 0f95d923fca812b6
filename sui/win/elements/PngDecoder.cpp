// The PNG decoder: libpng reads the stream from memory (16-bit samples to their high byte, samples
// below 8 bits to a byte each, colours in blue, green, red order); the rows become premultiplied
// 32-bit pixels; the framework's "pAni" chunk gives the frame strip.
#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "host/win/gdi.h"
#include "sui/win/elements/ImageDecoding.h"

namespace {

// The unread part of the in-memory PNG; cursor moves toward end as libpng reads.
struct MemoryInput {
    const uint8_t* cursor;
    const uint8_t* end;
};

// A request for more bytes than remain raises a libpng error, which Fail turns into a jump back
// into DecodePng, so a truncated stream yields null instead of a read past end.
void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (static_cast<size_t>(input->end - input->cursor) < count) png_error(png, "Read Error");
    std::memcpy(out, input->cursor, count);
    input->cursor += count;
}

// libpng's messages are not shown: a failure is the null result.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and decoding goes on.
void Ignore(png_structp, png_const_charp) {}

// Rounds down: channel 200 with alpha 128 gives 25600 / 255 = 100. The product is at most 65025,
// so it fits an int.
uint8_t Premultiply(uint8_t channel, uint8_t alpha) { return static_cast<uint8_t>(channel * alpha / 255); }

// One row of the transformed image into a 32-bit canvas row.
void ConvertRow(png_structp png, png_infop info, int colourType, int bitDepth, const uint8_t* in, uint8_t* out,
                int width) {
    switch (colourType) {
    // After packing, each byte is a palette index; alpha comes from the tRNS chunk when present.
    case PNG_COLOR_TYPE_PALETTE: {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
        for (int x = 0; x < width; ++x, out += 4) {
            const int index = in[x];
            if (index >= entries) {  // an index the palette lacks: transparent black
                std::memset(out, 0, 4);
                continue;
            }
            // Indexes past the tRNS entries are fully opaque.
            const uint8_t alpha = alphas && index < alphaCount ? alphas[index] : 255;
            out[0] = Premultiply(palette[index].blue, alpha);
            out[1] = Premultiply(palette[index].green, alpha);
            out[2] = Premultiply(palette[index].red, alpha);
            out[3] = alpha;
        }
        break;
    }
    case PNG_COLOR_TYPE_GRAY: {
        // Samples below 8 bits arrive as their raw value in a byte and are stretched to 0–255:
        // depth 2 gives factor 255 / 3 = 85, so sample 3 becomes 255; depth 8, or 16 after
        // stripping, gives factor 1.
        const int depth = std::min(bitDepth, 8);
        const int factor = 255 / ((1 << depth) - 1);
        for (int x = 0; x < width; ++x, out += 4) {
            const auto grey = static_cast<uint8_t>(std::min(in[x] * factor, 255));
            out[0] = out[1] = out[2] = grey;
            out[3] = 255;
        }
        break;
    }
    // Two bytes per pixel, grey then alpha; the grey is premultiplied into all three colour bytes.
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (int x = 0; x < width; ++x, out += 4, in += 2) {
            out[0] = out[1] = out[2] = Premultiply(in[0], in[1]);
            out[3] = in[1];
        }
        break;
    // png_set_bgr already puts the first three bytes in blue, green, red order, matching the
    // canvas; only premultiplying is left.
    case PNG_COLOR_TYPE_RGB_ALPHA:
        for (int x = 0; x < width; ++x, out += 4, in += 4) {
            out[0] = Premultiply(in[0], in[3]);
            out[1] = Premultiply(in[1], in[3]);
            out[2] = Premultiply(in[2], in[3]);
            out[3] = in[3];
        }
        break;
    // No alpha: copied as is and marked opaque.
    default:  // PNG_COLOR_TYPE_RGB
        for (int x = 0; x < width; ++x, out += 4, in += 3) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
            out[3] = 255;
        }
    }
}

// The little-endian 32-bit number at p.
int32_t Int32(const uint8_t* p) {
    // Assembled from unsigned shifts so no signed shift can overflow; bytes 1, 0, 0, 0 give 1.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The last "pAni" chunk of 8 bytes or more: its frame count (at least 1, at most the width) and
// its frame time in hundredths of a second (not below 0, times 10 without overflow).
void ApplyAnimationChunks(png_structp png, png_infop info, int width, DecodedImageFacts& facts) {
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < count; ++i) {
        const png_unknown_chunk& chunk = chunks[i];
        // The 5-byte compare covers the four letters and the name's terminating zero; a chunk
        // shorter than 8 bytes is skipped and leaves earlier values in place.
        if (std::memcmp(chunk.name, "pAni", 5) != 0 || chunk.size < 8) continue;
        // Example: a count of 0 becomes 1, and 100 on a 64-pixel-wide strip becomes 64; a time of
        // 5 becomes 50 ms.
        facts.frameCount = std::clamp(Int32(chunk.data), int32_t{1}, std::max(width, 1));
        facts.frameTimeMs = std::clamp(Int32(chunk.data + 4), int32_t{0}, INT32_MAX / 10) * 10;
    }
}

}  // namespace

HBITMAP DecodePng(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts) {
    // The data must be longer than the 8 signature bytes, and those must match the PNG signature.
    if (!data || end - data <= 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    // Errors long-jump through Fail; warnings go to Ignore.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Ignore);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    MemoryInput input{data, end};
    // Set in the protected part and released after a jump back: kept in memory, not in registers.
    HBITMAP volatile bitmap = nullptr;
    png_bytep volatile rows = nullptr;
    png_bytepp volatile rowPointers = nullptr;
    bool volatile ok = false;
    // setjmp returns 0 on the first pass; any png_error inside jumps back with a non-zero value,
    // skipping straight to the cleanup with ok still false.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        // The side limits apply as the header is read; the total pixel count is checked afterwards
        // in 64 bits so width times height cannot overflow.
        png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
        png_set_read_fn(png, &input, &ReadFromMemory);
        static const png_byte kAnimationChunk[] = {'p', 'A', 'n', 'i', 0};
        // pAni is kept as an unknown chunk so ApplyAnimationChunks can read it after png_read_end.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kAnimationChunk, 1);
        png_read_info(png, info);
        const auto width = static_cast<int>(png_get_image_width(png, info));
        const auto height = static_cast<int>(png_get_image_height(png, info));
        const int bitDepth = png_get_bit_depth(png, info);
        const int colourType = png_get_color_type(png, info);
        if (int64_t{width} * height > kMaxImagePixels) png_error(png, "too many pixels");
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_bgr(png);
        // Interlace handling makes png_read_image deliver the finished rows with all passes
        // combined.
        png_set_interlace_handling(png);
        // Updating the info makes png_get_rowbytes report the size after these transformations.
        png_read_update_info(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        // Bytes per pixel after the transformations: palette and grey images take one byte each,
        // so a row shorter than width times that is refused.
        const size_t expected = static_cast<size_t>(width) * (colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                               : colourType == PNG_COLOR_TYPE_RGB      ? 3
                                                               : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                                                         : 1);
        if (rowBytes < expected) png_error(png, "unexpected row size");
        rows = static_cast<png_bytep>(std::malloc(rowBytes * static_cast<size_t>(height)));
        rowPointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(height)));
        if (!rows || !rowPointers) png_error(png, "out of memory");
        for (int y = 0; y < height; ++y) rowPointers[y] = rows + rowBytes * static_cast<size_t>(y);
        void* bits = nullptr;
        // Canvas row y starts y × width × 4 bytes into the bitmap's bits.
        bitmap = CreateDib(width, height, 32, &bits);
        if (!bitmap) png_error(png, "no bitmap");
        png_read_image(png, rowPointers);
        png_read_end(png, info);
        auto* canvas = static_cast<uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            ConvertRow(png, info, colourType, bitDepth, rowPointers[y], canvas + static_cast<size_t>(y) * width * 4, width);
        // facts are written only on success: frame count 1 and time 0 unless a pAni chunk
        // overrides them.
        facts.hasAlpha = true;
        facts.frameCount = 1;
        facts.frameTimeMs = 0;
        ApplyAnimationChunks(png, info, width, facts);
        ok = true;
    }
    // Runs on both paths: the libpng structures and row buffers are freed, and the bitmap is
    // deleted only when decoding did not finish.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(rows);
    std::free(rowPointers);
    if (!ok && bitmap) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return ok ? bitmap : nullptr;
}

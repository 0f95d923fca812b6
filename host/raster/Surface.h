#pragma once
// Pixel surfaces of the raster core: rectangles of pixels in one of four formats, in memory of
// their own or in memory a caller keeps (a device-independent bitmap, a window's back store), with
// rows in either order. Row y is always the visual row y (0 = top), whatever the memory order.
//
// Formats, by their bytes in memory:
//   Bgra32    blue, green, red, alpha; colours premultiplied by alpha where alpha matters
//   Bgrx32    blue, green, red and a fourth byte that nothing reads as alpha
//   Bgr24     blue, green, red; rows padded to a multiple of four bytes
//   Indexed8  one palette index per pixel; rows padded to a multiple of four bytes
// A pixel value (Pixel) is 0xAARRGGBB, the Bgra32 bytes read as one little-endian word.
//
// Sizes are checked: each side at most kMaxSide pixels, the byte size within size_t. A surface is
// used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

union pixman_image;

namespace raster {

using Pixel = uint32_t;  // 0xAARRGGBB

constexpr int kMaxSide = 32767;

enum class Format : uint8_t { Bgra32, Bgrx32, Bgr24, Indexed8 };

int BitsPerPixel(Format format);
// Bytes of one row, padded to four bytes; nothing for a width outside 1..kMaxSide.
std::optional<size_t> RowBytes(Format format, int width);
// Bytes of a whole image; nothing for sizes outside 1..kMaxSide.
std::optional<size_t> ImageBytes(Format format, int width, int height);

constexpr Pixel MakePixel(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (Pixel{a} << 24) | (Pixel{r} << 16) | (Pixel{g} << 8) | Pixel{b};
}
constexpr uint8_t AlphaOf(Pixel p) { return static_cast<uint8_t>(p >> 24); }
constexpr uint8_t RedOf(Pixel p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t GreenOf(Pixel p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t BlueOf(Pixel p) { return static_cast<uint8_t>(p); }

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    Rect Intersect(const Rect& other) const;
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
public:
    // A surface with zeroed memory of its own, top row first; null when the size is out of range
    // or the memory cannot be had.
    static std::shared_ptr<Surface> Create(Format format, int width, int height);
    // A surface over memory the caller keeps alive for the surface's life: `stride` bytes per row
    // (at least RowBytes), the first row in memory the top row when topDown, else the bottom row.
    static std::shared_ptr<Surface> Wrap(Format format, int width, int height, void* bits, size_t stride,
                                         bool topDown);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }
    // The first byte of visual row y, and the step from one visual row to the next (negative for
    // memory kept bottom row first).
    uint8_t* Row(int y) const { return top_ + static_cast<ptrdiff_t>(y) * step_; }
    ptrdiff_t Step() const { return step_; }
    // The memory as the caller sees it (first byte in memory order).
    uint8_t* Memory() const { return memory_; }
    size_t Stride() const { return stride_; }
    bool TopDown() const { return step_ > 0; }

    // The colours of an Indexed8 surface (alpha ignored); indexes past its end read as black.
    void SetPalette(std::span<const Pixel> colours);
    const std::vector<Pixel>& Palette() const { return palette_; }
    // The palette index nearest to a colour (plain distance of the three channels).
    uint8_t NearestIndex(Pixel colour) const;

    // One pixel as 0xAARRGGBB: formats without alpha read as opaque (alpha 0xFF); Bgrx32 reads its
    // fourth byte as it is. Coordinates must lie inside.
    Pixel PixelAt(int x, int y) const;
    // Stores a pixel as given (Indexed8: the nearest palette entry; Bgr24: without alpha).
    void SetPixelAt(int x, int y, Pixel value);

    // The pixman image over the same memory, made on first use (Indexed8 with its palette).
    pixman_image* Image();

private:
    Surface(Format format, int width, int height, uint8_t* memory, size_t stride, bool topDown, bool owned);
    void ResetImage();

    Format format_;
    int width_, height_;
    uint8_t* memory_;
    size_t stride_;
    uint8_t* top_;
    ptrdiff_t step_;
    bool owned_;
    std::vector<Pixel> palette_;
    pixman_image* image_ = nullptr;
    struct Indexed;
    std::unique_ptr<Indexed> indexed_;
};

}  // namespace raster

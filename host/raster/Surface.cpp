/*
 * Implements the size checks, pixel access and pixman bridge declared in Surface.h. Create sizes
 * zeroed memory with ImageBytes, and Wrap checks a caller's stride before adopting its memory. The
 * constructor works out top_ and step_ once, so Row(y) reaches visual row y in either memory
 * order. PixelAt and SetPixelAt convert between 0xAARRGGBB and each format's bytes, with Indexed8
 * going through the palette and NearestIndex. Image() builds a pixman image over the same memory
 * on first use, plus a 15-bit colour lookup for Indexed8; SetPalette drops both so the next
 * Image() rebuilds them.
 */
#include "host/raster/Surface.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace raster {

int BitsPerPixel(Format format) {
    switch (format) {
    case Format::Bgra32:
    case Format::Bgrx32: return 32;
    case Format::Bgr24: return 24;
    case Format::Indexed8: return 8;
    }
    return 0;
}

std::optional<size_t> RowBytes(Format format, int width) {
    if (width < 1 || width > kMaxSide) return std::nullopt;
    size_t bits = static_cast<size_t>(width) * static_cast<size_t>(BitsPerPixel(format));
    // Rounds the bits up to whole 32-bit words: Bgr24 at width 5 is 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return (bits + 31) / 32 * 4;
}

std::optional<size_t> ImageBytes(Format format, int width, int height) {
    auto row = RowBytes(format, width);
    if (!row || height < 1 || height > kMaxSide) return std::nullopt;
    // Refuses any height whose product with the row size would not fit in size_t.
    if (*row > std::numeric_limits<size_t>::max() / static_cast<size_t>(height)) return std::nullopt;
    return *row * static_cast<size_t>(height);
}

Rect Rect::Intersect(const Rect& other) const {
    Rect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
           std::min(bottom, other.bottom)};
    // Every empty result is returned as the all-zero rectangle, so empty intersections compare
    // equal.
    if (r.Empty()) return {};
    return r;
}

// pixman's lookup from a 15-bit colour to the nearest palette index, for drawing into Indexed8.
struct Surface::Indexed {
    pixman_indexed_t table;
};

Surface::Surface(Format format, int width, int height, uint8_t* memory, size_t stride, bool topDown, bool owned)
    : format_(format), width_(width), height_(height), memory_(memory), stride_(stride),
      top_(topDown ? memory : memory + stride * static_cast<size_t>(height - 1)),
      step_(topDown ? static_cast<ptrdiff_t>(stride) : -static_cast<ptrdiff_t>(stride)), owned_(owned) {}

Surface::~Surface() {
    // The pixman image points into memory_, so it is released before that memory is freed; wrapped
    // memory is never freed here.
    ResetImage();
    if (owned_) std::free(memory_);
}

std::shared_ptr<Surface> Surface::Create(Format format, int width, int height) {
    auto bytes = ImageBytes(format, width, height);
    if (!bytes) return nullptr;
    auto* memory = static_cast<uint8_t*>(std::calloc(*bytes, 1));
    if (!memory) return nullptr;
    return std::shared_ptr<Surface>(new Surface(format, width, height, memory, *RowBytes(format, width), true, true));
}

std::shared_ptr<Surface> Surface::Wrap(Format format, int width, int height, void* bits, size_t stride, bool topDown) {
    auto row = RowBytes(format, width);
    // A stride that is a multiple of four keeps every row start on a four-byte boundary from bits,
    // matching the uint32_t pointer that Image() hands to pixman.
    if (!row || !bits || height < 1 || height > kMaxSide || stride < *row || stride % 4 != 0) return nullptr;
    // Keeps stride × height within ptrdiff_t, so Row(y) offsets and the negative step of bottom-up
    // memory stay representable.
    if (stride > static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max()) / static_cast<size_t>(height)) return nullptr;
    return std::shared_ptr<Surface>(
        new Surface(format, width, height, static_cast<uint8_t*>(bits), stride, topDown, false));
}

void Surface::ResetImage() {
    if (image_) pixman_image_unref(image_);
    image_ = nullptr;
}

void Surface::SetPalette(std::span<const Pixel> colours) {
    // Entries past 256 are dropped, since an index byte cannot reach them.
    palette_.assign(colours.begin(), colours.begin() + std::min<size_t>(colours.size(), 256));
    // The cached image and lookup table hold the old colours, so both are discarded and the next
    // Image() rebuilds them.
    ResetImage();
    indexed_.reset();
}

uint8_t Surface::NearestIndex(Pixel colour) const {
    // An empty palette yields index 0. Ties keep the lower index because only a strictly smaller
    // distance replaces it.
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette_.size(); ++i) {
        int dr = RedOf(palette_[i]) - RedOf(colour), dg = GreenOf(palette_[i]) - GreenOf(colour),
            db = BlueOf(palette_[i]) - BlueOf(colour);
        // Palette {black, white} and colour 0x808080: black gives 3 × 128² = 49152, white 3 × 127²
        // = 48387, so index 1 wins.
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

Pixel Surface::PixelAt(int x, int y) const {
    const uint8_t* p = Row(y);
    switch (format_) {
    case Format::Bgra32:
    case Format::Bgrx32: {
        Pixel value;
        std::memcpy(&value, p + x * 4, 4);
        return value;
    }
    case Format::Bgr24:
        // Bgr24 bytes are blue, green, red in memory, so the red byte is the third.
        return MakePixel(0xFF, p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
    case Format::Indexed8: {
        uint8_t index = p[x];
        Pixel colour = index < palette_.size() ? palette_[index] : 0;
        // The palette's own alpha is replaced by 0xFF.
        return colour | 0xFF000000u;
    }
    }
    return 0;
}

void Surface::SetPixelAt(int x, int y, Pixel value) {
    uint8_t* p = Row(y);
    switch (format_) {
    case Format::Bgra32:
    case Format::Bgrx32:
        std::memcpy(p + x * 4, &value, 4);
        break;
    case Format::Bgr24:
        p[x * 3] = BlueOf(value);
        p[x * 3 + 1] = GreenOf(value);
        p[x * 3 + 2] = RedOf(value);
        break;
    case Format::Indexed8:
        // Only the nearest palette entry is stored, so PixelAt may read back a different colour.
        p[x] = NearestIndex(value);
        break;
    }
}

pixman_image* Surface::Image() {
    if (image_) return image_;
    pixman_format_code_t code = PIXMAN_a8r8g8b8;
    switch (format_) {
    case Format::Bgra32: code = PIXMAN_a8r8g8b8; break;
    case Format::Bgrx32: code = PIXMAN_x8r8g8b8; break;
    case Format::Bgr24: code = PIXMAN_r8g8b8; break;
    case Format::Indexed8: code = PIXMAN_c8; break;
    }
    // pixman walks rows by its stride from the pointer of the top row, so a bottom-up memory
    // block is handed over with a negative stride.
    image_ = pixman_image_create_bits(code, width_, height_, reinterpret_cast<uint32_t*>(top_), static_cast<int>(step_));
    if (image_ && format_ == Format::Indexed8) {
        if (!indexed_) {
            indexed_ = std::make_unique<Indexed>();
            std::memset(&indexed_->table, 0, sizeof indexed_->table);
            indexed_->table.color = 1;
            for (size_t i = 0; i < 256; ++i)
                indexed_->table.rgba[i] = (i < palette_.size() ? palette_[i] : 0) | 0xFF000000u;
            // c is a 15-bit colour: bits 10–14 red, 5–9 green, 0–4 blue.
            for (uint32_t c = 0; c < 32768; ++c) {
                // Widens 5 bits to 8 by repeating the top bits below them: 31 → 255, 16 → 132, 0 →
                // 0.
                auto expand = [](uint32_t five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
                Pixel colour = MakePixel(0xFF, expand((c >> 10) & 31), expand((c >> 5) & 31), expand(c & 31));
                // 32768 nearest-colour searches over up to 256 entries each; the table is kept in
                // indexed_ until SetPalette replaces it.
                indexed_->table.ent[c] = NearestIndex(colour);
            }
        }
        pixman_image_set_indexed(image_, &indexed_->table);
    }
    return image_;
}

}  // namespace raster

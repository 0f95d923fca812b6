// Reading .ico files: the directory of entries and each entry's image, stored as a device-
// independent bitmap (colours and an AND mask) or as PNG data. The data is outside input: every
// size and offset is checked against the data before it is used.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "host/raster/Png.h"
#include "host/win/cursors.h"

namespace hostwin {

namespace {

constexpr int kLargestIcon = 1024;  // far above any icon; refuses absurd headers before allocating

uint16_t IconsReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to uint32_t before the shift, so a byte of 0x80 or more never reaches an
// int's sign bit.
uint32_t Dword(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t{p[3]} << 24); }

std::shared_ptr<raster::Surface> IconsReadFail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
}

// One entry stored as a bitmap: its header, its colour table, the colours bottom-up, the mask.
std::shared_ptr<raster::Surface> ReadBitmapImage(std::span<const uint8_t> image, std::string* error) {
    // 40 bytes is BITMAPINFOHEADER, whose fields are read at its fixed offsets below.
    if (image.size() < 40) return IconsReadFail(error, "icon image shorter than its header");
    const uint32_t headerSize = Dword(image.data());
    const int32_t width = static_cast<int32_t>(Dword(image.data() + 4));
    // The stored height counts the colour rows and the mask rows together. It must therefore be
    // even, and the image is half as tall.
    const int32_t doubleHeight = static_cast<int32_t>(Dword(image.data() + 8));
    const uint16_t bits = IconsReadWord(image.data() + 14);
    const uint32_t compression = Dword(image.data() + 16);
    const uint32_t used = Dword(image.data() + 32);
    // A header longer than 40 bytes pushes the palette later, so every offset below starts from
    // headerSize.
    if (headerSize < 40 || headerSize > image.size()) return IconsReadFail(error, "icon image header of a wrong size");
    if (width < 1 || width > kLargestIcon || doubleHeight < 2 || doubleHeight > 2 * kLargestIcon || doubleHeight % 2)
        return IconsReadFail(error, "icon image of an unusable size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return IconsReadFail(error, "icon image of an unusable depth");
    if (compression != 0) return IconsReadFail(error, "compressed icon image");
    const int height = doubleHeight / 2;
    // A used count of 0, or one above 2^bits, means a full table: 4 bits with used 0 gives 16
    // entries. 24-bit and 32-bit images have no table.
    size_t paletteCount = bits <= 8 ? (used == 0 || used > (1u << bits) ? (1u << bits) : used) : 0;
    size_t paletteOffset = headerSize;
    // Rows are padded to 4 bytes. Width 20 at 4 bits gives (80+31)/32*4 = 12 bytes of colour and
    // (20+31)/32*4 = 4 bytes of mask.
    size_t colourRow = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    size_t colourOffset = paletteOffset + paletteCount * 4;
    size_t maskOffset = colourOffset + colourRow * static_cast<size_t>(height);
    size_t end = maskOffset + maskRow * static_cast<size_t>(height);
    // With width, height and depth capped, these sums stay small. This one check covers every read
    // of the palette, colours and mask below.
    if (end > image.size()) return IconsReadFail(error, "icon image cut short");
    auto surface = raster::Surface::Create(raster::Format::Bgra32, width, height);
    if (!surface) return IconsReadFail(error, "no memory for the icon image");
    const uint8_t* palette = image.data() + paletteOffset;
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so screen row y reads stored row height-1-y.
        const uint8_t* row = image.data() + colourOffset + colourRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bits <= 8) {
                // At 4 bits, even x takes the high nibble (x = 3 reads the low nibble of row[1]).
                // At 1 bit, the most significant bit comes first.
                size_t index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
                // An index beyond the palette leaves the pixel black.
                if (index < paletteCount) b = palette[index * 4], g = palette[index * 4 + 1], r = palette[index * 4 + 2];
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                b = p[0], g = p[1], r = p[2];
                if (bits == 32) {
                    a = p[3];
                    // If every 32-bit pixel has alpha 0, the image is treated as having no alpha
                    // and the mask decides.
                    anyAlpha |= a != 0;
                }
            }
            surface->SetPixelAt(x, y, raster::MakePixel(a, r, g, b));
        }
    }
    // Without alpha of its own, the AND mask says which pixels are transparent.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.data() + maskOffset + maskRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            raster::Pixel p = surface->PixelAt(x, y);
            uint8_t a = raster::AlphaOf(p);
            // A set mask bit means transparent (alpha 0); a clear bit means opaque.
            if (bits != 32 || !anyAlpha) a = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
            // Premultiplies each colour by alpha with rounding. With c = 200 and a = 128:
            // (51200+255)/510 = 100, the same as 200*128/255 rounded.
            auto scale = [a](uint8_t c) { return static_cast<uint8_t>((c * a * 2 + 255) / 510); };
            surface->SetPixelAt(x, y, raster::MakePixel(a, scale(raster::RedOf(p)), scale(raster::GreenOf(p)), scale(raster::BlueOf(p))));
        }
    }
    return surface;
}

}  // namespace

// Type 1 (icon) and type 2 (cursor) directories are both accepted.
std::vector<IconImage> ReadIconFile(std::span<const uint8_t> data, int width, int height, std::string* error) {
    std::vector<IconImage> images;
    if (data.size() < 6 || IconsReadWord(data.data()) != 0 || (IconsReadWord(data.data() + 2) != 1 && IconsReadWord(data.data() + 2) != 2)) {
        if (error) *error = "not an icon file";
        return images;
    }
    const size_t count = IconsReadWord(data.data() + 4);
    // Each directory entry is 16 bytes, so a count of 3 needs at least 54 bytes.
    if (count == 0 || 6 + count * 16 > data.size()) {
        if (error) *error = "icon directory cut short";
        return images;
    }
    struct Entry {
        int width, height;
        uint32_t size, offset;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data.data() + 6 + i * 16;
        // A width or height byte of 0 stands for 256.
        Entry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, Dword(e + 8), Dword(e + 12)};
        // The size is compared with the bytes left after the offset, so offset plus size cannot
        // overflow. Entries that point outside the data are dropped silently.
        if (entry.offset > data.size() || entry.size > data.size() - entry.offset) continue;
        entries.push_back(entry);
    }
    // The entry nearest the size asked comes first (the file's first entry when no size is asked).
    if (width > 0 && height > 0)
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            auto distance = [&](const Entry& e) { return std::abs(e.width - width) + std::abs(e.height - height); };
            // The stable sort keeps file order among ties. Asking 32x32 of entries 16x16 and 48x48
            // gives both a distance of 32, so the file's order stands.
            return distance(a) < distance(b);
        });
    std::string last = "no usable image in the icon file";
    for (const Entry& entry : entries) {
        std::span<const uint8_t> image = data.subspan(entry.offset, entry.size);
        std::shared_ptr<raster::Surface> pixels;
        static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // The PNG signature chooses the decoder; anything else is parsed as a bitmap.
        if (image.size() >= 8 && std::memcmp(image.data(), kPngSignature, 8) == 0) {
            pixels = raster::DecodePng(image, &last, kLargestIcon);
        } else {
            pixels = ReadBitmapImage(image, &last);
        }
        // Every entry that decodes is returned, nearest first. One that fails leaves only its
        // reason in last.
        if (pixels) images.push_back({pixels->width(), pixels->height(), pixels});
    }
    // The error is reported only when no entry decoded, and it is the last failure's reason.
    if (images.empty() && error) *error = last;
    return images;
}

}  // namespace hostwin

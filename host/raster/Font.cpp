/*
 * Provides the Font implementations: FreeType faces rendered at one pixel size, and a built-in
 * font of solid blocks. It also turns UTF-16 text into code points and draws glyph runs.
 * OpenFontFile keeps weak references keyed by path, size and aliasing under the library mutex, so
 * callers share one face while any of them holds it; the face's destructor takes the same mutex to
 * release it. Each font renders a glyph on its first request and keeps it in a map, so the
 * reference it returns stays valid for the font's life. FixedFont caches block fonts the same way
 * under its own mutex, and DrawGlyphRun hands each glyph's coverage to DrawMask.
 */
#include "host/raster/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <tuple>

namespace raster {

namespace {

// FreeType's library: faces are made and dropped under its lock.
struct Library {
    // Guards library, failed and open, and also every FT_New_Face and FT_Done_Face call, since
    // faces are created and released through the shared FT_Library.
    std::mutex mutex;
    FT_Library library = nullptr;
    // Once initialisation fails it is never retried, so every later open reports the same error at
    // once.
    bool failed = false;
    // Faces shared by file, size and rendering.
    std::map<std::tuple<std::string, int, bool>, std::weak_ptr<Font>> open;

    // Starts FreeType lazily on the first open; the caller must already hold mutex, as
    // OpenFontFile does.
    FT_Library Get() {
        if (!library && !failed) failed = FT_Init_FreeType(&library) != 0;
        return library;
    }
};

Library& TheLibrary() {
    static Library* library = new Library;  // kept to the end: faces may be dropped during exit
    return *library;
}

// Rounds a 26.6 fixed-point value to the nearest whole pixel: 96 (1.5 px) gives (96 + 32) >> 6 =
// 2, while 95 gives 1.
int Pixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

class FaceFont final : public Font {
public:
    // Size metrics are already in 26.6 pixels, but the OS/2 average width and the underline values
    // are in font units, so they are scaled by em / units_per_EM. For example, em 16 with 2048
    // units, thickness 100 and position -200 gives thickness max(1, 1) = 1 and offset 2 - 0 = 2.
    // Without an OS/2 width, the advance of 'x' is used, which renders and caches that glyph.
    FaceFont(FT_Face face, int em, bool aliased) : face_(face), aliased_(aliased) {
        const FT_Size_Metrics& size = face->size->metrics;
        metrics_.em = em;
        metrics_.ascent = Pixels(size.ascender);
        metrics_.descent = -Pixels(size.descender);
        metrics_.maxWidth = Pixels(size.max_advance);
        double scale = static_cast<double>(em) / face->units_per_EM;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        metrics_.averageWidth = os2 && os2->xAvgCharWidth > 0 ? static_cast<int>(std::lround(os2->xAvgCharWidth * scale))
                                                              : Glyph(U'x').advance;
        metrics_.underlineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
        metrics_.underlineOffset =
            std::max(0, static_cast<int>(std::lround(-face->underline_position * scale)) - metrics_.underlineThickness / 2);
    }
    // The last shared_ptr may be dropped on any thread, so the face is released under the library
    // lock like any other face operation.
    ~FaceFont() override {
        Library& library = TheLibrary();
        std::lock_guard lock(library.mutex);
        FT_Done_Face(face_);
    }

    const FontMetrics& Metrics() const override { return metrics_; }
    bool Scalable() const override { return true; }

    // The map entry is created before loading, so a glyph that fails to load stays cached as a
    // zero-advance, empty image and is never retried. A code point missing from the face gets
    // index 0, the face's default glyph.
    const GlyphImage& Glyph(char32_t codePoint) override {
        std::lock_guard lock(mutex_);
        auto it = glyphs_.find(codePoint);
        if (it != glyphs_.end()) return it->second;
        GlyphImage& glyph = glyphs_[codePoint];
        FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // Aliased faces render to a 1-bit bitmap, which the loop below expands to 0 or 255.
        FT_Int32 load = aliased_ ? (FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) : (FT_LOAD_DEFAULT | FT_LOAD_RENDER);
        if (FT_Load_Glyph(face_, index, load) != 0) return glyph;
        FT_GlyphSlot slot = face_->glyph;
        glyph.advance = Pixels(slot->advance.x);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            // Rows are found by pitch, not width, because FreeType rows can be padded.
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                // Mono rows pack eight pixels per byte, high bit first: x = 10 reads byte 1 and
                // shifts by 7 - 2 = 5.
                uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0)
                                                                        : row[x];
                glyph.coverage[static_cast<size_t>(y * glyph.width + x)] = value;
            }
        }
        return glyph;
    }

private:
    FT_Face face_;
    bool aliased_;
    FontMetrics metrics_;
    std::mutex mutex_;
    std::unordered_map<char32_t, GlyphImage> glyphs_;
};

// Code points that draw a block: C0 and C1 controls, space, no-break space, the listed separators,
// BOM and U+2000..U+200D (spaces and zero-width marks) draw nothing.
bool Inks(char32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return false;
    switch (c) {
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return false;
    default:
        return !(c >= 0x2000 && c <= 0x200D);
    }
}

class BlockFont final : public Font {
public:
    // With em 12: ascent 10, descent 2, advance 6, and a block 5 wide (6 when bold) and 9 high
    // with top 9. It therefore fills rows baseline - 9 .. baseline - 1. With em 1, width and
    // height clamp to 0, leaving an empty image.
    BlockFont(int em, bool bold) {
        metrics_.em = em;
        metrics_.ascent = em - em / 5;
        metrics_.descent = em / 5;
        metrics_.averageWidth = metrics_.maxWidth = (em + 1) / 2;
        metrics_.underlineOffset = 0;
        metrics_.underlineThickness = 1;
        int advance = (em + 1) / 2;
        block_.advance = advance;
        block_.left = 0;
        block_.top = metrics_.ascent - 1;
        block_.width = std::max(0, bold ? advance : advance - 1);
        block_.height = std::max(0, metrics_.ascent - 1);
        block_.coverage.assign(static_cast<size_t>(block_.width) * static_cast<size_t>(block_.height), 255);
        // blank_ has only an advance; its empty coverage makes DrawGlyphRun skip drawing.
        blank_.advance = advance;
    }
    const FontMetrics& Metrics() const override { return metrics_; }
    bool Scalable() const override { return false; }
    const GlyphImage& Glyph(char32_t codePoint) override { return Inks(codePoint) ? block_ : blank_; }

private:
    FontMetrics metrics_;
    GlyphImage block_, blank_;
};

}  // namespace

// Each call to Glyph may render and cache a glyph not yet seen.
int Font::Advance(std::u32string_view text) {
    int total = 0;
    for (char32_t c : text) total += Glyph(c).advance;
    return total;
}

std::shared_ptr<Font> OpenFontFile(const std::string& path, int em, bool aliased, std::string* error) {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto key = std::make_tuple(path, em, aliased);
    // The cache is checked before the library is started or the size is tested; an expired entry
    // locks to null and the face is opened again.
    if (auto known = library.open[key].lock()) return known;
    FT_Library ft = library.Get();
    if (!ft) {
        if (error) *error = "the font library could not be started";
        return nullptr;
    }
    // Sizes outside 1..4096 pixels are rejected before any file is read.
    if (em < 1 || em > 4096) {
        if (error) *error = "font size " + std::to_string(em) + " is out of range for '" + path + "'";
        return nullptr;
    }
    FT_Face face = nullptr;
    FT_Error failed = FT_New_Face(ft, path.c_str(), 0, &face);
    if (failed) {
        if (error)
            *error = failed == FT_Err_Cannot_Open_Resource ? "font file '" + path + "' cannot be opened"
                                                           : "font file '" + path + "' is not a usable font (FreeType error " +
                                                                 std::to_string(failed) + ")";
        return nullptr;
    }
    // Bitmap-only faces are rejected, and the face is released on every failure after FT_New_Face.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
        FT_Done_Face(face);
        if (error) *error = "font file '" + path + "' cannot be scaled to " + std::to_string(em) + " pixels";
        return nullptr;
    }
    // Made with the library's lock held: the face's constructor renders nothing that locks it.
    auto font = std::shared_ptr<Font>(new FaceFont(face, em, aliased), [](Font* f) { delete f; });
    // Only a weak reference is kept, so the cache never keeps a font alive.
    library.open[key] = font;
    return font;
}

std::shared_ptr<Font> FixedFont(int em, bool bold) {
    static std::mutex mutex;
    static std::map<std::pair<int, bool>, std::weak_ptr<Font>> made;
    std::lock_guard lock(mutex);
    // Sizes of zero or below become 12 before the lookup, so FixedFont(0, b) and FixedFont(-3, b)
    // share the 12-pixel font.
    if (em <= 0) em = 12;
    auto& slot = made[{em, bold}];
    if (auto known = slot.lock()) return known;
    auto font = std::make_shared<BlockFont>(em, bold);
    slot = font;
    return font;
}

// Every UTF-16 unit yields at most one code point, which is why reserving text.size() suffices. A
// high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A lone or reversed surrogate gives U+FFFD.
std::u32string CodePoints(std::u16string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            result.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            result.push_back(0xFFFD);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// When advances is given it must hold text.size() entries. Each image is placed at pen + left and
// at row baseline - top, and the pen moves even for glyphs with empty coverage.
int DrawGlyphRun(Surface& dst, const Region& clip, Font& font, int x, int baseline, std::u32string_view text,
                 const int* advances, Pixel colour, MaskMode mode) {
    for (size_t i = 0; i < text.size(); ++i) {
        const GlyphImage& glyph = font.Glyph(text[i]);
        if (!glyph.coverage.empty())
            DrawMask(dst, clip, x + glyph.left, baseline - glyph.top, glyph.coverage.data(), glyph.width, glyph.height,
                     glyph.width, colour, mode);
        x += advances ? advances[i] : glyph.advance;
    }
    return x;
}

}  // namespace raster

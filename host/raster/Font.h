#pragma once
// Fonts of the raster core: TrueType faces rendered by FreeType (hinted, grey-scale or aliased),
// each at one pixel size, with a cache of rendered glyphs; and the built-in fixed font, whose
// glyphs are plain blocks so that tests can know every pixel:
//   em = the size asked for (12 when 0), advance (em + 1) / 2, ascent em - em / 5, descent em / 5,
//   no leading; a visible character inks the columns x .. x + advance - 2 (bold: one column
//   more) and the rows top + 1 .. baseline - 1; spaces and controls ink nothing.
//
// A Font is shared (shared_ptr) and safe to use from several threads; the glyph images it hands
// out stay valid for the font's life.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/raster/Paint.h"

namespace raster {

struct FontMetrics {
    int em = 0;              // the size asked for, in pixels
    int ascent = 0;          // rows above the baseline (the baseline row is the first below them)
    int descent = 0;         // rows from the baseline down
    int averageWidth = 0;
    int maxWidth = 0;
    int underlineOffset = 0;  // first underline row, counted from the baseline row
    int underlineThickness = 1;
    int Height() const { return ascent + descent; }
};

struct GlyphImage {
    int advance = 0;  // pen movement in pixels
    int left = 0;     // first column of the image, from the pen position
    int top = 0;      // rows of the image above the baseline row
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width x height, 0..255, row after row
};

class Font {
public:
    virtual ~Font() = default;
    virtual const FontMetrics& Metrics() const = 0;
    // The glyph of a code point, rendered on first use; a missing character gives the face's
    // default glyph.
    virtual const GlyphImage& Glyph(char32_t codePoint) = 0;
    // Whether the glyphs come from a face file (false for the fixed font).
    virtual bool Scalable() const = 0;

    int Advance(std::u32string_view text);
};

// A face file at a pixel size (em), grey-scale or aliased. Faces at one size are shared between
// callers. Null with `error` naming the file when it cannot be opened or is no font.
std::shared_ptr<Font> OpenFontFile(const std::string& path, int em, bool aliased, std::string* error);
// The built-in fixed font.
std::shared_ptr<Font> FixedFont(int em, bool bold);

// The code points of UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::u32string CodePoints(std::u16string_view text);

// Draws a run of glyphs with the pen starting at x on the baseline row `baseline`; `advances`,
// when given, replaces each glyph's own advance. Answers the pen's end position.
int DrawGlyphRun(Surface& dst, const Region& clip, Font& font, int x, int baseline, std::u32string_view text,
                 const int* advances, Pixel colour, MaskMode mode);

}  // namespace raster

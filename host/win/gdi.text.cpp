// Text output of the Windows stand-in's GDI: lines of glyphs with their background cells and
// underlines, ExtTextOutW and TextOutW.
#include <numeric>

#include "host/raster/Paint.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.text.h"
#include "host/win/inject.h"

namespace hostwin::gdi {

// Any advances that ExtTextOutW replaces from the caller's dx are summed as they are, so the width
// follows those values.
int TextLine::Width() const { return std::accumulate(advances.begin(), advances.end(), 0); }

// A tab with a positive tab width moves to the next multiple of it from x: width 32 at x 10 gives
// 22. With tab width 0 a tab takes a space's advance.
int Advance(raster::Font& font, char32_t c, int x, int tabWidth) {
    return c == U'\t' && tabWidth > 0 ? tabWidth - x % tabWidth : font.Glyph(c == U'\t' ? U' ' : c).advance;
}

// One advance is kept per code point. x runs from the line's start, so tab stops are measured from
// there.
TextLine LayOut(raster::Font& font, std::u32string text, int tabWidth) {
    TextLine line;
    line.text = std::move(text);
    int x = 0;
    for (char32_t c : line.text) {
        int advance = Advance(font, c, x, tabWidth);
        line.advances.push_back(advance);
        x += advance;
    }
    return line;
}

// A handle that does not resolve gives a zeroed LOGFONTW, which means no underline and no
// strike-out.
LOGFONTW SelectedLogFont(Table& table, Dc& dc) {
    auto font = LookupAs<Font>(table, dc.state.font);
    return font ? font->logFont : LOGFONTW{};
}

void DrawTextLine(Table& table, Dc& dc, const Canvas& canvas, raster::Font& face, const LOGFONTW& logFont, int x,
                  int top, const TextLine& line, const raster::Region& clip) {
    const raster::FontMetrics& m = face.Metrics();
    // Coordinates are clamped to GDI space before the canvas offset is added, so the sums cannot
    // overflow. The baseline sits the ascent below the cell's top.
    const int left = ClampToGdiSpace(x) + canvas.dx, cellTop = ClampToGdiSpace(top) + canvas.dy, baseline = cellTop + m.ascent;
    const int width = line.Width();
    raster::Surface& surface = *canvas.surface;
    const raster::Pixel ink = PixelOf(table, dc, dc.state.text);
    // Without glyphs, only the marked underlines below are drawn, with no background cell.
    if (dc.state.backgroundMode == OPAQUE && line.glyphs)
        raster::Fill(surface, clip, {left, cellTop, left + width, cellTop + m.Height()},
                     PixelOf(table, dc, dc.state.background));
    if (line.glyphs) {
        // Tabs and controls draw nothing; every other character its glyph.
        int pen = left;
        for (size_t i = 0; i < line.text.size(); ++i) {
            char32_t c = line.text[i];
            // Tabs and control characters draw nothing but still move the pen by their advance.
            if (c >= 0x20) {
                const raster::GlyphImage& glyph = face.Glyph(c);
                // A glyph with empty coverage, such as a space, skips the mask draw.
                if (!glyph.coverage.empty())
                    raster::DrawMask(surface, clip, pen + glyph.left, baseline - glyph.top, glyph.coverage.data(),
                                     glyph.width, glyph.height, glyph.width, ink, raster::MaskMode::ColourAlphaZero);
            }
            pen += line.advances[i];
        }
        int underlineTop = baseline + m.underlineOffset;
        if (logFont.lfUnderline)
            raster::Fill(surface, clip, {left, underlineTop, left + width, underlineTop + m.underlineThickness}, ink);
        if (logFont.lfStrikeOut) {
            // The strike-out sits a third of the ascent above the baseline, and at least 1 pixel
            // above it: an ascent of 12 puts it 4 pixels up.
            int strike = baseline - std::max(1, m.ascent / 3);
            raster::Fill(surface, clip, {left, strike, left + width, strike + m.underlineThickness}, ink);
        }
    }
    // Each index underlines one character; an index past the text is skipped.
    for (size_t index : line.underlined) {
        if (index >= line.text.size()) continue;
        // The underline starts after the advances before the index: with advances {7,8,9}, index 2
        // starts at left+15 and is 9 wide.
        int from = left + std::accumulate(line.advances.begin(), line.advances.begin() + static_cast<ptrdiff_t>(index), 0);
        int underlineTop = baseline + m.underlineOffset;
        raster::Fill(surface, clip, {from, underlineTop, from + line.advances[index], underlineTop + m.underlineThickness},
                     ink);
    }
}

}  // namespace hostwin::gdi

using namespace hostwin;
using namespace hostwin::gdi;

BOOL ExtTextOutW(HDC dcHandle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    auto& table = TheTable();
    // The table lock is held through the whole drawing.
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return FALSE;
    // A null text is allowed only with a count of 0, which may still fill the rectangle.
    if (count > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto canvas = CanvasOf(table, *dc);
    // With no canvas there is nothing to draw, and the call still succeeds.
    if (!canvas) return TRUE;
    // The clip is a copy, so ETO_CLIPPED narrows only this call.
    raster::Region clip = canvas->clip;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        raster::Rect box = canvas->ToSurface(*rect);
        // The opaque fill happens before the clip is narrowed, and is clipped only by the canvas
        // clip and its own box.
        if (options & ETO_OPAQUE) raster::Fill(*canvas->surface, clip, box, PixelOf(table, *dc, dc->state.background));
        if (options & ETO_CLIPPED) clip = clip.Intersect(box);
    }
    if (count == 0) return TRUE;
    auto face = SelectedFont(table, *dc);
    std::u16string units(text, count);
    // A tab width of 0 gives tabs a space's advance.
    TextLine line = LayOut(*face, raster::CodePoints(units), 0);
    if (dx) {
        // The caller's advances are per UTF-16 unit; a surrogate pair's two add up.
        size_t unit = 0;
        for (size_t i = 0; i < line.text.size(); ++i) {
            int advance = dx[unit++];
            // For text "a" followed by a surrogate pair with dx {5,3,4}, "a" gets 5 and the pair
            // gets 3+4=7. The unit < count test keeps the read inside count.
            if (line.text[i] >= 0x10000 && unit < count) advance += dx[unit++];
            line.advances[i] = advance;
        }
    }
    const raster::FontMetrics& m = face->Metrics();
    const int width = line.Width();
    const UINT align = dc->state.textAlign;
    int left = x;
    // TA_CENTER is tested as a whole mask before TA_RIGHT. With width 40 and x 100, centring gives
    // left 80 and right alignment gives 60.
    if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (align & TA_RIGHT) left = x - width;
    int top = y;
    // Baseline alignment raises the cell by the ascent; bottom alignment raises it by the full
    // height.
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - m.ascent;
    else if (align & TA_BOTTOM) top = y - m.Height();
    DrawTextLine(table, *dc, *canvas, *face, SelectedLogFont(table, *dc), left, top, line, clip);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // A negative count is refused before the cast, which would otherwise turn it into a huge UINT.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

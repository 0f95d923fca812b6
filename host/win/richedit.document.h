#pragma once
// The document both faces of the rich-edit stand-in edit: the text (CR ends a paragraph, VT breaks
// a line inside one) with a character format per character, laid out into lines by greedy
// wrapping across runs (a line breaks after the last space that fits; a word wider than the line
// stays whole) and drawn through GDI. Internal to host/win.
#include <string>
#include <vector>

#include "host/win/richedit.h"

namespace hostwin {

struct RichFormat {
    std::u16string face = u"Tahoma";
    LONG heightTwips = 160;  // 8 points
    LONG weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    COLORREF colour = 0;
    bool operator==(const RichFormat&) const = default;
};

// The format a CHARFORMAT2W gives `base` (its masked fields replace those of the base).
RichFormat ApplyCharFormat(const RichFormat& base, const CHARFORMAT2W& format);
// The full CHARFORMAT2W of a format.
CHARFORMAT2W ToCharFormat(const RichFormat& format);

struct RichLine {
    LONG start = 0, end = 0;  // characters of the line, its break character excluded
    int top = 0, height = 0, ascent = 0, width = 0;
};

struct RichLayout {
    std::vector<RichLine> lines;
    int width = 0;   // of the widest line
    int height = 0;  // of all lines
};

struct RichDrawOptions {
    WORD alignment = PFA_LEFT;
    LONG acceleratorPosition = -1;  // the character to underline as the mnemonic, -1: none
    int tabTwips = 720;
};

class RichDocument {
public:
    LONG Length() const { return static_cast<LONG>(text_.size()); }
    const std::u16string& Text() const { return text_; }
    const RichFormat& DefaultFormat() const { return defaultFormat_; }
    void SetDefaultFormat(const RichFormat& format) { defaultFormat_ = format; }
    const RichFormat& FormatAt(LONG position) const;

    // Replaces the characters [start, end) with `text` in `format`.
    void Replace(LONG start, LONG end, std::u16string_view text, const RichFormat& format);
    void Append(std::u16string_view text, const RichFormat& format) { Replace(Length(), Length(), text, format); }
    void Clear() { Replace(0, Length(), u"", defaultFormat_); }
    // Applies the character format to [start, end).
    void SetFormat(LONG start, LONG end, const CHARFORMAT2W& format);

    // Lines at `width` pixels (0 or less, or no wrapping: only the text's own breaks), measured on
    // the device context (null: the screen).
    RichLayout Layout(HDC dc, int width, bool wrap, const RichDrawOptions& options) const;
    // Draws the laid-out lines from `origin` (the top-left of line 0) within `area` (lines wholly
    // outside it are skipped), aligned within `area`'s width.
    void Draw(HDC dc, const RichLayout& layout, POINT origin, const RECT& area, const RichDrawOptions& options) const;

private:
    std::u16string text_;
    std::vector<int> formatOf_;  // per character, into formats_
    std::vector<RichFormat> formats_;
    RichFormat defaultFormat_;

    int FormatIndex(const RichFormat& format);
};

// Fonts of formats for one layout or drawing, deleted with it.
class RichFonts {
public:
    explicit RichFonts(HDC dc) : dc_(dc) {}
    RichFonts(const RichFonts&) = delete;
    RichFonts& operator=(const RichFonts&) = delete;
    ~RichFonts();
    // Selects the format's font into the device context; its metrics come back.
    const TEXTMETRICW& Select(const RichFormat& format);

private:
    struct Entry {
        RichFormat format;
        HFONT font;
        TEXTMETRICW metrics;
    };
    HDC dc_;
    HGDIOBJ original_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace hostwin

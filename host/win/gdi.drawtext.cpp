// DrawTextExW of the Windows stand-in: lines, word breaks, mnemonic prefixes, tabs, ellipses,
// alignment and measuring.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/raster/Paint.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.text.h"

using namespace hostwin;
using namespace hostwin::gdi;

namespace {

// Text after prefix processing: code points and which of them carry a mnemonic underline.
struct Marked {
    std::u32string text;
    std::vector<bool> marks;
    void Append(char32_t c, bool mark) {
        text.push_back(c);
        marks.push_back(mark);
    }
    Marked Slice(size_t from, size_t to) const {
        Marked part;
        part.text = text.substr(from, to - from);
        part.marks.assign(marks.begin() + static_cast<ptrdiff_t>(from), marks.begin() + static_cast<ptrdiff_t>(to));
        return part;
    }
};

Marked Prefixes(std::u16string_view units, bool process) {
    Marked result;
    std::u32string points = raster::CodePoints(units);
    for (size_t i = 0; i < points.size(); ++i) {
        if (process && points[i] == U'&') {
            if (i + 1 >= points.size()) break;  // a lone '&' at the end shows nothing
            ++i;
            result.Append(points[i], points[i] != U'&');
            continue;
        }
        result.Append(points[i], false);
    }
    return result;
}

std::vector<std::u16string_view> Paragraphs(std::u16string_view text, bool singleLine) {
    std::vector<std::u16string_view> paragraphs;
    if (singleLine) {
        paragraphs.push_back(text);
        return paragraphs;
    }
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

struct Measurer {
    raster::Font& font;
    int tabWidth;
    int Width(const std::u32string& text) const { return LayOut(font, text, tabWidth).Width(); }
    // The width of text[from, to) drawn on from pen position x (tabs stop at multiples of tabWidth
    // from the line's start): LayOut's advances, without making a line for each word tried.
    int Extend(int x, const std::u32string& text, size_t from, size_t to) const {
        for (size_t i = from; i < to; ++i) x += Advance(font, text[i], x, tabWidth);
        return x;
    }
};

// Breaks a paragraph between words so that each line fits `width`; a word wider than that stands
// alone on its line. The spaces at a break belong to no line.
std::vector<Marked> Wrap(const Marked& paragraph, const Measurer& measure, int width) {
    std::vector<Marked> lines;
    const std::u32string& t = paragraph.text;
    size_t lineStart = 0, lineEnd = 0;  // the line so far, without trailing spaces
    int lineWidth = 0;                  // the width of t[lineStart, lineEnd)
    size_t i = 0;
    bool empty = true;
    while (i < t.size()) {
        size_t wordStart = i;
        while (wordStart < t.size() && IsSpace(t[wordStart])) ++wordStart;
        if (wordStart == t.size()) break;
        size_t wordEnd = wordStart;
        while (wordEnd < t.size() && !IsSpace(t[wordEnd])) ++wordEnd;
        if (empty) {
            lineEnd = wordEnd;  // the first word keeps the paragraph's leading spaces
            lineWidth = measure.Extend(0, t, lineStart, lineEnd);
            empty = false;
        } else if (int widened = measure.Extend(lineWidth, t, lineEnd, wordEnd); widened <= width) {
            lineEnd = wordEnd;
            lineWidth = widened;
        } else {
            lines.push_back(paragraph.Slice(lineStart, lineEnd));
            lineStart = wordStart;
            lineEnd = wordEnd;
            lineWidth = measure.Extend(0, t, lineStart, lineEnd);
        }
        i = wordEnd;
    }
    lines.push_back(paragraph.Slice(lineStart, empty ? t.size() : lineEnd));
    return lines;
}

// The first `keep` code points of a line, the dots and a tail.
Marked Cut(const Marked& line, size_t keep, const std::u32string& tail) {
    Marked result = line.Slice(0, keep);
    for (char32_t c : std::u32string(U"...") + tail) result.Append(c, false);
    return result;
}

// How many code points of a line keep it within `width` with the dots and a tail after them.
size_t Fitting(const Marked& line, const std::u32string& tail, const Measurer& measure, int width) {
    size_t keep = line.text.size();
    while (keep > 0 && measure.Width(line.text.substr(0, keep) + U"..." + tail) > width) --keep;
    return keep;
}

// Shortens a line that does not fit, as the ellipsis flags ask. Answers whether it changed.
bool Ellipsize(Marked& line, const Measurer& measure, int width, UINT format) {
    if (measure.Width(line.text) <= width) return false;
    if (format & DT_PATH_ELLIPSIS) {
        size_t slash = line.text.rfind(U'\\');
        if (slash != std::u32string::npos && slash > 0) {
            std::u32string tail = line.text.substr(slash);
            Marked head = line.Slice(0, slash);
            size_t keep = Fitting(head, tail, measure, width);
            if (keep > 0 || measure.Width(U"..." + tail) <= width) {
                line = Cut(head, keep, tail);
                return true;
            }
            // Not even the last part fits: the dots and as much of it as fits.
            Marked tailed = Cut(head, 0, tail);
            size_t shown = tailed.text.size();
            while (shown > 0 && measure.Width(tailed.text.substr(0, shown)) > width) --shown;
            line = tailed.Slice(0, shown);
            return true;
        }
    }
    if (format & DT_WORD_ELLIPSIS) {
        // The longest run of whole words that fits with the dots.
        for (size_t end = line.text.size(); end > 0; --end) {
            if (!IsSpace(line.text[end - 1]) && (end == line.text.size() || IsSpace(line.text[end])) &&
                measure.Width(line.text.substr(0, end) + U"...") <= width) {
                line = Cut(line, end, U"");
                return true;
            }
        }
    }
    line = Cut(line, Fitting(line, U"", measure, width), U"");
    return true;
}

TextLine Laid(const Marked& line, const Measurer& measure, bool underlines, bool glyphs) {
    TextLine laid = LayOut(measure.font, line.text, measure.tabWidth);
    laid.glyphs = glyphs;
    if (underlines)
        for (size_t i = 0; i < line.marks.size(); ++i)
            if (line.marks[i]) laid.underlined.push_back(i);
    return laid;
}

}  // namespace

int DrawTextExW(HDC dcHandle, LPWSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return 0;
    if (!rect || count < -1 || (!text && count != 0) || (params && params->cbSize != sizeof(DRAWTEXTPARAMS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view units = count == -1 ? std::u16string_view(text) : std::u16string_view(text ? text : u"", static_cast<size_t>(count));
    int tabStops = 8;
    if (format & DT_TABSTOP) {
        tabStops = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    } else if (params && params->iTabLength > 0) {
        tabStops = params->iTabLength;
    }
    auto face = SelectedFont(table, *dc);
    const raster::FontMetrics& m = face->Metrics();
    const int lineHeight = m.Height();
    const int leftMargin = params ? SaturateInt(int64_t{params->iLeftMargin} * m.averageWidth) : 0;
    const int rightMargin = params ? SaturateInt(int64_t{params->iRightMargin} * m.averageWidth) : 0;
    const int available = SaturateInt(int64_t{rect->right} - rect->left - leftMargin - rightMargin);
    Measurer measure{*face, (format & DT_EXPANDTABS) ? tabStops * m.averageWidth : 0};
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool ellipses = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;

    std::vector<Marked> lines;
    if (!units.empty()) {
        for (std::u16string_view paragraph : Paragraphs(units, singleLine)) {
            Marked marked = Prefixes(paragraph, !(format & DT_NOPREFIX));
            if (singleLine) std::erase_if(marked.text, [](char32_t c) { return c == U'\r' || c == U'\n'; });
            if ((format & DT_WORDBREAK) && !singleLine) {
                for (Marked& line : Wrap(marked, measure, available)) lines.push_back(std::move(line));
            } else {
                lines.push_back(std::move(marked));
            }
        }
    }
    bool shortened = false;
    if (ellipses)
        for (Marked& line : lines) shortened |= Ellipsize(line, measure, std::max(available, 0), format);
    if (shortened && (format & DT_MODIFYSTRING) && text && count >= 0 && !lines.empty()) {
        // The caller's buffer holds the text and four more units, as the platform asks of it.
        std::u16string shown;
        for (char32_t c : lines.front().text) {
            if (c >= 0x10000) {
                shown.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                shown.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                shown.push_back(static_cast<char16_t>(c));
            }
        }
        size_t room = static_cast<size_t>(count) + 3;
        size_t copied = std::min(shown.size(), room);
        shown.copy(text, copied);
        text[copied] = 0;
    }

    const bool underlines = !(format & (DT_NOPREFIX | DT_HIDEPREFIX));
    const bool glyphs = !(format & DT_PREFIXONLY);
    std::vector<TextLine> laid;
    int widest = 0;
    for (const Marked& line : lines) {
        laid.push_back(Laid(line, measure, underlines, glyphs));
        widest = std::max(widest, laid.back().Width());
    }
    const int height = SaturateInt(static_cast<int64_t>(laid.size()) * lineHeight);
    int top = rect->top;
    if (singleLine && (format & DT_VCENTER)) top = SaturateInt(rect->top + (int64_t{rect->bottom} - rect->top - height) / 2);
    else if (singleLine && (format & DT_BOTTOM)) top = SaturateInt(int64_t{rect->bottom} - height);
    const int answer =
        singleLine && (format & (DT_VCENTER | DT_BOTTOM)) ? SaturateInt(int64_t{top} - rect->top + height) : height;
    if (params) params->uiLengthDrawn = static_cast<UINT>(units.size());

    if (format & DT_CALCRECT) {
        rect->right = SaturateInt(int64_t{rect->left} + widest + leftMargin + rightMargin);
        rect->bottom = SaturateInt(int64_t{rect->top} + height);
        return answer;
    }
    auto canvas = CanvasOf(table, *dc);
    if (!canvas) return answer;
    raster::Region clip = canvas->clip;
    if (!(format & DT_NOCLIP)) clip = clip.Intersect(canvas->ToSurface(*rect));
    const LOGFONTW logFont = SelectedLogFont(table, *dc);
    for (size_t i = 0; i < laid.size(); ++i) {
        const int64_t width = laid[i].Width();
        int64_t x = int64_t{rect->left} + leftMargin;
        if (format & DT_CENTER) x += (available - width) / 2;
        else if (format & DT_RIGHT) x = int64_t{rect->right} - rightMargin - width;
        const int64_t y = top + static_cast<int64_t>(i) * lineHeight;
        DrawTextLine(table, *dc, *canvas, *face, logFont, SaturateInt(x), SaturateInt(y), laid[i], clip);
    }
    return answer;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    // Without DT_MODIFYSTRING the text is only read.
    return DrawTextExW(dc, const_cast<LPWSTR>(text), count, rect, format & ~DT_MODIFYSTRING, nullptr);
}

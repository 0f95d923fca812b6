/*
 * Keeps rich-edit text with one format index per character, splits it into lines and draws them
 * through GDI. Replace and SetFormat keep text_ and formatOf_ the same length, and formatOf_
 * points into a formats_ table that holds no duplicates. FormatAt gives the default format outside
 * the text. Layout breaks lines at CR, VT and LF and wraps greedily word by word, measuring with
 * WalkLine on the caller's DC or the screen's. Draw replays WalkLine over each laid-out line, so
 * runs land at the x offsets Layout measured. RichFonts caches one font per format for a single
 * layout or draw and puts the DC's original font back when it is destroyed.
 */
#include "host/win/richedit.document.h"

#include <algorithm>
#include <cstring>

#include "host/win/gdi.draw.h"
#include "host/win/syscolor.h"
#include "host/win/user.paint.h"

namespace hostwin {

namespace {

// Each of CR, VT and LF ends a layout line, and the break character itself belongs to neither
// line.
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\v' || c == u'\n'; }

int DpiOf(HDC dc) {
    // A null DC, or one that reports no vertical DPI, falls back to 96 dots per inch.
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

// Rounds to the nearest pixel at 1440 twips per inch: 160 twips at 96 DPI gives (15360 + 720) /
// 1440 = 11. The product is computed in 64 bits.
int TwipsToPixels(LONG twips, int dpi) { return static_cast<int>((static_cast<int64_t>(twips) * dpi + 720) / 1440); }

// A screen device context when the caller gives none.
class DcOrScreen {
public:
    // own_ records whether the screen DC was fetched here, so the destructor releases only that DC
    // and never the caller's.
    explicit DcOrScreen(HDC dc) : dc_(dc ? dc : GetDC(nullptr)), own_(!dc) {}
    DcOrScreen(const DcOrScreen&) = delete;
    DcOrScreen& operator=(const DcOrScreen&) = delete;
    ~DcOrScreen() {
        if (own_ && dc_) ReleaseDC(nullptr, dc_);
    }
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    bool own_;
};

// Walks a line's characters in runs of one format, tabs apart, giving each run's x position.
template <class Visit>
int WalkLine(const RichDocument& document, RichFonts& fonts, HDC dc, LONG start, LONG end, int tabPixels, Visit visit) {
    const std::u16string& text = document.Text();
    int x = 0;
    LONG at = start;
    while (at < end) {
        const RichFormat& format = document.FormatAt(at);
        if (text[static_cast<size_t>(at)] == u'\t') {
            // A tab advances to the next stop strictly past x. With 48-pixel stops, x = 100 gives
            // (2 + 1) * 48 = 144, and x = 96 also gives 144. A zero tab width makes the tab zero
            // wide.
            int next = tabPixels > 0 ? (x / tabPixels + 1) * tabPixels : x;
            // Each tab is reported as its own one-character run, so callers can tell it apart by
            // its first character.
            visit(at, at + 1, format, x, next - x);
            x = next;
            ++at;
            continue;
        }
        // A run grows while the format compares equal and no tab appears, so every run can be
        // measured with a single font.
        LONG runEnd = at;
        while (runEnd < end && text[static_cast<size_t>(runEnd)] != u'\t' && document.FormatAt(runEnd) == format) ++runEnd;
        // Selecting the font first matters because GetTextExtentPoint32W measures with whatever
        // font the DC holds.
        fonts.Select(format);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data() + at, static_cast<int>(runEnd - at), &size);
        visit(at, runEnd, format, x, static_cast<int>(size.cx));
        x += size.cx;
        at = runEnd;
    }
    // The total width, tabs included.
    return x;
}

}  // namespace

RichFormat ApplyCharFormat(const RichFormat& base, const CHARFORMAT2W& format) {
    RichFormat result = base;
    DWORD mask = format.dwMask;
    if (mask & CFM_FACE) {
        // The face field holds at most 31 units and its NUL, whatever the caller left in it.
        size_t length = 0;
        while (length < LF_FACESIZE - 1 && format.szFaceName[length]) ++length;
        result.face.assign(format.szFaceName, length);
    }
    // A height of zero or less keeps the base's height; larger heights are capped at 1440 * 1638
    // twips.
    if ((mask & CFM_SIZE) && format.yHeight > 0) result.heightTwips = std::min<LONG>(format.yHeight, 1440 * 1638);
    // A zero weight means normal.
    if (mask & CFM_WEIGHT) result.weight = format.wWeight ? format.wWeight : FW_NORMAL;
    // Turning bold off only undoes a weight of FW_BOLD or heavier, so a lighter weight survives.
    // When both masks are set, bold is applied last and wins: weight 300 with CFE_BOLD becomes
    // FW_BOLD.
    if (mask & CFM_BOLD) result.weight = (format.dwEffects & CFE_BOLD) ? FW_BOLD : (result.weight >= FW_BOLD ? FW_NORMAL : result.weight);
    if (mask & CFM_ITALIC) result.italic = (format.dwEffects & CFE_ITALIC) != 0;
    if (mask & CFM_UNDERLINE) result.underline = (format.dwEffects & CFE_UNDERLINE) != 0;
    // The automatic colour is resolved to the window-text system colour at the time of this call.
    if (mask & CFM_COLOR) result.colour = (format.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : format.crTextColor;
    return result;
}

CHARFORMAT2W ToCharFormat(const RichFormat& format) {
    // Zero-initialised, so the face stays NUL-terminated after the copy of at most 31 units.
    CHARFORMAT2W result{};
    result.cbSize = sizeof result;
    result.dwMask = CFM_FACE | CFM_SIZE | CFM_WEIGHT | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    result.dwEffects = (format.weight >= FW_BOLD ? CFE_BOLD : 0) | (format.italic ? CFE_ITALIC : 0) |
                       (format.underline ? CFE_UNDERLINE : 0);
    result.yHeight = format.heightTwips;
    result.crTextColor = format.colour;
    result.wWeight = static_cast<WORD>(format.weight);
    size_t length = std::min<size_t>(format.face.size(), LF_FACESIZE - 1);
    std::memcpy(result.szFaceName, format.face.data(), length * sizeof(WCHAR));
    return result;
}

const RichFormat& RichDocument::FormatAt(LONG position) const {
    // Out-of-range positions give defaultFormat_. For example, Layout asks for -1 when the
    // document is empty.
    if (position < 0 || position >= Length()) return defaultFormat_;
    return formats_[static_cast<size_t>(formatOf_[static_cast<size_t>(position)])];
}

int RichDocument::FormatIndex(const RichFormat& format) {
    // The linear search keeps formats_ free of duplicates, so equal formats share one index.
    // Entries are only appended, and indexes stay valid until the text becomes empty.
    for (size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format) return static_cast<int>(i);
    formats_.push_back(format);
    return static_cast<int>(formats_.size() - 1);
}

void RichDocument::Replace(LONG start, LONG end, std::u16string_view text, const RichFormat& format) {
    // Clamping keeps start <= end <= Length(). On a 3-character text, (5, 2) becomes (3, 3), which
    // is an insertion at the end.
    start = std::clamp<LONG>(start, 0, Length());
    end = std::clamp<LONG>(end, start, Length());
    int index = FormatIndex(format);
    text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    // formatOf_ is edited in step with text_, so both keep one entry per character.
    formatOf_.erase(formatOf_.begin() + start, formatOf_.begin() + end);
    formatOf_.insert(formatOf_.begin() + start, text.size(), index);
    // Emptying the text also drops the format table, including the index just added.
    if (text_.empty()) formats_.clear(), formatOf_.clear();
}

void RichDocument::SetFormat(LONG start, LONG end, const CHARFORMAT2W& format) {
    start = std::clamp<LONG>(start, 0, Length());
    end = std::clamp<LONG>(end, start, Length());
    // Characters are updated one by one because ApplyCharFormat changes only the masked fields of
    // each character's current format. A mixed range keeps its other differences.
    for (LONG at = start; at < end; ++at) {
        RichFormat changed = ApplyCharFormat(FormatAt(at), format);
        formatOf_[static_cast<size_t>(at)] = FormatIndex(changed);
    }
}

RichLayout RichDocument::Layout(HDC given, int width, bool wrap, const RichDrawOptions& options) const {
    // fonts is declared after dc, so it is destroyed first: the DC's font is restored before a
    // borrowed screen DC is released.
    DcOrScreen dc(given);
    RichFonts fonts(dc.Get());
    int tabPixels = TwipsToPixels(options.tabTwips, DpiOf(dc.Get()));
    RichLayout layout;
    // A width of zero or less disables wrapping even when wrap is set.
    bool wraps = wrap && width > 0;
    LONG length = Length();

    // Closes the line [start, end). Its top is the height stacked so far, and it adds its own
    // height to the layout's total.
    auto finish = [&](LONG start, LONG end) {
        RichLine line;
        line.start = start;
        line.end = end;
        line.top = layout.height;
        // The height of the tallest run, or of the paragraph mark's format on an empty line.
        int ascent = 0, descent = 0;
        auto account = [&](const RichFormat& format) {
            const TEXTMETRICW& metrics = fonts.Select(format);
            ascent = std::max<int>(ascent, metrics.tmAscent);
            descent = std::max<int>(descent, metrics.tmDescent);
        };
        // An empty line still needs a height. It takes the format of its break character, or of
        // the last character at the end of the text; an empty document uses the default format.
        if (start == end) account(FormatAt(end < length ? end : end - 1));
        // This walk visits every run to collect the tallest ascent and descent. Its width is
        // replaced below if the line ends in spaces.
        line.width = WalkLine(*this, fonts, dc.Get(), start, end, tabPixels,
                              [&](LONG, LONG, const RichFormat& format, int, int) { account(format); });
        // Trailing spaces hang past the line's end and count for nothing.
        LONG visibleEnd = end;
        while (visibleEnd > start && text_[static_cast<size_t>(visibleEnd - 1)] == u' ') --visibleEnd;
        // Re-measures without the trailing spaces, so alignment and layout.width ignore them.
        // Their fonts still count toward the height.
        if (visibleEnd != end)
            line.width = WalkLine(*this, fonts, dc.Get(), start, visibleEnd, tabPixels,
                                  [](LONG, LONG, const RichFormat&, int, int) {});
        line.ascent = ascent;
        // The ascent and descent may come from different runs: ascent 13 from one run and descent
        // 5 from another give a height of 18.
        line.height = ascent + descent;
        layout.height += line.height;
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(line);
    };

    LONG lineStart = 0;
    LONG at = 0;
    // Each pass either finishes a line or advances at. Reaching the end always finishes one last
    // line, which is empty if the text ends in a break.
    while (true) {
        if (at >= length) {
            finish(lineStart, length);
            break;
        }
        if (IsBreak(text_[static_cast<size_t>(at)])) {
            finish(lineStart, at);
            lineStart = ++at;
            continue;
        }
        // The next word with its trailing spaces.
        LONG wordEnd = at;
        while (wordEnd < length && text_[static_cast<size_t>(wordEnd)] != u' ' && !IsBreak(text_[static_cast<size_t>(wordEnd)]))
            ++wordEnd;
        LONG spacesEnd = wordEnd;
        while (spacesEnd < length && text_[static_cast<size_t>(spacesEnd)] == u' ') ++spacesEnd;
        // The first word of a line is never tested, so a word wider than the line stays whole on
        // its own line. The test measures from the line start through the word, leaving out its
        // trailing spaces.
        if (wraps && at > lineStart) {
            int needed = WalkLine(*this, fonts, dc.Get(), lineStart, wordEnd, tabPixels,
                                  [](LONG, LONG, const RichFormat&, int, int) {});
            if (needed > width) {
                // The line ends before this word and keeps the previous word's trailing spaces,
                // which finish leaves out of the width.
                finish(lineStart, at);
                lineStart = at;
            }
        }
        at = spacesEnd;
    }
    return layout;
}

void RichDocument::Draw(HDC dc, const RichLayout& layout, POINT origin, const RECT& area,
                        const RichDrawOptions& options) const {
    RichFonts fonts(dc);
    int tabPixels = TwipsToPixels(options.tabTwips, DpiOf(dc));
    // A transparent background means only glyphs are painted. Mode and colour are restored at the
    // end, and fonts restores the DC's font.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = GetTextColor(dc);
    int areaWidth = area.right - area.left;
    for (const RichLine& line : layout.lines) {
        int top = origin.y + line.top;
        // Lines wholly above or below the area are skipped; a line that only touches an edge
        // counts as outside.
        if (top >= area.bottom || top + line.height <= area.top) continue;
        int x = origin.x;
        // Alignment never moves a line left of origin.x. For example, a 150-pixel line centred in
        // a 200-pixel area gets x += 25, and a line wider than the area stays at origin.x.
        if (options.alignment == PFA_CENTER) x += std::max(0, (areaWidth - line.width) / 2);
        else if (options.alignment == PFA_RIGHT) x += std::max(0, areaWidth - line.width);
        WalkLine(*this, fonts, dc, line.start, line.end, tabPixels,
                 [&](LONG start, LONG end, const RichFormat& format, int runX, int runWidth) {
                     // Tab runs draw nothing; their width is already part of the runX of the runs
                     // after them.
                     if (text_[static_cast<size_t>(start)] == u'\t') return;
                     const TEXTMETRICW& metrics = fonts.Select(format);
                     // Puts every run on the line's baseline, so a run with a smaller ascent
                     // starts lower by the difference.
                     int y = top + line.ascent - metrics.tmAscent;
                     SetTextColor(dc, format.colour);
                     TextOutW(dc, x + runX, y, text_.data() + start, static_cast<int>(end - start));
                     LONG mnemonic = options.acceleratorPosition;
                     // The mnemonic mark spans just that character: from the run's text width
                     // before it to the width through it, measured in the run's font. It is one
                     // pixel tall, one pixel below the baseline.
                     if (mnemonic >= start && mnemonic < end) {
                         SIZE before{}, through{};
                         GetTextExtentPoint32W(dc, text_.data() + start, static_cast<int>(mnemonic - start), &before);
                         GetTextExtentPoint32W(dc, text_.data() + start, static_cast<int>(mnemonic - start + 1), &through);
                         HBRUSH brush = CreateSolidBrush(format.colour);
                         RECT mark{x + runX + before.cx, y + metrics.tmAscent + 1, x + runX + through.cx, y + metrics.tmAscent + 2};
                         FillRect(dc, &mark, brush);
                         DeleteObject(brush);
                     }
                     (void)runWidth;
                 });
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

RichFonts::~RichFonts() {
    // Puts back the font the DC held before the first Select, then deletes the created fonts.
    if (original_) SelectObject(dc_, original_);
    for (Entry& entry : entries_) DeleteObject(entry.font);
}

const TEXTMETRICW& RichFonts::Select(const RichFormat& format) {
    // Formats match by value; a cache hit only reselects the cached font.
    for (Entry& entry : entries_)
        if (entry.format == format) {
            SelectObject(dc_, entry.font);
            return entry.metrics;
        }
    LOGFONTW font{};
    // A negative height asks GDI for this character height in pixels.
    font.lfHeight = -TwipsToPixels(format.heightTwips, DpiOf(dc_));
    font.lfWeight = format.weight;
    font.lfItalic = format.italic ? 1 : 0;
    font.lfUnderline = format.underline ? 1 : 0;
    size_t length = std::min<size_t>(format.face.size(), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, format.face.data(), length * sizeof(WCHAR));
    Entry entry{format, CreateFontIndirectW(&font), {}};
    // If font creation fails, the stock GUI font is selected instead, and its metrics are cached
    // under this format.
    HGDIOBJ previous = SelectObject(dc_, entry.font ? static_cast<HGDIOBJ>(entry.font) : GetStockObject(DEFAULT_GUI_FONT));
    // Only the first selection's previous object is kept, because that is the font the DC had
    // before this cache touched it.
    if (!original_) original_ = previous;
    GetTextMetricsW(dc_, &entry.metrics);
    entries_.push_back(entry);
    // The reference stays valid only until a later Select appends, because entries_ may
    // reallocate.
    return entries_.back().metrics;
}

}  // namespace hostwin

/*
 * Lays out an attributed string into one text container and draws it with the raster core. Storage
 * retains its managers and a manager retains its container, and each side clears the other's back
 * pointer when the link ends; an edit, a new container size or new padding calls Invalidate. The
 * layout queries first call Layout, which rebuilds only while valid_ is false. It makes one glyph
 * per UTF-16 unit, then lines paragraph by paragraph (wrapped at ICU line breaks, clipped, or
 * truncated with an ellipsis) until the container's height is full. Drawing maps each line's
 * glyphs through the current context's CTM onto its raster surface.
 */
#include "host/mac/NSLayoutManager.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "host/mac/CFNumber.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/TextFaces.h"
#include "host/raster/Font.h"
#include "host/raster/Paint.h"
#include "host/raster/Surface.h"

namespace {

constexpr char32_t kTextEllipsis = U'\u2026';

bool TextIsParagraphEnd(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }
// Hanging units still advance the pen, but widthOf leaves them out at a line's end, so trailing
// spaces neither stop a line from fitting nor shift right or centred alignment.
bool TextHangs(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == 0x3000 || TextIsParagraphEnd(unit); }

// The raster face of a font: the display's fixed font in "fixed" mode, else its DejaVu face; the
// fixed font too when the face file cannot be read, so that text still lays out.
// Sizes beyond the raster core's largest face (4096 pixels) draw at that size.
std::shared_ptr<raster::Font> TextFaceOf(const NSFont& font) {
    if (auto face = hostmac::TextFace(&font)) return face;
    double size = font.pointSize();
    // A size that is NaN or infinite draws at 12 pixels; otherwise the size is rounded and held to
    // 1 to 4096, so 0.3 gives 1 and 5000 gives 4096. Weight 9 or more takes the bold fixed font.
    int em = std::isfinite(size) ? static_cast<int>(std::clamp(std::round(size), 1.0, 4096.0)) : 12;
    return raster::FixedFont(em, font.Weight() >= 9);
}

NSFont* TextDefaultFont() {
    // Text with no font attribute uses Helvetica at 12, or the system font at 12 when no face is
    // found for that name.
    NSFont* font = NSFont::fontWithName(CFSTR("Helvetica"), 12);
    return font ? font : NSFont::systemFontOfSize(12);
}

// The calling thread's line-break iterator, opened once: opening one builds ICU's rules, which costs
// far more than breaking a window's short texts, and a window lays out its texts again and again.
// Null when ICU cannot open one.
UBreakIterator* TextLineBreaker() {
    struct Breaker {
        UBreakIterator* iterator = nullptr;
        ~Breaker() {
            if (iterator) ubrk_close(iterator);
        }
    };
    // One iterator per thread, because an iterator keeps the text it was last given and cannot
    // serve two threads at once; it is closed when the thread ends.
    thread_local Breaker breaker;
    if (!breaker.iterator) {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        // On failure the slot stays null, so the next call tries to open an iterator again.
        if (U_SUCCESS(status)) breaker.iterator = opened;
        else if (opened) ubrk_close(opened);
    }
    return breaker.iterator;
}

// The places ICU's line-break rules allow a break in text[from, to), as indices of the text,
// ascending; `to` is always the last.
std::vector<size_t> TextBreaks(const std::u16string& text, size_t from, size_t to) {
    std::vector<size_t> breaks;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = TextLineBreaker();
    // The iterator sees only text[from, to), so the offsets it returns start at 0 and have `from`
    // added back. It reads the string in place, so the string must stay unchanged while the breaks
    // are collected.
    if (iterator) ubrk_setText(iterator, reinterpret_cast<const UChar*>(text.data() + from), static_cast<int32_t>(to - from), &status);
    if (iterator && U_SUCCESS(status)) {
        // Starting with ubrk_following(0) leaves position 0 out of the breaks. For "ab cd" the
        // result is 3 and 5.
        for (int32_t at = ubrk_following(iterator, 0); at != UBRK_DONE; at = ubrk_following(iterator, at))
            breaks.push_back(from + static_cast<size_t>(at));
    }
    // Without ICU the only break is `to`, so a line that is too wide is split between characters
    // by the wrapping loop.
    if (breaks.empty() || breaks.back() != to) breaks.push_back(to);
    return breaks;
}

}  // namespace

void NSTextContainer::setContainerSize(NSSize size) {
    // An unchanged size keeps the current layout.
    if (size.width == size_.width && size.height == size_.height) return;
    size_ = size;
    if (layoutManager_) layoutManager_->Invalidate();
}

void NSTextContainer::setLineFragmentPadding(CGFloat padding) {
    padding_ = padding;
    if (layoutManager_) layoutManager_->Invalidate();
}

NSTextStorage::~NSTextStorage() {
    for (NSLayoutManager* manager : managers_) {
        // The back pointer is cleared before the release so that a manager that lives on never
        // reaches freed storage.
        manager->storage_ = nullptr;
        manager->release();
    }
}

void NSTextStorage::addLayoutManager(NSLayoutManager* manager) {
    // Adding a manager twice does nothing. The retain comes before the removal from its former
    // storage, because removeLayoutManager releases it and could otherwise free it.
    if (!manager || std::find(managers_.begin(), managers_.end(), manager) != managers_.end()) return;
    manager->retain();
    if (manager->storage_) manager->storage_->removeLayoutManager(manager);
    managers_.push_back(manager);
    manager->storage_ = this;
    manager->Invalidate();
}

void NSTextStorage::removeLayoutManager(NSLayoutManager* manager) {
    auto it = std::find(managers_.begin(), managers_.end(), manager);
    if (it == managers_.end()) return;
    managers_.erase(it);
    manager->storage_ = nullptr;
    manager->Invalidate();
    manager->release();
}

void NSTextStorage::Edited(NSRange, NSInteger) {
    // Every edit invalidates the whole layout; the edited range and the change in length are not
    // used.
    for (NSLayoutManager* manager : managers_) manager->Invalidate();
}

NSLayoutManager::~NSLayoutManager() {
    ReleaseGlyphs();
    if (container_) {
        container_->layoutManager_ = nullptr;
        container_->release();
    }
}

void NSLayoutManager::ReleaseGlyphs() {
    for (Glyph& glyph : glyphs_)
        if (glyph.colour) glyph.colour->release();
    glyphs_.clear();
    lines_.clear();
    faces_.clear();
}

void NSLayoutManager::addTextContainer(NSTextContainer* container) {
    // A manager has one container, so adding another replaces the former one, which loses its back
    // pointer and its reference.
    if (!container || container == container_) return;
    container->retain();
    if (container_) {
        container_->layoutManager_ = nullptr;
        container_->release();
    }
    container_ = container;
    container->layoutManager_ = this;
    Invalidate();
}

// One glyph per UTF-16 unit, so glyph and character indices are the same numbers.
NSUInteger NSLayoutManager::numberOfGlyphs() const { return storage_ ? storage_->length() : 0; }

NSRange NSLayoutManager::glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange) const {
    NSRange clamped = NSIntersectionRange(range, NSMakeRange(0, numberOfGlyphs()));
    // An empty range keeps its location, clamped to the text's end: (20, 0) on 10 glyphs gives
    // (10, 0).
    if (range.length == 0) clamped = NSMakeRange(std::min(range.location, numberOfGlyphs()), 0);
    if (actualCharacterRange) *actualCharacterRange = clamped;
    return clamped;
}

void NSLayoutManager::Layout(NSTextContainer* container) {
    if (valid_ || container != container_) return;
    // valid_ is set before the early return, so a manager without storage or container stays laid
    // out (with no lines) until the next Invalidate.
    valid_ = true;
    ReleaseGlyphs();
    used_ = NSRect{};
    if (!storage_ || !container_) return;

    // The glyphs: one per unit, with the face, advance and colour of its character.
    const std::u16string& text = storage_->Units();
    // Faces are shared by NSFont pointer, so equal fonts at different addresses get separate face
    // entries.
    std::map<const NSFont*, int> faceOfFont;
    glyphs_.resize(text.size());
    for (NSUInteger i = 0; i < text.size();) {
        NSRange run;
        NSDictionary* attributes = storage_->attributesAtIndex(i, &run);
        auto* font = dynamic_cast<NSFont*>(attributes->objectForKey(NSFontAttributeName));
        if (!font) font = TextDefaultFont();
        auto known = faceOfFont.find(font);
        int face;
        if (known != faceOfFont.end()) {
            face = known->second;
        } else {
            face = static_cast<int>(faces_.size());
            faces_.push_back(TextFaceOf(*font));
            faceOfFont[font] = face;
        }
        auto* colour = dynamic_cast<NSColor*>(attributes->objectForKey(NSForegroundColorAttributeName));
        if (!colour) colour = NSColor::blackColor();
        auto* underline = dynamic_cast<NSNumber*>(attributes->objectForKey(NSUnderlineStyleAttributeName));
        bool underlined = underline && underline->intValue() != 0;
        for (NSUInteger end = NSMaxRange(run); i < end; ++i) {
            Glyph& glyph = glyphs_[i];
            char16_t unit = text[i];
            glyph.face = face;
            glyph.colour = colour;
            colour->retain();
            glyph.underline = underlined;
            glyph.hangs = TextHangs(unit);
            glyph.paragraphEnd = TextIsParagraphEnd(unit);
            // The low half of a surrogate pair gets no code point or advance here. The loops below
            // treat a zero code point as that half, so a line never ends between the two halves.
            if (unit >= 0xDC00 && unit < 0xE000 && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00) continue;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                glyph.codePoint = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            else
                glyph.codePoint = unit;
            // Paragraph ends and tabs take no width; tabs are not laid out to stops.
            if (!glyph.paragraphEnd && glyph.codePoint != u'\t')
                glyph.advance = faces_[face]->Glyph(glyph.codePoint).advance;
        }
    }

    // Prefix sums of the advances, so that a stretch's width costs nothing.
    std::vector<double> before(text.size() + 1, 0);
    // before[i] is the width of glyphs 0 to i-1, so any stretch's width is one subtraction.
    for (size_t i = 0; i < text.size(); ++i) before[i + 1] = before[i] + glyphs_[i].advance;
    auto widthOf = [&](size_t from, size_t to) {
        while (to > from && glyphs_[to - 1].hangs) --to;
        return before[to] - before[from];
    };

    NSSize size = container_->containerSize();
    double padding = container_->lineFragmentPadding();
    // The available width leaves the padding off both sides and is never negative.
    double available = std::max(0.0, static_cast<double>(size.width) - 2 * padding);
    double y = 0;
    double widest = 0, leftmost = 0;
    bool full = false;

    auto addLine = [&](size_t from, size_t to, size_t visibleEnd, double width, bool clipped, int ellipsisFace,
                       const NSParagraphStyle* style) {
        Line line;
        line.glyphs = NSMakeRange(from, to - from);
        line.visibleEnd = visibleEnd;
        line.clipped = clipped;
        line.ellipsisFace = ellipsisFace;
        if (ellipsisFace >= 0) line.ellipsisColour = glyphs_[visibleEnd > from ? visibleEnd - 1 : from].colour;
        for (size_t i = from; i < to; ++i) {
            const raster::FontMetrics& m = faces_[glyphs_[i].face]->Metrics();
            line.ascent = std::max(line.ascent, m.ascent);
            line.descent = std::max(line.descent, m.descent);
        }
        double height = line.ascent + line.descent;
        // A line that would pass the container's height ends the whole layout and is not added, so
        // later text gets no lines and no glyph range.
        if (y + height > size.height) {
            full = true;
            return;
        }
        NSTextAlignment alignment = style->alignment();
        if (alignment == NSNaturalTextAlignment)
            alignment = style->baseWritingDirection() == NSWritingDirectionRightToLeft ? NSRightTextAlignment : NSLeftTextAlignment;
        double x = padding;
        // Example: with 100 available and a 60-wide line, right alignment puts x at padding + 40
        // and centred alignment at padding + 20.
        if (alignment == NSRightTextAlignment) x += available - width;
        if (alignment == NSCenterTextAlignment) x += (available - width) / 2;
        line.x = x;
        line.width = width;
        line.fragment = NSMakeRect(0, y, size.width, height);
        // A character wider than the available width makes a negative offset, and leftmost then
        // moves the used rectangle left of zero.
        if (lines_.empty() || x - padding < leftmost) leftmost = x - padding;
        widest = std::max(widest, width + 2 * padding);
        lines_.push_back(line);
        y += height;
    };

    for (size_t start = 0; start < text.size() && !full;) {
        size_t end = start;  // the paragraph's content, then its end
        while (end < text.size() && !TextIsParagraphEnd(text[end])) ++end;
        size_t next = end < text.size() ? end + 1 : end;
        // CR LF counts as one paragraph end, and the last line of the paragraph takes in both
        // units.
        if (end < text.size() && text[end] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
        // The style at the paragraph's first unit governs the whole paragraph.
        auto* style = dynamic_cast<NSParagraphStyle*>(storage_->attributeAtIndex(NSParagraphStyleAttributeName, start, nullptr));
        if (!style) style = NSParagraphStyle::defaultParagraphStyle();
        NSLineBreakMode mode = style->lineBreakMode();

        if (mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping) {
            std::vector<size_t> breaks = TextBreaks(text, start, end);
            size_t lineStart = start;
            size_t b = 0;
            // An empty paragraph still gets a line, made of its end unit, with the height of that
            // unit's face.
            if (start == end) addLine(start, next, next, 0, false, -1, style);
            while (lineStart < end && !full) {
                // The farthest break whose line fits; a word too wide breaks between characters.
                size_t chosen = 0;
                while (b < breaks.size() && breaks[b] <= lineStart) ++b;
                // The farthest break that fits is taken. Because widthOf drops trailing spaces, a
                // break after a space fits whenever the word before it does.
                for (size_t k = b; k < breaks.size() && widthOf(lineStart, breaks[k]) <= available; ++k) chosen = breaks[k];
                // When no break fits, as many characters fit as can, but at least one, so the loop
                // always moves on. A low surrogate half is taken along with its high half.
                if (chosen == 0) {
                    chosen = lineStart + 1;
                    while (chosen < end && (glyphs_[chosen].codePoint == 0 || before[chosen + 1] - before[lineStart] <= available))
                        ++chosen;
                }
                // The paragraph's last line also takes the end unit, so the lines' glyph ranges
                // follow one another without gaps.
                size_t lineEnd = chosen == end ? next : chosen;
                addLine(lineStart, lineEnd, lineEnd, widthOf(lineStart, chosen), false, -1, style);
                lineStart = chosen;
            }
        } else {
            double natural = widthOf(start, end);
            // A clipped line keeps its whole glyph range, but its width is capped at the available
            // width, and drawing clips it to its fragment.
            if (natural <= available || mode == NSLineBreakByClipping) {
                addLine(start, next, next, std::min(natural, available), mode == NSLineBreakByClipping, -1, style);
            } else {
                // Truncated: the characters that fit before an ellipsis of the paragraph's face.
                int face = glyphs_[start].face;
                double ellipsis = faces_[face]->Glyph(kTextEllipsis).advance;
                size_t kept = start;
                while (kept < end && before[kept + 1] - before[start] + ellipsis <= available) ++kept;
                while (kept > start && glyphs_[kept].codePoint == 0) --kept;  // never half a pair
                addLine(start, next, kept, before[kept] - before[start] + ellipsis, true, face, style);
            }
        }
        start = next;
    }
    // The used rectangle spans from the leftmost line offset, as wide as the widest line plus
    // padding, and down to the last line's bottom.
    if (!lines_.empty()) used_ = NSMakeRect(leftmost, 0, widest, y);
}

NSRange NSLayoutManager::glyphRangeForTextContainer(NSTextContainer* container) {
    Layout(container);
    if (container != container_ || lines_.empty()) return NSRange{};
    // When the container fills, the range ends at the last laid-out line and not at the text's
    // end.
    return NSMakeRange(0, NSMaxRange(lines_.back().glyphs));
}

NSRect NSLayoutManager::usedRectForTextContainer(NSTextContainer* container) {
    Layout(container);
    return container == container_ ? used_ : NSRect{};
}

const NSLayoutManager::Line* NSLayoutManager::LineOf(NSUInteger glyphIndex) {
    Layout(container_);
    // Lines are in glyph order and contiguous, so the first line ending after the index holds it.
    // An index past the laid-out lines gives null.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), glyphIndex,
                               [](NSUInteger index, const Line& line) { return index < NSMaxRange(line.glyphs); });
    return it == lines_.end() ? nullptr : &*it;
}

NSRect NSLayoutManager::lineFragmentRectForGlyphAtIndex(NSUInteger glyphIndex, NSRange* effectiveGlyphRange) {
    const Line* line = LineOf(glyphIndex);
    if (!line) {
        NSUInteger count = numberOfGlyphs();
        // Past the laid-out lines the fragment is the zero rectangle, and the range runs from the
        // index to the text's end.
        if (effectiveGlyphRange) *effectiveGlyphRange = NSMakeRange(glyphIndex, count > glyphIndex ? count - glyphIndex : 0);
        return NSRect{};
    }
    if (effectiveGlyphRange) *effectiveGlyphRange = line->glyphs;
    return line->fragment;
}

NSRect NSLayoutManager::lineFragmentUsedRectForGlyphAtIndex(NSUInteger glyphIndex, NSRange* effectiveGlyphRange) {
    NSRect fragment = lineFragmentRectForGlyphAtIndex(glyphIndex, effectiveGlyphRange);
    const Line* line = LineOf(glyphIndex);
    if (!line) return fragment;
    CGFloat padding = container_->lineFragmentPadding();
    // The line's drawn span is widened by the padding on each side, so it lines up with the used
    // rectangle.
    return NSMakeRect(line->x - padding, fragment.origin.y, line->width + 2 * padding, fragment.size.height);
}

NSUInteger NSLayoutManager::glyphIndexForPoint(NSPoint point, NSTextContainer* container, CGFloat* fraction) {
    Layout(container);
    if (fraction) *fraction = 0;
    if (container != container_ || lines_.empty()) return 0;
    // A point below every line lands on the last line; otherwise the first line whose bottom lies
    // below the point is used.
    const Line* line = &lines_.back();
    for (const Line& candidate : lines_)
        if (point.y < NSMaxY(candidate.fragment)) {
            line = &candidate;
            break;
        }
    NSUInteger first = line->glyphs.location;
    NSUInteger last = std::max(first, line->visibleEnd > first ? line->visibleEnd - 1 : first);
    while (last > first && glyphs_[last].paragraphEnd) --last;
    double x = line->x;
    if (point.x < x) return first;
    for (NSUInteger i = first; i <= last; ++i) {
        double advance = glyphs_[i].advance;
        if (point.x < x + advance) {
            // Example: a glyph with advance 10 hit 4 points past its left edge gives the fraction
            // 0.4.
            if (fraction) *fraction = advance > 0 ? (point.x - x) / advance : 0;
            return i;
        }
        x += advance;
    }
    if (fraction) *fraction = 1;
    return last;
}

std::vector<NSRect> NSLayoutManager::rectArrayForCharacterRange(NSRange charRange, NSRange, NSTextContainer* container) {
    Layout(container);
    std::vector<NSRect> rects;
    if (container != container_ || charRange.length == 0) return rects;
    for (const Line& line : lines_) {
        // Only the visible part of a line counts, so truncated characters give no rectangle.
        NSRange shown = NSIntersectionRange(charRange, NSMakeRange(line.glyphs.location, line.visibleEnd - line.glyphs.location));
        if (shown.length == 0) continue;
        double x = line.x;
        for (NSUInteger i = line.glyphs.location; i < shown.location; ++i) x += glyphs_[i].advance;
        double width = 0;
        for (NSUInteger i = shown.location; i < NSMaxRange(shown); ++i) width += glyphs_[i].advance;
        rects.push_back(NSMakeRect(x, line.fragment.origin.y, width, line.fragment.size.height));
    }
    return rects;
}

NSRect NSLayoutManager::boundingRectForGlyphRange(NSRange glyphRange, NSTextContainer* container) {
    NSRect bounds{};
    bool any = false;
    // Glyph and character ranges are the same numbers here. Rectangles of zero width, such as
    // those of newlines, are skipped by NSUnionRect after the first one.
    for (const NSRect& r : rectArrayForCharacterRange(glyphRange, NSRange{}, container)) {
        bounds = any ? NSUnionRect(bounds, r) : r;
        any = true;
    }
    return bounds;
}

namespace {

// Device pixels (rows from the top of the surface) of a user-space point under the CTM.
struct TextDevice {
    CGAffineTransform ctm;
    int height;
    double X(double x, double y) const { return CGPointApplyAffineTransform(NSMakePoint(x, y), ctm).x; }
    // Device y grows upward from the surface's bottom, and rows grow downward from its top.
    double Row(double x, double y) const { return height - CGPointApplyAffineTransform(NSMakePoint(x, y), ctm).y; }
    // Whole pixels, kept far inside int so that a pen moving on from them cannot overflow.
    static int Pixel(double v) { return static_cast<int>(std::clamp(std::round(v), -1e6, 1e6)); }
    raster::Rect RectOf(NSRect r) const {
        double x0 = X(r.origin.x, r.origin.y), x1 = X(NSMaxX(r), NSMaxY(r));
        double y0 = Row(r.origin.x, r.origin.y), y1 = Row(NSMaxX(r), NSMaxY(r));
        // Taking the min and max keeps the rectangle ordered under a flipped or mirrored CTM.
        return raster::Rect{Pixel(std::min(x0, x1)), Pixel(std::min(y0, y1)), Pixel(std::max(x0, x1)), Pixel(std::max(y0, y1))};
    }
};

raster::Pixel TextPixel(const NSColor* colour) {
    // The pixel is opaque; the colour's alpha only decides whether the glyph is drawn at all. A
    // component of 0.5 gives lround(127.5) = 128.
    auto byte = [](CGFloat v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return raster::MakePixel(255, byte(colour->redComponent()), byte(colour->greenComponent()), byte(colour->blueComponent()));
}

}  // namespace

void NSLayoutManager::drawGlyphsForGlyphRange(NSRange glyphRange, NSPoint origin) {
    Layout(container_);
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    CGContextRef port = context ? context->graphicsPort() : nullptr;
    std::shared_ptr<raster::Surface> surface = hostmac::ContextSurface(port);
    // Without a current context, or a context with no raster surface, nothing is drawn.
    if (!surface) return;
    TextDevice device{CGContextGetCTM(port), surface->height()};
    // Drawing is held to the context's clip box in device pixels, within the surface.
    raster::Rect clipRect = device.RectOf(CGContextGetClipBoundingBox(port)).Intersect(surface->Bounds());

    for (const Line& line : lines_) {
        NSRange drawn = NSIntersectionRange(glyphRange, NSMakeRange(line.glyphs.location, line.visibleEnd - line.glyphs.location));
        // The ellipsis belongs to the index visibleEnd, so it is drawn when that index is in the
        // range, even when no visible glyph is.
        bool ellipsis = line.ellipsisFace >= 0 && NSLocationInRange(line.visibleEnd, glyphRange);
        if (drawn.length == 0 && !ellipsis) continue;
        raster::Rect lineClip = clipRect;
        if (line.clipped) {
            NSRect fragment = NSOffsetRect(line.fragment, origin.x, origin.y);
            lineClip = lineClip.Intersect(device.RectOf(fragment));
        }
        raster::Region clip(lineClip);
        // Lines stack with growing y, so the baseline lies the line's ascent below its top in
        // flipped coordinates.
        double baselineY = origin.y + line.fragment.origin.y + line.ascent;
        double x = origin.x + line.x;
        for (NSUInteger i = line.glyphs.location; i < drawn.location; ++i) x += glyphs_[i].advance;
        auto drawGlyph = [&](raster::Font& face, char32_t codePoint, NSColor* colour, double at) {
            if (colour->alphaComponent() <= 0) return;
            int px = TextDevice::Pixel(device.X(at, baselineY));
            int row = TextDevice::Pixel(device.Row(at, baselineY));
            std::u32string one(1, codePoint);
            raster::DrawGlyphRun(*surface, clip, face, px, row, one, nullptr, TextPixel(colour), raster::MaskMode::Over);
        };
        for (NSUInteger i = drawn.location; i < NSMaxRange(drawn); ++i) {
            const Glyph& glyph = glyphs_[i];
            raster::Font& face = *faces_[glyph.face];
            // Control units, DEL, paragraph ends and low surrogate halves draw nothing but still
            // move the pen by their advance.
            if (glyph.codePoint >= 0x20 && glyph.codePoint != 0x7F && !glyph.paragraphEnd)
                drawGlyph(face, glyph.codePoint, glyph.colour, x);
            if (glyph.underline && glyph.advance > 0 && glyph.colour->alphaComponent() > 0) {
                const raster::FontMetrics& m = face.Metrics();
                int left = TextDevice::Pixel(device.X(x, baselineY));
                int right = TextDevice::Pixel(device.X(x + glyph.advance, baselineY));
                // The underline sits underlineOffset rows below the baseline and is at least one
                // pixel thick.
                int row = TextDevice::Pixel(device.Row(x, baselineY)) + m.underlineOffset;
                raster::Fill(*surface, clip, raster::Rect{std::min(left, right), row, std::max(left, right), row + std::max(1, m.underlineThickness)},
                             TextPixel(glyph.colour));
            }
            x += glyph.advance;
        }
        if (ellipsis) {
            // The ellipsis is drawn right after the last visible glyph, in the colour chosen when
            // the line was made.
            double at = origin.x + line.x;
            for (NSUInteger i = line.glyphs.location; i < line.visibleEnd; ++i) at += glyphs_[i].advance;
            drawGlyph(*faces_[line.ellipsisFace], kTextEllipsis, line.ellipsisColour, at);
        }
    }
}

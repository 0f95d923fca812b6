#pragma once
// The text system's layout: a text storage (an attributed string that tells its layout managers
// of each change), a layout manager that breaks the storage's text into line fragments inside one
// text container, and draws them into the current graphics context.
// Kept from the platform: one glyph per UTF-16 unit (the second unit of a surrogate pair is a glyph
// without width), glyph index = character index; the glyphs' advances, ascents and descents are
// those of host/raster's faces of each character's NSFont (the display's fixed font in "fixed"
// font mode; Helvetica 12 where no font is given; sizes held to 1..4096 pixels, and the fixed font
// where a face cannot be read); a line is as high as the tallest font on it
// (ascent + descent, no leading) and the next line starts below it. Paragraphs end after a line
// feed, carriage return, U+2028 or U+2029, which belong to the line they end. Under word wrapping
// (and character wrapping) lines break where ICU's line-break rules allow, the spaces at a break
// hang past the line's end, and a word wider than the container breaks between characters; under
// clipping and truncation a paragraph is one line, and truncation at the tail (also at the head and
// in the middle, which are not kept apart) shows as many characters as fit with "…" after them.
// Lines are laid out from the container's top while they fit its height: later glyphs stay outside
// the container (not drawn, no rectangles). The paragraph style's alignment places each line in the
// container's width less twice the line-fragment padding (natural alignment is right alignment
// under a right-to-left base writing direction); justified text is left aligned. The used rectangle
// spans the widest line (trailing spaces excluded) and all lines. Drawing fills each glyph's
// coverage in its foreground colour (black by default) at whole pixels, a single underline one
// thickness below the baseline by the face's underline offset, each line clipped to its fragment
// under clipping, and within the context's clip rectangle.
// Not kept: shaping, kerning, bidirectional reordering (right-to-left text is laid out in logical
// order, only aligned), hyphenation, several containers or layout managers drawing one storage's
// glyphs in turn, the extra line fragment after a final line break, temporary attributes, selection
// and insertion-point drawing, colour alpha below 1 and the context's global alpha, clip shapes
// other than rectangles, transforms other than translations and flips.
#include "host/mac/types.h"

#include <memory>
#include <vector>

#include "host/mac/CGContext.h"
#include "host/mac/NSAttributedString.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"

namespace raster {
class Font;
}

class NSLayoutManager;

class NSTextContainer : public NSObject {
public:
    // [[NSTextContainer alloc] initWithContainerSize:]: one reference, the caller's.
    explicit NSTextContainer(NSSize size) : size_(size) {}
    NSSize containerSize() const { return size_; }
    void setContainerSize(NSSize size);
    CGFloat lineFragmentPadding() const { return padding_; }  // 5 at creation
    void setLineFragmentPadding(CGFloat padding);
    NSLayoutManager* layoutManager() const { return layoutManager_; }

private:
    friend class NSLayoutManager;
    NSSize size_;
    CGFloat padding_ = 5;
    NSLayoutManager* layoutManager_ = nullptr;  // not retained: it retains the container
};

class NSTextStorage : public NSMutableAttributedString {
public:
    // [[NSTextStorage alloc] init...]: one reference, the caller's.
    explicit NSTextStorage(const NSString* text = nullptr, const NSDictionary* attributes = nullptr)
        : NSMutableAttributedString(text, attributes) {}
    // Retains the layout manager and makes this its storage.
    void addLayoutManager(NSLayoutManager* manager);
    void removeLayoutManager(NSLayoutManager* manager);

protected:
    ~NSTextStorage() override;
    void Edited(NSRange range, NSInteger delta) override;

private:
    std::vector<NSLayoutManager*> managers_;  // retained
};

class NSLayoutManager : public NSObject {
public:
    // [[NSLayoutManager alloc] init]: one reference, the caller's.
    NSLayoutManager() = default;

    NSTextStorage* textStorage() const { return storage_; }
    // Retains the container (only one is laid out).
    void addTextContainer(NSTextContainer* container);
    NSTextContainer* textContainer() const { return container_; }

    NSUInteger numberOfGlyphs() const;
    NSUInteger characterIndexForGlyphAtIndex(NSUInteger glyphIndex) const { return glyphIndex; }
    NSUInteger glyphIndexForCharacterAtIndex(NSUInteger charIndex) const { return charIndex; }
    NSRange glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange) const;
    void ensureLayoutForTextContainer(NSTextContainer* container) { Layout(container); }
    // The glyphs laid out inside the container.
    NSRange glyphRangeForTextContainer(NSTextContainer* container);
    NSRect usedRectForTextContainer(NSTextContainer* container);
    // The line fragment of a glyph (the container's width, the line's height) and the glyphs of
    // that line; a glyph outside the container answers a zero rectangle and the glyphs from it to
    // the end.
    NSRect lineFragmentRectForGlyphAtIndex(NSUInteger glyphIndex, NSRange* effectiveGlyphRange);
    NSRect lineFragmentUsedRectForGlyphAtIndex(NSUInteger glyphIndex, NSRange* effectiveGlyphRange);
    // The glyph under a point of the container (the nearest line, then the glyph whose box holds
    // x, the first or last of the line beyond its ends); 0 with no glyphs laid out.
    NSUInteger glyphIndexForPoint(NSPoint point, NSTextContainer* container, CGFloat* fraction = nullptr);
    // The rectangles a character range covers, one per line, in container coordinates.
    std::vector<NSRect> rectArrayForCharacterRange(NSRange charRange, NSRange selectedCharRange, NSTextContainer* container);
    NSRect boundingRectForGlyphRange(NSRange glyphRange, NSTextContainer* container);
    // Draws the laid-out glyphs of the range with the container's origin at the point, in the
    // current graphics context's user space.
    void drawGlyphsForGlyphRange(NSRange glyphRange, NSPoint origin);

    // The storage calls this after each change.
    void Invalidate() { valid_ = false; }

protected:
    ~NSLayoutManager() override;

private:
    friend class NSTextStorage;
    friend class NSTextContainer;
    struct Glyph {
        char32_t codePoint = 0;  // 0 for the second unit of a surrogate pair
        int face = 0;            // index into faces_
        int advance = 0;
        NSColor* colour = nullptr;  // retained
        bool underline = false;
        bool hangs = false;       // a space or paragraph end, not counted at a line's end
        bool paragraphEnd = false;
    };
    struct Line {
        NSRange glyphs{};
        NSUInteger visibleEnd = 0;  // glyphs from here on are not shown (truncation)
        NSRect fragment{};          // the container's width, the line's height
        CGFloat x = 0;              // where the first glyph starts
        CGFloat width = 0;          // of the shown glyphs, hanging ones excluded, with the ellipsis
        int ascent = 0, descent = 0;
        bool clipped = false;       // drawn inside its fragment only
        int ellipsisFace = -1;      // the face of the "…" that ends a truncated line, or -1
        NSColor* ellipsisColour = nullptr;  // not retained: a glyph's
    };
    void Layout(NSTextContainer* container);
    // The laid-out line holding the glyph, or null.
    const Line* LineOf(NSUInteger glyphIndex);

    NSTextStorage* storage_ = nullptr;    // not retained: it retains the manager
    NSTextContainer* container_ = nullptr;  // retained
    bool valid_ = false;
    void ReleaseGlyphs();
    std::vector<std::shared_ptr<raster::Font>> faces_;
    std::vector<Glyph> glyphs_;  // every glyph of the storage
    std::vector<Line> lines_;    // the lines inside the container
    NSRect used_{};
};

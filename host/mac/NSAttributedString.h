#pragma once
// Attributed strings of the text system: UTF-16 text with a dictionary of attributes on each
// character.
// Kept from the platform: the attribute names of the font (NSFont), the foreground colour
// (NSColor), the paragraph style, the underline style (an NSNumber, 0 none, 1 single) and the link
// (any object); attributesAtIndex:effectiveRange: answers the dictionary of a character and the
// longest run around it with the same dictionary; setting attributes over a range replaces them
// there, adding one merges it into each run; replacing characters gives the new ones the
// attributes of the first character replaced (or of the one before an insertion); an index beyond
// the text raises NSRangeException; lineBreakBeforeIndex:withinRange: answers where ICU's
// line-break rules (as the layout manager breaks lines) allow a break at or before the index, the
// range giving the text around it. Paragraph styles: NSParagraphStyle.h.
// Not kept: other attributes (kerning, shadows, attachments...), fixing attributes, RTF, archiving.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"
#include "host/mac/NSParagraphStyle.h"
#include "host/mac/NSRange.h"


extern const CFStringRef NSFontAttributeName;
extern const CFStringRef NSForegroundColorAttributeName;
extern const CFStringRef NSParagraphStyleAttributeName;
extern const CFStringRef NSUnderlineStyleAttributeName;
extern const CFStringRef NSLinkAttributeName;

enum NSUnderlineStyle : NSInteger { NSUnderlineStyleNone = 0, NSUnderlineStyleSingle = 1 };

class NSAttributedString : public NSObject {
public:
    // [[NSAttributedString alloc] initWithString:attributes:]: one reference, the caller's. Nil
    // attributes are none.
    NSAttributedString(const NSString* text, const NSDictionary* attributes);
    // Autoreleased.
    static NSAttributedString* Make(const NSString* text, const NSDictionary* attributes);

    NSString* string() const;  // autoreleased
    NSUInteger length() const { return static_cast<NSUInteger>(text_.size()); }
    // The attributes of the character at the index (an empty dictionary where none were given),
    // and in `range` (when not null) the run of characters that share them.
    NSDictionary* attributesAtIndex(NSUInteger index, NSRange* range) const;
    // One attribute of the character, or nil.
    id attributeAtIndex(const NSObject* name, NSUInteger index, NSRange* range) const;

    // The index at which a line should begin when the character at `location` does not fit on the
    // line that begins at range.location: the last break opportunity after range.location and at or
    // before `location`, judged within the characters of `range`; NSNotFound when there is none.
    NSUInteger lineBreakBeforeIndex(NSUInteger location, NSRange range) const;

    const std::u16string& Units() const { return text_; }
    bool isEqual(const NSObject* other) const override;

protected:
    ~NSAttributedString() override;
    // A run: its characters share one dictionary (retained).
    struct Run {
        NSUInteger length;
        NSDictionary* attributes;
    };
    void CheckRange(NSRange range, const char* what) const;
    // Splits the runs so that one starts at the index; answers that run's position.
    size_t SplitAt(NSUInteger index);
    // Joins neighbouring runs whose dictionaries are equal and drops empty ones.
    void Coalesce();
    // The run holding the index, and where it starts.
    size_t RunAt(NSUInteger index, NSUInteger* start) const;

    std::u16string text_;
    std::vector<Run> runs_;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    NSMutableAttributedString(const NSString* text, const NSDictionary* attributes) : NSAttributedString(text, attributes) {}

    void replaceCharactersInRange(NSRange range, const NSString* text);
    void setAttributes(const NSDictionary* attributes, NSRange range);
    void addAttribute(const NSObject* name, const NSObject* value, NSRange range);
    void removeAttribute(const NSObject* name, NSRange range);
    void setAttributedString(const NSAttributedString* other);
    void appendAttributedString(const NSAttributedString* other);

protected:
    // Called after every change: the characters of `range` (before the change) became `delta`
    // longer or shorter.
    virtual void Edited(NSRange range, NSInteger delta) {
        (void)range;
        (void)delta;
    }
};

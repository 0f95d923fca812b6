#pragma once
// Paragraph styles of the text system: alignment, base writing direction and line-break mode.
// Kept from the platform: immutable values (the mutable kind is copied into attributes); the
// default one has natural alignment, natural writing direction and word wrapping; a language's
// default writing direction.
// Not kept: tab stops, indents, line and paragraph spacing, hyphenation.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

enum NSTextAlignment : NSUInteger {
    NSLeftTextAlignment = 0,
    NSRightTextAlignment = 1,
    NSCenterTextAlignment = 2,
    NSJustifiedTextAlignment = 3,
    NSNaturalTextAlignment = 4,
};

enum NSWritingDirection : NSInteger {
    NSWritingDirectionNatural = -1,
    NSWritingDirectionLeftToRight = 0,
    NSWritingDirectionRightToLeft = 1,
};

enum NSLineBreakMode : NSUInteger {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

class NSParagraphStyle : public NSObject {
public:
    // The writing direction of a language's script (CFLocale.cpp): right to left for Arabic,
    // Hebrew and the like, natural for nil.
    static NSWritingDirection defaultWritingDirectionForLanguage(const NSString* language);
    // The shared default style (a constant).
    static NSParagraphStyle* defaultParagraphStyle();
    NSTextAlignment alignment() const { return alignment_; }
    NSWritingDirection baseWritingDirection() const { return direction_; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    // A mutable copy (one reference, the caller's).
    class NSMutableParagraphStyle* mutableCopy() const;
    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;

protected:
    NSParagraphStyle() = default;
    NSTextAlignment alignment_ = NSNaturalTextAlignment;
    NSWritingDirection direction_ = NSWritingDirectionNatural;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByWordWrapping;
};

class NSMutableParagraphStyle : public NSParagraphStyle {
public:
    // [[NSMutableParagraphStyle alloc] init]: one reference, the caller's.
    NSMutableParagraphStyle() = default;
    void setAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    void setBaseWritingDirection(NSWritingDirection direction) { direction_ = direction; }
    void setLineBreakMode(NSLineBreakMode mode) { lineBreakMode_ = mode; }
};

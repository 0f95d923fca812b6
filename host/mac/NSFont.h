#pragma once
// NSFont and NSFontManager: fonts by family, size, weight and italic trait, over the DejaVu faces
// of the machine (host/raster, FreeType), as the Windows stand-in maps its faces.
// Kept from the platform: fontWithName:size: answers nil for a name the machine has no face for
// and otherwise a font of that family (every Mac family maps to DejaVu Sans, Serif or Sans Mono by
// kind: serif, monospaced or the rest); systemFontOfSize: and boldSystemFontOfSize: the system
// family ("Lucida Grande", drawn in DejaVu Sans), systemFontSize 13; a size of 0 or less is the
// system size; fonts are immutable values (autoreleased), equal when their face and size are.
// NSFontManager (sharedFontManager) answers a font's weight on the 1-14 scale (DejaVu Sans has
// extra-light 3, book 5 and bold 9; Serif and Sans Mono book and bold), converts a font one weight
// up or down to the family's next face (the font itself at either end), and gives or takes the
// italic trait. Metrics (ascender, descender, leading, x-height of the face at the point size,
// in points) come from FreeType.
// Not kept: other traits (condensed, expanded, small caps), font collections and panels,
// substitution of missing glyphs, the real Lucida Grande outlines.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"
#include "host/mac/NSValue.h"

enum NSFontTraitMask : NSUInteger {
    NSItalicFontMask = 0x00000001,
    NSBoldFontMask = 0x00000002,
    NSUnitalicFontMask = 0x01000000,
};

class NSFont : public NSObject {
public:
    static NSFont* fontWithName(const NSString* name, CGFloat size);
    static NSFont* systemFontOfSize(CGFloat size);
    static NSFont* boldSystemFontOfSize(CGFloat size);
    static CGFloat systemFontSize() { return 13; }

    // The face's own name ("DejaVuSans-Bold"), and the family the font was asked by.
    NSString* fontName() const;
    NSString* familyName() const;
    CGFloat pointSize() const { return size_; }
    CGFloat ascender() const;
    CGFloat descender() const;  // negative: below the baseline
    CGFloat leading() const { return 0; }

    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;

    enum class Kind { Sans, Serif, Mono };
    Kind FaceKind() const { return kind_; }
    int Weight() const { return weight_; }
    bool Italic() const { return italic_; }
    // The face file of the font, in the machine's font folder.
    std::string FaceFile() const;
    static NSFont* Make(std::string family, Kind kind, int weight, bool italic, CGFloat size);

private:
    NSFont(std::string family, Kind kind, int weight, bool italic, CGFloat size)
        : family_(std::move(family)), kind_(kind), weight_(weight), italic_(italic), size_(size) {}
    std::string family_;
    Kind kind_;
    int weight_;
    bool italic_;
    CGFloat size_;
};

class NSFontManager : public NSObject {
public:
    static NSFontManager* sharedFontManager();
    int weightOfFont(const NSFont* font) const;
    NSUInteger traitsOfFont(const NSFont* font) const;
    // The family's next face one weight step up (or down); the font itself when there is none.
    NSFont* convertWeight(bool upFlag, NSFont* font) const;
    // NSItalicFontMask gives the italic face, NSUnitalicFontMask takes it away, NSBoldFontMask gives
    // the bold one; the font itself for other traits.
    NSFont* convertFont(NSFont* font, NSUInteger trait) const;

private:
    NSFontManager() { MakeConstant(); }
};

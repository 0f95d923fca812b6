#pragma once
// CFCharacterSet, toll-free bridged with NSCharacterSet: the predefined sets by which callers
// classify characters, and sets of the characters of a string.
// Kept from the platform: the predefined sets follow the Unicode general categories (ICU's
// character data): letters L* and marks M*; decimal digits Nd; punctuation P*; symbols S*;
// control Cc and Cf; whitespace Zs and TAB; whitespace and newline adds Zl, Zp, LF to CR and NEL;
// illegal the unassigned code points; a predefined set is a constant (never freed); membership is
// asked per UTF-16 unit.
// Not kept: mutable sets, inverted sets, bitmaps, members outside the basic multilingual plane.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"

class NSCharacterSet : public NSObject {
public:
    CFTypeID TypeId() const override { return 25; }
    bool characterIsMember(UniChar c) const;

    // The sets made here: one of the predefined kinds, or the characters of a string.
    enum class Kind { Control, Whitespace, WhitespaceAndNewline, DecimalDigit, Letter, Punctuation, Symbol, Illegal,
                      Characters };
    static NSCharacterSet* Make(Kind kind, std::u16string characters = {});
    // A set that retain and release do not count (the predefined ones).
    static const NSCharacterSet* MakeConstantSet(Kind kind);

private:
    NSCharacterSet(Kind kind, std::u16string characters) : kind_(kind), characters_(std::move(characters)) {}
    Kind kind_;
    std::u16string characters_;
};

using CFCharacterSetRef = const NSCharacterSet*;
using CFCharacterSetPredefinedSet = CFIndex;
enum : CFCharacterSetPredefinedSet {
    kCFCharacterSetControl = 1,
    kCFCharacterSetWhitespace = 2,
    kCFCharacterSetWhitespaceAndNewline = 3,
    kCFCharacterSetDecimalDigit = 4,
    kCFCharacterSetLetter = 5,
    kCFCharacterSetPunctuation = 11,
    kCFCharacterSetSymbol = 14,
    kCFCharacterSetIllegal = 12,
};

// A constant set; NULL for a kind not kept.
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet set);
// A new set (one reference) of the string's characters.
CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef allocator, CFStringRef string);
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c);
CFTypeID CFCharacterSetGetTypeID();

/*
 * Character sets are NSCharacterSet objects tagged with a kind. Membership of a UTF-16 unit comes
 * from its ICU general category for the predefined kinds, or from a search of the stored units for
 * the Characters kind. Predefined sets are made lazily, one per selector, under a mutex and shared
 * for the life of the process. A set made from a string is a new object on every call.
 */
#include "host/mac/CFCharacterSet.h"

#include <unicode/uchar.h>

#include <map>
#include <mutex>

bool NSCharacterSet::characterIsMember(UniChar c) const {
    // The category is taken for one code unit, so a surrogate half is judged alone and belongs to
    // none of the category-based kinds.
    int8_t category = static_cast<int8_t>(u_charType(c));
    switch (kind_) {
        case Kind::Control: return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
        // Only space separators and tab: U+0020 and U+00A0 are members, a line feed is not.
        case Kind::Whitespace: return category == U_SPACE_SEPARATOR || c == u'\t';
        case Kind::WhitespaceAndNewline:
            return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR ||
                   (c >= 0x09 && c <= 0x0D) || c == 0x85;
        case Kind::DecimalDigit: return category == U_DECIMAL_DIGIT_NUMBER;
        case Kind::Letter:
            // This relies on ICU's category order. The letters Lu to Lo are contiguous, and the
            // range Mn to Mc also takes in the enclosing marks (Me) between them.
            return (category >= U_UPPERCASE_LETTER && category <= U_OTHER_LETTER) ||
                   (category >= U_NON_SPACING_MARK && category <= U_COMBINING_SPACING_MARK);
        case Kind::Punctuation:
            return category == U_DASH_PUNCTUATION || category == U_START_PUNCTUATION || category == U_END_PUNCTUATION ||
                   category == U_CONNECTOR_PUNCTUATION || category == U_OTHER_PUNCTUATION ||
                   category == U_INITIAL_PUNCTUATION || category == U_FINAL_PUNCTUATION;
        case Kind::Symbol:
            return category == U_MATH_SYMBOL || category == U_CURRENCY_SYMBOL || category == U_MODIFIER_SYMBOL ||
                   category == U_OTHER_SYMBOL;
        // Only code units with no assigned category.
        case Kind::Illegal: return category == U_UNASSIGNED;
        case Kind::Characters: return characters_.find(c) != std::u16string::npos;
    }
    // Reached only for a kind outside the switch.
    return false;
}

NSCharacterSet* NSCharacterSet::Make(Kind kind, std::u16string characters) {
    return new NSCharacterSet(kind, std::move(characters));
}

const NSCharacterSet* NSCharacterSet::MakeConstantSet(Kind kind) {
    auto* set = new NSCharacterSet(kind, {});
    set->MakeConstant();
    return set;
}

CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet set) {
    // The mutex serializes lookup and insertion, so two threads that ask for the same selector get
    // the same object.
    static std::mutex mutex;
    // Constants live as long as the process: the table is never destroyed.
    static auto* sets = new std::map<CFCharacterSetPredefinedSet, const NSCharacterSet*>;
    static const std::map<CFCharacterSetPredefinedSet, NSCharacterSet::Kind> kinds = {
        {kCFCharacterSetControl, NSCharacterSet::Kind::Control},
        {kCFCharacterSetWhitespace, NSCharacterSet::Kind::Whitespace},
        {kCFCharacterSetWhitespaceAndNewline, NSCharacterSet::Kind::WhitespaceAndNewline},
        {kCFCharacterSetDecimalDigit, NSCharacterSet::Kind::DecimalDigit},
        {kCFCharacterSetLetter, NSCharacterSet::Kind::Letter},
        {kCFCharacterSetPunctuation, NSCharacterSet::Kind::Punctuation},
        {kCFCharacterSetSymbol, NSCharacterSet::Kind::Symbol},
        {kCFCharacterSetIllegal, NSCharacterSet::Kind::Illegal},
    };
    auto kind = kinds.find(set);
    // An unknown selector gives nullptr, decided before the lock is taken.
    if (kind == kinds.end()) return nullptr;
    std::lock_guard lock(mutex);
    // The first request inserts a null slot, which is filled once; later requests return the same
    // pointer.
    const NSCharacterSet*& made = (*sets)[set];
    if (!made) made = NSCharacterSet::MakeConstantSet(kind->second);
    return made;
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef, CFStringRef string) {
    // A null string gives a set whose Characters are empty, so it matches nothing.
    return NSCharacterSet::Make(NSCharacterSet::Kind::Characters, string ? string->Units() : std::u16string());
}

// A null set answers false instead of crashing, unlike the base functions.
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c) { return set && set->characterIsMember(c); }

CFTypeID CFCharacterSetGetTypeID() { return 25; }

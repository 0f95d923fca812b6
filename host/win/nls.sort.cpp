// CompareStringW of the Windows stand-in: a word sort in levels, over the locale table.
#include "host/win/nls.h"

#include <vector>

#include "host/sim/Machine.h"
#include "host/win/nls.chars.h"
#include "host/win/nls.table.h"

namespace {

using hostwin::nls::LocaleRow;

// Primary weights: symbols sort before digits, digits before letters; Latin letters by their
// alphabet position (with room after each for the locale's own letters), other letters by code point.
constexpr uint32_t kSymbolGroup = 0x01000000;
// The group sits in the top byte, so every digit weight exceeds every symbol weight whatever the
// low bits hold. A symbol's low bits are its code unit, and a digit's low bits are its value.
constexpr uint32_t kDigitGroup = 0x02000000;
// Latin letters weigh (alphabet position << 8) | slot, which stays below 0x10000. Other letters
// weigh 0x10000 + code point, so every non-Latin letter sorts after every Latin letter. Even
// 0x10FFFF stays below the group byte.
constexpr uint32_t kLetterGroup = 0x03000000;

// Pseudo-marks for letters that differ from their base letter by more than a combining mark.
constexpr uint32_t kStroke = 0x71, kEth = 0x72, kDotless = 0x73, kLongS = 0x74, kMiddleDot = 0x75, kEng = 0x76;
// Real combining marks U+0300..U+036F map to 1..0x70, so the pseudo-marks 0x71..0x76 and this
// value never collide with them. Every mark outside that block weighs this same value, so two
// different Hebrew points tie at the accent level.
constexpr uint32_t kOtherMark = 0x7F;

enum class Kind { Ignorable, Mark, WordPunctuation, Symbol, Digit, Letter };

constexpr bool In(uint32_t c, uint32_t first, uint32_t last) { return c >= first && c <= last; }

// Finds the value of a digit from the ASCII, Arabic-Indic, Extended Arabic-Indic, Devanagari and
// fullwidth runs, so U+0663 gives 3 and ties with '3' at every level.
int DigitValue(uint32_t c) {
    for (uint32_t zero : {0x0030u, 0x0660u, 0x06F0u, 0x0966u, 0xFF10u})
        if (In(c, zero, zero + 9)) return static_cast<int>(c - zero);
    return -1;
}

// The order of the tests matters: ignorables and marks are caught before the ranges below. Tab
// through carriage return are not ignorable and become symbols through the ASCII test. Latin-1
// below 0xC0 is symbolic except ª, µ and º, and × and ÷ are symbols. Anything not listed counts as
// a letter.
Kind Classify(uint32_t c) {
    if (c < 0x20 && !In(c, 0x09, 0x0D)) return Kind::Ignorable;
    if (In(c, 0x7F, 0x9F) || c == 0xAD || In(c, 0x200B, 0x200F) || In(c, 0x2060, 0x2064) || c == 0xFEFF)
        return Kind::Ignorable;
    if (In(c, 0x0300, 0x036F) || In(c, 0x0483, 0x0489) || In(c, 0x0591, 0x05BD) || c == 0x05BF ||
        In(c, 0x05C1, 0x05C2) || In(c, 0x05C4, 0x05C5) || c == 0x05C7 || In(c, 0x0610, 0x061A) ||
        In(c, 0x064B, 0x065F) || c == 0x0670 || In(c, 0x06D6, 0x06ED) || In(c, 0x20D0, 0x20FF) ||
        In(c, 0xFE20, 0xFE2F))
        return Kind::Mark;
    // A word sort passes over hyphens and apostrophes, weighing them only when all else is equal.
    if (c == 0x27 || c == 0x2D || c == 0x2010 || c == 0x2011) return Kind::WordPunctuation;
    if (DigitValue(c) >= 0) return Kind::Digit;
    if (c < 0x80) return (In(c, 'a', 'z') || In(c, 'A', 'Z')) ? Kind::Letter : Kind::Symbol;
    if ((c < 0xC0 && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7) return Kind::Symbol;
    if (In(c, 0x055A, 0x055F) || In(c, 0x0589, 0x058A) || c == 0x05BE || c == 0x05C0 || c == 0x05C3 ||
        c == 0x05C6 || In(c, 0x05F3, 0x05F4) || c == 0x060C || c == 0x061B || c == 0x061F ||
        In(c, 0x066A, 0x066D) || c == 0x06D4 || In(c, 0x0964, 0x0965) || In(c, 0x2000, 0x2BFF) ||
        In(c, 0x3000, 0x303F) || In(c, 0xE000, 0xF8FF) || In(c, 0xFE30, 0xFE4F) || In(c, 0xFF01, 0xFF0F) ||
        In(c, 0xFF1A, 0xFF20) || In(c, 0xFF3B, 0xFF40) || In(c, 0xFF5B, 0xFF65) || In(c, 0xFFF0, 0xFFFF))
        return Kind::Symbol;
    return Kind::Letter;
}

// Builds a Latin letter's weight. 'n' gives 0x03000E00 and 'o' gives 0x03000F00. A slot places a
// locale letter between them: LatinKey('n', 1) is 0x03000E01.
constexpr uint32_t LatinKey(uint32_t base, uint32_t slot = 0) { return kLetterGroup | ((base - 'a' + 1) << 8) | slot; }

// The levels of a text's sort key, compared one level after the other.
struct SortKey {
    // Add keeps primary, accents and upper the same length, so index i of each describes the same
    // element. The specials level grows on its own.
    std::vector<uint32_t> primary;
    std::vector<uint32_t> accents;    // per primary element: its marks, 8 bits each
    std::vector<uint8_t> upper;       // per primary element: 1 for an upper-case letter
    std::vector<uint32_t> specials;   // hyphens and apostrophes: (element position << 16) | unit

    void Add(uint32_t weight, bool isUpper, uint32_t marks = 0) {
        primary.push_back(weight);
        accents.push_back(marks);
        upper.push_back(isUpper ? 1 : 0);
    }
    // A mark joins the most recent element, even a digit or a symbol. Once the top byte is in use,
    // later marks are dropped, so an element keeps at most four marks.
    void AddMark(uint32_t mark) {
        if (primary.empty()) return;  // a mark with nothing to carry it weighs nothing
        uint32_t& marks = accents.back();
        if (marks < 0x1000000) marks = (marks << 8) | mark;
    }
};

// Letters that sort as a base letter with a pseudo-mark, or as two letters.
bool AddSpecialLetter(SortKey& key, uint32_t lower, bool isUpper) {
    // Expands the letter into two Latin elements with the letter's own case flag. "ß" therefore
    // equals "ss" at every level, and "Straße" and "strasse" differ only in the case of the first
    // letter.
    auto two = [&](char a, char b) {
        key.Add(LatinKey(static_cast<uint32_t>(a)), isUpper);
        key.Add(LatinKey(static_cast<uint32_t>(b)), isUpper);
    };
    switch (lower) {
    case 0x00DF: two('s', 's'); return true;  // ß
    case 0x00E6: two('a', 'e'); return true;  // æ
    case 0x0153: two('o', 'e'); return true;  // œ
    case 0x0133: two('i', 'j'); return true;  // ĳ
    case 0x00F8: key.Add(LatinKey('o'), isUpper, kStroke); return true;
    case 0x0111: key.Add(LatinKey('d'), isUpper, kStroke); return true;
    case 0x0127: key.Add(LatinKey('h'), isUpper, kStroke); return true;
    case 0x0142: key.Add(LatinKey('l'), isUpper, kStroke); return true;
    case 0x0167: key.Add(LatinKey('t'), isUpper, kStroke); return true;
    case 0x00F0: key.Add(LatinKey('d'), isUpper, kEth); return true;
    case 0x0131: key.Add(LatinKey('i'), isUpper, kDotless); return true;
    case 0x017F: key.Add(LatinKey('s'), isUpper, kLongS); return true;
    case 0x0140: key.Add(LatinKey('l'), isUpper, kMiddleDot); return true;
    case 0x014B: key.Add(LatinKey('n'), isUpper, kEng); return true;
    // Slot 0x80 puts þ after z and after any locale slot of z below 0x80.
    case 0x00FE: key.Add(LatinKey('z', 0x80), isUpper); return true;  // þ after z
    default: return false;
    }
}

// Letters with their own rule are handled first. Then Decompose may split the letter into a base
// and up to two combining marks. Each mark loses 0x2FF, so U+0301 becomes 2, and the first mark
// goes in the higher byte. If é yields e with U+0301, then "e" sorts before "é" at the accent
// level.
void AddLetter(SortKey& key, uint32_t lower, bool isUpper) {
    if (AddSpecialLetter(key, lower, isUpper)) return;
    uint32_t base = lower, first = 0, second = 0;
    hostwin::nls::Decompose(lower, base, first, second);
    uint32_t marks = (first ? first - 0x2FF : 0);
    if (second) marks = (marks << 8) | (second - 0x2FF);
    if (In(base, 'a', 'z')) {
        key.Add(LatinKey(base), isUpper, marks);
    } else {
        key.Add(kLetterGroup | (0x10000 + base), isUpper, marks);
    }
}

// Walks the text one code point at a time. Each pass either takes a locale letter of one or two
// units, or classifies one code point into a level of the key.
SortKey BuildKey(const LocaleRow& locale, const char16_t* text, int count, DWORD flags) {
    SortKey key;
    int i = 0;
    // Joins a well-formed surrogate pair: D83D DE00 gives 0x3D*0x400 + 0x200 + 0x10000 = 0x1F600.
    // A lone surrogate is returned as itself.
    auto codePointAt = [&](int at, int& units) -> uint32_t {
        uint32_t c = text[at];
        units = 1;
        if (In(c, 0xD800, 0xDBFF) && at + 1 < count && In(text[at + 1], 0xDC00, 0xDFFF)) {
            units = 2;
            return (c - 0xD800) * 0x400 + (text[at + 1] - 0xDC00) + 0x10000;
        }
        return c;
    };
    while (i < count) {
        int units;
        uint32_t c = codePointAt(i, units);
        uint32_t lower = hostwin::nls::SimpleLower(c);
        // A character that SimpleLower leaves unchanged counts as lower case, including characters
        // without case.
        bool isUpper = lower != c;

        // The locale's own letters (single letters or letter pairs).
        bool own = false;
        if (locale.ownLetters) {
            // Slots are counted before the match test, so the k-th entry with a given `after`
            // always gets slot k. The array starts at zero again for each code point.
            uint32_t slot[26] = {};
            for (const hostwin::nls::OwnLetter* o = locale.ownLetters; o->letters; ++o) {
                // An entry whose `after` is not a-z is passed over and takes no slot.
                if (!In(o->after, 'a', 'z')) continue;
                uint32_t index = o->after - u'a';
                ++slot[index];
                if (lower != o->letters[0]) continue;
                int length = o->letters[1] ? 2 : 1;
                // A pair needs the next UTF-16 unit, after lowering, to be its second letter. "Ch"
                // and "cH" match "ch" too, and the case flag comes from the first letter only.
                if (length == 2 && (i + units >= count || hostwin::nls::SimpleLower(text[i + units]) != o->letters[1]))
                    continue;
                key.Add(LatinKey(o->after, slot[index]), isUpper);
                // Moves past the first letter's units, plus one unit for the second letter of a
                // pair.
                i += units + (length - 1);
                own = true;
                break;
            }
        }
        if (own) continue;
        i += units;

        switch (Classify(lower)) {
        case Kind::Ignorable:
            break;
        case Kind::Mark:
            // Uses the code point as written, not lowered. A mark from the combining block keeps
            // its offset (U+0301 gives 2), and every other mark gets kOtherMark.
            key.AddMark(In(c, 0x0300, 0x036F) ? c - 0x2FF : kOtherMark);
            break;
        case Kind::WordPunctuation:
            // In a word sort, a hyphen or apostrophe goes only to the last level, together with
            // the count of elements before it. "co-op" records (2 << 16) | 0x2D while "coop"
            // records nothing, so "coop" sorts first. SORT_STRINGSORT weighs it as a symbol
            // instead, and NORM_IGNORESYMBOLS drops it.
            if (!(flags & SORT_STRINGSORT)) {
                if (!(flags & NORM_IGNORESYMBOLS))
                    key.specials.push_back((static_cast<uint32_t>(key.primary.size()) << 16) | c);
                break;
            }
            [[fallthrough]];
        case Kind::Symbol:
            if (!(flags & NORM_IGNORESYMBOLS)) key.Add(kSymbolGroup | c, false);
            break;
        case Kind::Digit:
            // Digits weigh one at a time by value and are never read as numbers, so "10" sorts
            // before "9".
            key.Add(kDigitGroup | static_cast<uint32_t>(DigitValue(c)), false);
            break;
        case Kind::Letter:
            AddLetter(key, lower, isUpper);
            break;
        }
    }
    return key;
}

// Compares the two vectors in lexicographic order, so a proper prefix is less: "ab" sorts before
// "abc".
template <class T>
int CompareLevel(const std::vector<T>& a, const std::vector<T>& b) {
    auto order = a <=> b;
    return order < 0 ? CSTR_LESS_THAN : order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// A negative count means the text ends at a zero. A count of 0 gives an empty key.
int Length(LPCWSTR text, int count) {
    if (count >= 0) return count;
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

}  // namespace

int CompareStringW(LCID locale, DWORD flags, LPCWSTR string1, int count1, LPCWSTR string2, int count2) {
    // An injected failure wins over every other check, and the call returns 0 with the injected
    // error.
    if (auto error = sim::Machine::Current().failures().Take("CompareStringW")) {
        SetLastError(*error);
        return 0;
    }
    constexpr DWORD kKnownFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                                  LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT;
    if (flags & ~kKnownFlags) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // FindLocale maps the default identifiers to the machine's locales. The row's own letters then
    // shape both keys.
    const LocaleRow* row = hostwin::nls::FindLocale(locale);
    if (!row || !string1 || !string2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SortKey a = BuildKey(*row, string1, Length(string1, count1), flags);
    SortKey b = BuildKey(*row, string2, Length(string2, count2), flags);
    // Levels run in order: primary weights, then accents unless diacritics are ignored, then case
    // unless case is ignored, and finally the specials. "apple" and "Apple" tie until the case
    // level, where the upper vectors [0..] and [1..] put "apple" first. NORM_IGNORECASE makes them
    // equal.
    int result = CompareLevel(a.primary, b.primary);
    if (result == CSTR_EQUAL && !(flags & (NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC)))
        result = CompareLevel(a.accents, b.accents);
    if (result == CSTR_EQUAL && !(flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)))
        result = CompareLevel(a.upper, b.upper);
    if (result == CSTR_EQUAL) result = CompareLevel(a.specials, b.specials);
    return result;
}

/*
 * Null-tolerant helpers over terminated UTF-16 texts: classification, comparison, search, copying,
 * mnemonic lookup and hashing. Character classes come from the platform, with the ASCII range read
 * once into a table that later calls reuse. Case-insensitive equality, prefixes and suffixes fold
 * one code unit at a time with SuiLowerChar, while CompareStrings and CompareStringsNoCase order
 * texts by the platform's collation instead. A null text is generally read as an empty one, and
 * searches answer an index or -1.
 */
#include "sui/core/SuiText.h"

#include <string>

#include "sui/core/CorePlatform.h"

namespace {

const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

// Reduces a collation result to -1, 0 or 1.
int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Code unit by code unit, optionally after folding both to lower case; the first `count` units.
int CompareUnits(const char16_t* a, const char16_t* b, size_t count, bool ignoreCase) {
    for (size_t i = 0; i < count; ++i) {
        char16_t x = ignoreCase ? SuiLowerChar(a[i]) : a[i];
        char16_t y = ignoreCase ? SuiLowerChar(b[i]) : b[i];
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

// Used as a count, this means "up to the terminator".
constexpr size_t kWhole = static_cast<size_t>(-1);

// The platform's classes of the ASCII characters, asked once: markup and expressions are mostly
// ASCII, and readers ask per character.
struct AsciiClasses {
    uint8_t classes[128];
    AsciiClasses() {
        for (char16_t c = 0; c < 128; ++c) classes[c] = static_cast<uint8_t>(SuiCharacterClasses(c));
    }
};
// The table keeps each character's classes in one byte; this checks the control class's bit
// against that width.
static_assert(kSuiCharControl < 256, "the classes fit a byte");

bool HasClass(char16_t c, uint32_t cls) {
    if (c < 128) {
        // The table is a function-local static, built on the first ASCII query; C++ makes that
        // initialization happen once even across threads.
        static const AsciiClasses ascii;
        return (ascii.classes[c] & cls) != 0;
    }
    // Characters from 128 up ask the platform on every call.
    return (SuiCharacterClasses(c) & cls) != 0;
}

}  // namespace

bool StringsEqualNoCase(const char16_t* a, const char16_t* b) {
    // The same pointer, including two nulls, is equal. Null and empty equal each other but nothing
    // else.
    if (a == b) return true;
    if (IsNullOrEmpty(a) || IsNullOrEmpty(b)) return IsNullOrEmpty(a) && IsNullOrEmpty(b);
    return CompareUnits(a, b, kWhole, true) == 0;
}

int CompareStrings(const char16_t* a, const char16_t* b) {
    // Null and empty sort before any other text. The rest is ordered by the platform's collation,
    // not by code units.
    if (a == b || (IsNullOrEmpty(a) && IsNullOrEmpty(b))) return 0;
    if (IsNullOrEmpty(a)) return -1;
    if (IsNullOrEmpty(b)) return 1;
    return Sign(SuiCollateTexts(a, b, false));
}

int CompareStringsNoCase(const char16_t* a, const char16_t* b) {
    if (a == b || (IsNullOrEmpty(a) && IsNullOrEmpty(b))) return 0;
    if (IsNullOrEmpty(a)) return -1;
    if (IsNullOrEmpty(b)) return 1;
    return Sign(SuiCollateTexts(a, b, true));
}

int TextLength(const char16_t* text) { return text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0; }

// Reads text[n] only for n < max, so at most `max` units are touched, even when the text is not
// terminated.
int TextLengthBounded(const char16_t* text, int max) {
    int n = 0;
    while (text && n < max && text[n]) ++n;
    return n;
}

int AnsiLengthBounded(const char* bytes, int max) {
    int n = 0;
    while (bytes && n < max && bytes[n]) ++n;
    return n;
}

bool IsNullOrEmpty(const char16_t* text) { return !text || !*text; }

// A null text counts as all white space.
bool IsNullOrWhitespace(const char16_t* text) { return *SkipWhitespace(OrEmpty(text)) == 0; }

bool IsWhitespaceChar(char16_t c) { return HasClass(c, kSuiCharSpace); }
bool IsAlphaChar(char16_t c) { return HasClass(c, kSuiCharAlpha); }
bool IsDigitChar(char16_t c) { return HasClass(c, kSuiCharDigit); }
bool IsHexDigitChar(char16_t c) { return HasClass(c, kSuiCharHexDigit); }
bool IsPunctuationChar(char16_t c) { return HasClass(c, kSuiCharPunctuation); }
bool IsPrintableChar(char16_t c) { return HasClass(c, kSuiCharPrintable); }
bool IsControlChar(char16_t c) { return HasClass(c, kSuiCharControl); }

bool IsFileNameChar(char16_t c) {
    static const char16_t kAllowed[] = u"^&'@{}[],$=!-#()%.+~_ ";
    // 0 is refused outright. Beyond letters and digits, only the listed punctuation and the space
    // pass.
    return IsAlphaChar(c) || IsDigitChar(c) || (c != 0 && FindChar(kAllowed, c) >= 0);
}

bool IsDigits(const char16_t* text) {
    if (IsNullOrEmpty(text)) return false;
    for (; *text; ++text)
        if (!IsDigitChar(*text)) return false;
    return true;
}

bool IsHexDigits(const char16_t* text) {
    if (IsNullOrEmpty(text)) return false;
    for (; *text; ++text)
        if (!IsHexDigitChar(*text)) return false;
    return true;
}

bool IsInteger(const char16_t* text) {
    if (IsNullOrEmpty(text)) return false;
    // One leading '-' is allowed; '+' is not. "-" alone fails because its digits are empty.
    return IsDigits(*text == u'-' ? text + 1 : text);
}

bool IsLatin1Char(char16_t c) { return c < 256; }
bool IsAsciiChar(char16_t c) { return c < 128; }

namespace {

bool AllPass(const char16_t* text, int count, bool (*test)(char16_t)) {
    // A negative count measures to the terminator. Otherwise exactly `count` units are tested. An
    // empty or null text passes.
    if (count < 0) count = TextLength(text);
    for (int i = 0; i < count; ++i)
        if (!test(text[i])) return false;
    return true;
}

}  // namespace

bool IsLatin1Text(const char16_t* text, int count) { return AllPass(text, count, IsLatin1Char); }
bool IsAsciiText(const char16_t* text, int count) { return AllPass(text, count, IsAsciiChar); }

bool StartsWith(const char16_t* text, const char16_t* prefix) {
    // An empty prefix matches every text, a null one included.
    if (IsNullOrEmpty(prefix)) return true;
    if (IsNullOrEmpty(text)) return false;
    return PrefixMatches(text, prefix);
}

bool StartsWithNoCase(const char16_t* text, const char16_t* prefix) {
    if (IsNullOrEmpty(prefix)) return true;
    if (IsNullOrEmpty(text)) return false;
    // Only the prefix's length is compared. A shorter text stops at its terminator, which differs
    // from the prefix's next unit.
    return CompareUnits(text, prefix, static_cast<size_t>(TextLength(prefix)), true) == 0;
}

namespace {

bool Ends(const char16_t* text, const char16_t* suffix, bool ignoreCase) {
    if (IsNullOrEmpty(suffix)) return true;
    int n = TextLength(text), m = TextLength(suffix);
    if (n == 0 || m > n) return false;
    // The tail is compared to the end. For example, "file.TXT" with ".txt" and ignoreCase compares
    // from index 8 - 4 = 4.
    return CompareUnits(text + n - m, suffix, kWhole, ignoreCase) == 0;
}

}  // namespace

bool EndsWith(const char16_t* text, const char16_t* suffix) { return Ends(text, suffix, false); }
bool EndsWithNoCase(const char16_t* text, const char16_t* suffix) { return Ends(text, suffix, true); }

int FindText(const char16_t* text, const char16_t* find) {
    // An empty search text is found at 0. Otherwise each position is tried in turn, so the first
    // match wins.
    if (IsNullOrEmpty(find)) return 0;
    if (IsNullOrEmpty(text)) return -1;
    for (const char16_t* p = text; *p; ++p)
        if (PrefixMatches(p, find)) return static_cast<int>(p - text);
    return -1;
}

int FindTextNoCase(const char16_t* text, const char16_t* find) {
    if (IsNullOrEmpty(find)) return 0;
    if (IsNullOrEmpty(text)) return -1;
    for (const char16_t* p = text; *p; ++p)
        if (StartsWithNoCase(p, find)) return static_cast<int>(p - text);
    return -1;
}

int FindChar(const char16_t* text, char16_t c) {
    // A null text and the character 0 are never found.
    for (const char16_t* p = text; p && *p; ++p)
        if (*p == c) return static_cast<int>(p - text);
    return -1;
}

int FindWhitespace(const char16_t* text) {
    for (const char16_t* p = text; p && *p; ++p)
        if (IsWhitespaceChar(*p)) return static_cast<int>(p - text);
    return -1;
}

int FindNonWhitespace(const char16_t* text) {
    for (const char16_t* p = text; p && *p; ++p)
        if (!IsWhitespaceChar(*p)) return static_cast<int>(p - text);
    return -1;
}

const char16_t* SkipWhitespace(const char16_t* text) {
    if (!text) return nullptr;
    while (*text && IsWhitespaceChar(*text)) ++text;
    return text;
}

const char16_t* SkipToWhitespace(const char16_t* text) {
    if (!text) return nullptr;
    while (*text && !IsWhitespaceChar(*text)) ++text;
    return text;
}

int CopyText(char16_t* destination, const char16_t* source, int size) {
    // Copies at most size - 1 units and always terminates when size > 0. For example, "hello" with
    // size 4 gives "hel" and answers 3.
    if (!destination || size <= 0) return 0;
    int n = TextLengthBounded(source, size - 1);
    for (int i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = 0;
    return n;
}

char16_t FindMnemonic(const char16_t* text) {
    // The first '&' not doubled names the mnemonic, upper-cased. For example, "Save && &Close"
    // answers 'C', and a trailing '&' answers 0.
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p != u'&') continue;
        if (p[1] == u'&') {
            ++p;  // a literal ampersand
            continue;
        }
        return p[1] ? ToUpperChar(p[1]) : 0;
    }
    return 0;
}

// 0 passes through without asking the platform.
char16_t ToUpperChar(char16_t c) { return c ? SuiUpperChar(c) : c; }

char16_t ToLowerChar(char16_t c) { return c ? SuiLowerChar(c) : c; }

uint32_t HashText(const char16_t* text, int count) {
    if (count < 0) count = TextLength(text);
    // A null or empty text hashes to a fixed value.
    if (count == 0 || !text) return 0x2D2816FE;
    // Two characters make one little-endian word; a character past the end reads as 0.
    auto word = [&](int at) {
        uint32_t low = at < count ? text[at] : 0;
        uint32_t high = at + 1 < count ? text[at + 1] : 0;
        return low | (high << 16);
    };
    uint32_t h1 = 0x15051505, h2 = 0x15051505;
    // Each round takes four units. h1 mixes units at and at+1, and h2 mixes units at+2 and at+3.
    // When at most 2 units are left, the round ends after h1. For example, 3 units feed h1 with
    // units 0 and 1 and h2 with unit 2 and a 0.
    for (int at = 0, left = count; left > 0; at += 4, left -= 4) {
        // (h << 5) + h is h * 33. The top five bits, shifted down, are added before the next word
        // is XORed in.
        h1 = ((h1 << 5) + h1 + (h1 >> 27)) ^ word(at);
        if (left <= 2) break;
        h2 = ((h2 << 5) + h2 + (h2 >> 27)) ^ word(at + 2);
    }
    return h1 + h2 * 0x5D588B65u;
}

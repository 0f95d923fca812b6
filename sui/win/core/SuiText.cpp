/*
 * Free functions answer questions about terminated wide texts and characters: equality, ordering,
 * length, character classes, prefixes and suffixes, searching, copying, mnemonics and a
 * string-table hash. Most accept null as the empty text and answer character positions, or -1 when
 * nothing is found. Character classes, case mapping and collation come from the C runtime's
 * locale. The hash mixes two characters at a time into two running values and combines them at the
 * end.
 */
#include "sui/win/core/SuiText.h"

#include "host/win/crt.h"

namespace {

const WCHAR* OrEmpty(const WCHAR* text) { return text ? text : u""; }

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

bool StringsEqual(const WCHAR* a, const WCHAR* b) {
    // The same pointer, or two texts that are each null or empty, compare equal without reading
    // further.
    if (a == b) return true;
    if (IsNullOrEmpty(a) || IsNullOrEmpty(b)) return IsNullOrEmpty(a) && IsNullOrEmpty(b);
    return wcscmp(a, b) == 0;
}

bool StringsEqualNoCase(const WCHAR* a, const WCHAR* b) {
    if (a == b) return true;
    if (IsNullOrEmpty(a) || IsNullOrEmpty(b)) return IsNullOrEmpty(a) && IsNullOrEmpty(b);
    return _wcsicmp(a, b) == 0;
}

int CompareStrings(const WCHAR* a, const WCHAR* b) {
    if (a == b || (IsNullOrEmpty(a) && IsNullOrEmpty(b))) return 0;
    if (IsNullOrEmpty(a)) return -1;
    if (IsNullOrEmpty(b)) return 1;
    // Sign turns wcscoll's arbitrary magnitude into exactly -1, 0 or 1.
    return Sign(wcscoll(a, b));
}

int CompareStringsNoCase(const WCHAR* a, const WCHAR* b) {
    if (a == b || (IsNullOrEmpty(a) && IsNullOrEmpty(b))) return 0;
    if (IsNullOrEmpty(a)) return -1;
    if (IsNullOrEmpty(b)) return 1;
    return Sign(_wcsicoll(a, b));
}

int TextLength(const WCHAR* text) { return text ? static_cast<int>(wcslen(text)) : 0; }

int TextLengthBounded(const WCHAR* text, int max) {
    // wcsnlen reads no more than `max` characters, so an unterminated buffer of that size is read
    // only within its bounds.
    return text && max > 0 ? static_cast<int>(wcsnlen(text, static_cast<size_t>(max))) : 0;
}

int AnsiLengthBounded(const char* bytes, int max) {
    int n = 0;
    while (bytes && n < max && bytes[n]) ++n;
    return n;
}

bool IsNullOrEmpty(const WCHAR* text) { return !text || !*text; }

// OrEmpty keeps SkipWhitespace from seeing null, so its result can always be dereferenced.
bool IsNullOrWhitespace(const WCHAR* text) { return *SkipWhitespace(OrEmpty(text)) == 0; }

bool IsWhitespaceChar(WCHAR c) { return iswspace(c) != 0; }
bool IsAlphaChar(WCHAR c) { return iswalpha(c) != 0; }
bool IsDigitChar(WCHAR c) { return iswdigit(c) != 0; }
bool IsHexDigitChar(WCHAR c) { return iswxdigit(c) != 0; }
bool IsPunctuationChar(WCHAR c) { return iswpunct(c) != 0; }
bool IsPrintableChar(WCHAR c) { return iswprint(c) != 0; }
bool IsControlChar(WCHAR c) { return iswcntrl(c) != 0; }

bool IsFileNameChar(WCHAR c) {
    static const WCHAR kAllowed[] = u"^&'@{}[],$=!-#()%.+~_ ";
    return IsAlphaChar(c) || IsDigitChar(c) || (c != 0 && FindChar(kAllowed, c) >= 0);
}

bool IsDigits(const WCHAR* text) {
    if (IsNullOrEmpty(text)) return false;
    for (; *text; ++text)
        if (!IsDigitChar(*text)) return false;
    return true;
}

bool IsHexDigits(const WCHAR* text) {
    if (IsNullOrEmpty(text)) return false;
    for (; *text; ++text)
        if (!IsHexDigitChar(*text)) return false;
    return true;
}

bool IsInteger(const WCHAR* text) {
    if (IsNullOrEmpty(text)) return false;
    // A leading '-' is allowed once: "-12" passes, while "-" alone fails because IsDigits rejects
    // the empty rest.
    return IsDigits(*text == u'-' ? text + 1 : text);
}

// WCHAR is unsigned, so the single upper bound covers the range.
bool IsLatin1Char(WCHAR c) { return c < 256; }
bool IsAsciiChar(WCHAR c) { return c < 128; }

namespace {

bool AllPass(const WCHAR* text, int count, bool (*test)(WCHAR)) {
    // A negative count measures up to the terminator.
    if (count < 0) count = TextLength(text);
    for (int i = 0; i < count; ++i)
        if (!test(text[i])) return false;
    return true;
}

}  // namespace

bool IsLatin1Text(const WCHAR* text, int count) { return AllPass(text, count, IsLatin1Char); }
bool IsAsciiText(const WCHAR* text, int count) { return AllPass(text, count, IsAsciiChar); }

bool PrefixMatches(const WCHAR* text, const WCHAR* prefix) {
    // A terminator in `text` stops the match at the first mismatch, so a prefix longer than the
    // text fails.
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix) return false;
    return true;
}

bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
    if (IsNullOrEmpty(prefix)) return true;
    if (IsNullOrEmpty(text)) return false;
    return PrefixMatches(text, prefix);
}

bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
    if (IsNullOrEmpty(prefix)) return true;
    if (IsNullOrEmpty(text)) return false;
    // Only as many characters as the prefix holds are compared.
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

namespace {

bool Ends(const WCHAR* text, const WCHAR* suffix, bool ignoreCase) {
    if (IsNullOrEmpty(suffix)) return true;
    int n = TextLength(text), m = TextLength(suffix);
    // A suffix longer than the text cannot match, so the comparison starts at position n - m only
    // when it fits.
    if (n == 0 || m > n) return false;
    return ignoreCase ? _wcsicmp(text + n - m, suffix) == 0 : wcscmp(text + n - m, suffix) == 0;
}

}  // namespace

bool EndsWith(const WCHAR* text, const WCHAR* suffix) { return Ends(text, suffix, false); }
bool EndsWithNoCase(const WCHAR* text, const WCHAR* suffix) { return Ends(text, suffix, true); }

int FindText(const WCHAR* text, const WCHAR* find) {
    // An empty search text is found at position 0; otherwise every position is tried in turn, the
    // first match winning.
    if (IsNullOrEmpty(find)) return 0;
    if (IsNullOrEmpty(text)) return -1;
    for (const WCHAR* p = text; *p; ++p)
        if (PrefixMatches(p, find)) return static_cast<int>(p - text);
    return -1;
}

int FindTextNoCase(const WCHAR* text, const WCHAR* find) {
    if (IsNullOrEmpty(find)) return 0;
    if (IsNullOrEmpty(text)) return -1;
    for (const WCHAR* p = text; *p; ++p)
        if (StartsWithNoCase(p, find)) return static_cast<int>(p - text);
    return -1;
}

int FindChar(const WCHAR* text, WCHAR c) {
    for (const WCHAR* p = text; p && *p; ++p)
        if (*p == c) return static_cast<int>(p - text);
    return -1;
}

int FindWhitespace(const WCHAR* text) {
    for (const WCHAR* p = text; p && *p; ++p)
        if (IsWhitespaceChar(*p)) return static_cast<int>(p - text);
    return -1;
}

int FindNonWhitespace(const WCHAR* text) {
    for (const WCHAR* p = text; p && *p; ++p)
        if (!IsWhitespaceChar(*p)) return static_cast<int>(p - text);
    return -1;
}

// Null stays null; otherwise the answer points to the first non-whitespace character or to the
// terminator.
const WCHAR* SkipWhitespace(const WCHAR* text) {
    if (!text) return nullptr;
    while (*text && IsWhitespaceChar(*text)) ++text;
    return text;
}

const WCHAR* SkipToWhitespace(const WCHAR* text) {
    if (!text) return nullptr;
    while (*text && !IsWhitespaceChar(*text)) ++text;
    return text;
}

// With a size of 4, "hello" becomes "hel" and the answer is 3; a size of 0 writes nothing.
int CopyText(WCHAR* destination, const WCHAR* source, int size) {
    if (!destination || size <= 0) return 0;
    int n = TextLengthBounded(source, size - 1);
    for (int i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = 0;
    return n;
}

WCHAR FindMnemonic(const WCHAR* text) {
    for (const WCHAR* p = text; p && *p; ++p) {
        if (*p != u'&') continue;
        // The second '&' is skipped with the first, so "&&Save &As" yields 'A'; a '&' at the end
        // yields 0.
        if (p[1] == u'&') {
            ++p;  // a literal ampersand
            continue;
        }
        return p[1] ? ToUpperChar(p[1]) : 0;
    }
    return 0;
}

WCHAR ToUpperChar(WCHAR c) {
    // A one-character text is case-mapped by the C runtime, using its locale.
    WCHAR text[2] = {c, 0};
    return _wcsupr(text)[0];
}

WCHAR ToLowerChar(WCHAR c) {
    WCHAR text[2] = {c, 0};
    return _wcslwr(text)[0];
}

uint32_t HashText(const WCHAR* text, int count) {
    if (count < 0) count = TextLength(text);
    // Empty or null text hashes to a fixed value.
    if (count == 0 || !text) return 0x2D2816FE;
    // Two characters make one little-endian word; a character past the end reads as 0.
    auto word = [&](int at) {
        uint32_t low = at < count ? text[at] : 0;
        uint32_t high = at + 1 < count ? text[at + 1] : 0;
        return low | (high << 16);
    };
    uint32_t h1 = 0x15051505, h2 = 0x15051505;
    // Each pass consumes four characters: h1 takes the word at `at`, and h2 the word at `at` + 2
    // only when more than two characters remain. For 3 characters h1 takes characters 0 and 1, h2
    // takes character 2 with 0 as the high half, and the loop ends.
    for (int at = 0, left = count; left > 0; at += 4, left -= 4) {
        h1 = ((h1 << 5) + h1 + (h1 >> 27)) ^ word(at);
        if (left <= 2) break;
        h2 = ((h2 << 5) + h2 + (h2 >> 27)) ^ word(at + 2);
    }
    // The two running values are folded into one result.
    return h1 + h2 * 0x5D588B65u;
}

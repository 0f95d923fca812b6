// SuiString escaping and unescaping (XML, URL, C, resource script, mnemonics), Base64 and
// pseudo-localization. Each rewrites into a new text and takes it over; a failed unescape leaves
// the string empty with kSuiErrorInvalidParameter.
#include <algorithm>
#include <string>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"

namespace {

using Text = std::u16string;

// Sets `value` to the digit's worth, 0 to 15, for 0-9, a-f and A-F. For any other character it
// returns false and leaves `value` as it was.
bool SuiStringEscapeHexValue(char16_t c, unsigned& value) {
    if (c >= u'0' && c <= u'9') value = c - u'0';
    else if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
    else return false;
    return true;
}

bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// Writes `digits` upper-case hex digits, the most significant first, and drops any higher bits.
// For example, 0x2F with 2 digits gives "2F", and with 4 digits it gives "002F".
void AppendHex(Text& out, unsigned value, int digits) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// A code point as UTF-16 (a surrogate pair above U+FFFF).
void AppendCodePoint(Text& out, uint32_t value) {
    // Above U+FFFF, the value less 0x10000 is split into 10-bit halves. For example, U+1F600
    // becomes 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (value > 0xFFFF) {
        value -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(value));
    }
}

}  // namespace

// Replaces this string's text by `rewritten`, or on failure empties it.
static bool TakeOver(SuiString& string, bool ok, const Text& rewritten) {
    // A rewrite that failed leaves the string empty, so callers never see a half-decoded text.
    if (!ok) {
        string.Empty();
        SuiSetLastError(kSuiErrorInvalidParameter);
        return false;
    }
    // This is checked on the size_t before the cast to int below, so an oversized result cannot
    // wrap into a negative or small count.
    if (rewritten.size() > static_cast<size_t>(SuiString::kMaxCharacters)) {
        string.Empty();
        SuiSetLastError(kSuiErrorOutOfMemory);
        return false;
    }
    // When Assign fails, the error it set is kept; only the text is emptied.
    if (!string.Assign(rewritten.c_str(), static_cast<int>(rewritten.size()))) {
        string.Empty();
        return false;
    }
    return true;
}

// One escape: a character and the text it becomes.
struct Escape {
    char16_t c;
    const char16_t* text;
};

// Rewrites every character found in the table into its text.
template <size_t N>
bool EscapeByTable(SuiString& string, const Escape (&table)[N]) {
    // An empty string is left untouched. Otherwise every character is looked up in the original
    // text, so the text a replacement produced is never escaped again. For example, "a<b" becomes
    // "a&lt;b", not "a&amp;lt;b".
    if (string.IsEmpty()) return true;
    Text out;
    for (int i = 0; i < string.GetLength(); ++i) {
        char16_t c = string.GetAt(i);
        const Escape* found = nullptr;
        for (const Escape& e : table)
            if (e.c == c) found = &e;
        if (found)
            out += found->text;
        else
            out.push_back(c);
    }
    return TakeOver(string, true, out);
}

bool SuiString::XmlEscape() {
    // Besides the five markup characters, a no-break space, a CR and an LF are written as numeric
    // references.
    static const Escape kTable[] = {{u'&', u"&amp;"},   {u'<', u"&lt;"},      {u'>', u"&gt;"},  {u'"', u"&quot;"},
                                    {u'\'', u"&apos;"}, {u'\u00A0', u"&#160;"}, {u'\r', u"&#13;"}, {u'\n', u"&#10;"}};
    return EscapeByTable(*this, kTable);
}

bool SuiString::XmlUnescape() {
    // Only numeric references and the five named entities are accepted. Any other '&' fails the
    // whole string.
    if (IsEmpty()) return true;
    static const struct {
        const char16_t* name;
        char16_t c;
    } kEntities[] = {{u"&gt;", u'>'}, {u"&lt;", u'<'}, {u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    Text out;
    const char16_t* p = c_str();
    const char16_t* end = p + GetLength();
    bool ok = true;
    while (ok && p < end) {
        if (*p != u'&') {
            out.push_back(*p++);
            continue;
        }
        // The text is terminated, so p[1] is at worst the terminator, even for an '&' at the very
        // end.
        if (p[1] == u'#') {
            const char16_t* q = p + 2;
            // Only a lower-case 'x' selects hex. "&#X41;" finds no digit after '#' and fails.
            bool hex = *q == u'x';
            if (hex) ++q;
            uint32_t value = 0;
            int digits = 0;
            unsigned digit;
            while (ok && (hex ? SuiStringEscapeHexValue(*q, digit) : (*q >= u'0' && *q <= u'9' && (digit = *q - u'0', true)))) {
                value = value * (hex ? 16 : 10) + digit;
                // The bound is checked after every digit. The value therefore never exceeds
                // 0x10FFFF * 16 + 15 before the loop stops, well within 32 bits.
                ok = value <= 0x10FFFF;  // no character lies beyond
                ++digits;
                ++q;
            }
            // At least one digit, a closing ';' and a value other than 0 are required. For
            // example, "&#x41;" appends 'A' and moves past the ';'.
            ok = ok && digits > 0 && *q == u';' && value != 0;
            if (ok) AppendCodePoint(out, value);
            // On failure p also moves on, but the loop ends because ok is false.
            p = q + 1;
            continue;
        }
        bool matched = false;
        for (const auto& entity : kEntities) {
            if (PrefixMatches(p, entity.name)) {
                out.push_back(entity.c);
                p += TextLength(entity.name);
                matched = true;
                break;
            }
        }
        // An '&' that begins none of the five names ends decoding with a failure.
        ok = matched;
    }
    return TakeOver(*this, ok, out);
}

bool SuiString::UrlEncode() {
    // A space becomes '+'. Whatever the platform classes as a letter or digit is kept, which can
    // include characters above 127. Other characters become "%XX" below 256 and "%uXXXX" above.
    // For example, '/' gives "%2F" and U+20AC gives "%u20AC".
    if (IsEmpty()) return true;
    Text out;
    for (int i = 0; i < GetLength(); ++i) {
        char16_t c = GetAt(i);
        if (c == u' ') {
            out.push_back(u'+');
        } else if (IsAlphaChar(c) || IsDigitChar(c)) {
            out.push_back(c);
        } else if (c < 256) {
            out.push_back(u'%');
            AppendHex(out, c, 2);
        } else {
            out += u"%u";
            AppendHex(out, c, 4);
        }
    }
    return TakeOver(*this, true, out);
}

bool SuiString::UrlDecode() {
    if (IsEmpty()) return true;
    Text out;
    const char16_t* p = c_str();
    const char16_t* end = p + GetLength();
    bool ok = true;
    while (ok && p < end) {
        if (*p == u'+') {
            out.push_back(u' ');
            ++p;
        } else if (*p != u'%') {
            out.push_back(*p++);
        } else {
            // Only a lower-case 'u' announces the four-digit form.
            bool wide = p[1] == u'u';
            int digits = wide ? 4 : 2;
            const char16_t* q = p + (wide ? 2 : 1);
            unsigned value = 0, digit;
            for (int k = 0; ok && k < digits; ++k, ++q) {
                // Every digit must lie inside the text and be a hex digit. A '%' too close to the
                // end fails instead of reading the terminator as a digit.
                ok = q < end && SuiStringEscapeHexValue(*q, digit);
                value = value * 16 + digit;
            }
            // A decoded 0 is refused, like "%00", since the result would end the text early.
            ok = ok && value != 0;
            if (ok) out.push_back(static_cast<char16_t>(value));
            p = q;
        }
    }
    return TakeOver(*this, ok, out);
}

bool SuiString::CEscape() {
    static const Escape kTable[] = {{u'\a', u"\\a"}, {u'\b', u"\\b"}, {u'\t', u"\\t"},  {u'\n', u"\\n"},
                                    {u'\v', u"\\v"}, {u'\f', u"\\f"}, {u'\r', u"\\r"},  {u'"', u"\\\""},
                                    {u'\'', u"\\'"}, {u'\\', u"\\\\"}};
    return EscapeByTable(*this, kTable);
}

bool SuiString::CUnescape() {
    if (IsEmpty()) return true;
    Text out;
    const char16_t* p = c_str();
    const char16_t* end = p + GetLength();
    bool ok = true;
    while (ok && p < end) {
        // A backslash at the end is kept; every other backslash takes the next character as an
        // escape.
        if (*p != u'\\' || p + 1 >= end) {
            out.push_back(*p++);  // a backslash at the very end stays as it is
            continue;
        }
        char16_t c = p[1];
        p += 2;
        unsigned value = 0, digit;
        switch (c) {
        case u'x':
            // "\x" takes as many hex digits as follow and keeps the low 16 bits. For example,
            // "\x12345" gives 0x2345. With no digit the value stays 0 and the string fails.
            while (p < end && SuiStringEscapeHexValue(*p, digit)) {
                value = ((value << 4) | digit) & 0xFFFF;
                ++p;
            }
            break;
        case u'a': value = u'\a'; break;
        case u'b': value = u'\b'; break;
        case u'f': value = u'\f'; break;
        case u'n': value = u'\n'; break;
        case u'r': value = u'\r'; break;
        case u't': value = u'\t'; break;
        case u'v': value = u'\v'; break;
        default:
            if (IsOctal(c)) {
                value = c - u'0';
                // An octal escape takes up to three digits. For example, "\101" is 1*64 + 0*8 + 1
                // = 65, that is 'A'.
                for (int k = 1; k < 3 && p < end && IsOctal(*p); ++k) value = value * 8 + (*p++ - u'0');
            } else {
                value = c;  // ' " \ and any other character stand for themselves
            }
        }
        // A result of 0, as from "\0" or a bare "\x", fails the string.
        ok = value != 0;
        out.push_back(static_cast<char16_t>(value));
    }
    return TakeOver(*this, ok, out);
}

bool SuiString::RcEscape() {
    // A double quote is doubled rather than escaped with a backslash, the form RcUnescape reads
    // back.
    static const Escape kTable[] = {{u'\a', u"\\a"}, {u'\t', u"\\t"}, {u'\n', u"\\n"},
                                    {u'\r', u"\\r"}, {u'"', u"\"\""}, {u'\\', u"\\\\"}};
    return EscapeByTable(*this, kTable);
}

bool SuiString::RcUnescape() {
    if (IsEmpty()) return true;
    Text out;
    const char16_t* p = c_str();
    const char16_t* end = p + GetLength();
    bool ok = true;
    while (ok && p < end) {
        if (*p == u'"') {
            // A lone double quote, one not followed by another, fails.
            ok = p + 1 < end && p[1] == u'"';
            out.push_back(u'"');
            p += 2;
        } else if (*p != u'\\') {
            out.push_back(*p++);
        } else {
            // A backslash at the end reads as 0. That falls into the octal branch, which rejects
            // it.
            char16_t c = p + 1 < end ? p[1] : 0;
            p += 2;
            switch (c) {
            case u'a': out.push_back(u'\a'); break;
            case u'n': out.push_back(u'\n'); break;
            case u'r': out.push_back(u'\r'); break;
            case u't': out.push_back(u'\t'); break;
            case u'\\': out.push_back(u'\\'); break;
            default: {
                // Exactly three octal digits.
                const char16_t* digits = p - 1;
                ok = IsOctal(c) && digits + 3 <= end && IsOctal(digits[1]) && IsOctal(digits[2]);
                unsigned value = ok ? (c - u'0') * 64 + (digits[1] - u'0') * 8 + (digits[2] - u'0') : 0;
                ok = ok && value != 0;
                out.push_back(static_cast<char16_t>(value));
                p = digits + 3;
            }
            }
        }
    }
    return TakeOver(*this, ok, out);
}

bool SuiString::EscapeAmpersands() {
    // "&&" is what FindMnemonic and RemoveMnemonicMarkers read as a literal ampersand.
    static const Escape kTable[] = {{u'&', u"&&"}};
    return EscapeByTable(*this, kTable);
}

bool SuiString::RemoveMnemonicMarkers() {
    // The text is rewritten in place; `to` never passes `from`. For example, "&File && Edit&"
    // becomes "File & Edit": an '&' is skipped and the following character is kept, even when it
    // is another '&'.
    int length = GetLength(), to = 0;
    for (int from = 0; from < length; ++from) {
        if (text_[from] == u'&') {
            if (++from >= length) break;  // a trailing "&" is dropped
        }
        text_[to++] = text_[from];
    }
    // A string that never held a block has no header to set; its length is already 0.
    if (text_) SetLengthUnchecked(to);
    return true;
}

bool SuiString::AssignBase64(const void* bytes, int count) {
    // The string is emptied first, so it is empty after any failure.
    Empty();
    // Below 2^29 bytes, the output, 4 characters per 3 bytes plus line breaks, stays well under
    // kMaxCharacters.
    if (count < 0 || count >= (1 << 29)) {
        SuiSetLastError(kSuiErrorInvalidParameter);
        return false;
    }
    if (!bytes || count == 0) return true;
    static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Lines are 76 characters, which is 19 groups. For example, 60 bytes make 20 groups, or 80
    // characters. That gives (80 + 75) / 76 - 1 = 1 break, so the output is 82 characters. At 57
    // bytes (19 groups) no break is needed.
    int groups = (count + 2) / 3;
    int breaks = (4 * groups + 75) / 76 - 1;
    // The writer makes the string exactly this long and terminated, and the loop fills every
    // character.
    BufferWriter writer(*this, 4 * groups + 2 * breaks);
    if (!writer.ok()) return false;
    char16_t* out = writer.Buffer();
    for (int g = 0; g < groups; ++g) {
        // A CR LF comes before every 19th group, never before the first, so the counts match
        // `breaks`.
        if (g > 0 && g % 19 == 0) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        // `left` is the number of bytes from this group on. A last group holding 1 or 2 bytes
        // writes "==" or "=". For example, 4 bytes give a second group with left = 1, ending in
        // "==".
        int at = 3 * g, left = count - at;
        uint32_t triple = static_cast<uint32_t>(data[at]) << 16;
        if (left > 1) triple |= static_cast<uint32_t>(data[at + 1]) << 8;
        if (left > 2) triple |= data[at + 2];
        *out++ = kAlphabet[(triple >> 18) & 0x3F];
        *out++ = kAlphabet[(triple >> 12) & 0x3F];
        *out++ = left > 1 ? kAlphabet[(triple >> 6) & 0x3F] : u'=';
        *out++ = left > 2 ? kAlphabet[triple & 0x3F] : u'=';
    }
    return true;
}

namespace {

// The vowels, C and N of either case are replaced by one of their alternatives, chosen by the
// character's position modulo the number of alternatives. For example, 'a' at index 9 takes entry
// 9 % 7 = 2. Other characters are returned as they are.
char16_t PseudoLocalizeChar(char16_t c, int index) {
    static const struct {
        char16_t letter;
        const char16_t* alternatives;
    } kTable[] = {
        {u'A', u"\u00C0\u00C1\u00C2\u00C2\u00C3\u00C4\u00C5"}, {u'E', u"\u00C8\u00C9\u00CA\u00CB"},
        {u'I', u"\u00CC\u00CD\u00CE\u00CF"}, {u'O', u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8"},
        {u'U', u"\u00D9\u00DA\u00DB\u00DC"}, {u'C', u"\u00C7"}, {u'N', u"\u00D1"},
        {u'a', u"\u00E0\u00E1\u00E2\u00E2\u00E3\u00E4\u00E5"}, {u'e', u"\u00E8\u00E9\u00EA\u00EB"},
        {u'i', u"\u00EC\u00ED\u00EE\u00EF"}, {u'o', u"\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8"},
        {u'u', u"\u00F9\u00FA\u00FB\u00FC"}, {u'c', u"\u00E7"}, {u'n', u"\u00F1"},
    };
    for (const auto& row : kTable)
        if (row.letter == c) return row.alternatives[index % TextLength(row.alternatives)];
    return c;
}

}  // namespace

bool SuiString::PseudoLocalize() {
    int n = GetLength();
    if (n == 0) return true;
    int letters = 0;
    for (int i = 0; i < n; ++i) letters += IsAlphaChar(GetAt(i)) ? 1 : 0;
    // The filler is a third of the letter count but at least 2, and none when there are no
    // letters. For example, "Hello" gets 2.
    int filler = letters > 0 ? std::max(letters / 3, 2) : 0;
    Text out(u"[");
    for (int i = 0; i < n; ++i) out.push_back(PseudoLocalizeChar(GetAt(i), i));
    // Filler positions count from n + 1, so a space falls where that number is a multiple of 5.
    // For example, with n = 12 and 4 filler characters, positions 13 to 16 give "## #".
    for (int a = n + 1; a <= n + filler; ++a) out.push_back(a % 5 == 0 ? u' ' : u'#');
    out.push_back(u']');
    return TakeOver(*this, true, out);
}

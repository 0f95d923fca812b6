// Sxi::String formatting: %1..%9 placeholders, numbers to text and back, locale number text,
// XML and percent escaping, pseudo-localisation.
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

namespace {

// The longest text a formatting result may have before it is refused (it could not be allocated).
constexpr int64_t kMaxResult = (INT32_MAX - 64) / 2;

// Runs `emit` twice over the same input: once counting units, once writing them into the one
// block it allocates. `emit(put)` returns false when the whole result is to be the empty String.
template <class Emit>
String CountThenFill(Emit emit) {
    // The first pass only adds each piece's length to total and writes nothing. `emit` must
    // produce the same pieces on both passes, because the second pass writes exactly total units
    // into the block. The result is the empty String when `emit` refuses, when it would write
    // nothing, or when the total passes kMaxResult.
    int64_t total = 0;
    bool ok = emit([&total](const char16_t*, int32_t n) { total += n; });
    if (!ok || total == 0 || total > kMaxResult) return String();
    char16_t* out;
    // Allocate hands back the writable start through `out`. The second pass's return value is
    // ignored because the first pass already accepted the same input.
    String result = String::Allocate(static_cast<int32_t>(total), out);
    emit([&out](const char16_t* units, int32_t n) {
        for (int32_t i = 0; i < n; ++i) *out++ = units[i];
    });
    return result;
}

// Digits are produced least significant first, then zero padding, then the sign, and the copy
// reverses them. For example, 255 in base 10 with minDigits 5 builds '5','5','2','0','0' and
// yields "00255". The padding counts digits only, so -7 with minDigits 3 gives "-007". With
// minDigits at most 32, the 40-unit buffer holds 32 binary digits plus a sign.
String StringFormatDigits(uint32_t magnitude, int32_t minDigits, uint32_t base, bool negative) {
    char16_t buffer[40];
    int32_t n = 0;
    do {
        buffer[n++] = Unicode::HexDigitChar(magnitude % base);
        magnitude /= base;
    } while (magnitude != 0);
    while (n < minDigits) buffer[n++] = u'0';
    if (negative) buffer[n++] = u'-';
    char16_t* out;
    String result = String::Allocate(n, out);
    for (int32_t i = 0; i < n; ++i) out[i] = buffer[n - 1 - i];
    return result;
}

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

// --- Placeholders ------------------------------------------------------------------------------

String String::Format(const String& format, const String* args, int32_t count) {
    // Empty format gives an empty result. Null args with a positive count, or a format without
    // '%', returns the format itself, sharing it. A negative count means no arguments.
    if (format.IsEmpty()) return String();
    if (!args && count > 0) return format;
    if (format.IndexOf(u'%') == -1) return format;
    if (count < 0) count = 0;
    const char16_t* f = format.Units();
    int32_t n = format.Length();
    return CountThenFill([&](auto put) {
        for (int32_t i = 0; i < n; ++i) {
            if (f[i] != u'%') {
                put(f + i, 1);
                continue;
            }
            // A '%' as the last unit, or one followed by anything other than '%' or 1..9, empties
            // the whole result: "50%" gives the empty String.
            if (i + 1 >= n) return false;
            char16_t next = f[++i];
            if (next == u'%') {
                put(f + i, 1);
            } else if (next >= u'1' && next <= u'9') {
                // "%1" selects args[0]. A placeholder past count, or an empty argument, writes
                // nothing: "a%3b" with two arguments gives "ab". Argument text is not scanned
                // again, so a '%' inside it is copied as it is.
                int32_t k = next - u'1';
                if (k < count && !args[k].IsEmpty()) put(args[k].Units(), args[k].Length());
            } else {
                return false;
            }
        }
        return true;
    });
}

// --- Numbers to text ---------------------------------------------------------------------------

String String::Number(int32_t value, int32_t minDigits) {
    // Negating in unsigned arithmetic lets INT32_MIN work: 0u - 0x80000000 is 2147483648.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // 10 digits cover any 32-bit magnitude; the sign is added outside this count.
    return StringFormatDigits(magnitude, std::clamp(minDigits, 1, 10), 10, value < 0);
}

// 8 hex digits cover 32 bits.
String String::Hex(uint32_t value, int32_t minDigits) { return StringFormatDigits(value, std::clamp(minDigits, 1, 8), 16, false); }

String String::Binary(uint32_t value, int32_t minDigits) {
    return StringFormatDigits(value, std::clamp(minDigits, 1, 32), 2, false);
}

String String::FromDouble(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Locale-independent, and specified to give exactly what "%.*g" gives in the C locale.
    char buffer[320];
    // 15 significant digits in general form: 0.1 gives "0.1", 1e20 gives "1e+20". A failure gives
    // the empty String.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (error != std::errc()) return String();
    return FromAscii(buffer, static_cast<int32_t>(end - buffer));
}

// --- Text to numbers ---------------------------------------------------------------------------

bool String::ParseInt(int32_t start, int32_t maxLength, int32_t& value, int32_t& used) const {
    // The outputs are zeroed first, so every false return leaves value 0 and used 0. A negative
    // start counts from 0. A negative or too-long maxLength means the rest of the String.
    value = 0;
    used = 0;
    int32_t length = Length();
    if (length == 0 || maxLength == 0) return false;
    if (start < 0) start = 0;
    if (start >= length) return false;
    if (maxLength < 0 || maxLength > length - start) maxLength = length - start;
    const char16_t* units = Units() + start;
    int32_t i = 0, v = 0, digits = 0;
    // Negative numbers accumulate downwards so that INT32_MIN is reachable: "-2147483648" parses.
    // The check stops before the digit that would pass INT32_MIN; it stops rather than fails, and
    // used counts only the digits taken. A lone "-" has no digits and fails.
    if (units[0] == u'-') {
        i = 1;
        for (; i < maxLength; ++i) {
            int d = Unicode::DecimalDigitValue(units[i]);
            if (d < 0) break;
            if (d == 0 && v == 0) return false;  // a leading zero after the sign, "-0" included
            if (v < -214748364 || v * 10 < d - 2147483647 - 1) break;
            v = v * 10 - d;
            ++digits;
        }
    } else {
        for (; i < maxLength; ++i) {
            int d = Unicode::DecimalDigitValue(units[i]);
            // Positive overflow also stops before the offending digit. For "2147483648", v is
            // 214748364 and d is 8, and 2147483640 > 2147483639, so the result is 214748364 with
            // used 9; ToInt then rejects it.
            if (d < 0 || v > 214748364 || v * 10 > 2147483647 - d) break;
            v = v * 10 + d;
            ++digits;
            // "007" gives 0 with used 1.
            if (v == 0) {  // a first digit 0 is the whole number
                ++i;
                break;
            }
        }
    }
    // Text such as "+5" or "x" has no digits, since a '+' sign is not accepted.
    if (digits == 0) return false;
    value = v;
    used = i;
    return true;
}

bool String::ToInt(int32_t& value) const {
    int32_t used;
    // Succeeds only when the whole String is the number.
    if (ParseInt(0, -1, value, used) && used == Length()) return true;
    value = 0;
    return false;
}

bool String::ToDouble(double& value) const {
    value = 0.0;
    ByteArray ascii = ToAscii();  // with its NUL; empty when any unit is not 7-bit
    if (IsEmpty() || ascii.IsNull()) return false;
    const char* text = reinterpret_cast<const char*>(ascii.Data());
    int32_t length = Length();
    bool minus = text[0] == '-';
    // Only "nan", "-nan", "inf" and "-inf" take this path. strcmp relies on the NUL that ToAscii
    // appends.
    if (length == 3 + (minus ? 1 : 0)) {
        const char* name = text + (minus ? 1 : 0);
        if (std::strcmp(name, "nan") == 0) {
            // The minus decides the NaN's sign bit, matching what FromDouble writes.
            uint64_t bits = minus ? 0xFFFFFFFFFFFFFFFFull : 0x7FFFFFFFFFFFFFFFull;
            std::memcpy(&value, &bits, sizeof value);
            return true;
        }
        if (std::strcmp(name, "inf") == 0) {
            value = minus ? -HUGE_VAL : HUGE_VAL;
            return true;
        }
    }
    // The whole text must be the number: no white space before it, nothing after it.
    if (Unicode::IsWhiteSpace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    double parsed = strtod_l(text, &end, CLocale());
    // end must reach the String's length, which rejects trailing text and an embedded NUL. Any NaN
    // spelled another way is refused.
    if (end != text + length || std::isnan(parsed)) return false;
    value = parsed;
    return true;
}

// --- Escapes -----------------------------------------------------------------------------------

String String::XmlEscaped() const {
    // A first scan looks for any unit that needs an escape; when none does, the receiver is
    // returned shared, with no allocation. Example: "a<b" becomes "a&lt;b", six units.
    if (IsEmpty()) return String();
    auto escape = [](char16_t u) -> const char16_t* {
        switch (u) {
        case u'\n': return u"&#10;";
        case u'\r': return u"&#13;";
        case u'"': return u"&quot;";
        case u'&': return u"&amp;";
        case u'\'': return u"&apos;";
        case u'<': return u"&lt;";
        case u'>': return u"&gt;";
        case 0x00A0: return u"&#160;";
        default: return nullptr;
        }
    };
    const char16_t* units = Units();
    int32_t n = Length();
    bool any = false;
    for (int32_t i = 0; i < n && !any; ++i) any = escape(units[i]) != nullptr;
    if (!any) return *this;
    return CountThenFill([&](auto put) {
        for (int32_t i = 0; i < n; ++i) {
            if (const char16_t* e = escape(units[i])) {
                put(e, static_cast<int32_t>(std::char_traits<char16_t>::length(e)));
            } else {
                put(units + i, 1);
            }
        }
        return true;
    });
}

// Unreserved units are copied as they are. Every other code point is encoded as UTF-8, and each
// byte becomes '%' plus two hex digits. Example: U+00E9 gives the bytes 0xC3 (0xC0|3) and 0xA9
// (0x80|0x29), so two three-unit escapes.
String String::PercentEncoded() const {
    if (IsEmpty()) return String();
    const char16_t* units = Units();
    int32_t n = Length();
    bool any = false;
    for (int32_t i = 0; i < n && !any; ++i) any = !Unicode::IsUriUnreserved(units[i]);
    if (!any) return *this;
    return CountThenFill([&](auto put) {
        for (int32_t i = 0; i < n; ++i) {
            uint32_t c = units[i];
            if (Unicode::IsUriUnreserved(c)) {
                put(units + i, 1);
                continue;
            }
            if (Unicode::IsHighSurrogate(c)) {
                // A high surrogate without a following low one empties the whole result. A lone
                // low surrogate falls into the three-byte branch.
                if (i + 1 >= n || !Unicode::IsLowSurrogate(units[i + 1])) return false;
                c = Unicode::CombineSurrogates(c, units[++i]);
            }
            uint8_t bytes[4];
            int count;
            if (c < 0x80) {
                bytes[0] = static_cast<uint8_t>(c), count = 1;
            } else if (c < 0x800) {
                bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6)), bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                count = 2;
            } else if (c < 0x10000) {
                bytes[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
                bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                count = 3;
            } else {
                bytes[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
                bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
                bytes[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                bytes[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                count = 4;
            }
            for (int b = 0; b < count; ++b) {
                char16_t escaped[3] = {u'%', 0, 0};
                Unicode::ByteToHex(bytes[b], escaped[1], escaped[2]);
                put(escaped, 3);
            }
        }
        return true;
    });
}

// The result is wrapped in '[' ']'. Vowels and C/N are swapped for other units chosen by position,
// and '#' fill is appended. fill is 0 with no letters, 2 for 1..8 letters, and letters/3 beyond
// that. Example: "Hello" has 5 letters, so the result is 5+2+2 = 9 units, with e and o replaced.
String String::PseudoLocalized() const {
    if (IsEmpty()) return String();
    static constexpr char16_t kUpperA[] = {0xC0, 0xC1, 0xC2, 0xC2, 0xC3, 0xC4, 0xC5};
    static constexpr char16_t kLowerA[] = {0xE0, 0xE1, 0xE2, 0xE2, 0xE3, 0xE4, 0xE5};
    static constexpr char16_t kUpperO[] = {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8};
    static constexpr char16_t kLowerO[] = {0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8};
    const char16_t* units = Units();
    int32_t n = Length();
    int32_t letters = 0;
    for (int32_t i = 0; i < n; ++i) letters += Unicode::IsAsciiLetter(units[i]) ? 1 : 0;
    int32_t fill = letters == 0 ? 0 : letters <= 8 ? 2 : letters / 3;
    char16_t* out;
    // Each unit maps to exactly one unit, so n + fill + 2 is the exact length.
    String result = Allocate(n + fill + 2, out);
    *out++ = u'[';
    for (int32_t i = 0; i < n; ++i) {
        char16_t u = units[i];
        switch (u) {
        case u'A': u = kUpperA[i % 7]; break;
        case u'a': u = kLowerA[i % 7]; break;
        case u'E': u = static_cast<char16_t>(0xC8 + i % 4); break;
        case u'e': u = static_cast<char16_t>(0xE8 + i % 4); break;
        case u'I': u = static_cast<char16_t>(0xCC + i % 4); break;
        case u'i': u = static_cast<char16_t>(0xEC + i % 4); break;
        case u'O': u = kUpperO[i % 6]; break;
        case u'o': u = kLowerO[i % 6]; break;
        case u'U': u = static_cast<char16_t>(0xD9 + i % 4); break;
        case u'u': u = static_cast<char16_t>(0xF9 + i % 4); break;
        case u'C': u = 0xC7; break;
        case u'c': u = 0xE7; break;
        case u'N': u = 0xD1; break;
        case u'n': u = 0xF1; break;
        default: break;
        }
        *out++ = u;
    }
    for (int32_t i = 0; i < fill; ++i) *out++ = u'#';
    *out = u']';
    return result;
}

}  // namespace Sxi

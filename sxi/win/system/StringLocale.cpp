// The Windows half of the locale-dependent String operations: collation, case mapping and number
// formats from the system's national-language support.
#include <cstring>

#include "host/win/nls.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"
#include "sxi/core/Unicode.h"

namespace Sxi {

namespace {

// The NUMBERFMTW grouping of a locale's grouping text: "3;0" is 3, "3;2;0" is 32, "3" is 30;
// false when the text is not such a list.
bool ConvertGrouping(const char16_t* text, UINT& grouping) {
    UINT value = 0;
    const char16_t* p = text;
    bool endedWithZero = false;
    while (true) {
        // Traces: "3;2;0" builds 3, then 32, and stops at the '0', giving 32. "3" ends without a
        // zero, giving 30. "0" gives 0.
        if (*p < u'0' || *p > u'9') return false;
        if (*p++ == u'0') {
            endedWithZero = true;
            break;
        }
        value = value * 10 + static_cast<UINT>(p[-1] - u'0');
        if (*p == 0) break;
        if (*p++ != u';') return false;
    }
    // Text after the zero, as in "3;0;5", is rejected.
    if (*p != 0) return false;
    grouping = endedWithZero ? value : value * 10;
    return true;
}

String MapCase(const String& s, Locale locale, DWORD casing) {
    if (s.IsEmpty() || locale.IsNull()) return s;
    int32_t n = s.Length();
    char16_t* out;
    String result = String::Allocate(n, out);
    // The output capacity is n units, so a mapping that needs more units fails here.
    int written = LCMapStringW(locale.Lcid(), LCMAP_LINGUISTIC_CASING | casing, s.Units(), n, out, n);
    if (written <= 0) return String();  // failed, or would need more units than the String has
    // A shorter mapping is copied into a String of its own length.
    if (written < n) return String(out, written);
    Unicode::SanitizeUtf16(out, n);
    return result;
}

}  // namespace

int String::Compare(const String& a, const String& b, Locale locale, uint32_t flags) {
    // The same block, including two null blocks, compares equal. A null locale makes every pair
    // equal.
    if (locale.IsNull() || a.block_ == b.block_) return 0;
    if (!a.block_) return -1;
    if (!b.block_) return 1;
    // Bit 0 of flags selects case-insensitive comparison. Lengths of -1 make the system read up to
    // each terminator.
    int result = CompareStringW(locale.Lcid(), (flags & 1) ? LINGUISTIC_IGNORECASE : 0, a.Units(), -1, b.Units(), -1);
    return result == CSTR_LESS_THAN ? -1 : result == CSTR_GREATER_THAN ? 1 : 0;
}

String String::FormatNumber(int32_t value, Locale locale) {
    if (locale.IsNull()) return String();
    LCID lcid = locale.Lcid();
    char16_t grouping[10], decimal[4], thousand[4], negative[8];
    NUMBERFMTW format{};
    format.NumDigits = 0;
    format.LeadingZero = 0;
    if (GetLocaleInfoW(lcid, LOCALE_SGROUPING, grouping, 10) <= 0 || !ConvertGrouping(grouping, format.Grouping))
        format.Grouping = 30;
    if (GetLocaleInfoW(lcid, LOCALE_SDECIMAL, decimal, 4) <= 0) std::memcpy(decimal, u".", sizeof(u"."));
    if (GetLocaleInfoW(lcid, LOCALE_STHOUSAND, thousand, 4) <= 0) std::memcpy(thousand, u",", sizeof(u","));
    int32_t order = 1;
    // A negative-number order that cannot be read or parsed falls back to 1.
    if (GetLocaleInfoW(lcid, LOCALE_INEGNUMBER, negative, 8) <= 0 || !String(negative).ToInt(order)) order = 1;
    format.lpDecimalSep = decimal;
    format.lpThousandSep = thousand;
    format.NegativeOrder = static_cast<UINT>(order);

    String plain = Number(value);
    // The first call only measures the size, terminator included; 0 (failure) or 1 (empty) falls
    // back to the plain digits.
    int size = GetNumberFormatW(lcid, 0, plain.Units(), &format, nullptr, 0);
    if (size <= 1) return plain;
    char16_t* units;
    String result = Allocate(size - 1, units);  // the block holds the terminator as well
    // The second call must fill exactly the measured size, or the plain digits are returned.
    if (GetNumberFormatW(lcid, 0, plain.Units(), &format, units, size) != size) return plain;
    Unicode::SanitizeUtf16(units, size - 1);
    return result;
}

String String::ToLower(Locale locale) const { return MapCase(*this, locale, LCMAP_LOWERCASE); }

String String::ToUpper(Locale locale) const { return MapCase(*this, locale, LCMAP_UPPERCASE); }

String String::ToTitleCase(Locale locale) const {
    if (IsEmpty() || locale.IsNull()) return *this;
    const char16_t* units = Units();
    int32_t n = Length();
    char16_t* out;
    String result = Allocate(n, out);
    bool wordStart = true;
    for (int32_t i = 0; i < n;) {
        // White space is copied unchanged and marks the next character as a word start.
        if (Unicode::IsWhiteSpace(units[i])) {
            out[i] = units[i];
            ++i;
            wordStart = true;
            continue;
        }
        // A surrogate pair is mapped as one character; a high surrogate in the last unit is mapped
        // alone.
        int count = Unicode::IsHighSurrogate(units[i]) && i + 1 < n ? 2 : 1;
        DWORD casing = wordStart ? LCMAP_UPPERCASE : LCMAP_LOWERCASE;
        // For example, "hELLO world" becomes "Hello World". Any mapping that changes the unit
        // count gives an empty String.
        if (LCMapStringW(locale.Lcid(), LCMAP_LINGUISTIC_CASING | casing, units + i, count, out + i, count) != count)
            return String();
        wordStart = false;
        i += count;
    }
    Unicode::SanitizeUtf16(out, n);
    return result;
}

}  // namespace Sxi

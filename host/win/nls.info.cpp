// GetLocaleInfoW and GetNumberFormatW of the Windows stand-in, over the locale table.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/nls.h"
#include "host/win/nls.table.h"

namespace {

using hostwin::nls::LocaleRow;

// Consumes a scheduled failure for the named function, if one is pending, and leaves its error as
// the last error.
bool Failed(const char* function) {
    if (auto error = sim::Machine::Current().failures().Take(function)) {
        SetLastError(*error);
        return true;
    }
    return false;
}

int NlsInfoFail(DWORD error) {
    SetLastError(error);
    return 0;
}

// The buffer protocol of the information functions: the units (a text with its NUL, or binary
// data), or the size needed.
int AnswerUnits(const char16_t* units, size_t count, LPWSTR out, int cch) {
    int needed = static_cast<int>(count);
    if (cch == 0) return needed;
    // A buffer that is too small is left untouched.
    if (cch < needed) return NlsInfoFail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(units, units + count, out);
    return needed;
}

int Answer(const std::u16string& text, LPWSTR out, int cch) {
    // The count includes the terminator that c_str provides, so the NUL is copied too.
    return AnswerUnits(text.c_str(), text.size() + 1, out, cch);
}

// The information types of the number kind, for LOCALE_RETURN_NUMBER.
bool NlsInfoNumber(const LocaleRow& row, LCTYPE type, DWORD& value) {
    switch (type) {
    // The language identifier is the low 16 bits of the LCID.
    case LOCALE_ILANGUAGE: value = row.lcid & 0xFFFF; return true;
    case LOCALE_IDIGITS: value = static_cast<DWORD>(row.fractionalDigits); return true;
    case LOCALE_ILZERO: value = static_cast<DWORD>(row.leadingZero); return true;
    case LOCALE_INEGNUMBER: value = static_cast<DWORD>(row.negativeNumber); return true;
    case LOCALE_IDEFAULTANSICODEPAGE: value = row.ansiCodePage; return true;
    default: return false;
    }
}

// The font signature: Unicode subset bits for the scripts the locale writes (and bit 123 for
// right-to-left layout), and the code-page bit of its ANSI code page.
LOCALESIGNATURE Signature(const LocaleRow& row) {
    LOCALESIGNATURE signature{};
    // Sets one bit of the 128-bit lsUsb array: bit 123, for example, lands in lsUsb[3] as bit 27.
    auto set = [&](int bit) { signature.lsUsb[bit / 32] |= 1u << (bit % 32); };
    set(0);  // Basic Latin: every locale's digits and punctuation
    static const struct {
        const char16_t* script;
        int first, last;  // Unicode subset bits
    } kSubsets[] = {{u"Latn", 1, 3},   {u"Grek", 7, 7},   {u"Cyrl", 9, 9},   {u"Armn", 10, 10}, {u"Hebr", 11, 11},
                    {u"Arab", 13, 13}, {u"Deva", 15, 15}, {u"Thai", 24, 24}, {u"Geor", 26, 26}, {u"Hira", 49, 49},
                    {u"Kana", 50, 50}, {u"Hang", 56, 56}, {u"Hani", 59, 59}};
    // The script list is read as four-letter codes at every fifth unit, with one separator between
    // them ("Latn;Cyrl" gives codes at 0 and 5). The bound lets the last code stand without a
    // trailing separator. Codes not in the table set no bits.
    std::u16string scripts = row.scripts;
    for (size_t start = 0; start + 4 <= scripts.size(); start += 5)
        for (auto& subset : kSubsets)
            if (scripts.compare(start, 4, subset.script) == 0)
                for (int bit = subset.first; bit <= subset.last; ++bit) set(bit);
    if (row.rightToLeft) set(123);
    static const struct {
        UINT codePage;
        int bit;
    } kCodePages[] = {{1252, 0}, {1250, 1}, {1251, 2}, {1253, 3}, {1254, 4}, {1255, 5}, {1256, 6},
                      {1257, 7}, {1258, 8}, {874, 16}, {932, 17}, {936, 18}, {949, 19}, {950, 20}};
    // A code page missing from the table leaves both code-page fields zero.
    for (auto& page : kCodePages)
        if (page.codePage == row.ansiCodePage) {
            signature.lsCsbDefault[0] = 1u << page.bit;
            signature.lsCsbSupported[0] = 1u << page.bit;
        }
    return signature;
}

std::u16string Decimal(int value) {
    std::u16string text;
    // std::to_string yields only ASCII digits and '-', so widening each char is exact.
    for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
    return text;
}

bool Info(const LocaleRow& row, LCTYPE type, std::u16string& text) {
    switch (type) {
    case LOCALE_ILANGUAGE: {
        static const char16_t digits[] = u"0123456789abcdef";
        text.clear();
        // Four lower-case hex digits from bit 15 down, for example 0x0409 gives "0409".
        for (int shift = 12; shift >= 0; shift -= 4) text += digits[(row.lcid >> shift) & 0xF];
        return true;
    }
    case LOCALE_SNAME: text = row.name; return true;
    case LOCALE_SISO639LANGNAME: text = row.isoLanguage; return true;
    case LOCALE_SISO3166CTRYNAME: text = row.isoCountry; return true;
    case LOCALE_SENGLANGUAGE: text = row.englishLanguage; return true;
    case LOCALE_SENGCOUNTRY: text = row.englishCountry; return true;
    case LOCALE_SNATIVELANGNAME: text = row.nativeLanguage; return true;
    case LOCALE_SNATIVECTRYNAME: text = row.nativeCountry; return true;
    case LOCALE_SGROUPING: text = row.grouping; return true;
    case LOCALE_SDECIMAL: text = row.decimal; return true;
    case LOCALE_STHOUSAND: text = row.thousand; return true;
    // Every locale answers the same negative sign.
    case LOCALE_SNEGATIVESIGN: text = u"-"; return true;
    case LOCALE_INEGNUMBER: text = Decimal(row.negativeNumber); return true;
    case LOCALE_IDIGITS: text = Decimal(row.fractionalDigits); return true;
    case LOCALE_ILZERO: text = Decimal(row.leadingZero); return true;
    case LOCALE_IDEFAULTANSICODEPAGE: text = Decimal(static_cast<int>(row.ansiCodePage)); return true;
    case LOCALE_SSCRIPTS: text = row.scripts; return true;
    default: return false;
    }
}

// The NUMBERFMTW grouping of a locale's grouping text: "3;0" is 3, "3;2;0" is 32, "3" is 30.
UINT GroupingNumber(const char16_t* text) {
    UINT value = 0;
    bool endsWithZero = false;
    for (const char16_t* p = text; *p; ++p) {
        // The grouping text is read as single digits. A '0' means grouping stops there, and
        // anything after it is ignored: "3;2;0" gives 3, then 32, then stops. Without a final 0
        // the last size repeats, shown by a trailing 0 digit: "3" gives 30.
        if (*p == u';') continue;
        if (*p == u'0') {
            endsWithZero = true;
            break;
        }
        value = value * 10 + (*p - u'0');
    }
    return endsWithZero ? value : value * 10;
}

// Inserts the thousands separator into the integer digits by the NUMBERFMTW grouping.
std::u16string Group(const std::u16string& digits, UINT grouping, const std::u16string& separator) {
    std::vector<UINT> sizes;  // group sizes from the right
    // The sizes are the decimal digits of the grouping, so 32 gives [3, 2]. Past the last one, the
    // last size repeats. A size of 0 ends grouping, and grouping 0 inserts no separator.
    for (std::string d = std::to_string(grouping); char c : d) sizes.push_back(static_cast<UINT>(c - '0'));
    std::vector<std::u16string> groups;  // from the right
    size_t end = digits.size();
    for (size_t index = 0; end > 0; ++index) {
        UINT size = index < sizes.size() ? sizes[index] : sizes.back();
        if (size == 0) break;  // no further grouping
        size_t start = end > size ? end - size : 0;
        // For 1234567 with grouping 32: "567", then "34", then "12" (the last size repeats),
        // giving "12,34,567". With 30 it stops after "567" and gives "1234,567".
        groups.push_back(digits.substr(start, end - start));
        end = start;
    }
    std::u16string result = digits.substr(0, end);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (!result.empty()) result += separator;
        result += *it;
    }
    return result;
}

// Formats a number text by a format; false when the text is not a number.
bool FormatNumberText(LPCWSTR value, const NUMBERFMTW& format, std::u16string& out) {
    const char16_t* p = value;
    bool negative = *p == u'-';
    if (negative) ++p;
    std::u16string integer, fraction;
    while (*p >= u'0' && *p <= u'9') integer += *p++;
    if (*p == u'.') {
        ++p;
        while (*p >= u'0' && *p <= u'9') fraction += *p++;
    }
    // Rejects trailing characters and a text with no digits on either side of the point ("-",
    // "."). ".5" and "5." are accepted.
    if (*p != 0 || (integer.empty() && fraction.empty())) return false;

    // Round to NumDigits fractional digits, halves away from zero.
    bool roundUp = fraction.size() > format.NumDigits && fraction[format.NumDigits] >= u'5';
    fraction.resize(format.NumDigits, u'0');
    std::u16string all = integer + fraction;
    if (roundUp) {
        size_t i = all.size();
        while (i > 0 && all[i - 1] == u'9') all[--i] = u'0';
        if (i == 0) {
            all.insert(all.begin(), u'1');  // one more integer digit
        } else {
            ++all[i - 1];
        }
    }
    integer = all.substr(0, all.size() - format.NumDigits);
    fraction = all.substr(all.size() - format.NumDigits);
    size_t firstNonZero = integer.find_first_not_of(u'0');
    // After leading zeros are stripped the integer may be empty, which is handled below.
    integer = firstNonZero == std::u16string::npos ? u"" : integer.substr(firstNonZero);
    // A value that rounds to zero, such as "-0.004" to two digits, is written without a negative
    // form.
    bool zero = integer.empty() && fraction.find_first_not_of(u'0') == std::u16string::npos;

    std::u16string text;
    if (integer.empty()) {
        // The "0" is kept when there are no fractional digits, so the text is never empty: ".5"
        // with LeadingZero 0 and one digit gives ".5".
        if (format.LeadingZero || format.NumDigits == 0) text = u"0";
    } else {
        text = Group(integer, format.Grouping, format.lpThousandSep);
    }
    if (format.NumDigits > 0) text += std::u16string(format.lpDecimalSep) + fraction;
    if (!negative || zero) {
        out = text;
        return true;
    }
    switch (format.NegativeOrder) {
    case 0: out = u"(" + text + u")"; break;
    case 1: out = u"-" + text; break;
    case 2: out = u"- " + text; break;
    case 3: out = text + u"-"; break;
    // NegativeOrder has been limited to 0..4, so this branch is order 4.
    default: out = text + u" -"; break;
    }
    return true;
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cchData) {
    if (Failed("GetLocaleInfoW")) return 0;
    const LocaleRow* row = hostwin::nls::FindLocale(locale);
    // Locale and buffer arguments are checked before the type, so an unknown locale fails with
    // ERROR_INVALID_PARAMETER even when the type is also unknown.
    if (!row || cchData < 0 || (cchData > 0 && !data)) return NlsInfoFail(ERROR_INVALID_PARAMETER);
    LCTYPE base = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
    // The Vista gate looks at the base type, so it also applies when LOCALE_RETURN_NUMBER is set.
    if ((base == LOCALE_SNAME || base == LOCALE_SSCRIPTS) && !sim::Machine::Current().os.IsVistaOrLater())
        return NlsInfoFail(ERROR_INVALID_FLAGS);
    if (type & LOCALE_RETURN_NUMBER) {
        DWORD value = 0;
        if (!NlsInfoNumber(*row, base, value)) return NlsInfoFail(ERROR_INVALID_FLAGS);
        char16_t units[2];
        // The DWORD fills two units in the machine's byte order, with no NUL, so the size needed
        // is 2.
        std::memcpy(units, &value, sizeof value);
        return AnswerUnits(units, 2, data, cchData);
    }
    // Only reached without LOCALE_RETURN_NUMBER, because that flag with a text or binary type has
    // already failed. The 32-byte signature is answered as 16 units with no NUL.
    if (base == LOCALE_FONTSIGNATURE) {
        LOCALESIGNATURE signature = Signature(*row);
        char16_t units[sizeof signature / sizeof(char16_t)];
        std::memcpy(units, &signature, sizeof signature);
        return AnswerUnits(units, std::size(units), data, cchData);
    }
    std::u16string text;
    if (!Info(*row, base, text)) return NlsInfoFail(ERROR_INVALID_FLAGS);
    return Answer(text, data, cchData);
}

int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR number,
                     int cchNumber) {
    if (Failed("GetNumberFormatW")) return 0;
    const LocaleRow* row = hostwin::nls::FindLocale(locale);
    if (!row || !value || cchNumber < 0 || (cchNumber > 0 && !number)) return NlsInfoFail(ERROR_INVALID_PARAMETER);
    // With a caller's format the flags must be 0. Without one, LOCALE_NOUSEROVERRIDE is the only
    // flag accepted.
    if ((format && flags != 0) || (flags & ~LOCALE_NOUSEROVERRIDE)) return NlsInfoFail(ERROR_INVALID_FLAGS);
    NUMBERFMTW own{};
    if (!format) {
        own.NumDigits = static_cast<UINT>(row->fractionalDigits);
        own.LeadingZero = static_cast<UINT>(row->leadingZero);
        own.Grouping = GroupingNumber(row->grouping);
        // The locale's separators are pointed to directly. FormatNumberText only reads them,
        // copying them into the result.
        own.lpDecimalSep = const_cast<LPWSTR>(row->decimal);
        own.lpThousandSep = const_cast<LPWSTR>(row->thousand);
        own.NegativeOrder = static_cast<UINT>(row->negativeNumber);
        format = &own;
    }
    // These limits apply to the caller's format and the locale's own alike. More than 9 fractional
    // digits, or a missing separator, is refused before any formatting.
    if (format->NumDigits > 9 || format->LeadingZero > 1 || format->NegativeOrder > 4 || !format->lpDecimalSep ||
        !format->lpThousandSep)
        return NlsInfoFail(ERROR_INVALID_PARAMETER);
    std::u16string text;
    if (!FormatNumberText(value, *format, text)) return NlsInfoFail(ERROR_INVALID_PARAMETER);
    return Answer(text, number, cchNumber);
}

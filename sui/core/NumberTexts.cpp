/*
 * Turns a byte count into display text: FormatByteCountText picks bytes, KB, MB or GB by the
 * binary thresholds 1024, 2^20 and 2^30. The number comes from the locale's grouped formatting or
 * from FormatScaledByteCount, and is then put into the caller's pattern or a default one.
 */
#include "sui/core/NumberTexts.h"

#include "sui/core/CorePlatform.h"

bool FormatScaledByteCount(uint32_t locale, uint64_t count, uint64_t unit, SuiString& out) {
    uint64_t whole = count / unit;
    if (!out.Format(u"%1!I64u!", whole)) return false;
    if (whole >= 100) return true;
    // Decimals shrink as the whole part grows, so the number keeps about three significant digits,
    // and the fraction is truncated, not rounded: 1044 bytes in KB gives whole 1, remainder 20, 20
    // × 100 / 1024 = 1, written "01", so "1", the separator, "01".
    uint64_t precision = whole < 10 ? 100 : 10;
    uint64_t fraction = (count % unit) * precision / unit;
    SuiString decimal;
    // A zero fraction, or a locale whose separator cannot be read, leaves just the whole number
    // and still succeeds.
    if (fraction == 0 || !SuiLocaleDecimalSeparator(locale, decimal)) return true;
    return out.Append(decimal) && out.AppendFormat(whole < 10 ? u"%1!.2u!" : u"%1!u!", static_cast<uint32_t>(fraction));
}

bool FormatByteCountText(uint32_t locale, uint64_t count, const SuiString (&patterns)[4], SuiString& out) {
    SuiString number;
    const char16_t* pattern;
    bool made;
    if (count < 1024) {
        made = SuiFormatGroupedNumber(locale, static_cast<int64_t>(count), number);
        pattern = patterns[0].IsEmpty() ? u"# bytes" : patterns[0].c_str();
    } else if (count < (uint64_t{1} << 20)) {
        made = FormatScaledByteCount(locale, count, 1024, number);
        pattern = patterns[1].IsEmpty() ? u"# KB" : patterns[1].c_str();
    } else if (count < (uint64_t{1} << 30)) {
        made = FormatScaledByteCount(locale, count, uint64_t{1} << 20, number);
        pattern = patterns[2].IsEmpty() ? u"# MB" : patterns[2].c_str();
    } else {
        made = FormatScaledByteCount(locale, count, uint64_t{1} << 30, number);
        pattern = patterns[3].IsEmpty() ? u"# GB" : patterns[3].c_str();
    }
    if (!made) {
        out.Empty();
        return false;
    }
    // "#" stands for the number, "##" for a literal "#".
    SuiString result;
    for (const char16_t* p = pattern; *p; ++p) {
        bool ok;
        if (*p != u'#') {
            ok = result.Append(p, 1);
        } else if (p[1] == u'#') {
            ok = result.Append(u"#", 1);
            ++p;
        } else {
            ok = result.Append(number);
        }
        if (!ok) {
            out.Empty();
            return false;
        }
    }
    result.TransferTo(out);
    return true;
}

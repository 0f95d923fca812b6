// LCMapStringW of the Windows stand-in: lower-, upper- and title-case mapping.
#include <string>

#include <unicode/uchar.h>

#include "host/sim/Machine.h"
#include "host/win/nls.chars.h"
#include "host/win/nls.h"
#include "host/win/nls.table.h"

namespace {

// Records the error as the thread's last error and answers 0, the failure result of LCMapStringW.
int NlsCaseFail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Writes one code point as UTF-16. Above U+FFFF the high unit is 0xD800 + ((c - 0x10000) >> 10),
// folded into 0xD7C0 + (c >> 10); for U+1F600 that gives 0xD83D, and the low unit is 0xDC00 |
// 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, uint32_t c) {
    if (c > 0xFFFF) {
        out += static_cast<char16_t>(0xD7C0 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

}  // namespace

int LCMapStringW(LCID locale, DWORD flags, LPCWSTR source, int cchSource, LPWSTR dest, int cchDest) {
    if (auto error = sim::Machine::Current().failures().Take("LCMapStringW")) return NlsCaseFail(*error);
    // Both case bits together mean title case, so casing is compared whole, never bit by bit.
    DWORD casing = flags & (LCMAP_LOWERCASE | LCMAP_UPPERCASE);
    const sim::OsIdentity& os = sim::Machine::Current().os;
    const bool titleCase = casing == LCMAP_TITLECASE;
    // Title case is accepted only from Windows 6.1 on.
    const bool titleCaseKnown = os.major > 6 || (os.major == 6 && os.minor >= 1);
    if ((flags & ~(LCMAP_LOWERCASE | LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING)) || casing == 0 ||
        (titleCase && !titleCaseKnown))
        return NlsCaseFail(ERROR_INVALID_FLAGS);
    if (!hostwin::nls::FindLocale(locale) || !source || cchSource == 0 || cchDest < 0 || (cchDest > 0 && !dest))
        return NlsCaseFail(ERROR_INVALID_PARAMETER);
    if (cchSource < 0) {
        cchSource = 0;
        while (source[cchSource] != 0) ++cchSource;
        ++cchSource;  // the NUL is mapped too
    }
    bool linguistic = flags & LCMAP_LINGUISTIC_CASING;
    std::u16string mapped;
    mapped.reserve(static_cast<size_t>(cchSource));
    bool inWord = false;
    for (int i = 0; i < cchSource; ++i) {
        uint32_t c = source[i];
        // A valid surrogate pair is joined into one code point and both units are consumed; a lone
        // surrogate is mapped as a unit of its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < cchSource && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF)
            c = (c - 0xD800) * 0x400 + (source[++i] - 0xDC00) + 0x10000;
        bool upper = casing == LCMAP_UPPERCASE;
        if (titleCase) {
            // The decision uses the previous character's state, so the first character after a
            // non-alphanumeric one, or at the start, is upper-cased.
            upper = !inWord;
            inWord = u_isalnum(static_cast<UChar32>(c));
        }
        if (linguistic) {
            if (const char16_t* full = upper ? hostwin::nls::FullUpper(c) : hostwin::nls::FullLower(c)) {
                mapped += full;
                continue;
            }
        }
        AppendCodePoint(mapped, upper ? hostwin::nls::SimpleUpper(c) : hostwin::nls::SimpleLower(c));
    }
    // The count is taken after mapping, because full mappings can make the result longer than the
    // source.
    int needed = static_cast<int>(mapped.size());
    if (cchDest == 0) return needed;
    if (cchDest < needed) return NlsCaseFail(ERROR_INSUFFICIENT_BUFFER);
    // Only the mapped units are written, with no terminator added; a NUL is there only when the
    // source count included it.
    mapped.copy(dest, mapped.size());
    return needed;
}

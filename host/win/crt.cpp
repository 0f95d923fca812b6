/*
 * Implements the wide-character C runtime over WCHAR, with a runtime locale kept per simulated
 * machine in CrtLocale and read or changed only under its mutex. `_wsetlocale` sets the ctype and
 * collate LCIDs, where 0 means "C". Case mapping reads the ctype LCID through CtypeLocale, and
 * wcscoll/_wcsicoll read the collate LCID through CollateLocale, handing real locales to
 * CompareStringW. The character classes ignore the locale and ask ICU for the general category of
 * the code unit. The comparison functions walk both texts until a difference, a shared terminator
 * or the count.
 */
#include "host/win/crt.h"

#include <unicode/uchar.h>

#include <mutex>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/nls.chars.h"
#include "host/win/nls.h"
#include "host/win/nls.table.h"
#include "host/win/wide.h"

namespace {

// The runtime locale of the simulated process: 0 stands for the "C" locale.
struct CrtLocale {
    std::mutex mutex;
    LCID ctype = 0;
    LCID collate = 0;
    // Holds the text that `_wsetlocale` hands back, so the returned pointer points into this state
    // rather than into a temporary.
    std::u16string name = u"C";
};

CrtLocale& Locale() { return sim::Machine::Current().State<CrtLocale>(); }

LCID CtypeLocale() {
    CrtLocale& locale = Locale();
    std::lock_guard lock(locale.mutex);
    return locale.ctype;
}

LCID CollateLocale() {
    CrtLocale& locale = Locale();
    std::lock_guard lock(locale.mutex);
    return locale.collate;
}

// Builds the answered name from the NLS table: a row with language "German", country "Germany" and
// ANSI code page 1252 gives "German_Germany.1252". A row without an ANSI code page is named with
// 1252, and 0 or an LCID missing from the table gives "C".
std::u16string NameOf(LCID lcid) {
    if (lcid == 0) return u"C";
    const hostwin::nls::LocaleRow* row = hostwin::nls::FindLocale(lcid);
    if (!row) return u"C";
    UINT codePage = row->ansiCodePage ? row->ansiCodePage : 1252;
    return std::u16string(row->englishLanguage) + u"_" + row->englishCountry + u"." +
           hostwin::FromUtf8(std::to_string(codePage));
}

int8_t Category(WCHAR c) { return static_cast<int8_t>(u_charType(c)); }

bool InMask(WCHAR c, uint32_t mask) { return (U_MASK(Category(c)) & mask) != 0; }

}  // namespace

WCHAR* _wsetlocale(int category, const WCHAR* locale) {
    CrtLocale& state = Locale();
    std::lock_guard lock(state.mutex);
    // An unknown category fails before anything is changed.
    if (category != LC_ALL && category != LC_COLLATE && category != LC_CTYPE && category != LC_MONETARY &&
        category != LC_NUMERIC && category != LC_TIME)
        return nullptr;
    if (locale) {
        std::u16string_view asked = hostwin::WideView(locale);
        LCID lcid;
        if (asked.empty()) {
            lcid = sim::Machine::Current().locale.userLcid;
        } else if (asked == u"C") {
            lcid = 0;
        } else if (asked == NameOf(state.ctype) || asked == NameOf(state.collate)) {
            lcid = asked == NameOf(state.ctype) ? state.ctype : state.collate;
        } else {
            return nullptr;
        }
        // The other accepted categories pass the checks above but change nothing.
        if (category == LC_ALL || category == LC_CTYPE) state.ctype = lcid;
        if (category == LC_ALL || category == LC_COLLATE) state.collate = lcid;
    }
    // Every category but LC_COLLATE, LC_ALL included, answers the ctype locale's name.
    LCID shown = category == LC_COLLATE ? state.collate : state.ctype;
    state.name = NameOf(shown);
    return state.name.data();
}

int iswalpha(WCHAR c) { return InMask(c, U_GC_L_MASK); }
int iswdigit(WCHAR c) { return Category(c) == U_DECIMAL_DIGIT_NUMBER; }
int iswxdigit(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
}
int iswspace(WCHAR c) { return (c >= 0x09 && c <= 0x0D) || c == 0x85 || InMask(c, U_GC_Z_MASK); }
int iswpunct(WCHAR c) { return InMask(c, U_GC_P_MASK | U_GC_S_MASK); }
int iswprint(WCHAR c) {
    return !InMask(c, U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK | U_GC_CN_MASK);
}
int iswcntrl(WCHAR c) { return Category(c) == U_CONTROL_CHAR; }
int iswalnum(WCHAR c) { return iswalpha(c) || iswdigit(c); }
int iswupper(WCHAR c) { return Category(c) == U_UPPERCASE_LETTER; }
int iswlower(WCHAR c) { return Category(c) == U_LOWERCASE_LETTER; }

WCHAR towupper(WCHAR c) {
    // In "C" only the ASCII letters move, by 32: 'q' (0x71) becomes 'Q' (0x51). A mapping that
    // lands above 0xFFFF cannot fit one code unit, so the character stays as it is.
    if (CtypeLocale() == 0) return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
    uint32_t mapped = hostwin::nls::SimpleUpper(c);
    return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : c;
}

WCHAR towlower(WCHAR c) {
    if (CtypeLocale() == 0) return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c;
    uint32_t mapped = hostwin::nls::SimpleLower(c);
    return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : c;
}

size_t wcslen(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

size_t wcsnlen(const WCHAR* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n]) ++n;
    return n;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Code unit values decide, so the locale plays no part. The difference is checked before
        // the terminator, so a text that is a prefix of the other sorts first.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

// Both texts are folded to lower case first, as the platform's runtime does.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Folding goes through towlower, so the ctype locale decides which letters match.
        WCHAR x = towlower(a[i]), y = towlower(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

namespace {

int Collate(const WCHAR* a, const WCHAR* b, DWORD flags) {
    LCID lcid = CollateLocale();
    if (lcid == 0) return flags ? _wcsicmp(a, b) : wcscmp(a, b);
    // CompareStringW answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER (1, 2, 3), so subtracting
    // CSTR_EQUAL gives -1, 0 or 1. Its failure answer 0 falls back to code unit order.
    int order = CompareStringW(lcid, flags, a, -1, b, -1);
    return order == 0 ? wcscmp(a, b) : order - CSTR_EQUAL;
}

}  // namespace

int wcscoll(const WCHAR* a, const WCHAR* b) { return Collate(a, b, 0); }
int _wcsicoll(const WCHAR* a, const WCHAR* b) { return Collate(a, b, NORM_IGNORECASE); }

WCHAR* _wcslwr(WCHAR* text) {
    // A null text is returned unchanged.
    for (WCHAR* p = text; p && *p; ++p) *p = towlower(*p);
    return text;
}

WCHAR* _wcsupr(WCHAR* text) {
    for (WCHAR* p = text; p && *p; ++p) *p = towupper(*p);
    return text;
}

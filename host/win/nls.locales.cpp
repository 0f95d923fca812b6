// Default locales, locale enumeration and locale names of the Windows stand-in, over the locale table.
#include <cstdio>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/nls.h"
#include "host/win/nls.table.h"

namespace {

using hostwin::nls::LocaleRow;

constexpr LANGID LanguageOf(LCID lcid) { return static_cast<LANGID>(lcid & 0xFFFF); }

// "00000409"
std::u16string HexText(LCID lcid) {
    // Nine bytes hold eight hex digits and the terminating zero. The format pads with zeros and
    // uses upper case, so 0x409 becomes "00000409". Only the eight digits are copied, and because
    // they are ASCII each byte becomes one UTF-16 unit.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", lcid);
    return std::u16string(text, text + 8);
}

// Visits the table rows in table order and always skips the invariant locale. The visitor returns
// false to stop early, which the lookups below use to end at the first match.
template <class Visit>
void ForEachLocale(Visit visit) {
    size_t count = 0;
    const LocaleRow* rows = hostwin::nls::AllLocales(count);
    for (size_t i = 0; i < count; ++i)
        if (rows[i].lcid != LOCALE_INVARIANT && !visit(rows[i])) return;
}

// Folds only a-z, so names match without regard to case for ASCII letters only.
char16_t NlsLocalesUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

// Walks both names together and fails at the first letter that differs after folding. The last
// check makes sure both names end at the same point. "EN-us" matches "en-US", but "en" does not,
// because there the check compares a zero with '-'.
bool SameName(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (NlsLocalesUpper(*a) != NlsLocalesUpper(*b)) return false;
    return *a == *b;
}

}  // namespace

// The default identifiers are read from the simulated machine's locale settings on every call, so
// a change to the machine shows at once.
LCID GetUserDefaultLCID() { return sim::Machine::Current().locale.userLcid; }

LCID GetSystemDefaultLCID() { return sim::Machine::Current().locale.systemLcid; }

LANGID GetUserDefaultLangID() { return LanguageOf(GetUserDefaultLCID()); }

LANGID GetSystemDefaultLangID() { return LanguageOf(GetSystemDefaultLCID()); }

LANGID GetUserDefaultUILanguage() {
    const sim::LocaleIdentity& locale = sim::Machine::Current().locale;
    // The first UI language wins. With an empty list, the user locale's language takes its place.
    return LanguageOf(locale.uiLanguages.empty() ? locale.userLcid : locale.uiLanguages.front());
}

LANGID GetSystemDefaultUILanguage() { return GetSystemDefaultLangID(); }

BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW enumProc, DWORD flags) {
    if (!enumProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Unknown bits, or LCID_INSTALLED and LCID_SUPPORTED together, fail before any callback runs.
    if ((flags & ~(LCID_INSTALLED | LCID_SUPPORTED | LCID_ALTERNATE_SORTS)) ||
        (flags & (LCID_INSTALLED | LCID_SUPPORTED)) == (LCID_INSTALLED | LCID_SUPPORTED)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (hostwin::Injected("EnumSystemLocalesW")) return FALSE;
    // Alternate sorts alone succeed with no callback. Combined with LCID_SUPPORTED, the flag lets
    // the loop run over every row.
    if (flags == LCID_ALTERNATE_SORTS) return TRUE;  // the table keeps no alternate sorts
    ForEachLocale([&](const LocaleRow& row) {
        if ((flags & LCID_INSTALLED) && !row.installed) return true;
        std::u16string text = HexText(row.lcid);
        // A callback that returns FALSE stops the enumeration, but the function still returns
        // TRUE. The text lives only for the call.
        return enumProc(text.data()) != FALSE;
    });
    return TRUE;
}

BOOL IsValidLocale(LCID locale, DWORD flags) {
    // Exactly one of the two flags is accepted. Zero, both flags or any other value give FALSE
    // without setting the last error.
    if (flags != LCID_INSTALLED && flags != LCID_SUPPORTED) return FALSE;
    const LocaleRow* row = nullptr;
    ForEachLocale([&](const LocaleRow& candidate) {
        if (candidate.lcid != locale) return true;
        row = &candidate;
        return false;
    });
    // A supported check needs only a row, while an installed check also needs the row's installed
    // mark. Row 0x0437 is supported but not installed. Because ForEachLocale skips the invariant
    // locale, LOCALE_INVARIANT is never valid here.
    return row && (flags == LCID_SUPPORTED || row->installed) ? TRUE : FALSE;
}

BOOL EnumLanguageGroupLocalesW(LANGGROUPLOCALE_ENUMPROCW enumProc, LGRPID group, DWORD flags, LONG_PTR lParam) {
    if (!enumProc || group < LGRPID_WESTERN_EUROPE || group > LGRPID_ARMENIAN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (hostwin::Injected("EnumLanguageGroupLocalesW")) return FALSE;
    ForEachLocale([&](const LocaleRow& row) {
        if (row.languageGroup != group) return true;
        std::u16string text = HexText(row.lcid);
        return enumProc(group, row.lcid, text.data(), lParam) != FALSE;
    });
    return TRUE;
}

LCID LocaleNameToLCID(LPCWSTR name, DWORD flags) {
    // A null name takes precedence, so a null name with bad flags reports ERROR_INVALID_PARAMETER.
    if (!name || (flags & ~LOCALE_ALLOW_NEUTRAL_NAMES)) {
        SetLastError(name ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (hostwin::Injected("LocaleNameToLCID")) return 0;
    // The empty name is answered before the search, because the search never sees the invariant
    // row.
    if (!*name) return LOCALE_INVARIANT;
    LCID found = 0;
    ForEachLocale([&](const LocaleRow& row) {
        // A neutral name such as "en" matches only if the table holds a row with that exact name,
        // whatever LOCALE_ALLOW_NEUTRAL_NAMES says.
        if (!SameName(row.name, name)) return true;
        found = row.lcid;
        return false;
    });
    if (!found) SetLastError(ERROR_INVALID_PARAMETER);
    return found;
}

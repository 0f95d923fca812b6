// The locales the Windows stand-in knows, with the values Windows reports for them.
#include "host/win/nls.table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/LocaleFacts.h"
#include "host/sim/Machine.h"
#include "host/win/nls.h"

namespace hostwin::nls {

namespace {

// Spanish, modern sort: ñ is a letter of its own after n. The traditional sort also takes ch and ll
// as letters of their own.
constexpr OwnLetter kSpanishModern[] = {{u"\u00F1", u'n'}, {nullptr, 0}};
// Each list ends with an entry whose letters are null, which stops the loop in BuildKey. In the
// traditional sort, "chico" starts with LatinKey('c', 1), which is above the plain c of "cuna", so
// "chico" sorts after "cuna".
constexpr OwnLetter kSpanishTraditional[] = {{u"ch", u'c'}, {u"ll", u'l'}, {u"\u00F1", u'n'}, {nullptr, 0}};

// Language groups: 1 Western Europe, 2 Central Europe, 3 Baltic, 4 Greek, 5 Cyrillic, 6 Turkic,
// 7 Japanese, 8 Korean, 9 Traditional Chinese, 10 Simplified Chinese, 11 Thai, 12 Hebrew, 13 Arabic,
// 14 Vietnamese, 15 Indic, 16 Georgian, 17 Armenian.

// The rows only Windows has: the invariant locale, and Quechua of Ecuador, which the Mac does not
// know.
constexpr LocaleRow kWindowsOnlyLocales[] = {
    {.lcid = LOCALE_INVARIANT, .name = u"", .isoLanguage = u"iv", .isoCountry = u"IV",
     .englishLanguage = u"Invariant Language", .englishCountry = u"Invariant Country",
     .nativeLanguage = u"Invariant Language", .nativeCountry = u"Invariant Country", .languageGroup = 1,
     .ansiCodePage = 1252, .scripts = u"Latn;"},
    {.lcid = 0x086B, .name = u"quz-EC", .isoLanguage = u"quz", .isoCountry = u"EC", .englishLanguage = u"Quechua",
     .englishCountry = u"Ecuador", .nativeLanguage = u"runasimi", .nativeCountry = u"Ecuador Suyu",
     .languageGroup = 1, .ansiCodePage = 1252, .scripts = u"Latn;", .decimal = u",", .thousand = u"."},
};

// The Windows columns of the other locales, ordered by identifier. Their names, codes, scripts,
// writing direction and number marks are the simulated machine's locale facts
// (host/sim/LocaleFacts.h), which the Mac stand-in reads too.
struct WindowsColumns {
    // Joins this entry to the locale fact with the same identifier.
    LCID lcid;
    DWORD languageGroup;
    UINT ansiCodePage;
    // These defaults match LocaleRow's own defaults, so an entry only spells out where it differs.
    bool installed = true;
    // "3;0" repeats groups of three digits, while "3;2;0" groups three digits and then twos, as in
    // 1,23,45,678.
    const char16_t* grouping = u"3;0";
    int negativeNumber = 1;
    int fractionalDigits = 2;
    int leadingZero = 1;
    const OwnLetter* ownLetters = nullptr;
};

// Every entry must have a fact with the same identifier, otherwise the first call to TheTable
// aborts. The order here does not matter to lookups, because the built rows are sorted. A code
// page of 0 marks a locale without one, and 0x0437 is the only entry that is not installed.
constexpr WindowsColumns kWindowsColumns[] = {
    {.lcid = 0x0401, .languageGroup = 13, .ansiCodePage = 1256, .negativeNumber = 3},
    {.lcid = 0x0402, .languageGroup = 5, .ansiCodePage = 1251},
    {.lcid = 0x0404, .languageGroup = 9, .ansiCodePage = 950},
    {.lcid = 0x0405, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x0406, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0407, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0408, .languageGroup = 4, .ansiCodePage = 1253},
    {.lcid = 0x0409, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x040A, .languageGroup = 1, .ansiCodePage = 1252, .ownLetters = kSpanishTraditional},
    {.lcid = 0x040B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x040C, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x040D, .languageGroup = 12, .ansiCodePage = 1255},
    {.lcid = 0x040E, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x0410, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0411, .languageGroup = 7, .ansiCodePage = 932},
    {.lcid = 0x0412, .languageGroup = 8, .ansiCodePage = 949},
    {.lcid = 0x0413, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0414, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0415, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x0416, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0418, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x0419, .languageGroup = 5, .ansiCodePage = 1251},
    {.lcid = 0x041D, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x041E, .languageGroup = 11, .ansiCodePage = 874},
    {.lcid = 0x041F, .languageGroup = 6, .ansiCodePage = 1254},
    {.lcid = 0x0421, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0424, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x0427, .languageGroup = 3, .ansiCodePage = 1257},
    {.lcid = 0x0429, .languageGroup = 13, .ansiCodePage = 1256, .negativeNumber = 3},
    {.lcid = 0x042A, .languageGroup = 14, .ansiCodePage = 1258},
    {.lcid = 0x042B, .languageGroup = 17, .ansiCodePage = 0},
    {.lcid = 0x042C, .languageGroup = 6, .ansiCodePage = 1254},
    {.lcid = 0x0437, .languageGroup = 16, .ansiCodePage = 0, .installed = false},
    {.lcid = 0x0439, .languageGroup = 15, .ansiCodePage = 0, .grouping = u"3;2;0"},
    {.lcid = 0x043B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x046B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x046C, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0804, .languageGroup = 10, .ansiCodePage = 936},
    {.lcid = 0x0809, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0814, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0816, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x081A, .languageGroup = 2, .ansiCodePage = 1250},
    {.lcid = 0x082C, .languageGroup = 5, .ansiCodePage = 1251},
    {.lcid = 0x083B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0C09, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0C0A, .languageGroup = 1, .ansiCodePage = 1252, .ownLetters = kSpanishModern},
    {.lcid = 0x0C0C, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0C1A, .languageGroup = 5, .ansiCodePage = 1251},
    {.lcid = 0x0C3B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x0C6B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x103B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x143B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x183B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x1C3B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x203B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x243B, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x2409, .languageGroup = 1, .ansiCodePage = 1252},
    {.lcid = 0x2C0A, .languageGroup = 1, .ansiCodePage = 1252},
};

// Turns each byte into one UTF-16 unit, which gives the intended text only for ASCII input.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Every row, made once: the Windows-only rows, and the Windows columns joined with their facts.
struct NlsTableTable {
    // Holds the Windows-only rows and the joined rows, sorted by identifier, so the invariant
    // locale (0x007F) comes first.
    std::vector<LocaleRow> rows;
    // emplace_back on a deque never moves existing strings, so c_str pointers already stored in
    // rows stay valid. Reallocating a vector would move the strings and leave those pointers
    // dangling.
    std::deque<std::u16string> texts;  // what the joined rows' texts point at
};

// Built once, on first use, by a function-local static initializer. Rows and texts are never
// rebuilt, so every pointer this file hands out stays valid.
const NlsTableTable& TheTable() {
    static const NlsTableTable table = [] {
        NlsTableTable made;
        auto keep = [&made](std::u16string text) { return made.texts.emplace_back(std::move(text)).c_str(); };
        size_t count = 0;
        const sim::LocaleFact* facts = sim::AllLocaleFacts(count);
        for (const LocaleRow& row : kWindowsOnlyLocales) made.rows.push_back(row);
        for (const WindowsColumns& columns : kWindowsColumns) {
            // Finds the fact for this identifier by a linear search over all facts.
            const sim::LocaleFact* fact = std::find_if(facts, facts + count, [&columns](const sim::LocaleFact& f) {
                return f.lcid == columns.lcid;
            });
            // A column without facts stops the program and names the identifier in hex, rather
            // than producing a row without names.
            if (fact == facts + count) {
                std::fprintf(stderr, "host/win: locale %04X has Windows columns but no facts\n",
                             static_cast<unsigned>(columns.lcid));
                std::abort();
            }
            // The codes of the Windows name: "smj-NO", "sr-Latn-CS", "es-ES_tradnl".
            const std::string_view name = fact->windowsName;
            // Takes the text after the last '-'. With no '-', npos + 1 wraps to 0 and the whole
            // name is taken. "sr-Latn-CS" gives "CS". "es-ES_tradnl" gives "ES_tradnl", which
            // becomes "ES" after the cut at '_'. The language is the text before the first '-',
            // such as "sr".
            const std::string_view last = name.substr(name.rfind('-') + 1);
            // Derived texts are widened and stored through keep. English names, native names and
            // number marks point straight at the fact's texts.
            LocaleRow row{.lcid = columns.lcid,
                          .name = keep(Widen(name)),
                          .isoLanguage = keep(Widen(name.substr(0, name.find('-')))),
                          .isoCountry = keep(Widen(last.substr(0, last.find('_')))),
                          .englishLanguage = fact->englishLanguage,
                          .englishCountry = fact->englishCountry,
                          .nativeLanguage = fact->nativeLanguage,
                          .nativeCountry = fact->nativeCountry,
                          .languageGroup = columns.languageGroup,
                          .ansiCodePage = columns.ansiCodePage,
                          .scripts = keep(Widen(sim::LocaleScripts(*fact))),
                          .rightToLeft = fact->rightToLeft,
                          .installed = columns.installed,
                          .grouping = columns.grouping,
                          .decimal = fact->decimal,
                          .thousand = fact->thousand,
                          .negativeNumber = columns.negativeNumber,
                          .fractionalDigits = columns.fractionalDigits,
                          .leadingZero = columns.leadingZero,
                          .ownLetters = columns.ownLetters};
            made.rows.push_back(row);
        }
        // Sorting by identifier places the Windows-only rows in order among the others, so
        // AllLocales enumerates in identifier order. Duplicate identifiers are not merged.
        std::sort(made.rows.begin(), made.rows.end(),
                  [](const LocaleRow& a, const LocaleRow& b) { return a.lcid < b.lcid; });
        return made;
    }();
    return table;
}

}  // namespace

const LocaleRow* FindLocale(LCID locale) {
    // The default identifiers resolve against the machine on every call. Any other value,
    // LOCALE_INVARIANT included, is looked up as given.
    switch (locale) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_CUSTOM_DEFAULT:
        locale = sim::Machine::Current().locale.userLcid;
        break;
    case LOCALE_SYSTEM_DEFAULT:
        locale = sim::Machine::Current().locale.systemLcid;
        break;
    default:
        break;
    }
    // Linear scan that returns the first row with this identifier, or null when there is none.
    for (const LocaleRow& row : TheTable().rows)
        if (row.lcid == locale) return &row;
    return nullptr;
}

const LocaleRow* AllLocales(size_t& count) {
    const NlsTableTable& table = TheTable();
    // The count and the pointer both describe the static vector, which never changes after it is
    // built.
    count = table.rows.size();
    return table.rows.data();
}

}  // namespace hostwin::nls

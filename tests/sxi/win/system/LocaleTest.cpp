/*
 * Tests Sxi::Locale on a simulated Windows machine. They cover checking LCIDs and deriving names,
 * language, country and script codes, both on newer systems and on the pre-Vista path, and reading
 * raw locale info. They also cover defaults taken from the system, the installed list, lookup by
 * name, and picking the best match among available locales. Process-wide facts and locale caches
 * are cleared before and after each test, so a cached OS version or locale list cannot carry over.
 * Failures are injected into single system calls to reach the error branches.
 */
#include "sxi/core/Locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/nls.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/win/system/LocaleCache.h"
#include "sxi/core/System.h"
#include "tests/sxi/win/system/TextSupport.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using Sxi::Locale;
using testsupport::Utf8;

// Builds the list through the raw constructor, which keeps each number exactly as given, sort bits
// included, unlike FromLcid.
Sxi::Array<Locale> Locales(std::initializer_list<uint32_t> lcids) {
    Sxi::Array<Locale> list;
    for (uint32_t lcid : lcids) list.Append(Locale(lcid));
    return list;
}

// A fresh machine; the process-wide facts and locale caches start over with each release.
class SxiLocale : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Both caches must be cleared together: the OS facts pick the code path, and the locale cache
    // holds results computed on that path.
    static void Reset() {
        Sxi::System::ResetCachedFacts();
        Sxi::LocaleCache::Reset();
    }
    // Sets version 5.1 build 2600 with service pack 3. Reset must follow, or the cached facts
    // would still describe the newer default system and the old path would never run.
    void UseXp() {
        machine->os.major = 5;
        machine->os.minor = 1;
        machine->os.build = 2600;
        machine->os.servicePackMajor = 3;
        Reset();
    }

    sim::ScopedMachine machine;
};

// FromLcid keeps only valid, system-known locales and strips the sort bits. For example,
// 0x00010407 keeps its low word 0x0407, which is 1031. Every other listed value, including the
// unknown 0x0999 and 0, gives 0.
TEST_F(SxiLocale, FromLcidKeepsTheLanguageOfAValidLocaleOnly) {
    struct Case {
        uint32_t lcid;
        uint32_t expected;
    } cases[] = {
        {0x0409, 1033},      {0x00010407, 1031},  // sort bits dropped
        {0x7F, 0},           {0x0400, 0},        {0x0800, 0}, {0x0C00, 0}, {9, 0}, {0, 0},
        {0x0999, 0},  // unknown to the system: no codes
        {0x2409, 9225},      {0x103B, 4155},
    };
    for (const Case& c : cases) EXPECT_EQ(Locale::FromLcid(c.lcid).Lcid(), c.expected) << std::hex << c.lcid;
    EXPECT_EQ(Locale(0x00010407).Lcid(), 0x00010407u) << "the raw constructor keeps the number";
}

// A name is the language code, a dash and script when the name carries one, an underscore and the
// country, then a dash suffix for an alternate sort. So 1034 gives es_ES-tr while 3082 gives
// es_ES. The language code need not match the name's prefix: 4155 is named se_NO-lu but reports
// smj.
TEST_F(SxiLocale, NamesCodesAndScriptsOnNewerSystems) {
    struct Case {
        uint32_t lcid;
        const char* name;
        const char* language;
        const char* country;
        const char* script;
    } cases[] = {
        {1033, "en_US", "en", "US", "Latn"},
        {3082, "es_ES", "es", "ES", "Latn"},
        {1034, "es_ES-tr", "es", "ES", "Latn"},
        {2074, "sr-Latn_CS", "sr", "CS", "Latn"},
        {3098, "sr-Cyrl_CS", "sr", "CS", "Cyrl"},
        {1083, "se_NO", "se", "NO", "Latn"},
        {4155, "se_NO-lu", "smj", "NO", "Latn"},
        {9275, "se_FI-in", "smn", "FI", "Latn"},
        {9225, "en_029", "en", "029", "Latn"},
        {1041, "ja_JP", "ja", "JP", "Hani;Hira;Jpan;Kana"},  // inner separators stay
        {0x0999, "", "", "", ""},
        {0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        Locale locale(c.lcid);
        EXPECT_EQ(Utf8(locale.Name()), c.name) << c.lcid;
        EXPECT_EQ(Utf8(locale.LanguageCode()), c.language) << c.lcid;
        EXPECT_EQ(Utf8(locale.CountryCode()), c.country) << c.lcid;
        EXPECT_EQ(Utf8(locale.Script()), c.script) << c.lcid;
    }
    // The display names are compared as UTF-8 byte strings produced by Utf8, so the non-ASCII
    // entries are written as escaped bytes.
    EXPECT_EQ(Utf8(Locale::German().NativeLanguageName()), "Deutsch");
    EXPECT_EQ(Utf8(Locale::French().NativeLanguageName()), "fran\xC3\xA7" "ais");
    EXPECT_EQ(Utf8(Locale::EnglishUK().EnglishCountryName()), "United Kingdom");
    EXPECT_EQ(Utf8(Locale::Hebrew().EnglishLanguageName()), "Hebrew");
    EXPECT_EQ(Utf8(Locale::Japanese().NativeCountryName()), "\xE6\x97\xA5\xE6\x9C\xAC");
}

// Before Vista, names and codes for the shared LCIDs match the newer table, such as 4155 still
// being se_NO-lu with smj. A script is reported only when the name itself carries one, as with
// sr-Latn or az-Cyrl; all the others give an empty script.
TEST_F(SxiLocale, NamesCodesAndScriptsBeforeVista) {
    UseXp();
    struct Case {
        uint32_t lcid;
        const char* name;
        const char* language;
        const char* country;
        const char* script;
    } cases[] = {
        {1033, "en_US", "en", "US", ""},
        {3082, "es_ES", "es", "ES", ""},
        {1034, "es_ES-tr", "es", "ES", ""},
        {2074, "sr-Latn_CS", "sr", "CS", "Latn"},
        {3098, "sr-Cyrl_CS", "sr", "CS", "Cyrl"},
        {1068, "az-Latn_AZ", "az", "AZ", "Latn"},
        {2092, "az-Cyrl_AZ", "az", "AZ", "Cyrl"},
        {4155, "se_NO-lu", "smj", "NO", ""},
        {1132, "nso_ZA", "nso", "ZA", ""},
        {2155, "quz_EC", "quz", "EC", ""},
        {9225, "en_029", "en", "029", ""},
    };
    for (const Case& c : cases) {
        Locale locale(c.lcid);
        EXPECT_EQ(Utf8(locale.Name()), c.name) << c.lcid;
        EXPECT_EQ(Utf8(locale.LanguageCode()), c.language) << c.lcid;
        EXPECT_EQ(Utf8(locale.CountryCode()), c.country) << c.lcid;
        EXPECT_EQ(Utf8(locale.Script()), c.script) << c.lcid;
    }
}

// IsRightToLeft is decided from the locale's font signature read through GetLocaleInfoW. A null
// locale and a failed read both answer false, so even Arabic turns false while the injected
// failure lasts.
TEST_F(SxiLocale, RightToLeftComesFromTheFontSignature) {
    EXPECT_TRUE(Locale::Arabic().IsRightToLeft());
    EXPECT_TRUE(Locale::Hebrew().IsRightToLeft());
    EXPECT_TRUE(Locale::Farsi().IsRightToLeft());
    EXPECT_FALSE(Locale::EnglishUS().IsRightToLeft());
    EXPECT_FALSE(Locale::Japanese().IsRightToLeft());
    EXPECT_FALSE(Locale().IsRightToLeft());
    machine->failures().Fail("GetLocaleInfoW", ERROR_INVALID_PARAMETER, 1);
    EXPECT_FALSE(Locale::Arabic().IsRightToLeft());
}

// GetInfo returns the raw UTF-16 answer including its terminating NUL. Five characters plus the
// NUL, at 2 bytes each, make 12 bytes. A null or unknown locale gives a null array rather than an
// empty one.
TEST_F(SxiLocale, GetInfoAnswersTheSystemsUnitsWithTheirNul) {
    Sxi::ByteArray name = Locale::EnglishUS().GetInfo(LOCALE_SNAME);
    ASSERT_EQ(name.Size(), 12);
    EXPECT_EQ(name.ToHex(), "65006E002D00550053000000");  // "en-US" and NUL, UTF-16LE
    EXPECT_EQ(Locale::EnglishUS().GetInfo(LOCALE_FONTSIGNATURE).Size(), 32);
    EXPECT_TRUE(Locale().GetInfo(LOCALE_SNAME).IsNull());
    EXPECT_TRUE(Locale(0x0999).GetInfo(LOCALE_SNAME).IsNull());
    // A second answer that differs from the size the first one announced is refused.
    machine->failures().Fail("GetLocaleInfoW", ERROR_INSUFFICIENT_BUFFER, 1, 1);
    EXPECT_TRUE(Locale::EnglishUS().GetInfo(LOCALE_SNAME).IsNull());
    // Once the injected failure is spent, Name for the same locale works again, so the refusal is
    // confined to the one GetInfo call.
    EXPECT_EQ(Utf8(Locale::EnglishUS().Name()), "en_US");
}

TEST_F(SxiLocale, DefaultsComeFromTheSystem) {
    // The defaults map straight from the simulated system values: user 0x0407 gives German, system
    // 0x0409 gives EnglishUS, and the first UI language 0x040C gives French.
    machine->locale.userLcid = 0x0407;
    machine->locale.systemLcid = 0x0409;
    machine->locale.uiLanguages = {0x040C};
    EXPECT_EQ(Locale::UserDefault(), Locale::German());
    EXPECT_EQ(Locale::SystemDefault(), Locale::EnglishUS());
    EXPECT_EQ(Locale::UserDefaultUi(), Locale::French());
    EXPECT_EQ(Locale::SystemDefaultUi(), Locale::EnglishUS());
    // An LCID that is not a valid locale makes the default null instead of producing an unusable
    // Locale.
    machine->locale.systemLcid = 0x0C00;  // a custom locale
    machine->locale.userLcid = 0x0C00;
    EXPECT_TRUE(Locale::SystemDefault().IsNull());
    EXPECT_TRUE(Locale::UserDefault().IsNull());
}

// The installed list is sorted by ordinal name, has no duplicates, and every entry has a country
// code. Alternate-sort locales such as 1034 appear next to their standard form. Clearing the
// returned array leaves the cached list intact.
TEST_F(SxiLocale, InstalledLocalesAreOrderedByNameAndCopied) {
    Sxi::Array<Locale> installed = Locale::InstalledLocales();
    ASSERT_GT(installed.Count(), 50u);
    std::vector<std::string> names;
    for (const Locale& locale : installed) {
        names.push_back(Utf8(locale.Name()));
        EXPECT_FALSE(locale.CountryCode().IsEmpty());
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "ordinal order of the names";
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(installed.Find(Locale(0x0437)), installed.End()) << "Georgian is not installed";
    EXPECT_NE(installed.Find(Locale::SpanishSpain()), installed.End());
    EXPECT_NE(installed.Find(Locale(1034)), installed.End());

    installed.Clear();
    EXPECT_EQ(Locale::InstalledLocales().Count(), names.size()) << "callers get a copy, not the cache";
}

// FromName first asks the system's LocaleNameToLCID, which accepts dashed names such as en-US. It
// then falls back to the name table, which only knows the underscore forms such as se_NO-lu.
// Locales from the language groups can be found even when they are not installed.
TEST_F(SxiLocale, FromNameUsesTheSystemAndThenTheNameTable) {
    EXPECT_EQ(Locale::FromName("en_US"), Locale::EnglishUS());
    EXPECT_EQ(Locale::FromName("en-US"), Locale::EnglishUS());
    EXPECT_EQ(Locale::FromName("sr-Latn_CS"), Locale(2074));
    EXPECT_EQ(Locale::FromName("se_NO-lu"), Locale(4155)) << "through the name table";
    EXPECT_EQ(Locale::FromName("es_ES-tr"), Locale(1034));
    EXPECT_EQ(Locale::FromName("ka_GE"), Locale(0x0437)) << "the language groups add locales that are not installed";
    EXPECT_TRUE(Locale::FromName("").IsNull());
    EXPECT_TRUE(Locale::FromName("xx_YY").IsNull());

    // Without the system's name lookup, only the table's names (with the underscore) are known.
    machine->libraries.RemoveExport("kernel32.dll", "LocaleNameToLCID");
    EXPECT_EQ(Locale::FromName("en_US"), Locale::EnglishUS());
    EXPECT_TRUE(Locale::FromName("en-US").IsNull());
}

TEST_F(SxiLocale, FromNameBeforeVistaUsesTheNameTableOnly) {
    UseXp();
    EXPECT_EQ(Locale::FromName("en_US"), Locale::EnglishUS());
    EXPECT_EQ(Locale::FromName("az-Latn_AZ"), Locale(1068));
    EXPECT_TRUE(Locale::FromName("en-US").IsNull());
    // Calls counts invocations of the simulated LocaleNameToLCID. Zero shows that the version
    // check comes before the lookup is attempted at all.
    EXPECT_EQ(machine->failures().Calls("LocaleNameToLCID"), 0) << "the newer systems' lookup is not asked";
}

// Targets are tried in order, and the first target with any same-language locale decides, even
// over an exact match for a later target. So 1036 is chosen for fr-CA before 1033 is considered.
// Within one target, an exact LCID wins, then the same language and country, then the first
// same-language locale in available order. A null target is skipped, and with no match the
// fallback 7777 is returned.
TEST_F(SxiLocale, BestMatchPrefersTheFirstTargetThatSharesALanguage) {
    struct Case {
        std::initializer_list<uint32_t> available;
        std::initializer_list<uint32_t> targets;
        uint32_t expected;
    } cases[] = {
        {{2057, 1033, 1036}, {1033}, 1033},          // exact
        {{2057, 1033, 1036}, {3081}, 2057},          // en-AU: the first English locale
        {{2057, 1033, 1036}, {1031, 3084}, 1036},    // German missing, fr-CA: French
        {{2057, 1033, 1036}, {1031}, 7777},          // the fallback
        {{3084, 1036}, {1036}, 1036},                // exact beats an earlier same-language locale
        {{1034, 3082}, {3082}, 3082},                // same language and country, the names decide
        {{1034, 11274}, {3082}, 1034},               // same country before another country
        {{11274, 1034}, {3082}, 1034},
        {{1036, 1033}, {3084, 1033}, 1036},          // the first target's language-only match wins
        {{1033}, {0, 1033}, 1033},                   // a null target matches nothing
        {{}, {1033}, 7777},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Locale::BestMatch(Locales(c.available), Locale(7777), Locales(c.targets)).Lcid(), c.expected)
            << "expected " << c.expected;
}

// BestMatchForSystem uses the UI languages first, then the user and system locales, as targets,
// tracing at level 2. Each target gets one targetLocale line followed by a line per available
// locale compared. The trace ends at de-DE, the last available locale, so only one target was
// traced.
TEST_F(SxiLocale, BestMatchForSystemTriesTheUserAndSystemLanguagesInOrder) {
    machine->locale.uiLanguages = {0x0C0C};  // French (Canada) user interface
    machine->locale.userLcid = 0x0407;
    machine->locale.systemLcid = 0x0409;
    testsupport::TraceCapture lines;
    EXPECT_EQ(Locale::BestMatchForSystem(Locales({1033, 1036, 1031}), Locale::EnglishUS()), Locale::French());
    ASSERT_GE(lines.lines.size(), 4u);
    EXPECT_EQ(lines.lines[0], "2 targetLocale 'fr-CA' (fr_CA)");
    EXPECT_EQ(lines.lines[1], "2 locale 'en-US' (en_US)");
    EXPECT_EQ(lines.lines.back(), "2 locale 'de-DE' (de_DE)") << "one target was enough";

    // Here the UI and system languages are both 0x0411, which is 1041 (ja_JP), and the user locale
    // is invalid. No Japanese locale is available, so the fallback EnglishUS comes back.
    machine->locale.uiLanguages = {0x0411};
    machine->locale.userLcid = 0x0C00;
    machine->locale.systemLcid = 0x0411;
    EXPECT_EQ(Locale::BestMatchForSystem(Locales({1033, 1036}), Locale::EnglishUS()), Locale::EnglishUS());
}

}  // namespace

// Sxi::Locale on the Mac: LCIDs through the locale table and the system, validation, the user's
// languages, and the locale-dependent text operations.
#include "sxi/mac/system/MacLocale.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/MacLocale.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/LocaleTable.h"
#include "tests/sxi/mac/system/MacMachine.h"

namespace {

using Sxi::Locale;
using Sxi::String;

// UTF-8 bytes without a terminator, for comparing with literal texts.
std::string LocaleUtf8(const String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Collects trace messages for one test. It registers itself on construction and calls
// Trace::ReleaseCallbacks when destroyed. Release does nothing, as the object lives on the test's
// stack.
class Traces : public Sxi::ITraceCallback {
public:
    Traces() { Sxi::Trace::AddCallback(this); }
    ~Traces() override { Sxi::Trace::ReleaseCallbacks(); }
    void Release() override {}
    // Keeps only level 1, the level of the messages about locales learnt from the system.
    void Trace(int level, const String& message) override {
        if (level == 1) lines.push_back(LocaleUtf8(message));
    }
    std::vector<std::string> lines;
};

class MacLocaleTest : public mactest::MacMachine {
protected:
    sim::MacLocale& languages() { return machine->State<sim::MacLocale>(); }
    // A locale the machine knows beyond the shared facts.
    void Know(uint32_t lcid, const std::string& identifier, const char16_t* country) {
        // A deque keeps each stored identifier at a fixed address as more are added. This matters
        // because the fact row holds only the char pointer; a growing vector could move the texts.
        const char* kept = names_.emplace_back(identifier).c_str();
        // Each extra row is a German-language locale whose country name serves as both English and
        // native name. The other fields are fixed.
        languages().extra.push_back({lcid, kept, u"German", country, u"Deutsch", country, "Latn", false, u",", u".", ""});
    }

private:
    std::deque<std::string> names_;  // the identifiers the facts point at
};

TEST_F(MacLocaleTest, LcidsAndNames) {
    struct Case {
        uint32_t lcid;
        const char* name;  // empty: the null locale
    };
    // The last case shows masking: 0x10409 keeps only 0x0409, which is 1033 and gives en_US.
    const Case cases[] = {
        {1033, "en_US"}, {3082, "es_ES"}, {1034, "es_ES-TR"}, {9225, "en_029"}, {2057, "en_GB"},
        {1164, ""},  // fa_AF: the machine has no name for Afghanistan, and prs_AF is never asked
        {1023, ""},  {0, ""},  {3072, ""},  {0x10409, "en_US"},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        Locale locale = Locale::FromLcid(c.lcid);
        EXPECT_EQ(LocaleUtf8(locale.Name()), c.name);
        // The name is empty exactly when the locale is null.
        EXPECT_EQ(locale.IsNull(), *c.name == 0);
        if (!locale.IsNull()) {
            // Any locale that has a name must come back equal from that name.
            EXPECT_EQ(Locale::FromName(locale.Name()), locale);
        }
    }
    EXPECT_TRUE(Locale::FromName(String()).IsNull());
    EXPECT_EQ(Locale::FromName(String("en-GB")).Lcid(), 2057u) << "the system's spelling";
    EXPECT_EQ(Locale::FromName(String("es_ES-tr")).Lcid(), 1034u);
    // The script part is read from a name that mixes a hyphen and an underscore.
    EXPECT_EQ(Locale::FromName(String("az-Latn_AZ")).Script(), String("Latn")) << "the trailing ';' goes";

    Locale german = Locale::FromLcid(1031);
    EXPECT_EQ(german.LanguageCode(), String("de"));
    EXPECT_EQ(german.CountryCode(), String("DE"));
    EXPECT_EQ(german.NativeLanguageName(), String("Deutsch"));
    EXPECT_EQ(german.NativeCountryName(), String("Deutschland"));
    EXPECT_EQ(german.EnglishLanguageName(), String("German"));
    EXPECT_EQ(german.EnglishCountryName(), String("Germany"));
    // Two LCIDs the table marks right-to-left. English and the null locale are not.
    for (uint32_t lcid : {1025u, 1037u}) EXPECT_TRUE(Locale::FromLcid(lcid).IsRightToLeft()) << lcid;
    EXPECT_FALSE(Locale::FromLcid(1033).IsRightToLeft());
    EXPECT_FALSE(Locale().IsRightToLeft());
    EXPECT_TRUE(Locale().Name().IsEmpty());
}

TEST_F(MacLocaleTest, EveryRowTheMachineKnowsRoundTrips) {
    size_t count = 0;
    const Sxi::MacOsX::LocaleTableRow* rows = Sxi::MacOsX::LocaleTableRows(count);
    // Pins the table size, so adding or dropping a row is noticed here.
    ASSERT_EQ(count, 228u);
    int known = 0;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].identifier);
        sim::LocaleParts parts = sim::SplitLocaleIdentifier(rows[i].identifier);
        bool machineKnows = !languages().LanguageName(parts.language, parts.language).empty() &&
                            !languages().CountryName(parts.country, parts.language).empty();
        const char* first = rows[i].identifier;
        // Finds the earliest row with the same LCID. If there is none, first stays this row's own
        // identifier pointer.
        for (size_t j = 0; j < i; ++j)
            if (rows[j].lcid == rows[i].lcid) {
                first = rows[j].identifier;
                break;
            }
        Locale locale = Locale::FromLcid(rows[i].lcid);
        // Pointer comparison: equal only when this row is itself the first of its LCID. Later
        // duplicates and rows the machine cannot name are skipped. An unknown first row must still
        // give a null locale.
        if (!machineKnows || first != rows[i].identifier) {
            if (first == rows[i].identifier) {
                EXPECT_TRUE(locale.IsNull());
            }
            continue;
        }
        ++known;
        ASSERT_FALSE(locale.IsNull());
        EXPECT_EQ(LocaleUtf8(locale.Name()), first) << "a duplicate LCID gives its first key";
        EXPECT_EQ(Locale::FromName(String(rows[i].identifier)).Lcid(), rows[i].lcid);
    }
    // At least 51 table rows must be known to the machine and round-trip.
    EXPECT_GT(known, 50);
}

TEST_F(MacLocaleTest, TheSystemTeachesNewRowsFromMacOsX106On) {
    // 0x1C07 is 7175 in decimal, the number the traces print.
    Know(0x1C07, "de_BQ", u"Bonaire");  // an LCID no row has
    Know(1031, "de_IT", u"Italia");     // an LCID de_DE has already
    Traces traces;
    EXPECT_EQ(Locale::FromName(String("de_BQ")).Lcid(), 0x1C07u);
    EXPECT_EQ(LocaleUtf8(Locale::FromLcid(0x1C07).Name()), "de_BQ");
    EXPECT_EQ(traces.lines, (std::vector<std::string>{"Sxi didn't know about the locale id de_BQ with lcid 7175",
                                                      "Dynamically adding locale id de_BQ with lcid 7175 to know values"}));
    traces.lines.clear();
    // de_IT claims de_DE's LCID, so no row is added. Each look-up asks the system again and traces
    // both lines, while 1031 keeps naming de_DE.
    EXPECT_EQ(Locale::FromName(String("de_IT")).Lcid(), 1031u);
    EXPECT_EQ(Locale::FromName(String("de_IT")).Lcid(), 1031u);
    const std::vector<std::string> once{"Sxi didn't know about the locale id de_IT with lcid 1031",
                                        "NSLocale thinks locale id de_IT has lcid 1031, but de_DE also does"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(traces.lines, twice) << "no row is added, so the second look-up asks again";
    EXPECT_EQ(LocaleUtf8(Locale::FromLcid(1031).Name()), "de_DE");
}

TEST_F(MacLocaleTest, BeforeMacOsX106OnlyTheTableKnowsLcids) {
    // Release 5, below 10.6: the extra locale is never learnt, and only table rows resolve.
    machine->os.minor = 5;
    Know(0x3C07, "de_CW", u"Cura\u00E7ao");
    EXPECT_TRUE(Locale::FromName(String("de_CW")).IsNull());
    EXPECT_EQ(Locale::FromName(String("de_DE")).Lcid(), 1031u);
}

TEST_F(MacLocaleTest, ThePreferredLanguageBecomesALocale) {
    struct Case {
        const char* first;
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {"es-419", "en_US", "es_AR"}, {"pt", "pt_BR", "pt_BR"}, {"en-GB", "de_DE", "en_GB"},
        {"en", "de_DE", "en_DE"},      // the current country joins a bare language ...
        {"zh-Hans", "en_US", "en_US"},  // ... but a script is no country: the current locale
        {"-XX", "fr_FR", "fr_FR"},      // no language
        {"sv", "en", ""},               // a bare language while the current locale has no country
    };
    // en_DE has to be known for the case where a bare "en" takes the current country DE.
    Know(0x2407, "en_DE", u"Germany");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Only the first preferred language is used. When it cannot be placed, the result is the
        // current locale, never the later "fr".
        languages().preferredLanguages = {c.first, "fr"};
        languages().current = c.current;
        Locale preferred = Sxi::MacOsX::PreferredLocale();
        EXPECT_EQ(LocaleUtf8(preferred.Name()), c.expected);
        // The user's UI default is the same locale as the preferred one.
        EXPECT_EQ(preferred, Locale::UserDefaultUi());
    }
    languages().current = "en";
    EXPECT_TRUE(Locale::UserDefault().IsNull()) << "a current locale without country";
    EXPECT_TRUE(Locale::SystemDefault().IsNull()) << "the root locale names no language";
}

TEST_F(MacLocaleTest, MacOsX104ReadsTheAppleLanguagesDefault) {
    languages().preferredLanguages = {"fr-CA"};
    // The AppleLanguages default differs from the preferred list, so the release decides which one
    // is read.
    languages().appleLanguages = std::vector<std::string>{"en-GB"};
    EXPECT_EQ(LocaleUtf8(Sxi::MacOsX::PreferredLocale().Name()), "fr_CA");
    machine->os.minor = 4;
    // The release is cached among the system facts, so it must be reset before the next call sees
    // 4.
    Sxi::System::ResetCachedFacts();
    EXPECT_EQ(LocaleUtf8(Sxi::MacOsX::PreferredLocale().Name()), "en_GB");
}

TEST_F(MacLocaleTest, TheBestMatchTriesThePreferredThenTheCurrentLocale) {
    Sxi::Array<Locale> available;
    for (uint32_t lcid : {1033u, 1031u, 1036u}) available.Append(Locale(lcid));
    languages().current = "fr_CA";
    languages().preferredLanguages = {"de-DE"};
    // The preferred de-DE is offered, so German wins over the English fallback. Both entry points
    // agree.
    EXPECT_EQ(Sxi::MacOsX::BestSystemMatch(available, Locale(1033)), Locale(1031));
    EXPECT_EQ(Locale::BestMatchForSystem(available, Locale(1033)), Locale(1031));
    languages().preferredLanguages = {"ja"};
    // Japanese is not offered, so the current locale's French picks the French entry.
    EXPECT_EQ(Sxi::MacOsX::BestSystemMatch(available, Locale(1033)), Locale(1036)) << "French by the current locale";
    languages().current = "ja_JP";
    EXPECT_EQ(Sxi::MacOsX::BestSystemMatch(available, Locale(1033)), Locale(1033)) << "the fallback";
}

TEST_F(MacLocaleTest, InstalledLocalesHaveNoVariantsAndAreSorted) {
    Sxi::Array<Locale> installed = Locale::InstalledLocales();
    ASSERT_GT(installed.Count(), 40u);
    for (uint32_t i = 1; i < installed.Count(); ++i)
        EXPECT_TRUE(Sxi::MacOsX::LessByName(installed[static_cast<int32_t>(i - 1)], installed[static_cast<int32_t>(i)]));
    for (const Locale& locale : installed) {
        String name = locale.Name();
        // A hyphen after the underscore marks a variant such as es_ES-TR. None may be installed.
        EXPECT_FALSE(name.IndexOf(u'-', -1, true) > name.IndexOf(u'_')) << "a variant: " << LocaleUtf8(name);
    }
    EXPECT_NE(installed.Find(Locale(1033)), installed.End());
    EXPECT_EQ(installed.Find(Locale(1034)), installed.End()) << "es_ES-TR is a variant";
}

TEST_F(MacLocaleTest, TextOperationsFollowTheLocale) {
    Locale english(1033), turkish(1055), german(1031);
    EXPECT_LT(String::Compare(String("a"), String("B"), english), 0) << "letters before case";
    EXPECT_LT(String::Compare(String(u"\u00E9t\u00E9"), String("f"), english), 0) << "an accent is no letter of its own";
    EXPECT_LT(String::Compare(String("e"), String(u"\u00E9"), english), 0);
    // Flag 1 makes the comparison ignore case. Without it, upper and lower case differ.
    EXPECT_EQ(String::Compare(String("ABC"), String("abc"), english, 1), 0);
    EXPECT_NE(String::Compare(String("ABC"), String("abc"), english), 0);
    // With the null locale, every comparison returns 0, case changes keep the text, and number
    // formatting gives an empty string.
    EXPECT_EQ(String::Compare(String("a"), String("b"), Locale()), 0);
    // The Turkish rule upper-cases i to the dotted capital I.
    EXPECT_EQ(String("istanbul").ToUpper(turkish), String(u"\u0130STANBUL"));
    EXPECT_EQ(String("ISTANBUL").ToLower(english), String("istanbul"));
    EXPECT_EQ(String("hello wide world").ToTitleCase(english), String("Hello Wide World"));
    EXPECT_EQ(String("x").ToUpper(Locale()), String("x"));
    EXPECT_EQ(String::FormatNumber(1234567, german), String("1.234.567"));
    EXPECT_EQ(String::FormatNumber(-1234, english), String("-1,234"));
    EXPECT_EQ(String::FormatNumber(5, Locale()), String());
}

TEST_F(MacLocaleTest, LookUpsAndAdditionsMayRunTogether) {
    auto name = [](uint32_t i) { return "de_" + std::string(1, static_cast<char>('A' + i)) + "Z"; };
    // Eight new locales de_AZ to de_HZ with LCIDs 0x4007 up to 0x5C07: each step adds 0x400, so
    // i=7 adds 0x1C00.
    for (uint32_t i = 0; i < 8; ++i) Know(0x4007 + (i << 10), name(i), u"Land");
    std::vector<std::thread> threads;
    std::vector<uint32_t> learnt(8);
    for (uint32_t i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Each thread learns a different new locale while the others read the table, so
            // additions and look-ups overlap.
            learnt[i] = Locale::FromName(String(name(i).c_str())).Lcid();
            for (int k = 0; k < 20; ++k) Locale::FromLcid(1033).Name();
        });
    for (auto& thread : threads) thread.join();
    // Every thread's locale must have been added under the LCID its row gave, with none lost to
    // the overlap.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(learnt[i], 0x4007 + (i << 10));
}

}  // namespace

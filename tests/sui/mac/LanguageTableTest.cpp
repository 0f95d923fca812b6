// The language table: LCIDs and locales both ways, the language folders the application carries
// and the user's language from the preferred languages.
#include "tests/sui/mac/MacSuiTest.h"

#include <algorithm>

#include "host/sim/MacLocale.h"
#include "host/sim/Processes.h"
#include "sui/mac/lib/util/SableLCID.h"

namespace suimactest {
namespace {

// The process's own path is placed inside a bundle so the resources folder resolves to kResources.
// Tests add lcid/<name> folders and set the user's preferred languages.
class LanguageTable : public MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        // The program runs from its bundle: its resources are the bundle's.
        hostmac::Disk().CreateFolder(kResources);
        machine->State<sim::Processes>().SetOwnPath(std::string(kBundle) + "/Contents/MacOS/Setup");
    }
    void Install(std::initializer_list<const char*> folders) {
        for (const char* name : folders) hostmac::Disk().CreateFolder(std::string(kResources) + "/lcid/" + name);
    }
    void Prefer(std::vector<std::string> languages) { machine->State<sim::MacLocale>().appleLanguages = std::move(languages); }

    static constexpr const char* kBundle = "/Applications/Corvane Connect.app";
    static constexpr const char* kResources = "/Applications/Corvane Connect.app/Contents/Resources";
};

TEST_F(LanguageTable, LcidsAndLocalesMapBothWays) {
    EXPECT_EQ(SableLCID::localeForLcid(1060), "sl_SI");
    EXPECT_EQ(SableLCID::languageCodeForLcid(1046), "pt");
    EXPECT_EQ(SableLCID::regionCodeForLcid(1046), "BR");
    EXPECT_EQ(SableLCID::localeForLcid(9999), "");
    EXPECT_EQ(SableLCID::regionCodeForLcid(9999), "");
    EXPECT_EQ(SableLCID::resourcePathForLcid(1031), "lcid/1031");
    // The table holds 34 entries. Unknown LCIDs give empty strings rather than failing.
    EXPECT_EQ(SableLCID::lcidToLocaleMapping().size(), 34u);

    struct Case {
        const char* locale;
        uint32_t lcid;
    };
    // Hyphen and underscore are read alike. A region missing from the table falls back to its
    // language (de_CH gives 1031), scripts pick the Chinese variant, and es-419 has its own entry,
    // while a bare "419", an empty string or an unknown language gives 0.
    const Case cases[] = {
        {"sl", 1060},      {"pt", 2070},       {"pt_BR", 1046},  {"pt-BR", 1046},     {"de_CH", 1031},
        {"de-AT", 1031},   {"en", 1033},       {"en_GB", 1033},  {"es", 1034},        {"fr_CA", 3084},
        {"it", 1040},      {"zh", 2052},       {"zh_CN", 2052},  {"zh-Hans", 2052},   {"zh-Hant", 1028},
        {"zh_TW", 1028},   {"zh-HK", 1028},    {"zh-Hant-HK", 1028}, {"es-419", 11274}, {"es_AR", 11274},
        {"xx", 0},         {"", 0},            {"419", 0},       {"en-419", 1033},
    };
    for (const Case& c : cases) EXPECT_EQ(SableLCID::lcidForLocale(c.locale), c.lcid) << c.locale;
}

TEST_F(LanguageTable, DisplayNamesAreTheLocalesOwn) {
    // An LCID outside the table shows its own number as text.
    EXPECT_EQ(SableLCID::displayNameForLcid(9999), "9999");
    EXPECT_EQ(SableLCID::displayNameForLcid(1031), "Deutsch (Deutschland)");
    EXPECT_FALSE(SableLCID::displayNameForLcid(1057).empty());
}

TEST_F(LanguageTable, InstalledLanguagesAreTheBundlesNumberedLanguageFolders) {
    EXPECT_EQ(SableLCID::bundleResourcesFolder(), kResources);
    EXPECT_TRUE(SableLCID::installedLcids().empty());
    // Only folders with numeric names count: "abc", "0", "1033 copy" and a plain file named 1031
    // are all ignored.
    Install({"1036", "1033", "1027", "abc", "0", "1033 copy"});
    hostmac::Disk().WriteFile(std::string(kResources) + "/lcid/1031", "a file, not a folder");
    std::vector<uint32_t> installed = SableLCID::installedLcids();
    std::sort(installed.begin(), installed.end());  // the file system's order is its own
    EXPECT_EQ(installed, (std::vector<uint32_t>{1027, 1033, 1036})) << "a language outside the table counts too";
    // The argument is returned when installed. Otherwise the user's language is used, falling back
    // to 1033 when no preferred language is installed.
    EXPECT_EQ(SableLCID::preferredUserLcid(1036), 1036u);
    Prefer({"de"});
    EXPECT_EQ(SableLCID::preferredUserLcid(1031), 1033u) << "not installed: the user's";
    EXPECT_EQ(SableLCID::preferredUserLcid(0), 1033u);
}

TEST_F(LanguageTable, TheUsersLanguageIsTheFirstPreferredOneThatIsInstalled) {
    struct Case {
        std::vector<std::string> preferred;
        std::vector<const char*> installed;
        uint32_t found;
    };
    // Only the first preferred language is matched. In the case with pt-PT then pt-BR and only
    // 1046 installed, the result is 0. The full identifier is tried before its language alone, and
    // English is never a fallback (de-CH with only 1033 gives 0).
    const Case cases[] = {
        {{"es-419"}, {"1033", "11274"}, 11274},
        {{"de-AT"}, {"1031", "1033"}, 1031},
        {{"ja"}, {"1033"}, 0},
        {{"zh-Hant"}, {"1028", "2052"}, 1028},
        {{"zh-Hans"}, {"1028", "2052"}, 2052},
        {{"pt-PT", "pt-BR"}, {"1046"}, 0},
        {{"fr-CA"}, {"1036", "3084"}, 3084},
        {{"fr-CA"}, {"1033", "1036"}, 1036},  // a region without its folder: its language's
        {{"pt-BR"}, {"1033", "2070"}, 2070},
        {{"es-419"}, {"1033", "1034"}, 1034},
        // The whole identifier names the person's own language before its language code alone does:
        // Traditional Chinese of Taiwan and of Hong Kong, Brazilian Portuguese with its script.
        {{"zh-Hant-TW"}, {"1028", "2052"}, 1028},
        {{"zh-HK"}, {"1028", "2052"}, 1028},
        {{"pt-Latn-BR"}, {"1046", "2070"}, 1046},
        {{"de-CH"}, {"1033"}, 0},
        {{"en-419"}, {"1033", "11274"}, 1033},
        {{}, {"1033"}, 0},
    };
    for (const Case& c : cases) {
        std::string folder = std::string(kResources) + "/lcid";
        // Each case clears the lcid folder and installs only its own folders, so no case sees
        // another's languages.
        hostmac::Disk().RemoveTree(folder, sim::MacCredentials{});
        for (const char* name : c.installed) Install({name});
        Prefer(c.preferred);
        std::string what = c.preferred.empty() ? "(none)" : c.preferred.front();
        EXPECT_EQ(SableLCID::findPreferredLcid(), c.found) << what;
        EXPECT_EQ(SableLCID::userLcid(), c.found ? c.found : 1033u) << what;
    }
    // systemLcid ignores the installed folders: de-CH gives 1031 although no folder exists, and an
    // empty preference list gives 0.
    Prefer({"de-CH"});
    EXPECT_EQ(SableLCID::systemLcid(), 1031u);
    Prefer({});
    EXPECT_EQ(SableLCID::systemLcid(), 0u);
}

}  // namespace
}  // namespace suimactest

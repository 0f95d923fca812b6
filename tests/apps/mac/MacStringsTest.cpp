// The string table and the resource lookup of the Mac program.
#include <gtest/gtest.h>

#include "tests/apps/mac/MacAppTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/mac/Darwin/Source/MacResources.h"
#include "apps/mac/Darwin/Source/SUSFile.h"
#include "host/sim/MacDisk.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

using mactest::U8;
using mactest::S;

// Copies the text's bytes as they are, with no terminator; the size is narrowed to int32_t, which
// is ample for these short texts.
Sxi::ByteArray Bytes(const std::string& text) {
    return Sxi::ByteArray(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
}

// Wraps entries in the XML declaration and the LocalizableStrings root element; the "<Other/>"
// case below shows that FromData gives no table without that root.
std::string Table(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LocalizableStrings>" + entries + "</LocalizableStrings>";
}

// The entity-escaped "<LineBreak/>" and a CR LF pair each become "\n", but a lone "\r" stays. A
// "%s" is renumbered: here the only one becomes "%1", even though "%1" already appears. Every
// other '%', "%%" included, is stored as written.
TEST(SUSFile, TextsKeepTheirNumberedPlaceholdersAndTurnLineBreaksIntoLineFeeds) {
    struct Case {
        const char* stored;
        const char* kept;
    } cases[] = {
        {"one&lt;LineBreak/&gt;two", "one\ntwo"},
        {"one&#13;&#10;two&#13;three", "one\ntwo\rthree"},  // a lone carriage return stays
        {"%1, %2 and %s", "%1, %2 and %1"},
        {"%2 of %1", "%2 of %1"},                          // a translation's order is kept
        {"100% sure, %d, 5%, %0", "100% sure, %d, 5%, %0"},  // any other '%' is plain text, kept as written
        {"%%", "%%"},                                          // two in a row stay two
        {"%%1 of %1%", "%%1 of %1%"},
    };
    // Each case is a one-entry table under IDS_X; "?" stands in the result when the entry is
    // missing.
    for (const Case& c : cases) {
        auto table = SUSFile::FromData(Bytes(Table(std::string("<LocalizableString RcFileId=\"IDS_X\" BaseText=\"") +
                                                   c.stored + "\"/>")));
        ASSERT_NE(table, nullptr) << c.stored;
        EXPECT_EQ(U8(table->LocalizedStringForName("IDS_X").value_or("?")), c.kept) << c.stored;
    }
}

// Format puts arguments in by number, so "%2 of %1" with ("5", "2") gives "2 of 5". "%%" becomes a
// single '%' only when formatting, so "%%1" with "7" stays "%1". A lone '%' with no digit after it
// is kept.
TEST(SUSFile, AFormattedTextTakesItsArgumentsInTheTranslationsOrderAndShowsItsPercentSigns) {
    auto table = SUSFile::FromData(Bytes(Table("<LocalizableString RcFileId=\"IDS_PAGE\" BaseText=\"%2 of %1\"/>"
                                               "<LocalizableString RcFileId=\"IDS_NAME\" BaseText=\"Hello %s!\"/>"
                                               "<LocalizableString RcFileId=\"IDS_SURE\" BaseText=\"100% sure: %1%\"/>"
                                               "<LocalizableString RcFileId=\"IDS_RATE\" BaseText=\"%1 %% done, %%1\"/>")));
    ASSERT_NE(table, nullptr);
    auto text = [&](const char* id) { return *table->LocalizedStringForName(id); };
    EXPECT_EQ(U8(SUSFile::Format(text("IDS_PAGE"), "5", "2")), "2 of 5");
    EXPECT_EQ(U8(SUSFile::Format(text("IDS_NAME"), "Anna")), "Hello Anna!");
    EXPECT_EQ(U8(text("IDS_SURE")), "100% sure: %1%");  // shown as it is, one '%' each
    EXPECT_EQ(U8(SUSFile::Format(text("IDS_SURE"), "40")), "100% sure: 40%");
    EXPECT_EQ(U8(SUSFile::Format(text("IDS_RATE"), "7")), "7 % done, %1");  // "%%" is the escaped '%'
    EXPECT_EQ(U8(SUSFile::Format(Sxi::String("%"), "x")), "%");
}

// The entry without an RcFileId is dropped; "iDs_A" finds "first" because ids match without case
// and the later "ids_a" is ignored; the entry after the duplicate is still read.
TEST(SUSFile, IdsMatchWithoutCaseTheFirstEntryWinsAndBrokenEntriesAreLeftOut) {
    auto table = SUSFile::FromData(Bytes(Table("<LocalizableString BaseText=\"no id\"/>"
                                               "<LocalizableString RcFileId=\"IDS_A\" BaseText=\"first\"/>"
                                               "<LocalizableString RcFileId=\"ids_a\" BaseText=\"second\"/>"
                                               "<LocalizableString RcFileId=\"IDS_B\" BaseText=\"after\"/>")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(U8(table->LocalizedStringForName("iDs_A").value_or("?")), "first");
    EXPECT_EQ(U8(table->LocalizedStringForName("IDS_B").value_or("?")), "after");
    EXPECT_FALSE(table->LocalizedStringForName("IDS_MISSING").has_value());
    EXPECT_FALSE(table->LocalizedStringForName("").has_value());
}

// Empty bytes, text that is not XML, cut-off XML and a different root element all give nullptr.
TEST(SUSFile, NoBytesOrNoTableGiveNoTable) {
    for (const char* text : {"", "not xml", "<LocalizableStrings><LocalizableString", "<Other/>"})
        EXPECT_EQ(SUSFile::FromData(Bytes(text)), nullptr) << text;
}

// Both programs read the same texts only while no shipped table holds an id twice (the first entry
// of an id wins, ids compared without case).
TEST(ShippedStringTables, HoldEachIdOnce) {
    // Counts the tables found, so the test reports a skip instead of a pass when the walk finds
    // none.
    int tables = 0;
    for (const char* root : {"apps", "setup"}) {
        const std::filesystem::path folder = std::filesystem::path(SXI_SOURCE_DIR) / root;
        // Walks every folder under apps and setup in the source tree, reading only files named
        // exactly Strings.sus.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().filename() != "Strings.sus") continue;
            ++tables;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LocalizableStringList list;
            ASSERT_TRUE(ReadLocalizableStringTable(bytes.data(), bytes.size(), list, nullptr)) << entry.path();
            for (const auto& item : list) {
                // Screen texts are found by their text, not by an id.
                if (!*item->GetRcFileId()) continue;
                // The lookup gives the first entry matching without case, so any item after an
                // earlier one with the same id gets that earlier item back instead of itself.
                EXPECT_EQ(FindLocalizableString(list, item->GetRcFileId()), item.get())
                    << entry.path() << ": the id " << U8(Sxi::String(item->GetRcFileId())) << " comes twice";
            }
        }
    }
    // Skips only after the walk, once no table has turned up.
    if (tables == 0) GTEST_SKIP() << "no string table is shipped yet";
}

class MacResourceLookup : public ::testing::Test {
protected:
    MacResourceLookup() : machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac106"))), scoped(machine) {}
    void Put(const std::string& path, const std::string& text = "x") {
        machine->State<sim::MacDisk>().WriteFile(U8(kResources) + path, text);
    }
    // Looks up with lcid 1031 unless told otherwise, and gives the path relative to kResources, or
    // "(none)" when the lookup comes back empty.
    std::string Find(const char* name, const char* extension, uint32_t lcid = 1031) {
        const Sxi::String found = macsetup::FindResourceFile(kResources, Sxi::Locale::FromLcid(lcid), name, extension);
        return found.IsEmpty() ? "(none)" : U8(found).substr(U8(kResources).size());
    }

    const Sxi::String kResources = "/Applications/Setup.app/Contents/Resources";
    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
};

// all.png sits in all four places, and the language folder wins. english.sui is found only in
// 1033, and image.png only in images. The bundle root is tried last, with an empty extension
// meaning the name is taken whole. The images folder is searched one level deep only. Lcid 3082 is
// served from the 1034 folder, and a name that climbs with ".." finds nothing.
TEST_F(MacResourceLookup, LanguageThenEnglishThenImagesThenTheBundle) {
    for (const char* where : {"/lcid/1031/", "/lcid/1033/", "/images/", "/"}) Put(std::string(where) + "all.png");
    Put("/lcid/1033/english.sui");
    Put("/images/image.png");
    Put("/images/lcid/1031/deep.png");  // a language folder is no image folder
    Put("/bundle.txt");
    Put("/lcid/1034/spanish.sui");
    EXPECT_EQ(Find("all", "png"), "/lcid/1031/all.png");
    EXPECT_EQ(Find("english", "sui"), "/lcid/1033/english.sui");
    EXPECT_EQ(Find("image", "png"), "/images/image.png");
    EXPECT_EQ(Find("bundle.txt", ""), "/bundle.txt");
    EXPECT_EQ(Find("deep", "png"), "(none)");
    EXPECT_EQ(Find("missing", "png"), "(none)");
    EXPECT_EQ(Find("spanish", "sui", 3082), "/lcid/1034/spanish.sui");  // modern sort, traditional folder
    EXPECT_EQ(Find("../lcid/1033/english", "sui"), "(none)");
}

// With the "file:" prefix, the rest is taken as an absolute path and returned only when that file
// exists; otherwise the result is empty.
TEST_F(MacResourceLookup, AFileNameIsAnAbsolutePathOnlyWhenTheFileExists) {
    machine->State<sim::MacDisk>().WriteFile("/Users/anna/own.sui", "x");
    EXPECT_EQ(U8(macsetup::FindResourceFile(kResources, Sxi::Locale(), "file:/Users/anna/own.sui", "")),
              "/Users/anna/own.sui");
    EXPECT_TRUE(macsetup::FindResourceFile(kResources, Sxi::Locale(), "file:/Users/anna/none.sui", "").IsEmpty());
}

// For 1031 the German table answers; 1036 has no folder, so the 1033 table answers; an id missing
// there too gives nothing.
TEST_F(MacResourceLookup, TheStringTableComesFromTheLanguageOrEnglishFolderAndFollowsTheLanguage) {
    Put("/lcid/1031/Strings.sus", Table("<LocalizableString RcFileId=\"IDS_NEXT\" BaseText=\"Weiter\"/>"));
    Put("/lcid/1033/Strings.sus", Table("<LocalizableString RcFileId=\"IDS_NEXT\" BaseText=\"Next\"/>"));
    macsetup::MacStringTable strings(kResources);
    EXPECT_EQ(U8(strings.Lookup(Sxi::Locale::FromLcid(1031), "IDS_NEXT").value_or("?")), "Weiter");
    EXPECT_EQ(U8(strings.Lookup(Sxi::Locale::FromLcid(1036), "IDS_NEXT").value_or("?")), "Next");
    EXPECT_FALSE(strings.Lookup(Sxi::Locale::FromLcid(1036), "IDS_NONE").has_value());
}

// A table that fails to parse leaves HasTable false, and every lookup answers nothing.
TEST_F(MacResourceLookup, WithoutAStringTableEveryLookupAnswersNothing) {
    Put("/lcid/1033/Strings.sus", "broken");
    macsetup::MacStringTable strings(kResources);
    EXPECT_FALSE(strings.Lookup(Sxi::Locale::FromLcid(1033), "IDS_NEXT").has_value());
    EXPECT_FALSE(strings.HasTable());
}

}  // namespace

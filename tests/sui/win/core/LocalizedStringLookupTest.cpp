// The program's lookup of a localized text: every way it fails answers false with an empty text,
// and each call reads the file as it is now.
#include <gtest/gtest.h>

#include "sui/win/core/StringTables.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using LocalizedStringLookup = suitest::FrameworkTest;

// The text starts as "stale" before each call, so every check also proves that a failure empties
// it.
TEST_F(LocalizedStringLookup, FailuresGiveAnEmptyTextAndEachCallReadsTheFile) {
    SuiSetAllowFileResources(true);
    SuiString text(u"stale");
    EXPECT_FALSE(SuiLoadLocalizedString(text, u"IDS_A", 0)) << "no table file set";
    EXPECT_EQ(U16Text(text), u"");

    SuiSetStringTableFile(u"C:\\Setup\\Strings.sus");
    // A null table writes nothing, leaving the disk as it was; the first case runs before any file
    // exists.
    const struct {
        const char* table;  // null: no file
        const char16_t* key;
        bool found;
        const char16_t* text;
    } cases[] = {
        {nullptr, u"IDS_A", false, u""},
        {"<LocalizableStrings><LocalizableString RcFileId='IDS_A' BaseText='a'/><Other/></LocalizableStrings>", u"IDS_A",
         false, u""},
        {"<LocalizableStrings><LocalizableString RcFileId='IDS_A' BaseText='a'/></LocalizableStrings>", u"IDS_B", false, u""},
        {"<LocalizableStrings><LocalizableString RcFileId='IDS_A' BaseText='a'/></LocalizableStrings>", u"ids_a", true, u"a"},
        {"<LocalizableStrings><LocalizableString RcFileId='IDS_A' BaseText='changed'/></LocalizableStrings>", u"IDS_A", true,
         u"changed"},
        {"<LocalizableStrings><LocalizableString RcFileId='' BaseText='no key'/></LocalizableStrings>", u"", true, u"no key"},
    };
    // An unknown element anywhere in the file fails the whole lookup, even though the key is
    // present. Keys match regardless of case, and an empty key finds an empty RcFileId. The
    // changed BaseText is found because each call reads the file again.
    for (const auto& c : cases) {
        if (c.table) machine->disk().WriteFile("C:\\Setup\\Strings.sus", c.table);
        text.Assign(u"stale");
        EXPECT_EQ(SuiLoadLocalizedString(text, c.key, 0), c.found) << (c.table ? c.table : "no file");
        EXPECT_EQ(U16Text(text), c.text) << (c.table ? c.table : "no file");
    }
    // Unsets the table file so later tests start without one.
    SuiSetStringTableFile(nullptr);
}

}  // namespace

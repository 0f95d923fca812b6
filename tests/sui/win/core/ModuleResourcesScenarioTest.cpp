// Screens and texts from the program's own image, from files beside it and from the string table.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "sui/core/LocalizableStrings.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiStringSources.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;

// Fixture with an executable image that carries the same screen in two languages and a string
// table for each.
class ModuleResourcesScenarioTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // A string-table block holds 16 strings; entry 1 of block 1 is string id 1.
        std::vector<std::u16string> english(16), german(16);
        english[1] = u"Next";
        german[1] = u"Weiter";
        // Resource type 3000 holds PAGE.SUI in 0x0409 and 0x0407, and type 6 holds string block 1
        // in both languages.
        machine->disk().WriteFile(
            machine->ExecutablePath(),
            sim::MakeExecutableImage({{uint16_t{3000}, std::string("PAGE.SUI"), 0x0409, "<Container Id='English'/>"},
                                      {uint16_t{3000}, std::string("PAGE.SUI"), 0x0407, "<Container Id='German'/>"},
                                      {uint16_t{6}, uint16_t{1}, 0x0409, sim::MakeStringTableBlock(english)},
                                      {uint16_t{6}, uint16_t{1}, 0x0407, sim::MakeStringTableBlock(german)}}));
        // Resources come from the program's own module. File lookups are allowed and look in
        // C:\Setup.
        SuiSetResourceModule(GetModuleHandleW(nullptr));
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
    }
    std::u16string LoadedId(Container& panel) {
        return panel.GetContent() ? U16Text(SuiString(panel.GetContent()->GetId())) : u"(none)";
    }
};

TEST_F(ModuleResourcesScenarioTest, ScreensFallBackFromFilesToTheModuleInTheUiLanguage) {
    Container window;
    SuiSetUiLanguage(0x0409);
    // The lower-case name finds the upper-case resource, and the UI language selects which copy
    // loads.
    ASSERT_TRUE(window.LoadContentFromResource(u"Page.sui"));
    EXPECT_EQ(LoadedId(window), u"English");
    SuiSetUiLanguage(0x0407);
    ASSERT_TRUE(window.LoadContentFromResource(u"Page.sui"));
    EXPECT_EQ(LoadedId(window), u"German");
    SuiString next;
    ASSERT_TRUE(LoadString(next, 1));
    EXPECT_EQ(U16Text(next), u"Weiter") << "the UI language picks the block";
    SuiSetUiLanguage(0x0409);
    ASSERT_TRUE(LoadString(next, 1));
    EXPECT_EQ(U16Text(next), u"Next");

    // Once the file exists in the resource folder, it wins over the module copy.
    machine->disk().WriteFile("C:\\Setup\\Page.sui", "<Container Id='File'/>");
    ASSERT_TRUE(window.LoadContentFromResource(u"Page.sui"));
    EXPECT_EQ(LoadedId(window), u"File") << "a file beside the program comes first";
    // A failed load leaves the window with no content at all, not the previous screen.
    EXPECT_FALSE(window.LoadContentFromResource(u"Other.sui"));
    EXPECT_EQ(LoadedId(window), u"(none)");
}

TEST_F(ModuleResourcesScenarioTest, TextsFromFilesAndResources) {
    // The file starts with a UTF-8 byte order mark, which the load detects and reports as
    // kEncodingUtf8.
    machine->disk().WriteFile("C:\\Setup\\Notes.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e");
    SuiString text;
    int encoding = 0;
    ASSERT_TRUE(LoadFromFile(text, u"Notes.txt", &encoding));
    EXPECT_EQ(U16Text(text), u"Grüße");
    EXPECT_EQ(encoding, SuiString::kEncodingUtf8);
    EXPECT_FALSE(LoadFromFile(text, u"Missing.txt", &encoding));
    ASSERT_TRUE(LoadFromResource(text, u"Page.sui", kMarkupResourceType, &encoding));
    EXPECT_EQ(U16Text(text), u"<Container Id='English'/>");
    // An unknown resource name fails and sets ERROR_FILE_NOT_FOUND as the last error.
    EXPECT_FALSE(LoadFromResource(text, u"#bad", kMarkupResourceType, &encoding));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ModuleResourcesScenarioTest, TheStringTableGivesBaseTextsAndTranslations) {
    SuiString text;
    EXPECT_FALSE(LoadTableString(text, u"IDS_NEXT", 0)) << "no string-table file set";
    SuiSetStringTableFile(u"Strings.sus");
    // The resolver ignores its inputs and always names C:\Setup\1031 as the folder for the
    // relative table name.
    SuiSetPathResolver([](const WCHAR*, SuiString& folder, uint32_t) { return folder.Assign(u"C:\\Setup\\1031"); }, 1031);
    machine->disk().WriteFile("C:\\Setup\\1031\\Strings.sus", R"(<?Sui Version="1"?>
<LocalizableStrings>
  <LocalizableString RcFileId="IDS_NEXT" BaseText="Weiter" Comment="the Next button">
    <Translation Lcid="0x409" Text="Next" LastModifiedUtc="2012-02-28T10:00"/>
  </LocalizableString>
  <LocalizableString RcFileId="ids_next" BaseText="second of the key"/>
  <LocalizableString RcFileId="IDS_ONLY_BASE" BaseText="Nur Basis"/>
</LocalizableStrings>)");
    // The key matches regardless of case, and when two entries share a key the first one wins.
    ASSERT_TRUE(LoadTableString(text, u"ids_NEXT", 0));
    EXPECT_EQ(U16Text(text), u"Weiter") << "the first entry of the key, whatever its case";
    // 1033 is 0x409, so the Translation with that Lcid supplies the text.
    ASSERT_TRUE(SuiLoadLocalizedString(text, u"IDS_NEXT", 1033));
    EXPECT_EQ(U16Text(text), u"Next");
    // A language with no translation succeeds but gives an empty text.
    ASSERT_TRUE(LoadTableString(text, u"IDS_ONLY_BASE", 1031));
    EXPECT_EQ(U16Text(text), u"") << "no fall-back to the base text";
    EXPECT_FALSE(LoadTableString(text, u"IDS_NONE", 0));

    // Error positions are zero-based character offsets of the offending element. For example,
    // "<LocalizableStrings>" is 20 characters, so a nested element starting right after it reports
    // character 20. Attribute names are case-sensitive. An impossible date such as Feb 30 is
    // rejected, while a bare year is accepted.
    struct Case {
        const char* document;
        const char16_t* error;
    } cases[] = {
        {"<LocalizableString RcFileId='A'/>", u""},
        {"<Translation/>", u"Line 1, character 0: Translation can only be a child of LocalizableString."},
        {"<LocalizableStrings><LocalizableStrings/></LocalizableStrings>",
         u"Line 1, character 20: LocalizableStrings must be the root element."},
        {"<LocalizableStrings><LocalizableString rcfileid='A'/></LocalizableStrings>",
         u"Line 1, character 20: The property does not exist."},
        {"<LocalizableStrings><LocalizableString><Translation LastModifiedUtc='2012-02-30T10:00'/></LocalizableString>"
         "</LocalizableStrings>",
         u"Line 1, character 39: The value is not valid for the property."},
        {"<LocalizableStrings><LocalizableString><Translation LastModifiedUtc='2012'/></LocalizableString>"
         "</LocalizableStrings>",
         u""},
        {"<LocalizableStrings><Other/></LocalizableStrings>", u"Line 1, character 20: Unknown element."},
        {"<LocalizableStrings>text</LocalizableStrings>", u"Line 1, character 20: Text content is not allowed."},
    };
    // Every case rewrites the same file, and the error starts as "stale" so an empty expected
    // error proves a successful load clears it.
    for (const Case& c : cases) {
        machine->disk().WriteFile("C:\\Setup\\Table.sus", c.document);
        LocalizableStringList list;
        SuiString error(u"stale");
        LoadLocalizableStringTable(list, u"C:\\Setup\\Table.sus", &error);
        EXPECT_EQ(U16Text(error), c.error) << c.document;
    }
}

}  // namespace

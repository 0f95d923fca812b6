// The string-table reader both platforms load their texts with: the same bytes give the same
// entries, the same lookups and the same errors on either half.
#include "sui/core/LocalizableStrings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sui/core/CoreTestSupport.h"

namespace {

using coretest::Text;
using coretest::Utf8;
using StringTable = coretest::CoreTest;

// The length is passed separately, so the bytes need no terminating zero; size() leaves the
// string's own terminator out.
bool Read(const std::string& document, LocalizableStringList& list, SuiString* error) {
    return ReadLocalizableStringTable(document.data(), document.size(), list, error);
}

TEST_F(StringTable, KeysMatchWithoutCaseTheFirstEntryWinsAndTextsStayAsWritten) {
    const std::string document = R"(<?xml version="1.0" encoding="utf-8"?>
<LocalizableStrings>
  <LocalizableString RcFileId="IDS_NEXT" BaseText="Weiter" Comment="the Next button">
    <Translation Lcid="0x409" Text="Next" LastModifiedUtc="2012-02-28T10:00"/>
    <Translation Lcid="1033" Text="second of the language"/>
  </LocalizableString>
  <LocalizableString RcFileId="ids_next" BaseText="second of the key"/>
  <LocalizableString RcFileId="IDS_FORMAT" BaseText="%@ of %1 &amp; 100% done&#x2026;"/>
</LocalizableStrings>)";
    LocalizableStringList list;
    // The error starts as "stale" to show that a successful read clears it.
    SuiString error(u"stale");
    ASSERT_TRUE(Read(document, list, &error)) << Utf8(Text(error));
    EXPECT_EQ(Text(error), u"");
    ASSERT_EQ(list.size(), 3u);

    // Keys are compared without case, and of the two entries whose keys differ only in case, the
    // one first in the document is returned.
    const LocalizableString* next = FindLocalizableString(list, u"ids_Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::u16string(next->GetBaseText()), u"Weiter") << "the first entry of the key, whatever its case";
    // Lcid 0x409 is read as hex, the same language as decimal 1033. The entry therefore holds two
    // 1033 translations, and the first one wins.
    EXPECT_EQ(std::u16string(next->GetTranslationText(1033)), u"Next") << "the first translation of the language";
    EXPECT_EQ(std::u16string(next->GetTranslationText(1031)), u"") << "no fall-back to the base text";
    EXPECT_EQ(std::u16string(next->GetField(LocalizableString::kComment)), u"the Next button");

    const LocalizableString* format = FindLocalizableString(list, u"IDS_FORMAT");
    ASSERT_NE(format, nullptr);
    // Character references are decoded, &amp; to & and &#x2026; to the ellipsis, while the %
    // inserts stay literal.
    EXPECT_EQ(std::u16string(format->GetBaseText()), u"%@ of %1 & 100% done\u2026") << "no insert is rewritten";
    EXPECT_EQ(FindLocalizableString(list, u"IDS_MISSING"), nullptr);
    EXPECT_EQ(FindLocalizableString(list, u""), nullptr);
}

// Each error gives a one-based line and the zero-based offset where the offending element or text
// starts, not the attribute. 53 is 20 for the root tag plus 33 for the first entry, and 39 is
// where Translation starts inside an entry. Attribute names are case-sensitive, so rcfileid is
// unknown. Only entries closed before the error are kept.
TEST_F(StringTable, BadTablesKeepTheEntriesFinishedBeforeTheError) {
    struct Case {
        std::string document;
        size_t entries;
        std::u16string error;
    } cases[] = {
        {"<LocalizableStrings><LocalizableString RcFileId='A'/><Other/></LocalizableStrings>", 1,
         u"Line 1, character 53: Unknown element."},
        {"<LocalizableStrings><LocalizableString rcfileid='A'/></LocalizableStrings>", 0,
         u"Line 1, character 20: The property does not exist."},
        {"<LocalizableStrings><LocalizableString><Translation Lcid='x'/></LocalizableString></LocalizableStrings>", 0,
         u"Line 1, character 39: The value is not valid for the property."},
        {"<Translation/>", 0, u"Line 1, character 0: Translation can only be a child of LocalizableString."},
        {"<LocalizableStrings>text</LocalizableStrings>", 0, u"Line 1, character 20: Text content is not allowed."},
    };
    for (const Case& c : cases) {
        LocalizableStringList list;
        SuiString error;
        EXPECT_FALSE(Read(c.document, list, &error)) << c.document;
        EXPECT_EQ(list.size(), c.entries) << c.document;
        EXPECT_EQ(Text(error), c.error) << c.document << ": " << Utf8(Text(error));
    }
    LocalizableStringList list;
    SuiString error;
    // An unclosed table fails with a message even though no element in it is wrong.
    EXPECT_FALSE(Read("<LocalizableStrings><LocalizableString RcFileId='A'>", list, &error));
    EXPECT_FALSE(error.IsEmpty()) << "a truncated table says why";
    // Null data with no error pointer still returns false.
    EXPECT_FALSE(ReadLocalizableStringTable(nullptr, 0, list, nullptr));
}

}  // namespace

// The string table of the localisation tools: the BaseText hash (its table recomputed by
// string_table_hash.py beside this file), the keys, translations and reports, and every form the
// table is written to and read from.
#include "sui/core/LocalizableStringTable.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sui/core/CoreTestSupport.h"

namespace {

using coretest::Text;
using coretest::Utf8;
using coretest::Wide;
using StringTableTools = coretest::CoreTest;

// Returns the hash in its written form, 0x with eight upper-case hex digits, and fails the test if
// hashing fails.
std::u16string HashOf(const std::u16string& text) {
    SuiString hash;
    EXPECT_TRUE(LocalizableTextHashText(text.c_str(), hash));
    return Text(hash);
}

std::u16string Exported(const LocalizableStringTable& table) {
    SuiString out;
    EXPECT_TRUE(table.ExportLocalizableStrings(out));
    return Text(out);
}

// Reads the raw bytes with an explicit length; the error pointer may be null.
bool ReadTable(LocalizableStringTable& table, const std::string& document, SuiString* error = nullptr) {
    return table.Read(document.data(), document.size(), error);
}

// The cases cover the empty text, lengths one to five (to reach both odd and even tails), long
// texts, non-ASCII texts including a surrogate pair, and 10000 characters of the repeated
// alphabet.
TEST_F(StringTableTools, BaseTextHashOfOddEvenLongAndNonAsciiTexts) {
    std::u16string alphabet;
    for (int i = 0; i < 10000; ++i) alphabet.push_back(static_cast<char16_t>(u'A' + i % 26));
    const struct {
        std::u16string text;
        const char16_t* hash;
    } cases[] = {
        {u"", u"0x2D2816FE"},
        {u"abc", u"0x2001D81A"},
        {u"a", u"0xCDCAB7BF"},
        {u"ab", u"0xCDE8B7BF"},
        {u"abcd", u"0x5F0DD81A"},
        {u"abcde", u"0x17C4914D"},
        {u"Connect the router to the wall socket.", u"0x3866167A"},
        {u"Schlie\u00dfen Sie den Router an \u2013 fertig!", u"0xA946873B"},
        {u"\U0001F600 ok", u"0x04BD0BCF"},
        {alphabet, u"0x84ADD2A7"},
    };
    for (const auto& c : cases) EXPECT_EQ(HashOf(c.text), c.hash) << Utf8(c.text.substr(0, 40));

    // IsBaseTextHashValid compares the stored hash text with the hash of the current BaseText. It
    // is false while no hash is stored and turns false again once the text changes.
    // ComputeBaseTextHash stores the fresh hash and makes it true again.
    LocalizableString entry;
    entry.SetField(LocalizableString::kBaseText, u"abc");
    EXPECT_FALSE(entry.IsBaseTextHashValid()) << "no hash yet";
    entry.SetField(LocalizableString::kBaseTextHash, u"0x2001D81A");
    EXPECT_TRUE(entry.IsBaseTextHashValid());
    entry.SetField(LocalizableString::kBaseText, u"abd");
    EXPECT_FALSE(entry.IsBaseTextHashValid()) << "a changed text is checked again";
    EXPECT_TRUE(entry.ComputeBaseTextHash());
    EXPECT_EQ(std::u16string(entry.GetField(LocalizableString::kBaseTextHash)), HashOf(u"abd"));
    EXPECT_TRUE(entry.IsBaseTextHashValid());
    // The comparison is of text, so lower-case hex digits of the right value do not match.
    entry.SetField(LocalizableString::kBaseTextHash, u"0x2001d81a");
    EXPECT_FALSE(entry.IsBaseTextHashValid()) << "compared exactly";
}

// The export must reproduce this document exactly. That means CRLF line ends, four spaces per
// level and single quotes. Entry attributes come in the order RcFileId, BaseTextHash, BaseText,
// Context, Comment, and translation attributes as Lcid, LastModifiedUtc, Text. Every escape stays
// as written, including &#10;, &#13;, &#9; and &#160;.
TEST_F(StringTableTools, TheTableIsWrittenBackAsItWasReadWithLanguagesInDecimal) {
    const std::string document =
        "<LocalizableStrings>\r\n"
        "    <LocalizableString RcFileId='IDS_NEXT' BaseTextHash='0x2001D81A' BaseText='Next &amp; &lt;go&gt;&#10;on' "
        "Context='button' Comment='a &apos;note&apos;'>\r\n"
        "        <Translation Lcid='1031' LastModifiedUtc='2012-02-28T10:00' Text='Weiter'/>\r\n"
        "        <Translation Lcid='1036' LastModifiedUtc='2012' Text=''/>\r\n"
        "    </LocalizableString>\r\n"
        "    <LocalizableString RcFileId='IDS_ONLY' BaseText='&quot;&#160;&#13;&#9;tab'/>\r\n"
        "</LocalizableStrings>";
    LocalizableStringTable table;
    SuiString error;
    ASSERT_TRUE(ReadTable(table, document, &error)) << Utf8(Text(error));
    EXPECT_EQ(Exported(table), Wide(document));

    // A hex Lcid on input is written back in decimal: 0x409 becomes 1033.
    LocalizableStringTable hex;
    ASSERT_TRUE(ReadTable(hex, "<LocalizableStrings><LocalizableString BaseText='x'><Translation Lcid='0x409' "
                               "LastModifiedUtc='2020-01-01' Text='y'/></LocalizableString></LocalizableStrings>"));
    EXPECT_NE(Exported(hex).find(u"<Translation Lcid='1033' LastModifiedUtc='2020-01-01' Text='y'/>"), std::u16string::npos);

    // A translation made without a time gets the time of its making, and every attribute is written.
    LocalizableStringTable made;
    // Add returns 0 on success. Clearing BaseText afterwards shows that empty entry attributes are
    // left out, since the exported entry carries RcFileId alone.
    ASSERT_EQ(made.Add(u"x", nullptr, nullptr, nullptr, nullptr, u"IDS_X", nullptr, false), 0);
    made.GetEntry(0)->SetField(LocalizableString::kBaseText, u"");
    // GetOrCreateTranslation adds a 1031 translation with no text, and the export still writes its
    // empty Text attribute.
    ASSERT_NE(made.GetEntry(0)->GetOrCreateTranslation(1031), nullptr);
    std::u16string written = Exported(made);
    const std::u16string start = u"<LocalizableStrings>\r\n    <LocalizableString RcFileId='IDS_X'>\r\n"
                                 u"        <Translation Lcid='1031' LastModifiedUtc='";
    ASSERT_EQ(written.substr(0, start.size()), start) << Utf8(written);
    // The stamp is the 19 characters of a full date and time such as 2012-02-28T10:00:00. It must
    // parse back through SetLastModifiedUtc, which returns 0 when it accepts the text.
    const std::u16string stamp = written.substr(start.size(), 19);
    EXPECT_EQ(written.substr(start.size() + 19), u"' Text=''/>\r\n    </LocalizableString>\r\n</LocalizableStrings>");
    Translation check;
    EXPECT_EQ(check.SetLastModifiedUtc(stamp.c_str()), 0) << Utf8(stamp);
    // An empty table exports as a self-closed root.
    EXPECT_EQ(Exported(LocalizableStringTable()), u"<LocalizableStrings/>");
}

TEST_F(StringTableTools, EveryReaderMessageWithItsPlaceAndTheEntriesBeforeIt) {
    const std::string entry = "<LocalizableString RcFileId='A' BaseText='a'/>";
    const struct {
        std::string document;
        int entries;
        const char16_t* error;
    } cases[] = {
        {"<LocalizableStrings>" + entry + "\n<LocalizableStrings/></LocalizableStrings>", 1,
         u"Line 2, character 0: LocalizableStrings must be the root element."},
        {"<LocalizableStrings>" + entry + "<LocalizableString>\n <LocalizableString/></LocalizableString></LocalizableStrings>",
         1, u"Line 2, character 1: LocalizableString can only be a child of LocalizableStrings."},
        {"<LocalizableStrings><LocalizableString><Translation><Translation/></Translation></LocalizableString></LocalizableStrings>",
         0, u"Line 1, character 52: Translation can only be a child of LocalizableString."},
        {"<LocalizableStrings>" + entry + "<Translation/></LocalizableStrings>", 1,
         u"Line 1, character 66: Translation can only be a child of LocalizableString."},
        {"<LocalizableStrings>" + entry + "<String/></LocalizableStrings>", 1, u"Line 1, character 66: Unknown element."},
        {"<LocalizableStrings>" + entry + "x</LocalizableStrings>", 1, u"Line 1, character 66: Text content is not allowed."},
        {"<LocalizableStrings><LocalizableString Note='x'/></LocalizableStrings>", 0,
         u"Line 1, character 20: The property does not exist."},
        {"<LocalizableStrings><LocalizableString><Translation Lcid='12a'/></LocalizableString></LocalizableStrings>", 0,
         u"Line 1, character 39: The value is not valid for the property."},
        {"<LocalizableStrings><LocalizableString><Translation LastModifiedUtc='2012-02-30T10:00'/></LocalizableString>"
         "</LocalizableStrings>",
         0, u"Line 1, character 39: The value is not valid for the property."},
        {"<LocalizableStrings>" + entry + "<LocalizableString", 1, nullptr},
    };
    for (const auto& c : cases) {
        LocalizableStringTable table;
        SuiString error;
        EXPECT_FALSE(ReadTable(table, c.document, &error)) << c.document;
        EXPECT_EQ(table.GetCount(), c.entries) << c.document;
        if (c.error) EXPECT_EQ(Text(error), c.error) << c.document;
        else EXPECT_EQ(Text(error).rfind(u"Line 1, character ", 0), 0u) << Utf8(Text(error));
    }
    // A root of LocalizableString alone is read; the year alone is a date, kept as written.
    LocalizableStringTable single;
    // A LocalizableString root is accepted without the LocalizableStrings wrapper.
    ASSERT_TRUE(ReadTable(single, "<LocalizableString RcFileId='A'><Translation LastModifiedUtc='2012'/></LocalizableString>"));
    ASSERT_EQ(single.GetCount(), 1);
    EXPECT_EQ(std::u16string(single.GetEntry(0)->GetTranslation(0)->GetLastModifiedUtc()), u"2012");
}

TEST_F(StringTableTools, KeysTranslationsCountsAndReports) {
    LocalizableStringTable table(LocalizableStringTable::KeyMode::Exact);
    // Add with an empty text returns 0 but stores nothing.
    EXPECT_EQ(table.Add(u"", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true), 0);
    EXPECT_EQ(table.GetCount(), 0) << "an empty text adds nothing";
    // The third call differs from the second only in its fifth argument and adds nothing. The
    // fourth differs in its fourth argument and adds an entry, so the fifth argument is not part
    // of the key in exact mode.
    ASSERT_EQ(table.AddIfMissing(u"Click %1 now", u"%1=here;", u"", u"", u"note", nullptr, nullptr, true), 0);
    ASSERT_EQ(table.AddIfMissing(u"here", nullptr, u"Click %1 now", u"%1", nullptr, nullptr, nullptr, true), 0);
    ASSERT_EQ(table.AddIfMissing(u"here", nullptr, u"Click %1 now", u"%1", u"again", nullptr, nullptr, true), 0);
    ASSERT_EQ(table.AddIfMissing(u"here", nullptr, u"Click %1 now", u"%2", nullptr, nullptr, nullptr, true), 0);
    EXPECT_EQ(table.GetCount(), 3) << "the same four keys once";
    // The trailing 0 inserts at index 0 and shifts the others: entry 1 becomes "Click %1 now", and
    // entries 2 and 3 are the two "here" entries.
    ASSERT_EQ(table.Add(u"first", nullptr, nullptr, nullptr, nullptr, nullptr, u"0x00000000", true, 0), 0);
    EXPECT_EQ(std::u16string(table.GetEntry(0)->GetBaseText()), u"first") << "inserted at the position";
    EXPECT_EQ(std::u16string(table.GetEntry(0)->GetField(LocalizableString::kBaseTextHash)), u"0x00000000")
        << "a given hash is kept";

    // Find is given an empty fourth key part, which matches neither "here" entry in exact mode.
    // TextAndContext drops that part, so both entries match and the lower index, 2, is returned.
    EXPECT_EQ(table.Find(u"here", u"", u"Click %1 now", nullptr), nullptr) << "exact keys need the position";
    table.SetKeyMode(LocalizableStringTable::KeyMode::TextAndContext);
    EXPECT_EQ(table.Find(u"here", u"", u"Click %1 now", nullptr), table.GetEntry(2)) << "the first in file order";
    table.SetKeyMode(LocalizableStringTable::KeyMode::Exact);

    LocalizableString* entry = table.GetEntry(1);
    // SetTranslationText replaces the text of a language already present and keeps translations
    // sorted by Lcid. The four calls therefore leave three translations: 1031, 1036, 3082.
    ASSERT_EQ(entry->SetTranslationText(1036, u"Cliquez %1"), 0);
    ASSERT_EQ(entry->SetTranslationText(1031, u"Klicken Sie %1"), 0);
    ASSERT_EQ(entry->SetTranslationText(3082, u"Haga clic %1"), 0);
    ASSERT_EQ(entry->SetTranslationText(1031, u"Jetzt %1 klicken"), 0);
    ASSERT_EQ(entry->GetTranslationCount(), 3);
    EXPECT_EQ(entry->GetTranslation(0)->GetLcid(), 1031);
    EXPECT_EQ(entry->GetTranslation(1)->GetLcid(), 1036);
    EXPECT_EQ(entry->GetTranslation(2)->GetLcid(), 3082);
    // The table's GetTranslation returns null for a missing language, where the entry's
    // GetTranslationText gives an empty text.
    EXPECT_EQ(std::u16string(table.GetTranslation(u"Click %1 now", u"%1=here;", nullptr, u"", 1031)), u"Jetzt %1 klicken");
    EXPECT_EQ(table.GetTranslation(u"Click %1 now", u"%1=here;", nullptr, u"", 1040), nullptr);

    // Words are counted per entry, with the insert %1 counted as a word: 1 for "first", 3 for
    // "Click %1 now" and 1 for each "here", 6 in all. Only entry 1 has a 1031 translation, so its
    // 3 words drop out of the untranslated count.
    EXPECT_EQ(table.CountWords(), 1 + 3 + 1 + 1);
    EXPECT_EQ(table.CountUntranslatedWords(1031), 3);

    // Another table with the same entries gives its translations; lengths must match to copy.
    LocalizableStringTable other;
    ASSERT_EQ(other.Add(u"here", nullptr, u"Click %1 now", u"%1", nullptr, nullptr, nullptr, true), 0);
    ASSERT_EQ(other.GetEntry(0)->SetTranslationText(1031, u"hier"), 0);
    ASSERT_EQ(other.GetEntry(0)->GetOrCreateTranslation(1031)->SetLastModifiedUtc(u"2011-05-06"), 0);
    // MergeTranslations matches entries by key, so the single entry of other fills entry 2 and
    // carries over both its text and its timestamp.
    EXPECT_TRUE(table.MergeTranslations(other, 1031));
    const Translation* merged = table.GetEntry(2)->FindTranslation(1031);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(std::u16string(merged->GetText()), u"hier");
    EXPECT_EQ(std::u16string(merged->GetLastModifiedUtc()), u"2011-05-06");
    // CopyTranslations pairs entries by index and fails when the counts differ, here 1 against 4.
    EXPECT_FALSE(table.CopyTranslations(other, 1031));
    LocalizableStringTable copy;
    for (const char16_t* text : {u"eins", u"zwei", u"drei", u"vier"})
        ASSERT_EQ(copy.Add(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true), 0);
    // With equal counts, each entry takes the other table's BaseText at the same index as its
    // translation, so entry 3 gets "vier".
    EXPECT_TRUE(table.CopyTranslations(copy, 1040));
    EXPECT_EQ(std::u16string(table.GetEntry(3)->GetTranslationText(1040)), u"vier");

    // The report: hashes first, then the language's translation, each line naming the file.
    LocalizableStringTable checked;
    std::u16string longText(130, u'x');
    // Entry 0, added with false and no hash, has none. Entry 1 keeps a given hash that does not
    // match "same". Entry 2, added with true, gets a matching hash and draws no hash warning
    // below.
    ASSERT_EQ(checked.Add(u"a\r\nb\tc", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(checked.Add(u"same", nullptr, nullptr, nullptr, nullptr, nullptr, u"0x12345678", false), 0);
    ASSERT_EQ(checked.Add(longText.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true), 0);
    ASSERT_EQ(checked.GetEntry(1)->SetTranslationText(1031, u"same"), 0);
    ASSERT_EQ(checked.GetEntry(2)->SetTranslationText(1031, u"y"), 0);
    SuiString report;
    // Validate returns the number of warnings, four here. Entry 0 lacks a hash and a 1031
    // translation; entry 1's hash no longer matches, and its translation equals its base text. In
    // the quoted text, CR LF becomes one space and the tab another, and an empty file name prints
    // as <no file>.
    EXPECT_EQ(checked.Validate(u"", 1031, report), 4);
    EXPECT_EQ(Text(report), u"Warning:\tFile '<no file>':\tMissing BaseTextHash for:\t\"a b c\"\r\n"
                            u"Warning:\tFile '<no file>':\tMissing 1031 translation for:\t\"a b c\"\r\n"
                            u"Warning:\tFile '<no file>':\tBaseText has been modified from the original for:\t\"same\"\r\n"
                            u"Warning:\tFile '<no file>':\tTranslation into 1031 is not different than original text for:\t\"same\"\r\n");
    report.Empty();
    checked.GetEntry(2)->SetField(LocalizableString::kBaseTextHash, u"");
    // Language 0 skips the translation checks, leaving three hash warnings. A text over the limit
    // is cut to 125 characters followed by "...".
    EXPECT_EQ(checked.Validate(u"T.sus", 0, report), 3);
    EXPECT_NE(Text(report).find(u"File 'T.sus':\tMissing BaseTextHash for:\t\"" + std::u16string(125, u'x') + u"...\"\r\n"),
              std::u16string::npos)
        << Utf8(Text(report));
}

TEST_F(StringTableTools, ResourceScriptsAreWrittenWithTheirHeaderAndReadBack) {
    LocalizableStringTable table;
    ASSERT_EQ(table.Add(u"OK", nullptr, nullptr, nullptr, nullptr, u"IDOK", nullptr, true), 0);
    ASSERT_EQ(table.Add(u"Say \"hi\"\\\n\tnow", nullptr, nullptr, nullptr, nullptr, u"IDS_HI", nullptr, true), 0);
    ASSERT_EQ(table.Add(u"Fertig", nullptr, nullptr, nullptr, nullptr, u"IDS_DONE", nullptr, true), 0);
    ASSERT_EQ(table.Add(u"Abbrechen", nullptr, nullptr, nullptr, nullptr, u"IDNO", nullptr, true), 0);
    ASSERT_EQ(table.GetEntry(2)->SetTranslationText(1033, u"Done"), 0);
    SuiString script, header;
    // ExportRc writes the language's translation where there is one and the base text otherwise.
    // Texts are escaped for a resource script: quotes and backslashes doubled, newline and tab
    // written as \n and \t.
    ASSERT_TRUE(table.ExportRc(1033, script, header));
    EXPECT_EQ(Text(script), u"STRINGTABLE\r\nBEGIN\r\n    IDOK \"OK\"\r\n    IDS_HI \"Say \"\"hi\"\"\\\\\\n\\tnow\"\r\n"
                            u"    IDS_DONE \"Done\"\r\n    IDNO \"Abbrechen\"\r\nEND");
    // The header guards IDOK and IDNO with #ifndef around their fixed numbers, and numbers the
    // other ids from 10000 in table order.
    EXPECT_EQ(Text(header), u"#ifndef IDOK\r\n#define IDOK 1\r\n#endif\r\n#define IDS_HI 10000\r\n#define IDS_DONE 10001\r\n"
                            u"#ifndef IDNO\r\n#define IDNO 7\r\n#endif\r\n");

    LocalizableStringTable back;
    SuiString error;
    // Lines before STRINGTABLE are skipped, so the script can follow ordinary resource-file text.
    std::u16string file = u"// made by hand\r\n#include \"x.h\"\r\nIDD_X DIALOG\r\n" + Text(script) + u"\r\n";
    ASSERT_TRUE(back.ReadRc(file.c_str(), &error)) << Utf8(Text(error));
    ASSERT_EQ(back.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(back.GetEntry(i)->GetRcFileId()), std::u16string(table.GetEntry(i)->GetRcFileId()));
        // Reading computes each entry's hash. The script's text becomes the BaseText, so IDS_DONE
        // comes back as its translation, "Done".
        EXPECT_TRUE(back.GetEntry(i)->IsBaseTextHashValid());
    }
    EXPECT_EQ(std::u16string(back.GetEntry(1)->GetBaseText()), u"Say \"hi\"\\\n\tnow");
    EXPECT_EQ(std::u16string(back.GetEntry(2)->GetBaseText()), u"Done");

    table.GetEntry(3)->SetField(LocalizableString::kRcFileId, u"");
    // The export stops at the last entry, which has no id, and returns false.
    EXPECT_FALSE(table.ExportRc(0, script, header)) << "an entry without an id ends the export";

    // Each error gives a one-based line and a zero-based column. The column points at the opening
    // quote for an unterminated text or a bad escape, and at the id when no quoted text follows. A
    // missing END is reported at the end of input. Entries finished earlier are kept.
    const struct {
        const char16_t* text;
        int entries;
        const char16_t* error;
    } bad[] = {
        {u"STRINGTABLE\nBEGIN\n  IDS_A \"a\"\n  IDS_B \"open\nEND\n", 1, u"Line 4, character 8: The quoted text is not terminated."},
        {u"STRINGTABLE\nBEGIN\n  IDS_A\nEND\n", 0,
         u"Line 3, character 2: A string-table line must be an id followed by a quoted text."},
        {u"STRINGTABLE\nBEGIN\n IDS_A text\nEND\n", 0,
         u"Line 3, character 1: A string-table line must be an id followed by a quoted text."},
        {u"STRINGTABLE\nBEGIN\nIDS_A \"bad \\9 escape\"\nEND\n", 0,
         u"Line 3, character 6: The quoted text holds an escape that is not valid."},
        {u"STRINGTABLE\nBEGIN\nIDS_A \"a\"\n", 1, u"Line 4, character 0: The string table has no END."},
    };
    for (const auto& c : bad) {
        LocalizableStringTable read;
        EXPECT_FALSE(read.ReadRc(c.text, &error)) << Utf8(c.text);
        EXPECT_EQ(read.GetCount(), c.entries) << Utf8(c.text);
        EXPECT_EQ(Text(error), c.error) << Utf8(c.text);
    }
}

TEST_F(StringTableTools, WixLocalizationFilesAreWrittenAndReadBack) {
    LocalizableStringTable table;
    // Both the id and the text hold characters that XML must escape.
    ASSERT_EQ(table.Add(u"Tom & \"Jerry\" <3\r\n", nullptr, nullptr, nullptr, nullptr, u"Id_<1>", nullptr, true), 0);
    ASSERT_EQ(table.Add(u"Weiter", nullptr, nullptr, nullptr, nullptr, u"Next", nullptr, true), 0);
    SuiString wxl;
    // The file uses double quotes and the wix prefix. The text escapes &, quotes, < and the CR LF
    // as &#13;&#10;; the Id escapes its angle brackets.
    ASSERT_TRUE(table.ExportWxl(0, wxl));
    EXPECT_EQ(Text(wxl), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         u"<wix:WixLocalization xmlns:wix=\"http://schemas.microsoft.com/wix/2003/01/localization\">\r\n"
                         u"    <wix:String Id=\"Id_&lt;1&gt;\">Tom &amp; &quot;Jerry&quot; &lt;3&#13;&#10;</wix:String>\r\n"
                         u"    <wix:String Id=\"Next\">Weiter</wix:String>\r\n"
                         u"</wix:WixLocalization>\r\n");
    // Reading takes UTF-8 bytes, unescapes both id and text, and computes the hash.
    std::string bytes = Utf8(Text(wxl));
    LocalizableStringTable back;
    SuiString error;
    ASSERT_TRUE(back.ReadWxl(bytes.data(), bytes.size(), &error)) << Utf8(Text(error));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(std::u16string(back.GetEntry(0)->GetRcFileId()), u"Id_<1>");
    EXPECT_EQ(std::u16string(back.GetEntry(0)->GetBaseText()), u"Tom & \"Jerry\" <3\r\n");
    EXPECT_TRUE(back.GetEntry(0)->IsBaseTextHashValid());

    const std::string open = "<WixLocalization xmlns='http://schemas.microsoft.com/wix/2003/01/localization'>";
    const struct {
        std::string document;
        int entries;
        const char16_t* error;
    } bad[] = {
        {"<WixLocalization><String Id='a'>x</String></WixLocalization>", 0,
         u"Line 1, character 0: WixLocalization must be the root element."},
        {open + "<String Id='a'>x</String><String Name='b'>y</String></WixLocalization>", 1,
         u"Line 1, character 104: Unknown Attribute found."},
        {open + "<String Id='a'><String Id='b'/></String></WixLocalization>", 0,
         u"Line 1, character 94: String can only be a child of WixLocalization."},
        {open + "<Other/></WixLocalization>", 0, u"Line 1, character 79: Unknown element."},
        {open + "text</WixLocalization>", 0, u"Line 1, character 79: Text content is not allowed in anything but String elements."},
        {open + "<String Id='a'>x</String>", 1, nullptr},
    };
    for (const auto& c : bad) {
        LocalizableStringTable read;
        EXPECT_FALSE(read.ReadWxl(c.document.data(), c.document.size(), &error)) << c.document;
        EXPECT_EQ(read.GetCount(), c.entries) << c.document;
        if (c.error) EXPECT_EQ(Text(error), c.error) << c.document;
        else EXPECT_FALSE(error.IsEmpty());
    }
    // An entry with no id makes the export fail.
    table.GetEntry(1)->SetField(LocalizableString::kRcFileId, u"");
    EXPECT_FALSE(table.ExportWxl(0, wxl));
}

// ReadQuoted takes the first non-empty quoted text of each line. It skips lines with none, the
// empty quote and any later quotes on a line, so "ignored" is not collected.
TEST_F(StringTableTools, QuotedStringsAreCollectedAndTranslatedByHash) {
    LocalizableStringTable table;
    ASSERT_TRUE(table.ReadQuoted(u"  \"Hello\" said the router\r\nno quotes here\n\"\"\nMessage(\"Bye\", \"ignored\")\n"));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(std::u16string(table.GetEntry(0)->GetBaseText()), u"Hello");
    EXPECT_EQ(std::u16string(table.GetEntry(1)->GetBaseText()), u"Bye");
    ASSERT_EQ(table.GetEntry(0)->SetTranslationText(1031, u"Hallo"), 0);
    SuiString out;
    // TranslateQuoted replaces a translated text wherever it appears on a line, quoted or not.
    // Texts with no translation or no entry stay as they are, and every line, the last included,
    // ends with CR LF.
    ASSERT_TRUE(table.TranslateQuoted(1031, u"  \"Hello\" Hello!\nMessage(\"Bye\")\n\"Unknown\"", out));
    EXPECT_EQ(Text(out), u"  \"Hallo\" Hallo!\r\nMessage(\"Bye\")\r\n\"Unknown\"\r\n");
}

}  // namespace

// Screens read for translation: which texts go into the table and with which keys, the screen
// written back as it was (the framework's reader builds the same tree from it) and with the texts
// of another language, and the escaping of what the rewrite copies.
#include "sui/win/translation/SuiTranslatingParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "host/win/wide.h"
#include "sui/win/elements/SuiElements.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tools/sui-markup-check/MarkupCheck.h"

namespace {

namespace fs = std::filesystem;
using suitest::U16Text;
using suitest::Utf8;

// Reads the named fixture whole and in binary, so its CRLF line ends reach the parser unchanged. A
// fixture that cannot be opened gives an empty string, not an exception.
std::string ReadTranslationFixture(const std::string& name) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/tests/sui/win/translation/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each test starts with the markup elements registered and file resources allowed. It owns a
// scratch folder on the real disk, which TearDown removes. Put writes to the simulated machine's
// disk; Dump writes to that folder.
class TranslatingParserTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Registration comes first: without the element classes neither the extraction nor the
        // dump could build a tree.
        ASSERT_TRUE(RegisterSuiElements());
        SuiSetAllowFileResources(true);
        // The process id keeps test processes run side by side from sharing, and deleting, each
        // other's folder.
        folder_ = fs::path(testing::TempDir()) / ("sui-translation-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The folder goes before the base teardown, the reverse of SetUp's order.
        fs::remove_all(folder_);
        FrameworkTest::TearDown();
    }
    // The markup as a file of the machine, at C:\Work\NAME.
    std::u16string Put(const std::string& name, const std::string& bytes) {
        machine->disk().WriteFile("C:\\Work\\" + name, bytes);
        // The path is returned as UTF-16 because the extraction and translation calls take a wide
        // path.
        return hostwin::FromUtf8("C:\\Work\\" + name);
    }
    // What sui-markup-check --dump prints of the markup (the tree the framework builds), or its error.
    std::string Dump(const std::string& name, const std::string& bytes) {
        // Written to the real folder, since CheckMarkupFile reads a host path and not the
        // simulated disk. Binary mode keeps the bytes as given.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        MarkupCheckOptions options;
        options.dump = true;
        std::string output;
        // A failed check is recorded here, but its error text is still returned, so the comparison
        // that follows fails too and shows it.
        EXPECT_TRUE(CheckMarkupFile((folder_ / name).string(), options, output)) << output;
        return output;
    }

    fs::path folder_;
};

// One row per expected table entry, in table order; an empty string stands for an empty field.
struct ExpectedEntry {
    const char16_t* text;
    const char16_t* substitutions;
    const char16_t* context;
    const char16_t* position;
    const char16_t* comment;
};

TEST_F(TranslatingParserTest, TheScreensTextsGoIntoTheTableWithTheirKeys) {
    LocalizableStringTable table;
    SuiString error;
    ASSERT_TRUE(ExtractMarkupStrings(table, Put("screen.sui", ReadTranslationFixture("screen.sui")).c_str(), &error))
        << Utf8(U16Text(error));
    // The markup's "~~tilde first" and "100% done" appear here as "~tilde first" and "100%% done":
    // the table holds a leading tilde once and doubles '%'. The rich text's child becomes an entry
    // of its own, with the parent's text as its context and "%1" as its position.
    const ExpectedEntry expected[] = {
        {u"Router setup", u"", u"", u"", u"the window's title"},
        {u"~tilde first", u"", u"", u"", u""},
        {u"100%% done", u"", u"", u"", u""},
        {u"Click %1 now", u"%1=here;", u"", u"", u"the call to act"},
        {u"here", u"", u"Click %1 now", u"%1", u""},
        {u"Two  spaces\r\nand a break", u"", u"", u"", u""},
    };
    // Asserted rather than expected, so the loop below never indexes past the array.
    ASSERT_EQ(table.GetCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < table.GetCount(); ++i) {
        const LocalizableString* entry = table.GetEntry(i);
        const ExpectedEntry& e = expected[i];
        SCOPED_TRACE(Utf8(e.text));
        EXPECT_EQ(std::u16string(entry->GetBaseText()), e.text);
        EXPECT_EQ(std::u16string(entry->GetField(LocalizableString::kSubstitutions)), e.substitutions);
        EXPECT_EQ(std::u16string(entry->GetField(LocalizableString::kContext)), e.context);
        EXPECT_EQ(std::u16string(entry->GetField(LocalizableString::kPositionInContext)), e.position);
        EXPECT_EQ(std::u16string(entry->GetField(LocalizableString::kComment)), e.comment);
        EXPECT_TRUE(entry->IsBaseTextHashValid());
    }
    // A second screen with the same texts adds nothing; a rich text's substitutions list doubles ";".
    ASSERT_TRUE(ExtractMarkupStrings(table, Put("again.sui", ReadTranslationFixture("screen.sui")).c_str(), &error));
    // Unchanged count: an entry with the same text and fields is not added a second time.
    EXPECT_EQ(table.GetCount(), static_cast<int>(std::size(expected)));
    ASSERT_TRUE(ExtractMarkupStrings(
        table, Put("semi.sui", "<RichText>a<Bold>x;y</Bold>b<Italic Text='~bound'/></RichText>").c_str(), &error));
    // The rich text's entry is the one before last, with its child "x;y" after it, as "here"
    // follows "Click %1 now" above. Each pair in "%1=x;;y;%2=;" ends with ';', so the ';' inside
    // x;y is doubled. The Italic child, bound with '~', has an empty value.
    EXPECT_EQ(std::u16string(table.GetEntry(table.GetCount() - 2)->GetField(LocalizableString::kSubstitutions)),
              u"%1=x;;y;%2=;");
}

TEST_F(TranslatingParserTest, TheUntranslatedRewriteBuildsTheSameTree) {
    const std::string original = ReadTranslationFixture("screen.sui");
    // Read without a table and with no error output: only the tree, which is then written back.
    std::unique_ptr<FakeElement> root = ExtractMarkupStrings(Put("screen.sui", original).c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    SuiString text, problems;
    // No translations and language 0, so each text is written as it was read.
    ASSERT_TRUE(WriteTranslatedMarkup(*root, nullptr, 0, text, &problems));
    // The rewrite declares both prefixes on the root, indents by four spaces with CRLF line ends,
    // and escapes &, ', < and >. It turns the rich text's spaces and line break into Space and
    // LineBreak children.
    EXPECT_EQ(U16Text(text),
              u"<Window xmlns:Data='urn:schemas:sable-net:sui:expressions' xmlns:Resource='urn:schemas:sable-net:sui:resources'"
              u" Title='Router setup' PreferredWidth='@320' PreferredHeight='@200'>\r\n"
              u"    <Resource:String Id='Brand' Text='Corvane &amp; Co'/>\r\n"
              u"    <Data:Property Name='Caption' StringValue='Quote &apos; &amp; &lt;angle&gt;'/>\r\n"
              u"    <VerticalPanel PaddingBetweenChildren='@6'>\r\n"
              u"        <Text Text='~~tilde first' ToolTipText='100% done' FontWeight='Bold'/>\r\n"
              u"        <Text Id='Bound' Text='~Caption'/>\r\n"
              u"        <RichText>Click<Space/><Underline Id='Link' TextColor='#2060C0'>here</Underline><Space/>now</RichText>\r\n"
              u"        <Text>Two<Space/><Space/>spaces<LineBreak/>and a break</Text>\r\n"
              u"    </VerticalPanel>\r\n"
              u"</Window>\r\n");
    // Compared as dumps, not as bytes, so formatting that leaves the framework's tree unchanged
    // still passes.
    EXPECT_EQ(Dump("rewritten.sui", Utf8(U16Text(text))), Dump("screen.sui", original));
}

TEST_F(TranslatingParserTest, ADigitStraightAfterAChildStaysTextInTheRewrite) {
    // The extracted text runs a child's number into the digits after it ("port%12" for child 1
    // and "2"); the rewrite takes a digit into the number only while that still names a child.
    std::string twelve = "<RichText>a";
    // Twelve children, each with its own number as content, give the text "a%1%2…%12", so %10 to
    // %12 must be read as two-digit child numbers.
    for (int i = 1; i <= 12; ++i) twelve += "<Bold>" + std::to_string(i) + "</Bold>";
    struct Case {
        std::string markup;
        const char16_t* written;
    } cases[] = {
        {"<RichText>port<Bold>x</Bold>2 GHz</RichText>", u">port<Bold>x</Bold>2 GHz</RichText>"},
        {twelve + "</RichText>", u"<Bold>9</Bold><Bold>10</Bold><Bold>11</Bold><Bold>12</Bold></RichText>"},
        {"<RichText><Bold>x</Bold>5<Italic>y</Italic>0%</RichText>",
         u"><Bold>x</Bold>5<Italic>y</Italic>0%</RichText>"},
    };
    // The first case gives "port%12 GHz" with one child, so the 2 stays text. The third gives
    // "%15%20%" with two children, so the 5 and the 0 stay text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        std::unique_ptr<FakeElement> root = ExtractMarkupStrings(Put("digits.sui", c.markup).c_str(), nullptr);
        ASSERT_NE(root, nullptr);
        SuiString text, problems;
        EXPECT_TRUE(WriteTranslatedMarkup(*root, nullptr, 0, text, &problems)) << Utf8(U16Text(problems));
        // A part of the output is searched for rather than the whole, since only the run around
        // the digits matters.
        EXPECT_NE(U16Text(text).find(c.written), std::u16string::npos) << Utf8(U16Text(text));
    }
}

TEST_F(TranslatingParserTest, ADigitAfterAChildIsRefusedWhereALongerNumberNamesAChild) {
    // `count` Bold children; `digits` straight after child 1.
    auto rich = [](int count, const std::string& digits) {
        // The digits follow child 1 directly, so its "%1" and the digits read as one number: "0"
        // gives "%10".
        std::string markup = "<VerticalPanel><RichText Id='Speed'>a<Bold>c1</Bold>" + digits + " GHz";
        for (int i = 2; i <= count; ++i) markup += "<Bold>c" + std::to_string(i) + "</Bold>";
        return markup + "</RichText></VerticalPanel>";
    };
    // rich(10, "0") gives "%10" with ten children, which is ambiguous and refused. rich(9, "0")
    // gives "%10" with only nine children, so the 0 is text.
    struct Case {
        std::string markup;
        const char16_t* problem;  // a part of the error; null: extracted and written back as it was
    } cases[] = {
        {rich(10, "0"), u"VerticalPanel/RichText Id='Speed': child 1 is followed straight by the digit 0 while %10 "
                        u"names a child too, so the text \"a%10 GHz%2%3%4%5%6%7%8%9%10\" cannot tell them apart"},
        {rich(12, "1"), u"child 1 is followed straight by the digit 1 while %11 names a child too"},
        {rich(9, "0"), nullptr},    // "%10" names no child: the digit is text
        {rich(10, "1"), nullptr},   // nor does "%11"
        {rich(12, "5"), nullptr},   // nor "%15"
        {"<VerticalPanel><RichText><Bold>x</Bold><Bold>y</Bold>0</RichText></VerticalPanel>", nullptr},  // "%20"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        const std::u16string path = Put("digits.sui", c.markup);
        LocalizableStringTable table;
        SuiString error;
        // Extraction into a table succeeds exactly when no problem is expected.
        EXPECT_EQ(ExtractMarkupStrings(table, path.c_str(), &error), c.problem == nullptr);
        // The tree-only read succeeds even in a refused case; the refusal comes again when the
        // tree is written back.
        std::unique_ptr<FakeElement> root = ExtractMarkupStrings(path.c_str(), nullptr);
        ASSERT_NE(root, nullptr);
        SuiString text, problems;
        EXPECT_EQ(WriteTranslatedMarkup(*root, nullptr, 0, text, &problems), c.problem == nullptr);
        if (c.problem) {
            EXPECT_NE(U16Text(error).find(c.problem), std::u16string::npos) << Utf8(U16Text(error));
            // The table extraction and the rewrite both report the same message.
            EXPECT_NE(U16Text(problems).find(c.problem), std::u16string::npos) << Utf8(U16Text(problems));
        } else {
            EXPECT_EQ(Dump("rewritten.sui", Utf8(U16Text(text))), Dump("original.sui", c.markup));
        }
    }
}

TEST_F(TranslatingParserTest, NamesInANamespaceOfTheDocumentsOwnAreRefused) {
    // Written back as read they would be no markup ("<urn:other:Thing/>"); no element has them.
    const struct {
        const char* markup;
        const char16_t* error;
    } cases[] = {
        {"<VerticalPanel xmlns:x='urn:other'><x:Thing/></VerticalPanel>", u"'urn:other:Thing' is in a namespace"},
        {"<Text xmlns:x='urn:other' x:Size='3'/>", u"'urn:other:Size' is in a namespace"},
        {"<Text xmlns:x='urn:other' x:Size='~Big'/>", u"'urn:other:Size' is in a namespace"},
        {"<VerticalPanel xmlns:r='urn:schemas:sable-net:sui:resources' xmlns:x='urn:other'><r:String Id='s' x:Text='y'/>"
         "</VerticalPanel>",
         u"'urn:other:Text' is in a namespace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SuiString error;
        // A null tree is the refusal, and the message goes into the error.
        EXPECT_EQ(ExtractMarkupStrings(Put("foreign.sui", c.markup).c_str(), &error), nullptr);
        EXPECT_NE(U16Text(error).find(c.error), std::u16string::npos) << Utf8(U16Text(error));
    }
}

TEST_F(TranslatingParserTest, TranslatedTextsReplaceTheOriginalsAndABadNumberFails) {
    LocalizableStringTable table;
    const std::u16string path = Put("screen.sui", ReadTranslationFixture("screen.sui"));
    ASSERT_TRUE(ExtractMarkupStrings(table, path.c_str(), nullptr));
    // The translations are in table order and keep the base texts' forms, "~" and "%%".
    const char16_t* german[] = {u"Router einrichten", u"~Tilde zuerst", u"100%% fertig", u"Jetzt %1 klicken",
                                u"hier", u"Zwei  Leerzeichen\r\nund ein Umbruch"};
    // SetTranslationText returns 0 here for each entry.
    for (int i = 0; i < table.GetCount(); ++i) ASSERT_EQ(table.GetEntry(i)->SetTranslationText(1031, german[i]), 0);
    SuiString text, error;
    ASSERT_TRUE(TranslateMarkup(table, path.c_str(), 1031, text, &error)) << Utf8(U16Text(error));
    const std::u16string written = U16Text(text);
    // Each translation is written back in markup form: "~Tilde zuerst" becomes "~~Tilde zuerst"
    // and "100%% fertig" becomes "100% fertig". The child moves to where %1 stands in the
    // translated text. The bound text is left untouched.
    for (const char16_t* part : {u" Title='Router einrichten'", u" Text='~~Tilde zuerst' ToolTipText='100% fertig'",
                                 u"<RichText>Jetzt<Space/><Underline Id='Link' TextColor='#2060C0'>hier</Underline>"
                                 u"<Space/>klicken</RichText>",
                                 u"<Text>Zwei<Space/><Space/>Leerzeichen<LineBreak/>und ein Umbruch</Text>",
                                 u"<Text Id='Bound' Text='~Caption'/>"})
        EXPECT_NE(written.find(part), std::u16string::npos) << Utf8(part) << "\n" << Utf8(written);
    // Called only for its check: the framework must be able to read the translated screen.
    Dump("german.sui", Utf8(written));  // the framework reads it

    // Another language has no translations: the texts as written.
    ASSERT_TRUE(TranslateMarkup(table, path.c_str(), 1036, text, &error));
    // Language 1036 has no translation texts, so the base texts are written.
    EXPECT_NE(U16Text(text).find(u"Title='Router setup'"), std::u16string::npos);

    // Entry 3 is "Click %1 now", and %2 names no child of that rich text.
    table.GetEntry(3)->SetTranslationText(1031, u"Jetzt %2 klicken");
    EXPECT_FALSE(TranslateMarkup(table, path.c_str(), 1031, text, &error));
    // Output is still written, with the marker where %2 stands; the error quotes the faulty
    // translation.
    EXPECT_NE(U16Text(text).find(u"<RichText>Jetzt<Space/><<< TRANSLATION ERROR>>><Space/>klicken</RichText>"),
              std::u16string::npos);
    EXPECT_NE(U16Text(error).find(u"Jetzt %2 klicken"), std::u16string::npos) << Utf8(U16Text(error));
}

TEST_F(TranslatingParserTest, IncludesStayInstructionsAndEveryCopiedValueIsEscaped) {
    // The markup has entities in the include's attribute, a dotted element name with a tab entity,
    // a resource written with a dot, and an element the rewrite does not know.
    const std::string markup =
        "<?Sui Version='1'?><VerticalPanel xmlns:Data='urn:schemas:sable-net:sui:expressions'>"
        "<?Sui-Include ResourceId='a&amp;b&quot;&apos;&lt;c&gt;.sui'?>"
        "<Data:Property Name='Flag' BooleanValue='true'/><Data:Property Name='Note' StringValue='&lt;&amp;&quot;'/>"
        "<Text.Big.Bold Text='&lt;Tom &amp;&#9;&quot;Jerry&quot;&gt;'/><Resource.String Id='s' Text='x'/>"
        "<Unknown Anything='goes'/></VerticalPanel>";
    std::unique_ptr<FakeElement> root = ExtractMarkupStrings(Put("include.sui", markup).c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    SuiString text;
    ASSERT_TRUE(WriteTranslatedMarkup(*root, nullptr, 0, text, nullptr));
    // The include stays a processing instruction on a line of its own, with its value escaped
    // again. "Resource.String" comes back as "Resource:String", the tab as &#9;, and the unknown
    // element is copied as it stands.
    for (const char16_t* part : {u"<?Sui-Include ResourceId='a&amp;b&quot;&apos;&lt;c&gt;.sui'?>\r\n",
                                 u"<Data:Property Name='Flag' BooleanValue='true'/>",
                                 u"<Data:Property Name='Note' StringValue='&lt;&amp;&quot;'/>",
                                 u"<Text.Big.Bold Text='&lt;Tom &amp;&#9;&quot;Jerry&quot;&gt;'/>",
                                 u"<Resource:String Id='s' Text='x'/>", u"<Unknown Anything='goes'/>"})
        EXPECT_NE(U16Text(text).find(part), std::u16string::npos) << Utf8(part) << "\n" << Utf8(U16Text(text));

    // Written back, it reads as the same tree again, and the include names the same document.
    std::unique_ptr<FakeElement> again = ExtractMarkupStrings(Put("again.sui", Utf8(U16Text(text))).c_str(), nullptr);
    ASSERT_NE(again, nullptr);
    SuiString second;
    ASSERT_TRUE(WriteTranslatedMarkup(*again, nullptr, 0, second, nullptr));
    EXPECT_EQ(U16Text(second), U16Text(text));

    // Resources are numbered per read: two reads give the same ids.
    EXPECT_EQ(std::u16string(static_cast<ElementResource*>(root->GetResourceScope()->GetAt(0))->GetId()), u"0");
    EXPECT_EQ(std::u16string(static_cast<ElementResource*>(again->GetResourceScope()->GetAt(0))->GetId()), u"0");

    SuiString error;
    // An unclosed Text element makes the read fail and return no tree.
    EXPECT_EQ(ExtractMarkupStrings(Put("bad.sui", "<VerticalPanel><Text></VerticalPanel>").c_str(), &error), nullptr);
    // rfind at position 0 checks that the message starts with the location.
    EXPECT_EQ(U16Text(error).rfind(u"Line 1, character ", 0), 0u) << Utf8(U16Text(error));
}

}  // namespace

/*
 * Checks ElementParser with gtest by parsing markup and checking either the exact error text, with
 * its line and character position, or the tree it builds and how many elements stay alive. Most
 * reads go through the fixture helpers, which parse with no parent and install suitest::MakeProbe
 * as the create-element hook, so a Text root comes back as a TextProbe holding its collapsed text
 * runs. The resource and include tests write files to the fixture machine's disk, allow file
 * resources and set the resource folder before reading. Other tests hold the parser to limits it
 * keeps for each read: nesting depth, include depth and count, Defaults applications and Base
 * chain depth. They also check that a failed read into a parent leaves that parent's earlier
 * children and tooltip as they were.
 */
#include "sui/win/core/ElementParser.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>

#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/MarkupTestElements.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using suitest::TextProbe;
using suitest::Utf8;

// Derives from suitest::FrameworkTest, whose machine member gives the tests a disk to write
// resource files to and a place to inject API failures.
class ElementParserTest : public suitest::FrameworkTest {
protected:
    // Parses without a parent; answers the error text ("" on success).
    std::u16string ErrorOf(const char* document) {
        // A fresh parser per call, so no error text or count carries over from an earlier
        // document.
        ElementParser parser;
        parser.SetCreateElementHook(&suitest::MakeProbe, nullptr);
        std::unique_ptr<Element> root(parser.ParseUtf8(document, nullptr));
        // The root must be null exactly when HasError reports an error, so an empty answer means
        // the parse succeeded; the unique_ptr destroys any root before returning.
        EXPECT_EQ(root == nullptr, parser.HasError()) << document;
        return parser.GetErrorText();
    }
    // Hands ownership of the root to the caller; on failure it records the error text but still
    // returns null, so callers follow with ASSERT_TRUE.
    std::unique_ptr<Element> Parse(const char* document) {
        ElementParser parser;
        parser.SetCreateElementHook(&suitest::MakeProbe, nullptr);
        Element* root = parser.ParseUtf8(document, nullptr);
        EXPECT_TRUE(root) << document << ": " << Utf8(parser.GetErrorText());
        return std::unique_ptr<Element>(root);
    }
    // Files written here are what ParseResource and LoadContentFromResource later read once file
    // resources are allowed.
    void WriteFile(const char* path, const std::string& bytes) { machine->disk().WriteFile(path, bytes); }
};

// Lines count from 1 and characters from 0. In the second case the third line is " <Container/>",
// so the rejected child starts at character 1. In "<Text><LineBreak Id='x'/>" the glyph starts at
// character 6, just past "<Text>". Errors about properties point at the start of the element,
// character 0, not at the attribute.
TEST_F(ElementParserTest, ErrorsCarryTheirMessageAndPosition) {
    struct Case {
        const char* document;
        const char16_t* error;
    } cases[] = {
        {"<Container/>", u""},
        {"<Container>\n<Container/>\n <Container/>\n</Container>",
         u"Line 3, character 1: Could not add the 'Container' element as a child of the 'Container' element (The "
         u"element can only have one child.)."},
        {"<Nothing/>", u"Line 1, character 0: Unknown element type 'Nothing'."},
        {"<Container xmlns='urn:x'/>", u"Line 1, character 0: Unknown element type 'urn:x:Container'."},
        {"<Container Visible='maybe'/>",
         u"Line 1, character 0: 'maybe' is not a valid value for the 'Visible' property."},
        {"<Container Colour='red'/>", u"Line 1, character 0: The property does not exist."},
        {"<Container>\n  <LineBreak/></Container>", u""},
        {"<LineBreak/>", u"Line 1, character 0: Glyph element 'LineBreak' cannot be the root element."},
        {"<Text><LineBreak Id='x'/></Text>",
         u"Line 1, character 6: Glyph element 'LineBreak' does not have any properties."},
        {"<Text><Space><Bold/></Space></Text>", u"Line 1, character 13: Glyph elements cannot have children."},
        {"<Text><Space> </Space></Text>", u"Line 1, character 13: Glyph elements cannot contain text."},
        {"<Container>text</Container>",
         u"Line 1, character 15: The element cannot contain text."},
        {"<Container", u"Line 1, character 0: Invalid XML (unclosed token)."},
        {"<Container>\xff</Container>", u"Line 1, character 11: Invalid XML (not well-formed (invalid token))."},
        {"", u"Line 1, character 0: Invalid XML (no element found)."},
        {"<Container a:Note='x' xmlns:a='urn:schemas:sable-net:sui:annotations'/>", u""},
        {"<Container a:Note.Visible='why' xmlns:a='urn:schemas:sable-net:sui:annotations'/>", u""},
        {"<Container a:Remark='x' xmlns:a='urn:schemas:sable-net:sui:annotations'/>",
         u"Line 1, character 0: Unknown annotation property 'Remark'."},
        {"<Container a:Note.='x' xmlns:a='urn:schemas:sable-net:sui:annotations'/>",
         u"Line 1, character 0: Missing target property name after '.' in annotation note."},
        {"<Container><e:Other xmlns:e='urn:schemas:sable-net:sui:expressions'/></Container>",
         u"Line 1, character 11: Unknown element type 'urn:schemas:sable-net:sui:expressions:Other'."},
        {"<Container>\n<?Sui-Include Resource='x'?></Container>",
         u"Line 2, character 0: Unknown attribute 'Resource' on 'Sui-Include' processing instruction."},
    };
    // An empty expected string means the document must parse; any other string must match the
    // whole error text.
    for (const Case& c : cases) EXPECT_EQ(U16Text(SuiString(ErrorOf(c.document).c_str())), c.error) << c.document;
}

// Only the exact target 'Sui' has its pseudo-attributes checked: '<?Other ...?>' and '<?SuiExtra
// ...?>' are accepted whatever they hold. Inside a Sui instruction a character reference such as
// '&#49;' is refused.
TEST_F(ElementParserTest, VersionInstructionAndPseudoAttributes) {
    struct Case {
        const char* instruction;
        const char16_t* error;
    } cases[] = {
        {"<?Sui Version='1'?>", u""},
        {"<?Sui  Version = \"1\" ?>", u""},
        {"<?Sui Version='2'?>", u"Line 1, character 0: Sui version 1 cannot parse documents of version 2."},
        {"<?Sui Version='0'?>", u"Line 1, character 0: '0' is not a valid value for the 'Version' attribute."},
        {"<?Sui Version='1x'?>", u"Line 1, character 0: '1x' is not a valid value for the 'Version' attribute."},
        {"<?Sui Edition='1'?>", u"Line 1, character 0: Unknown attribute 'Edition' on 'Sui' processing instruction."},
        {"<?Sui Version='1' Version='1'?>", u"Line 1, character 0: Duplicate attribute in processing instruction."},
        {"<?Sui 9='1'?>", u"Line 1, character 0: Attribute in processing instruction has an invalid name."},
        {"<?Sui Version?>", u"Line 1, character 0: Attribute in processing instruction must have a value."},
        {"<?Sui Version=1?>",
         u"Line 1, character 0: Attribute value in processing instruction must be enclosed in quotes."},
        {"<?Sui Version='1?>", u"Line 1, character 0: Attribute value in processing instruction missing closing quote."},
        {"<?Sui Version='&#49;'?>",
         u"Line 1, character 0: Attribute value in processing instruction contains invalid character entity."},
        {"<?Other whatever it says?>", u""},
        {"<?SuiExtra Anything='&amp;&lt;&gt;&quot;&apos;'?>", u""},
    };
    for (const Case& c : cases) {
        // Puts the instruction before the root element, where a Sui instruction is allowed.
        std::string document = std::string(c.instruction) + "<Container/>";
        EXPECT_EQ(U16Text(SuiString(ErrorOf(document.c_str()).c_str())), c.error) << c.instruction;
    }
    // "<Container>" is 11 characters long, so the misplaced instruction that follows it is
    // reported at character 11.
    EXPECT_EQ(ErrorOf("<Container><?Sui Version='1'?></Container>"),
              u"Line 1, character 11: The 'Sui' processing instruction must precede the root element of the document.");
}

// Each case is wrapped in a Text element. Runs of white space collapse to one space and are
// trimmed at the ends. A child element such as Bold splits the parent's runs, and its own text
// does not appear in the parent's list. Glyphs add their characters: LineBreak adds "\r\n" and
// swallows the spaces around it, and Space survives even at the end. A content of only white space
// yields no run at all.
TEST_F(ElementParserTest, WhiteSpaceCollapsesAndGlyphsKeepTheirCharacters) {
    struct Case {
        const char* content;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"  Hello \n\t  world  ", {u"Hello world"}},
        {"Hello <Bold>big</Bold> world", {u"Hello", u"world"}},
        {"a<LineBreak/>b", {u"a\r\nb"}},
        {"a <LineBreak/> b", {u"a\r\nb"}},
        {"a<Space/><Space/>b", {u"a  b"}},
        {"end<Space/>", {u"end "}},
        {"x<EmDash/>y<EnDash/>z<CopyrightMark/><RegisteredMark/><TradeMark/><NoBreakSpace/>",
         {u"x\u2014y\u2013z\u00A9\u00AE\u2122\u00A0"}},
        {"   ", {}},
        {"&amp;&#x20;&lt;", {u"& <"}},
        // Characters of two, three and four UTF-8 bytes, before, inside and after runs of ASCII.
        {"Gr\xC3\xBC\xC3\x9F" "e 0123456789abcdef \xE2\x82\xAC\xF0\x9F\x98\x80 z",
         {u"Gr\u00FC\u00DFe 0123456789abcdef \u20AC\U0001F600 z"}},
    };
    for (const Case& c : cases) {
        // The content always sits inside a Text root, so every case's texts are read from that one
        // probe.
        std::string document = std::string("<Text>") + c.content + "</Text>";
        auto root = Parse(document.c_str());
        ASSERT_TRUE(root);
        // The hook built a TextProbe for the Text root, which is what makes this downcast valid.
        auto* text = static_cast<TextProbe*>(root.get());
        EXPECT_EQ(text->texts, c.texts) << c.content;
        EXPECT_TRUE(text->loaded);
    }
}

TEST_F(ElementParserTest, AttributesInDocumentOrderWithTildeEscapes) {
    // Attributes are applied in document order, so Id and Visible are both set on the same
    // element.
    auto root = Parse("<Container Id='Main' ToolTipText='~~50%' Visible='false'/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(U16Text(SuiString(root->GetId())), u"Main");
    EXPECT_FALSE(root->GetVisible());
    // Multi-byte UTF-8 in an attribute value, including a four-byte character that becomes a
    // surrogate pair, must come through unchanged as the Id.
    auto named = Parse("<Container Id='Caf\xC3\xA9 \xF0\x9F\x98\x80 and a longer tail'/>");
    ASSERT_TRUE(named);
    EXPECT_EQ(U16Text(SuiString(named->GetId())), u"Caf\u00E9 \U0001F600 and a longer tail");
    // A duplicate attribute is an XML-level error and points at the second Id: "<Container " (11)
    // plus "Id='a' " (7) gives character 18.
    EXPECT_EQ(ErrorOf("<Container Id='a' Id='b'/>"), u"Line 1, character 18: Invalid XML (duplicate attribute).");
    // Visible is applied before the unknown Visible2 fails, and the error points at the start of
    // the element, character 0.
    EXPECT_EQ(ErrorOf("<Container Visible='false' Visible2='x'/>"), u"Line 1, character 0: The property does not exist.");
}

TEST_F(ElementParserTest, ValuesConvertWhereverTheirWideCharactersFall) {
    // ASCII runs convert in blocks of sixteen and eight, and a short tail as the text's last eight
    // bytes: a character of two, three or four bytes at every place of values of every length
    // around those sizes must come out whole, with the ASCII around it.
    struct Wide {
        const char* utf8;
        std::u16string utf16;
    } wides[] = {{"\xC3\xA9", u"\u00E9"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}};
    for (const Wide& wide : wides) {
        // Lengths from 1 to 34 cover the 16- and 8-byte blocks, their sums and the short tails
        // around them. The position 'at' runs from 0 to length, so the wide character also lands
        // after the last ASCII letter.
        for (size_t length = 1; length <= 34; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::string value;
                std::u16string expected;
                // Worked example, length 3 with at 1: i=0 adds 'a'; i=1 adds the wide character
                // and then 'b'; i=2 adds 'c'; i=3 adds nothing. The value is "a", the wide
                // character, "bc", and expected follows it character for character.
                for (size_t i = 0; i <= length; ++i) {
                    if (i == at) {
                        value += wide.utf8;
                        expected += wide.utf16;
                    }
                    if (i < length) {
                        // The letters cycle through the alphabet with i % 26, so at length 34 the
                        // index 26 wraps back to 'a'.
                        value += static_cast<char>('a' + i % 26);
                        expected += static_cast<char16_t>(u'a' + i % 26);
                    }
                }
                auto root = Parse(("<Container Id='" + value + "'/>").c_str());
                ASSERT_TRUE(root);
                // ASSERT stops at the first wrong value instead of reporting every later
                // combination as well.
                ASSERT_EQ(U16Text(SuiString(root->GetId())), expected) << value;
            }
        }
    }
    // Texts of four to seven ASCII bytes are widened as two overlapping halves: every length
    // around them keeps each character in its place.
    for (size_t length = 1; length <= 18; ++length) {
        std::string value;
        std::u16string expected;
        for (size_t i = 0; i < length; ++i) {
            // For lengths up to 18 the letters 'A' to 'R' are all different, so a half widened
            // into the wrong place changes the result.
            value += static_cast<char>('A' + i);
            expected += static_cast<char16_t>(u'A' + i);
        }
        auto root = Parse(("<Container Id='" + value + "'/>").c_str());
        ASSERT_TRUE(root);
        ASSERT_EQ(U16Text(SuiString(root->GetId())), expected) << value;
    }
}

TEST_F(ElementParserTest, DefaultsSpecifiersAreCheckedSegmentBySegment) {
    // Text after the type name is a list of Defaults resource names separated by dots; a lone
    // trailing dot with nothing before it is accepted as no list.
    EXPECT_EQ(ErrorOf("<Container./>"), u"") << "an empty specifier is none";
    EXPECT_EQ(ErrorOf("<Container.Big.Bold/>"), u"") << "unknown Defaults are skipped";
    // An empty name between two dots, or after a dot that follows a name, is rejected with the
    // element's position.
    EXPECT_EQ(ErrorOf("<Container..Bold/>"), u"Line 1, character 0: Missing defaults specifier between '.' characters.");
    EXPECT_EQ(ErrorOf("<Container.Big./>"), u"Line 1, character 0: Missing defaults specifier after '.' character.");
}

TEST_F(ElementParserTest, ParentsKeepTheirChildrenWhenAParseFails) {
    OverlapPanel stack;
    Element* page = Container::Create();
    // AddChild answers 0 on success here; the existing page must survive everything the later
    // parses do.
    ASSERT_EQ(stack.AddChild(page), 0);
    ElementParser parser;
    // Parsing into a parent returns that parent on success; the OverlapPanel now has the page and
    // the new Container.
    EXPECT_EQ(parser.ParseUtf8("<Container Id='New'><Container/></Container>", &stack), &stack);
    ASSERT_EQ(stack.GetChildCount(), 2);
    // Taken after the first parse, so an equal count at the end shows that the 'Bad' container and
    // its child, built before Nothing failed, were destroyed.
    int before = Element::GetLiveCount();
    EXPECT_EQ(parser.ParseUtf8("<Container Id='Bad'><Container/><Nothing/></Container>", &stack), nullptr);
    // The failing document had already built its root and a child; only those are removed, and the
    // page keeps index 0.
    EXPECT_EQ(stack.GetChildCount(), 2) << "only what this parse added is gone";
    EXPECT_EQ(stack.GetChild(0), page);
    EXPECT_EQ(Element::GetLiveCount(), before);
}

// Whichever way a document replaces the parent's tip (a ToolTip child, or ToolTipText set, bound
// or applied from Defaults on a root that stands for the parent), a read that fails gives the
// parent its own tip back; one that succeeds replaces it.
TEST_F(ElementParserTest, AFailedParseGivesTheParentBackItsToolTip) {
    suitest::RegisterFrame();
    // Builds a ToolTip only for the name "ToolTip" and answers nullptr for every other type name.
    auto makeTip = [](const WCHAR* typeName, void*) -> Element* {
        return std::u16string(typeName) == u"ToolTip" ? new ToolTip : nullptr;
    };
    // Every document fails on the unknown Nothing after it has already replaced the tip in one
    // way. The ways are a ToolTip root, ToolTipText on a Frame root that stands for the owner, an
    // empty or quoted text, the Tipped Defaults resource, and two ToolTip children one after the
    // other.
    const char* failing[] = {
        "<ToolTip Id='New'><Nothing/></ToolTip>",
        "<Frame ToolTipText='New'><Nothing/></Frame>",
        "<Frame ToolTipText=''><Nothing/></Frame>",  // an empty text removes the tip
        "<Frame ToolTipText='~\"New\"'><Nothing/></Frame>",
        "<Frame.Tipped><Nothing/></Frame.Tipped>",
        "<Frame><ToolTip/><ToolTip/><Nothing/></Frame>",  // replaced twice
    };
    for (const char* document : failing) {
        // A fresh owner for each document, carrying a Defaults resource whose ToolTipText the
        // 'Frame.Tipped' case applies, and an original tip that must come back.
        suitest::Frame owner;
        auto* tipped = new DefaultsElementResource;
        tipped->SetProperty(u"Id", u"Tipped");
        tipped->SetProperty(u"ToolTipText", u"New");
        ASSERT_TRUE(owner.AddResource(tipped));
        auto* original = new ToolTip;
        original->SetId(u"Original");
        owner.SetToolTip(original);
        ElementParser parser;
        parser.SetCreateElementHook(makeTip, nullptr);
        // Counted after the original tip exists, so an equal count afterwards means every tip the
        // failed document built was destroyed.
        const int before = Element::GetLiveCount();
        EXPECT_EQ(parser.ParseUtf8(document, &owner), nullptr) << document;
        // ASSERT, because the owner checks that follow would be meaningless with another tip in
        // place.
        ASSERT_EQ(owner.GetToolTip(), original) << document << ": the old tip is kept until the new one is in place";
        EXPECT_EQ(original->GetOwner(), &owner);
        EXPECT_EQ(Element::GetLiveCount(), before) << document << ": the document's tips are gone";
    }
    suitest::Frame owner;
    owner.SetToolTip(new ToolTip);
    ElementParser parser;
    parser.SetCreateElementHook(makeTip, nullptr);
    // The owner's first tip is already counted here.
    const int before = Element::GetLiveCount();
    // The new tip replaces the old one and the old one is destroyed, so one element is added and
    // one removed and the count matches 'before'.
    EXPECT_EQ(parser.ParseUtf8("<ToolTip Id='First'/>", &owner), &owner);
    ASSERT_NE(owner.GetToolTip(), nullptr);
    EXPECT_EQ(U16Text(SuiString(owner.GetToolTip()->GetId())), u"First") << "a parse that succeeds replaces it";
    EXPECT_EQ(Element::GetLiveCount(), before) << "and the old one is gone";
    // Setting ToolTipText on a Frame root that stands for the owner also replaces the 'First' tip,
    // leaving the live count unchanged.
    EXPECT_EQ(parser.ParseUtf8("<Frame ToolTipText='Second'/>", &owner), &owner);
    EXPECT_EQ(Element::GetLiveCount(), before);
}

TEST_F(ElementParserTest, ATopLevelRootStandsForTheParentThatLoadsIt) {
    suitest::RegisterFrame();
    suitest::Frame frame;
    ElementParser parser;
    // A Frame root read into a Frame takes the parent's place: its Id and its content go onto the
    // existing frame instead of a new child.
    ASSERT_EQ(parser.ParseUtf8("<Frame Id='Wizard'><Container Id='Body'/></Frame>", &frame), &frame);
    EXPECT_EQ(U16Text(SuiString(frame.GetId())), u"Wizard");
    ASSERT_NE(frame.GetContent(), nullptr);
    EXPECT_EQ(U16Text(SuiString(frame.GetContent()->GetId())), u"Body");

    // Into a plain container the same document builds a new child, and a failure removes it only.
    Container holder;
    // A Container is not a Frame, so here the same kind of root becomes a new Frame child.
    EXPECT_EQ(parser.ParseUtf8("<Frame Id='Inner'/>", &holder), &holder);
    ASSERT_NE(holder.GetContent(), nullptr);
    EXPECT_EQ(holder.GetContent()->GetTypeName(), std::u16string(u"Frame"));

    suitest::Frame second;
    // A Frame holds only one content, so the second Container fails. The first is removed, but the
    // Id already set on the parent stays.
    EXPECT_EQ(parser.ParseUtf8("<Frame Id='Kept'><Container/><Container/></Frame>", &second), nullptr);
    EXPECT_EQ(second.GetContent(), nullptr);
    EXPECT_EQ(U16Text(SuiString(second.GetId())), u"Kept") << "properties set on the parent stay";
}

TEST_F(ElementParserTest, NestingDeeperThanTheLimitFails) {
    std::string deep;
    // 256 nested Text elements are the deepest document that is accepted.
    for (int i = 0; i < 256; ++i) deep += "<Text>";
    for (int i = 0; i < 256; ++i) deep += "</Text>";
    EXPECT_EQ(ErrorOf(deep.c_str()), u"");
    deep = "<Text>" + deep + "</Text>";
    // Each "<Text>" is 6 characters, so the 257th opening tag starts at 256 × 6 = 1536 on the
    // single line.
    EXPECT_EQ(ErrorOf(deep.c_str()), u"Line 1, character 1536: Elements are nested too deeply.");
}

TEST_F(ElementParserTest, EntitiesAreNeverFetchedAndAmplificationIsRefused) {
    // The file really exists, so any text read from it would show in the probe.
    WriteFile("C:\\secret.txt", "secret");
    const char* external =
        "<!DOCTYPE Text [<!ENTITY x SYSTEM 'file:///C:/secret.txt'>]><Text>&x;</Text>";
    ElementParser parser;
    parser.SetCreateElementHook(&suitest::MakeProbe, nullptr);
    // The parser may either refuse the DOCTYPE or accept it; either way the external entity's
    // contents must not reach the element.
    std::unique_ptr<Element> root(parser.ParseUtf8(external, nullptr));
    if (root) {
        EXPECT_TRUE(static_cast<TextProbe*>(root.get())->texts.empty()) << "the entity is not read";
    }

    // Entity a is a run of letters; each of the seven entities b to h names the one before ten
    // times, so &h; stands for ten million copies of a.
    std::string bomb = "<!DOCTYPE Text [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
    const char* previous = "a";
    std::string names[] = {"b", "c", "d", "e", "f", "g", "h"};
    for (const std::string& name : names) {
        bomb += "<!ENTITY " + name + " '";
        for (int i = 0; i < 10; ++i) bomb += std::string("&") + previous + ";";
        bomb += "'>";
        // names outlives the loop, so the pointer into its string stays valid for the next
        // iteration.
        previous = name.c_str();
    }
    bomb += "]><Text>&h;</Text>";
    std::u16string error = ErrorOf(bomb.c_str());
    // The read must fail with an XML-level error rather than expand the text; only the prefix is
    // checked, not the exact reason.
    EXPECT_NE(error.find(u"Invalid XML"), std::u16string::npos) << Utf8(error);
}

TEST_F(ElementParserTest, DocumentsInUtf16AndFromResources) {
    Container panel;
    // UTF-16 text with leading white space before the root is accepted.
    EXPECT_TRUE(panel.LoadContentFromText(u"  <Container Id='Wide'/>"));
    ASSERT_NE(panel.GetContent(), nullptr);
    EXPECT_EQ(U16Text(SuiString(panel.GetContent()->GetId())), u"Wide");
    EXPECT_TRUE(panel.LoadContentFromAnsiText("<Container Id='Narrow'/>"));
    EXPECT_EQ(U16Text(SuiString(panel.GetContent()->GetId())), u"Narrow");
    // Bytes FF FE mark little-endian UTF-16, followed by "<Container/>" as two-byte units.
    const char utf16Bom[] = "\xFF\xFE<\0C\0o\0n\0t\0a\0i\0n\0e\0r\0/\0>\0";
    // sizeof counts the literal's added terminating zero, so 1 is taken off to pass only the
    // document's bytes.
    EXPECT_TRUE(panel.LoadContentFromBuffer(utf16Bom, sizeof utf16Bom - 1));
    EXPECT_TRUE(panel.LoadContentFromText(u"<Container Id='\u00E9\U0001F600 wide text'/>"));
    EXPECT_EQ(U16Text(SuiString(panel.GetContent()->GetId())), u"\u00E9\U0001F600 wide text");
    // A failed load does not keep the earlier content; the panel ends up with none.
    EXPECT_FALSE(panel.LoadContentFromAnsiText("<Nothing/>"));
    EXPECT_EQ(panel.GetContent(), nullptr) << "the old content is gone in any case";

    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    WriteFile("C:\\Setup\\Page.sui", "<Container Id='FromFile'/>");
    // The surrounding spaces in the name are ignored, and the plain name is found in the resource
    // folder.
    EXPECT_TRUE(panel.LoadContentFromResource(u" Page.sui "));
    EXPECT_EQ(U16Text(SuiString(panel.GetContent()->GetId())), u"FromFile");
    ElementParser parser;
    EXPECT_EQ(parser.ParseResource(u"file:Missing.sui", &panel), nullptr);
    // A resource that cannot be found has no document to point into, so the message carries no
    // line or character.
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())), u"The file 'file:Missing.sui' does not exist.") << "no position";
    EXPECT_EQ(parser.ParseResource(u"#PAGE", &panel), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())), u"'#PAGE' is not a valid resource identifier.");
    EXPECT_EQ(parser.ParseResource(u"Missing.sui", &panel), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())), u"The resource 'Missing.sui' could not be loaded.");
    // Makes CreateFileW fail with ERROR_ACCESS_DENIED, which the parser reports with the same
    // 'does not exist' text as a missing file.
    machine->failures().Fail("CreateFileW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(parser.ParseResource(u"file:Page.sui", &panel), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())), u"The file 'file:Page.sui' does not exist.");
}

TEST_F(ElementParserTest, IncludesNestAndCyclesFail) {
    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    WriteFile("C:\\Setup\\Page.sui", "<OverlapPanel Id='Page'>\n  <?Sui-Include ResourceId='Header.sui'?>\n</OverlapPanel>");
    WriteFile("C:\\Setup\\Header.sui", "<OverlapPanel Id='Header'><?Sui-Include ResourceId='Logo.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\Logo.sui", "<Container Id='Logo'/>");
    WriteFile("C:\\Setup\\Self.sui", "<OverlapPanel>\n <?Sui-Include ResourceId='Self.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\A.sui", "<OverlapPanel><?Sui-Include ResourceId='B.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\B.sui", "<OverlapPanel><?Sui-Include ResourceId='C.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\C.sui", "<OverlapPanel><?Sui-Include ResourceId='A.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\Broken.sui",
              "<OverlapPanel Id='Page'><Container Id='Built'/><?Sui-Include ResourceId='Bad.sui'?></OverlapPanel>");
    WriteFile("C:\\Setup\\Bad.sui", "<Container><Nothing/></Container>");

    Container host;
    ElementParser parser;
    ASSERT_EQ(parser.ParseResource(u"Page.sui", &host), &host) << Utf8(parser.GetErrorText());
    Element* logo = host.FindElementWithId(u"Logo");
    ASSERT_NE(logo, nullptr);
    // An included document's root is added to the element that holds the instruction, so Logo's
    // parent is Header.
    EXPECT_EQ(U16Text(SuiString(logo->GetParent()->GetId())), u"Header");

    Container other;
    EXPECT_EQ(parser.ParseResource(u"Self.sui", &other), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())),
              u"Line 2, character 1: Error in included file 'Self.sui' (Includes are nested too deeply.).");
    // In A, B and C the instruction follows "<OverlapPanel>", 14 characters. The cycle fails when
    // A is reached again, and each level wraps the inner error text in its own.
    EXPECT_EQ(parser.ParseResource(u"A.sui", &other), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())),
              u"Line 1, character 14: Error in included file 'B.sui' (Line 1, character 14: Error in included file "
              u"'C.sui' (Line 1, character 14: Error in included file 'A.sui' (Includes are nested too deeply.).).).");
    int before = Element::GetLiveCount();
    // Broken.sui builds 'Built' before including Bad.sui. The failure removes the page and
    // 'Built', and the live count returns to its earlier value.
    EXPECT_EQ(parser.ParseResource(u"Broken.sui", &other), nullptr);
    EXPECT_EQ(other.GetContent(), nullptr) << "the page and what it built are gone";
    EXPECT_EQ(Element::GetLiveCount(), before);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())),
              u"Line 1, character 47: Error in included file 'Bad.sui' (Line 1, character 11: Unknown element type "
              u"'Nothing'.).");
}

TEST_F(ElementParserTest, IncludesDeeperThanTheLimitFail) {
    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    // L0 to L19 each include the next, so reading L0 makes 20 nested includes ending at the leaf
    // L20.
    for (int i = 0; i < 20; ++i) {
        std::string body = "<OverlapPanel><?Sui-Include ResourceId='L" + std::to_string(i + 1) + ".sui'?></OverlapPanel>";
        WriteFile(("C:\\Setup\\L" + std::to_string(i) + ".sui").c_str(), body);
    }
    WriteFile("C:\\Setup\\L20.sui", "<Container/>");
    Container host;
    ElementParser parser;
    EXPECT_EQ(parser.ParseResource(u"L0.sui", &host), nullptr);
    EXPECT_NE(U16Text(SuiString(parser.GetErrorText())).find(u"(Includes are nested too deeply.)"), std::u16string::npos);
    // From L10 the chain has only 10 includes, which is within the limit.
    EXPECT_EQ(parser.ParseResource(u"L10.sui", &host), &host) << Utf8(parser.GetErrorText());
}

TEST_F(ElementParserTest, OneReadIncludesAtMost256Documents) {
    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    WriteFile("C:\\Setup\\Leaf.sui", "<Container/>");
    // Builds one panel that includes the same leaf 'count' times, side by side, so the depth is
    // only one.
    auto includingLeaf = [](int count) {
        std::string body = "<OverlapPanel>";
        for (int i = 0; i < count; ++i) body += "<?Sui-Include ResourceId='Leaf.sui'?>";
        return body + "</OverlapPanel>";
    };
    WriteFile("C:\\Setup\\Full.sui", includingLeaf(256));
    WriteFile("C:\\Setup\\Over.sui", includingLeaf(257));
    // Each level includes the next twice: 2 + 4 + ... + 2^12 reads, though no chain is deep.
    for (int i = 0; i < 12; ++i) {
        std::string next = "<?Sui-Include ResourceId='D" + std::to_string(i + 1) + ".sui'?>";
        WriteFile(("C:\\Setup\\D" + std::to_string(i) + ".sui").c_str(), "<OverlapPanel>" + next + next + "</OverlapPanel>");
    }
    WriteFile("C:\\Setup\\D12.sui", "<Container/>");

    ElementParser parser;
    Container full;
    // Exactly 256 includes in one read are accepted.
    EXPECT_EQ(parser.ParseResource(u"Full.sui", &full), &full) << Utf8(parser.GetErrorText());
    Container over;
    EXPECT_EQ(parser.ParseResource(u"Over.sui", &over), nullptr);
    EXPECT_NE(U16Text(SuiString(parser.GetErrorText())).find(u"Too many included documents (more than 256 in one document)."),
              std::u16string::npos)
        << Utf8(parser.GetErrorText());
    Container doubling;
    // The D chain reads 2 + 4 + … + 4096 = 8190 documents, far over 256; the count covers every
    // document in the read, not just one level.
    EXPECT_EQ(parser.ParseResource(u"D0.sui", &doubling), nullptr) << "counted across the included documents";
    EXPECT_NE(U16Text(SuiString(parser.GetErrorText())).find(u"Too many included documents"), std::u16string::npos);
    Container again;
    // The same parser accepts Full.sui again after the failures, so the count is reset for each
    // ParseResource call.
    EXPECT_EQ(parser.ParseResource(u"Full.sui", &again), &again) << "the count starts again with each read";
}

// A container that loads its content from the document its "Source" names, with a parser of its
// own: the thread's chain must still see the documents its includer is reading.
class SourceLoaderProbe : public Container {
public:
    // Any property other than Source goes to Container unchanged. Source loads the named resource
    // through LoadContentFromResource, and a failed load becomes kSuiResourceNotLoaded so the
    // parse that set it fails.
    int SetProperty(const WCHAR* name, const WCHAR* value) override {
        if (std::u16string(name) != u"Source") return Container::SetProperty(name, value);
        return LoadContentFromResource(value) ? kSuiOk : kSuiResourceNotLoaded;
    }
};

// The element hook makes SourceLoaderProbe for "Loader" and answers nullptr for any other name.
Element* MakeSourceLoader(const WCHAR* typeName, void*) {
    return std::u16string(typeName) == u"Loader" ? new SourceLoaderProbe : nullptr;
}

TEST_F(ElementParserTest, DocumentsLoadedByElementsShareTheThreadsChain) {
    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    WriteFile("C:\\Setup\\Self.sui", "<OverlapPanel><Loader Source='Self.sui'/></OverlapPanel>");
    WriteFile("C:\\Setup\\A.sui", "<OverlapPanel><Loader Source='B.sui'/></OverlapPanel>");
    // B names A with the file: prefix while A names B without one, so the cycle runs through both
    // ways of naming a file.
    WriteFile("C:\\Setup\\B.sui", "<Loader Source='file:A.sui'/>");
    WriteFile("C:\\Setup\\Twice.sui", "<OverlapPanel><Loader Source='Leaf.sui'/><Loader Source='Leaf.sui'/></OverlapPanel>");
    WriteFile("C:\\Setup\\Leaf.sui", "<Container Id='Leaf'/>");
    std::string many = "<OverlapPanel>";
    for (int i = 0; i < 257; ++i) many += "<Loader Source='Leaf.sui'/>";
    WriteFile("C:\\Setup\\Many.sui", many + "</OverlapPanel>");

    // Counted before both failing pages; an equal count afterwards shows every loader and panel
    // they built was destroyed.
    const int live = Element::GetLiveCount();
    for (const char16_t* page : {u"Self.sui", u"A.sui"}) {
        ElementParser parser;
        parser.SetCreateElementHook(&MakeSourceLoader, nullptr);
        Container host;
        EXPECT_EQ(parser.ParseResource(page, &host), nullptr) << Utf8(page);
        // The outer error carries the text reported for the failed Source property, however deep
        // the failure started.
        EXPECT_NE(U16Text(SuiString(parser.GetErrorText())).find(u"The resource could not be loaded."), std::u16string::npos)
            << Utf8(parser.GetErrorText());
        EXPECT_EQ(host.GetContent(), nullptr) << "nothing is added";
    }
    EXPECT_EQ(Element::GetLiveCount(), live);

    ElementParser parser;
    parser.SetCreateElementHook(&MakeSourceLoader, nullptr);
    Container twice;
    // Two loads of Leaf.sui one after the other are accepted, so a document counts as a cycle only
    // while it is still being read.
    EXPECT_EQ(parser.ParseResource(u"Twice.sui", &twice), &twice) << "a document may be read twice, one after the other";
    EXPECT_NE(twice.FindElementWithId(u"Leaf"), nullptr);
    Container many256;
    // 257 Source loads in one read exceed the 256-document limit shared with includes.
    EXPECT_EQ(parser.ParseResource(u"Many.sui", &many256), nullptr) << "loaded documents count toward the 256";
}

TEST_F(ElementParserTest, OneReadAppliesAtMost10000DefaultsResources) {
    std::string wide = "<Resource.Defaults Id='Leaf' MinWidth='1'/><Resource.Defaults Id='Wide' Base='Leaf";
    // The loop adds 9998 more Leaf names to the first, giving 9999 bases; with Wide itself,
    // applying Wide makes 10,000 applications.
    for (int i = 1; i < 9999; ++i) wide += ",Leaf";
    wide += "'/>";
    // Each level names the one below twice: 2^15 - 1 applications from one specifier.
    std::string doubling = "<Resource.Defaults Id='L0' MinHeight='1'/>";
    // Applying Ln applies itself plus L(n-1) twice, so it makes 2^(n+1) − 1 applications in all:
    // L12 gives 8191, within the limit, and L14 gives 32767.
    for (int i = 1; i < 15; ++i) {
        std::string below = "L" + std::to_string(i - 1);
        doubling += "<Resource.Defaults Id='L" + std::to_string(i) + "' Base='" + below + "," + below + "'/>";
    }
    const struct {
        std::string document;
        bool accepted;
    } cases[] = {
        {"<OverlapPanel>" + wide + "<Container.Wide/></OverlapPanel>", true},  // exactly 10,000
        {"<OverlapPanel>" + wide + "<Container.Wide/><Container.Leaf/></OverlapPanel>", false},  // counted per read
        {"<OverlapPanel>" + doubling + "<Container.L14/></OverlapPanel>", false},
        {"<OverlapPanel>" + doubling + "<Container.L12/></OverlapPanel>", true},
    };
    for (const auto& c : cases) {
        ElementParser parser;
        // No hook is installed, so the Resource.Defaults, OverlapPanel and Container elements are
        // built without the test probes.
        std::unique_ptr<Element> root(parser.ParseUtf8(c.document.c_str(), nullptr));
        EXPECT_EQ(root != nullptr, c.accepted) << c.document.substr(0, 200);
        // Every refused case must fail for the Defaults count and not for some other reason.
        if (!c.accepted)
            EXPECT_NE(U16Text(SuiString(parser.GetErrorText()))
                          .find(u"Too many Defaults applications (more than 10000 in one document)."),
                      std::u16string::npos)
                << Utf8(parser.GetErrorText());
    }
}

// A chain of bases is cut 64 bases below the resource an element applies, with one message naming
// that resource, before its recursion can run a thread's stack out: a chain 2,500 deep (well
// within the 10,000 applications a read may make) is read on a thread of a 256 KiB stack, which
// it would overflow as a 10,000-deep one overflows the 1 MiB a Windows thread has by default.
TEST_F(ElementParserTest, ABaseChainDeeperThan64IsRefusedNamingTheResource) {
    // D0 sets MinWidth; each Dn has D(n-1) as its base; the element applies Dn.
    auto chain = [](int n) {
        // D0 is the bottom of the chain and the only one that sets MinWidth, to 3, so a width of 3
        // on the element shows the whole chain was applied.
        std::string document = "<OverlapPanel><Resource.Defaults Id='D0' MinWidth='3'/>";
        for (int i = 1; i <= n; ++i)
            document += "<Resource.Defaults Id='D" + std::to_string(i) + "' Base='D" + std::to_string(i - 1) + "'/>";
        return document + "<Container.D" + std::to_string(n) + "/></OverlapPanel>";
    };
    struct Read {
        std::string document;
        bool accepted = false;
        std::u16string error;
        Length minWidth = 0;
    };
    // Runs on the small-stack thread and copies the outcome into the shared Read, since gtest
    // assertions are made on the main thread after the join.
    auto read = [](void* argument) -> void* {
        auto* r = static_cast<Read*>(argument);
        ElementParser parser;
        std::unique_ptr<Element> root(parser.ParseUtf8(r->document.c_str(), nullptr));
        r->accepted = root != nullptr;
        r->error = parser.GetErrorText();
        // At depth 64 the element built from Container.D64 is expected as the root's first child.
        if (root && root->GetChildCount() > 0) r->minWidth = root->GetChild(0)->GetMinWidth();
        return nullptr;
    };
    const struct {
        int depth;
        bool accepted;
    } cases[] = {{64, true}, {65, false}, {2500, false}};
    for (const auto& c : cases) {
        Read r;
        r.document = chain(c.depth);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // 256 << 10 is 262,144 bytes, the 256 KiB stack.
        pthread_attr_setstacksize(&attributes, 256 << 10);
        pthread_t thread;
        // ASSERT, so no join is tried on a thread that was never created.
        ASSERT_EQ(pthread_create(&thread, &attributes, read, &r), 0);
        // The join comes before any read of r, which the thread writes.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(r.accepted, c.accepted) << c.depth << ": " << Utf8(r.error);
        if (c.accepted) {
            EXPECT_EQ(r.minWidth, 3) << "the deepest base applied";
        } else {
            // The message names the resource the element applied, D65 or D2500, not the point in
            // the chain where it was cut.
            const std::string digits = std::to_string(c.depth);
            const std::u16string expected = u"The Defaults resource 'D" + std::u16string(digits.begin(), digits.end()) +
                                            u"' has Base resources nested more than 64 deep.";
            EXPECT_NE(r.error.find(expected), std::u16string::npos) << Utf8(r.error);
        }
    }
}

}  // namespace

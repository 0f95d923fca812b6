// RichText and its ranges on the display's fixed font (every character 6 pixels wide, a line 12
// high at 9 points): runs laid out by the text services or the plain fallback, the tree rules, the
// by-Id operations and the formatter's lifetime.
#include "sui/win/elements/RichText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/sim/Display.h"
#include "host/win/library.h"
#include "host/win/richedit.h"
#include "sui/core/SuiResult.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/elements/Image.h"
#include "sui/win/elements/RichTextFormatter.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// SetUp puts the simulated display on the fixed font, so every size below is simply a character
// count times 6 by a line count times 12. TearDown then fails any test that leaves a formatter or
// a text-services instance alive.
class RichTextTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }
    void TearDown() override {
        // These are checked before the base TearDown runs, so a leak is reported against the test
        // that caused it.
        EXPECT_EQ(RichTextFormatterHelper::GetLiveCount(), 0);
        EXPECT_EQ(hostwin::LiveTextServices(), 0);
        ElementsTest::TearDown();
    }
};

// A RichText made from markup and hosted in a hidden window.
struct HostedRichText {
    suitest::HiddenWindow window{POINT{0, 0}, Size{300, 100}};
    RichText* rich = nullptr;
    explicit HostedRichText(const char* markup) {
        ElementParser parser;
        // A failed parse returns null and leaves the reason in the parser's error text, which the
        // expectation prints beside the markup.
        Element* root = parser.ParseUtf8(markup, nullptr);
        EXPECT_TRUE(root) << markup << ": " << suitest::Utf8(parser.GetErrorText());
        // rich stays null when the root is not a RichText, and every test asserts on that before
        // using it.
        rich = root ? root->As<RichText>() : nullptr;
        // A result of 0 means the window accepted the root. Nothing is added when parsing failed.
        if (root) EXPECT_EQ(window.AddChild(root), 0);
    }
    Size Measure(int availableWidth) {
        // A height of 1000 is far more than any case here needs, so only the width limits the
        // layout. The desired height then comes out as the number of wrapped lines times 12.
        rich->Measure(Size{availableWidth, 1000});
        return rich->GetDesiredSize();
    }
    // Draws the RichText at (0, 0) with its measured size, on white.
    void Draw(DibCanvas& canvas, int width, int height) {
        RECT all{0, 0, width, height};
        FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The element is arranged before painting, so Paint draws in the bounds it was just given.
        rich->Arrange(Rect{0, 0, width, height});
        rich->Paint(canvas.dc(), nullptr, 0);
    }
};

// The colours inked in a cell of the canvas (white apart).
bool Inked(const DibCanvas& canvas, int x0, int y0, int x1, int y1, uint32_t colour) {
    // The loop scans the half-open cell [x0, x1) × [y0, y1) and masks off the top byte so only RGB
    // is compared. It returns true at the first pixel of exactly that colour.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((canvas.Pixel(x, y) & 0xFFFFFF) == colour) return true;
    return false;
}

// Three ranges with 19 characters in all: a plain run, a bold run in red, and an italic run that
// inherits the black colour.
constexpr const char* kThreeRuns =
    "<RichText TextColor='#000000'><RichTextRange Text='aaa bbb '/><Bold TextColor='#C80000' Text='ccc ddd'/>"
    "<Italic Text=' eee'/></RichText>";

TEST_F(RichTextTest, RunsWrapAcrossEachOtherInTheirOwnFormats) {
    HostedRichText hosted(kThreeRuns);
    ASSERT_NE(hosted.rich, nullptr);
    // Each range element in the markup becomes one child of the RichText.
    EXPECT_EQ(hosted.rich->GetChildCount(), 3);
    // At a width of 300, all 19 characters fit on one line: 114 by 12. At 60, only 10 characters
    // fit, so the text wraps at spaces into three 7-character lines: 42 by 36. At 100, 16
    // characters fit, so "aaa bbb ccc ddd" (15 characters, 90 pixels) goes on line one and "eee"
    // on line two: 90 by 24.
    struct Case {
        int available;
        Size size;
    } cases[] = {
        {300, {19 * 6, 12}},  // a short text reports its own width, not the available one
        {60, {7 * 6, 36}},    // "aaa bbb" / "ccc ddd" / "eee": the break falls inside the bold run's neighbours
        {100, {15 * 6, 24}},
    };
    // The same element is measured again for each case, and each result depends only on the width
    // passed in.
    for (const Case& c : cases) EXPECT_EQ(hosted.Measure(c.available), c.size) << c.available;
    // The colour and bold checks below hold only on the text-services path, so the test stops here
    // if that path was not taken.
    ASSERT_TRUE(hosted.rich->GetFormatter()->UsesTextServices());

    DibCanvas canvas(60, 36, 24);
    // The element is measured again at 60, so the paint uses the three-line layout that matches
    // the 60 by 36 canvas.
    hosted.Measure(60);
    hosted.Draw(canvas, 60, 36);
    // Line one is "aaa bbb": 7 glyphs, 42 pixels, in the RichText's black.
    EXPECT_TRUE(Inked(canvas, 0, 0, 42, 12, 0x000000));
    // No red on line one shows that the bold run starts on line two.
    EXPECT_FALSE(Inked(canvas, 0, 0, 60, 12, 0xC80000));
    EXPECT_TRUE(Inked(canvas, 0, 12, 42, 24, 0xC80000)) << "the bold run keeps its own colour";
    // The fixed font inks one column more in bold: column 5 of the first glyph of each line.
    EXPECT_EQ(canvas.Pixel(5, 12 + 6) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(canvas.Pixel(5, 6) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RichTextTest, WithoutSuitableTextServicesTheRunsDrawAsPlainText) {
    // In this order, as each machine change stays: the switch alone, then an old library, then none.
    for (const char* change : {"switch", "riched20 old", "riched20 missing"}) {
        // SCOPED_TRACE labels any failure in this pass with the case that was changed.
        SCOPED_TRACE(change);
        // Each case starts from a fresh runtime, as the suitability is decided once for each.
        TearDown();
        SetUp();
        // "switch" turns the formatter off in the framework itself. The other two cases change the
        // simulated rich-edit library, and SetRichEditSwitch returns false if it did not accept
        // the change.
        if (std::string(change) == "switch") SetRichTextFormatterDisabled(true);
        else ASSERT_TRUE(hostwin::SetRichEditSwitch(change));
        HostedRichText hosted(kThreeRuns);
        ASSERT_NE(hosted.rich, nullptr);
        EXPECT_FALSE(hosted.rich->GetFormatter()->UsesTextServices());
        // The library module is loaded in every case except the one where it is missing.
        EXPECT_EQ(GetModuleHandleW(u"riched20.dll") != nullptr, std::string(change) != "riched20 missing")
            << "an old library is loaded and judged, a missing one is not there";
        // The plain text is the runs' texts joined in order, with no formatting.
        EXPECT_EQ(std::u16string(hosted.rich->GetFormatter()->GetPlainText()), u"aaa bbb ccc ddd eee");
        // The plain fallback wraps just as the text services do on the fixed font, so the size is
        // the same 42 by 36 as at width 60 in the first test.
        EXPECT_EQ(hosted.Measure(60), (Size{42, 36}));
        DibCanvas canvas(60, 36, 24);
        hosted.Draw(canvas, 60, 36);
        // Line two holds the bold run's text, yet it is inked in black.
        EXPECT_TRUE(Inked(canvas, 0, 12, 42, 24, 0x000000)) << "one font and colour for every run";
        EXPECT_FALSE(Inked(canvas, 0, 0, 60, 36, 0xC80000));
        // The switch is reset so the next pass, and later tests, start with the formatter enabled.
        SetRichTextFormatterDisabled(false);
    }
}

TEST_F(RichTextTest, OneRangeDrawsAsTextInTheRichTextsColour) {
    // Bare text inside the RichText becomes a single range child.
    HostedRichText hosted("<RichText TextColor='#0000FF'>Hello</RichText>");
    ASSERT_NE(hosted.rich, nullptr);
    ASSERT_EQ(hosted.rich->GetChildCount(), 1);
    // "Hello" is 5 glyphs at 6 pixels each: 30 by 12.
    EXPECT_EQ(hosted.Measure(200), (Size{30, 12}));
    auto* range = static_cast<RichTextRange*>(hosted.rich->GetChild(0));
    // The range accepts the colour (the result is 0), but the paint below ignores it.
    EXPECT_EQ(range->SetProperty(u"TextColor", u"#00FF00"), 0);
    DibCanvas canvas(40, 12, 24);
    hosted.Draw(canvas, 40, 12);
    EXPECT_TRUE(Inked(canvas, 0, 0, 40, 12, 0x0000FF));
    EXPECT_FALSE(Inked(canvas, 0, 0, 40, 12, 0x00FF00)) << "one range takes the RichText's colour";
    // The count is still zero after measuring and painting.
    EXPECT_EQ(RichTextFormatterHelper::GetLiveCount(), 0) << "one range never builds a formatter";
}

TEST_F(RichTextTest, TreeRulesAndRangeVisibility) {
    HostedRichText hosted("<RichText><RichTextRange Text='one '/><Bold>two</Bold></RichText>");
    ASSERT_NE(hosted.rich, nullptr);
    // The refused Image is deleted by the test itself, after the refusal.
    auto* image = new Image;
    int refused = hosted.rich->AddChild(image);
    EXPECT_LT(refused, 0);
    // A negative result maps to a message that names the rule that was broken.
    EXPECT_EQ(std::u16string(GetSuiResultMessage(refused)), u"'RichText' elements can only have 'RichTextRange' children.");
    delete image;

    ElementParser parser;
    // A range outside a RichText makes the whole parse fail, so the result is null.
    std::unique_ptr<Element> bad(parser.ParseUtf8("<Container><Bold>x</Bold></Container>", nullptr));
    EXPECT_EQ(bad, nullptr);
    // The error text is searched for the rule because it may carry more than the bare message.
    EXPECT_NE(std::u16string(parser.GetErrorText()).find(u"'RichTextRange' elements can only be children of 'RichText' elements."),
              std::u16string::npos);

    auto* two = static_cast<RichTextRange*>(hosted.rich->GetChild(1));
    // A range refuses a visibility change, and the name read next still holds "two".
    EXPECT_EQ(two->SetVisible(false), kSuiCannotChangeNow);
    SuiString name;
    hosted.rich->GetAccessibleName(name);
    EXPECT_EQ(std::u16string(name.c_str()), u"one two");
    // Collapsing a range is allowed, and it drops that range's text from both the accessible name
    // and the formatter's plain text.
    EXPECT_EQ(two->SetCollapsed(true), 0);
    hosted.rich->GetAccessibleName(name);
    EXPECT_EQ(std::u16string(name.c_str()), u"one ");
    EXPECT_EQ(std::u16string(hosted.rich->GetFormatter()->GetPlainText()), u"one ");
}

TEST_F(RichTextTest, SettingTextKeepsOrReplacesTheRanges) {
    HostedRichText hosted("<RichText>same</RichText>");
    ASSERT_NE(hosted.rich, nullptr);
    Element* first = hosted.rich->GetChild(0);
    // Setting the same single text keeps the existing child pointer.
    EXPECT_EQ(hosted.rich->SetProperty(u"Text", u"same"), 0);
    EXPECT_EQ(hosted.rich->GetChild(0), first) << "the same single text rebuilds nothing";
    // The markup gives "a ", Bold "b" and Underline "c". The lone space between the two elements
    // adds no range, so there are 3 children.
    EXPECT_EQ(hosted.rich->SetMarkup(u"a <Bold>b</Bold> <Underline>c</Underline>"), 0);
    EXPECT_EQ(hosted.rich->GetChildCount(), 3) << "white space alone between elements is no range";
    EXPECT_NE(hosted.rich->GetChild(1)->As<Bold>(), nullptr);
    // Setting Text replaces every range with one plain range.
    EXPECT_EQ(hosted.rich->SetProperty(u"Text", u"plain"), 0);
    ASSERT_EQ(hosted.rich->GetChildCount(), 1);
    EXPECT_EQ(hosted.rich->GetChild(0)->As<Bold>(), nullptr) << "formatting goes with the old ranges";
    // An Image is no valid range, so the call fails, and the old ranges are gone even so.
    EXPECT_EQ(hosted.rich->SetMarkup(u"<Image/>"), kSuiInvalidValue);
    EXPECT_EQ(hosted.rich->GetChildCount(), 0);
    // MinLines refuses zero, negative numbers and non-numbers alike.
    for (const WCHAR* lines : {u"0", u"-1", u"x"}) EXPECT_EQ(hosted.rich->SetProperty(u"MinLines", lines), kSuiInvalidValue);
}

TEST_F(RichTextTest, ByIdOperationsReachRichTextsAndRanges) {
    HostedRichText hosted("<RichText Id='rich'><RichTextRange Text='a '/><Bold Id='b'>bold</Bold></RichText>");
    ASSERT_NE(hosted.rich, nullptr);
    // The by-Id calls below are made on the window, the root of the tree.
    Element& root = hosted.window;
    EXPECT_EQ(root.FindRichText(u"rich"), hosted.rich);
    // FindRichText finds only RichText elements, so the range's Id gives null.
    EXPECT_EQ(root.FindRichText(u"b"), nullptr);
    // Setting a range's text by Id changes only that range, and the RichText's plain text follows.
    EXPECT_EQ(root.SetTextById(u"b", u"heavy"), 0);
    SuiString text;
    hosted.window.GetTextById(u"b", text);
    EXPECT_EQ(std::u16string(text.c_str()), u"heavy");
    EXPECT_EQ(std::u16string(hosted.rich->GetPlainText().c_str()), u"a heavy");
    EXPECT_EQ(root.SetRichTextMarkupById(u"rich", u"x<Italic>y</Italic>z"), 0);
    EXPECT_EQ(hosted.rich->GetChildCount(), 3);
    // An Id that matches nothing still returns 0.
    EXPECT_EQ(root.SetRichTextMarkupById(u"nobody", u"<Bold>q</Bold>"), 0);
    // Setting Text by Id on the RichText itself replaces its three ranges with one.
    EXPECT_EQ(root.SetTextById(u"rich", u"flat"), 0);
    EXPECT_EQ(hosted.rich->GetChildCount(), 1);
    EXPECT_EQ(std::u16string(hosted.rich->GetPlainText().c_str()), u"flat");
}

TEST_F(RichTextTest, TheFirstMnemonicOfAllRunsIsTheOne) {
    // "&amp;" decodes to "&", which marks the next character as the mnemonic while ShowAccelerator
    // is true.
    HostedRichText hosted("<RichText ShowAccelerator='true'><RichTextRange Text='no mark, '/><Bold>&amp;first</Bold>"
                          "<RichTextRange Text=' and &amp;second'/></RichText>");
    ASSERT_NE(hosted.rich, nullptr);
    // The first marked character across all runs wins, reported upper-cased: 'f' becomes 'F'. The
    // "&second" in the last run is ignored.
    EXPECT_EQ(hosted.rich->GetMnemonic(), u'F');
    RichTextFormatterHelper* formatter = hosted.rich->GetFormatter();
    ASSERT_TRUE(formatter->UsesTextServices());
    // "no mark, " is 9 characters, so the bold run's 'f' sits at index 9 of the text with its "&"
    // removed.
    EXPECT_EQ(formatter->GetAcceleratorPosition(), 9) << "after \"no mark, \", in the text without its markers";
}

// The formatter's own lifetime: the services hold their host, the formatter holds the services.
TEST_F(RichTextTest, FormatterGoesExactlyOnceWhatEverHoldsIt) {
    RichTextFont font{u"Tahoma", 9.0f, false, 400, false};
    Color black = Color::Rgb(0, 0, 0);
    {
        // The formatter is ended through LetGo, and the test never deletes it.
        RichTextFormatterHelper* formatter = RichTextFormatterHelper::Create(font, black, {});
        ASSERT_TRUE(formatter->UsesTextServices());
        formatter->AppendRun(u"x", font, black);
        // The formatter holds exactly one text-services instance.
        EXPECT_EQ(hostwin::LiveTextServices(), 1);
        formatter->LetGo();
        EXPECT_EQ(RichTextFormatterHelper::GetLiveCount(), 0) << "the services' reference does not keep it";
        EXPECT_EQ(hostwin::LiveTextServices(), 0);
    }
    {
        // Another holder keeps it past LetGo; the services are released at once all the same.
        RichTextFormatterHelper* formatter = RichTextFormatterHelper::Create(font, black, {});
        // The extra reference taken before LetGo keeps the formatter itself alive, with a live
        // count of 1, while its services go at once.
        formatter->AddRef();
        formatter->LetGo();
        EXPECT_EQ(RichTextFormatterHelper::GetLiveCount(), 1);
        EXPECT_EQ(hostwin::LiveTextServices(), 0);
        // Release returns the references left. 0 means this was the last one and the formatter is
        // gone.
        EXPECT_EQ(formatter->Release(), 0u);
        EXPECT_EQ(RichTextFormatterHelper::GetLiveCount(), 0);
    }
}

TEST_F(RichTextTest, FaceNamesAreCutToTheCharacterFormatsField) {
    // The face name field holds LF_FACESIZE characters, and the last one is kept for the
    // terminator. So 31 characters are stored unchanged, while 32 and 80 are both cut to 31.
    struct Case {
        std::u16string face;
        std::u16string stored;
    } cases[] = {
        {u"Tahoma", u"Tahoma"},
        {std::u16string(31, u'a'), std::u16string(31, u'a')},
        {std::u16string(32, u'b'), std::u16string(31, u'b')},
        {std::u16string(80, u'c'), std::u16string(31, u'c')},
    };
    for (const Case& c : cases) {
        CHARFORMAT2W format = MakeRichTextCharFormat(RichTextFont{c.face.c_str(), 9.0f, true, 700, true}, Color::Rgb(1, 2, 3));
        EXPECT_EQ(std::u16string(format.szFaceName), c.stored);
        // The final slot is zero in every case, even when the name was cut.
        EXPECT_EQ(format.szFaceName[LF_FACESIZE - 1], 0);
        EXPECT_EQ(format.cbSize, 116u);
        EXPECT_EQ(format.dwMask, 0xFC480006u);
        EXPECT_EQ(format.dwEffects, CFE_AUTOBACKCOLOR | CFE_ITALIC | CFE_UNDERLINE);
        // yHeight is in twips, 20 per point: 9 × 20 = 180.
        EXPECT_EQ(format.yHeight, 180);
        EXPECT_EQ(format.wWeight, 700);
        // PALETTERGB differs from a plain RGB value by its palette-relative flag, so a plain
        // RGB(1, 2, 3) would fail this check.
        EXPECT_EQ(format.crTextColor, PALETTERGB(1, 2, 3)) << "the framework's colour reference";
    }
}

}  // namespace

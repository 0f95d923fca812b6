// The Text element on the display's fixed font (every character 6 pixels wide, a line 12 high at 9
// points): its sizes, properties, drawing, mnemonic and accessible name.
#include "sui/win/elements/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

using testing_support::DibCanvas;

// A manual clock, and the fixed font mode that makes every size below a multiple of 6 pixels wide
// and 12 high.
class TextTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->clock().UseManual();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }
};

// A Text hosted in a hidden window (its device context measures), set up from property texts.
struct HostedText {
    suitest::HiddenWindow window;
    // Made on the heap and handed to the window by AddChild; the struct never deletes it.
    Text* text = new Text;
    // Every property must be accepted, with result 0, before the text joins the window; a failure
    // names the property.
    explicit HostedText(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties) {
        for (const auto& [name, value] : properties) EXPECT_EQ(text->SetProperty(name, value), 0) << suitest::Utf8(name);
        EXPECT_EQ(window.AddChild(text), 0);
    }
    Size Measure(int availableWidth) {
        // A height of 1000 leaves only the width to limit the result.
        text->Measure(Size{availableWidth, 1000});
        return text->GetDesiredSize();
    }
};

TEST_F(TextTest, SizesFollowTheTextTheWrapAndTheLineRange) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        int available;
        Size size;
    };
    // Worked sizes: "Hello" is 5 × 6 = 30. "aaa bbb" (42) fits in 50 but "aaa bbb ccc" (66) does
    // not, so two lines, 42 by 24. With the paddings the wrap width is 50 − 14 = 36, so "aaa" and
    // "bbb" give 18 + 14 = 32. MinWidth 42 lets "aaa bbb" fit on one line at 20. MaxWidth 30
    // forces the 18-wide wrap. At width 6, "a b c d e" needs five lines and MaxLines keeps two.
    // "&Name" drops to 4 characters, and "Fish & Chips" is 12. Italic adds 3 to 12.
    const Case cases[] = {
        {"an empty text is one line high", {}, 200, {0, 12}},
        {"one line", {{u"Text", u"Hello"}}, 200, {30, 12}},
        {"wrapped at the available width", {{u"Text", u"aaa bbb ccc"}}, 50, {42, 24}},
        {"without wrap: one line as wide as its text", {{u"Text", u"aaa bbb ccc"}, {u"WordWrap", u"false"}}, 50, {66, 12}},
        {"its own line breaks", {{u"Text", u"ab\r\ncd"}, {u"WordWrap", u"false"}}, 200, {12, 24}},
        {"at least MinLines", {{u"Text", u"x"}, {u"MinLines", u"3"}}, 200, {6, 36}},
        {"at most MaxLines", {{u"Text", u"a b c d e"}, {u"MaxLines", u"2"}}, 6, {6, 24}},
        {"the paddings narrow the wrap and add to the size",
         {{u"Text", u"aaa bbb"}, {u"PaddingLeft", u"@10"}, {u"PaddingRight", u"@4"}}, 50, {18 + 14, 24}},
        {"MinWidth widens the wrap", {{u"Text", u"aaa bbb"}, {u"MinWidth", u"@42"}}, 20, {42, 12}},
        {"MaxWidth narrows it", {{u"Text", u"aaa bbb"}, {u"MaxWidth", u"@30"}}, 200, {18, 24}},
        {"access keys take no room", {{u"Text", u"&Name"}, {u"ShowAccelerator", u"true"}}, 200, {24, 12}},
        {"without ShowAccelerator & is a character", {{u"Text", u"&Name"}}, 200, {30, 12}},
        {"&& is one ampersand", {{u"Text", u"Fish && Chips"}, {u"ShowAccelerator", u"true"}}, 200, {72, 12}},
        {"italic is half a character wider", {{u"Text", u"ab"}, {u"Italic", u"true"}}, 200, {15, 12}},
        {"collapsed: nothing", {{u"Text", u"ab"}, {u"Collapsed", u"true"}}, 200, {0, 0}},
    };
    // A new hosted text per case, so no property carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedText hosted(c.properties);
        EXPECT_EQ(hosted.Measure(c.available), c.size);
    }
}

TEST_F(TextTest, PropertiesRefuseWhatDoesNotParseAndKeepTheirValue) {
    Text text;
    struct Case {
        const WCHAR* name;
        const WCHAR* value;
        int result;
        const WCHAR* after;
    };
    // The cases run in order on one Text, so each "after" is what the earlier cases left. The
    // refused MinLines keeps 2. The refused MaxLines keeps its default, which reads as the largest
    // 32-bit int. The refused TextClipping keeps the earlier value, and the refused
    // VerticalAlignment and WordWrap keep Top and true. TextClipping names must match in case, and
    // the Text value keeps its spaces.
    const Case cases[] = {
        {u"MinLines", u"2", 0, u"2"},
        {u"MinLines", u"0", kSuiInvalidValue, u"2"},
        {u"MaxLines", u"-1", kSuiInvalidValue, u"2147483647"},
        {u"TextClipping", u"WordEllipsis", 0, u"WordEllipsis"},
        {u"TextClipping", u"wordEllipsis", kSuiInvalidValue, u"WordEllipsis"},
        {u"HorizontalAlignment", u"Right", 0, u"Right"},
        {u"VerticalAlignment", u"Middle", kSuiInvalidValue, u"Top"},
        {u"WordWrap", u"no", kSuiInvalidValue, u"true"},
        {u"ShowAccelerator", u"true", 0, u"true"},
        {u"Text", u"  spaced  ", 0, u"  spaced  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(std::u16string(c.name) + u"=" + c.value));
        EXPECT_EQ(text.SetProperty(c.name, c.value), c.result);
        SuiString value;
        ASSERT_TRUE(text.GetProperty(c.name, value));
        EXPECT_EQ(suitest::U16Text(value), std::u16string(c.after));
    }
    // Content of white space alone returns 0 but leaves the text set by the last case.
    EXPECT_EQ(text.SetTextContent(u"   "), 0);
    EXPECT_EQ(std::u16string(text.GetText()), u"  spaced  ") << "white space alone sets nothing";
    EXPECT_EQ(text.SetTextContent(u"Inside"), 0);
    EXPECT_EQ(std::u16string(text.GetText()), u"Inside");
}

// The columns of a row that hold ink (anything but the white background).
std::string InkedColumns(const DibCanvas& canvas, int y, int width) {
    std::string row;
    // The top byte is masked off. A fully white pixel gives '.', anything else '#', one character
    // per column.
    for (int x = 0; x < width; ++x) row += (canvas.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
    return row;
}

TEST_F(TextTest, DrawingAlignsTrimsCutsAndUnderlinesOnlyWithKeyboardCues) {
    // Measures and arranges at the canvas size from the origin, whitens the 24-bit canvas byte by
    // byte over stride × height, then paints. In the fixed font each glyph is 5 inked columns and
    // one blank, so "ab" reads "#####.#####".
    auto draw = [](HostedText& hosted, int width, int height) {
        hosted.text->Measure(Size{width, height});
        hosted.text->Arrange(Rect{0, 0, width, height});
        auto canvas = std::make_unique<DibCanvas>(width, height, 24);
        std::memset(canvas->memory(), 0xFF, canvas->Stride() * static_cast<size_t>(height));
        hosted.text->Paint(canvas->dc(), nullptr, 0);
        return canvas;
    };
    {
        HostedText left({{u"Text", u"ab"}});
        auto canvas = draw(left, 30, 12);
        EXPECT_EQ(InkedColumns(*canvas, 5, 30), "#####.#####...................") << "two glyphs from the left";
    }
    {
        // Right-to-left puts the 12 pixels of "ab" at the far edge: 18 blank columns, the two
        // glyphs, then b's own blank column.
        HostedText mirrored({{u"Text", u"ab"}, {u"LayoutDirection", u"RightToLeft"}});
        auto canvas = draw(mirrored, 30, 12);
        EXPECT_EQ(InkedColumns(*canvas, 5, 30), "..................#####.#####.") << "Left is the right edge";
    }
    {
        HostedText centred({{u"Text", u"ab"}, {u"HorizontalAlignment", u"Center"}, {u"VerticalAlignment", u"Bottom"}});
        // Centred: (30 − 12) / 2 = 9 blank columns. Bottom-aligned in 30 rows, the line starts at
        // row 18, so glyph row 5 is canvas row 23.
        auto canvas = draw(centred, 30, 30);
        EXPECT_EQ(InkedColumns(*canvas, 23, 30), ".........#####.#####..........");
        EXPECT_EQ(InkedColumns(*canvas, 5, 30), std::string(30, '.')) << "moved down by the free height";
    }
    {
        HostedText cut({{u"Text", u"a b c d e"}, {u"MaxLines", u"2"}});
        auto canvas = draw(cut, 6, 36);
        // First drawn in a 36-row rectangle, then arranged again at the measured height of 24, two
        // lines, and painted on a whitened canvas. Row 17 is row 5 of line two; row 29 is row 5 of
        // line three.
        cut.text->Arrange(Rect{0, 0, 6, cut.text->GetDesiredSize().height});
        std::memset(canvas->memory(), 0xFF, canvas->Stride() * 36);
        cut.text->Paint(canvas->dc(), nullptr, 0);
        EXPECT_EQ(InkedColumns(*canvas, 17, 6), "#####.") << "the second line";
        EXPECT_EQ(InkedColumns(*canvas, 29, 6), "......") << "the third is cut by the border rectangle";
    }
    {
        // Both are drawn at width 33 without wrap, so five whole glyphs take 30 columns, and
        // columns 30 to 32 tell whether a sixth was begun.
        HostedText trimmed({{u"Text", u"abcdefgh"}, {u"TextClipping", u"CharacterEllipsis"}, {u"WordWrap", u"false"}});
        auto canvas = draw(trimmed, 33, 12);
        HostedText plain({{u"Text", u"abcdefgh"}, {u"WordWrap", u"false"}});
        auto uncut = draw(plain, 33, 12);
        EXPECT_EQ(InkedColumns(*uncut, 5, 33).substr(30), "###") << "the sixth glyph, cut by the rectangle";
        EXPECT_EQ(InkedColumns(*canvas, 5, 33).substr(30), "...") << "five characters that fit: two and the ellipsis";
    }
    // The access key's underline, on the baseline row below the glyphs, only while the window
    // shows keyboard cues.
    HostedText key({{u"Text", u"&Name"}, {u"ShowAccelerator", u"true"}});
    auto hidden = draw(key, 30, 12);
    // Row 10 lies below the glyph rows. The window starts with accelerators hidden, so the row is
    // blank.
    EXPECT_EQ(InkedColumns(*hidden, 10, 30), std::string(30, '.'));
    SendMessageW(key.window.GetHwnd(), WM_CHANGEUISTATE, MAKELONG(UIS_CLEAR, UISF_HIDEACCEL), 0);  // as Alt does
    auto shown = draw(key, 30, 12);
    // The underline covers N's six columns; the ampersand is not drawn, so N is the first glyph.
    EXPECT_EQ(InkedColumns(*shown, 10, 30).substr(0, 7), "######.") << "under the N";
    EXPECT_EQ(InkedColumns(*shown, 5, 30).substr(0, 24), "#####.#####.#####.#####.") << "Name, no ampersand";
}

TEST_F(TextTest, WithoutItsFontATextMeasuresAndDrawsInTheDeviceContextsFont) {
    // Each font creation fails, so the text falls back to the device context's font. Only positive
    // sizes and some ink in the middle row are checked, as that font's metrics are not the fixed
    // ones.
    machine->failures().Fail("CreateFontIndirectW", ERROR_NOT_ENOUGH_MEMORY);
    HostedText hosted({{u"Text", u"Hello"}});
    Size size = hosted.Measure(200);
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    hosted.text->Arrange(Rect{0, 0, size.width, size.height});
    DibCanvas canvas(size.width, size.height, 24);
    std::memset(canvas.memory(), 0xFF, canvas.Stride() * static_cast<size_t>(size.height));
    hosted.text->Paint(canvas.dc(), nullptr, 0);
    EXPECT_NE(InkedColumns(canvas, size.height / 2, size.width), std::string(static_cast<size_t>(size.width), '.'));
    // Cleared so that later fixtures can create fonts again.
    machine->failures().Clear("CreateFontIndirectW");
}

// A window run with its content markup that plays input once it is laid out, and records where
// the focus is when it closes.
class RecordingWindow : public Window {
public:
    void OnAfterInitialized() override {
        // Does nothing when no callback is set.
        if (onReady) onReady(*this);
    }
    bool OnClosing(int result) override {
        // Read in OnClosing while the content still exists; an empty string stands for no focused
        // element.
        Element* focused = GetFocusedElement();
        focusedAtClose = focused ? suitest::Utf8(focused->GetId()) : "";
        return Window::OnClosing(result);
    }
    std::function<void(RecordingWindow&)> onReady;
    std::string focusedAtClose;
};

TEST_F(TextTest, ALabelsAccessKeyMovesTheFocusToTheNextElementThatTakesIt) {
    struct Case {
        const char* what;
        const WCHAR* markup;
        std::string focused;
    };
    // Case one: after the label come a Text that is no tab stop and then Field, so Field takes the
    // focus. Case two: Second is disabled and nothing follows the label, so the search wraps to
    // First. Case three: without ShowAccelerator, Alt+N matches nothing and the focus stays on
    // First.
    const Case cases[] = {
        {"the field after the label",
         uR"(<VerticalPanel><Button Id="First" Text="First"/><Text Text="&amp;Name" ShowAccelerator="true"/>
             <Text Text="not a tab stop"/><Button Id="Field" Text="Field"/></VerticalPanel>)",
         "Field"},
        {"round to the first when the label is last",
         uR"(<VerticalPanel><Button Id="First" Text="First"/><Button Id="Second" Text="Second" Disabled="true"/>
             <Text Text="&amp;Name" ShowAccelerator="true"/></VerticalPanel>)",
         "First"},
        {"nothing without ShowAccelerator",
         uR"(<VerticalPanel><Button Id="First" Text="First"/><Text Text="&amp;Name"/><Button Id="Field" Text="Field"/></VerticalPanel>)",
         "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow window;
        ASSERT_TRUE(window.LoadContentFromText(c.markup));
        // Set after loading and before RunModal: focus First, press Alt+N, then Escape to close
        // the window.
        window.onReady = [this](RecordingWindow& w) {
            w.FindElementWithId(u"First")->SetFocus();
            sim::InputStream& input = machine->State<sim::InputStream>();
            input.KeyDown(VK_MENU);
            input.Key('N');
            input.KeyUp(VK_MENU);
            input.Key(VK_ESCAPE);
        };
        // RunModal returns only once Escape has closed the window, so focusedAtClose holds where
        // Alt+N left the focus.
        EXPECT_EQ(window.RunModal(nullptr), 2);
        EXPECT_EQ(window.focusedAtClose, c.focused);
    }
}

TEST_F(TextTest, AssistiveTechnologyReadsTheTextAsWrittenWithDoubledAmpersandsAsOne) {
    Window window;
    ASSERT_TRUE(window.LoadContentFromText(uR"(<VerticalPanel>
        <Text Text="&amp;Name" ShowAccelerator="true"/>
        <Text Text="Fish &amp;&amp; Chips" ShowAccelerator="true"/>
        <Text Text="Salt &amp;&amp; Vinegar"/></VerticalPanel>)"));
    window.Create(nullptr, false, true);
    hostwin::PumpInput();
    scripted::ScriptedUser user(*machine, 0, std::chrono::milliseconds(0));
    std::optional<scripted::Accessible> root = user.WindowObject(window.GetHwnd());
    ASSERT_TRUE(root);
    // A single ampersand stays in the name. A doubled one becomes one only where ShowAccelerator
    // is on, so "Salt && Vinegar" keeps both.
    for (std::u16string name : {u"&Name", u"Fish & Chips", u"Salt && Vinegar"}) {
        std::optional<scripted::Accessible> found = user.Find(*root, name, 41);
        ASSERT_TRUE(found) << user.LastError();
        EXPECT_EQ(found->Name(), name) << "static text named as written";
    }
    // Closes the window created above.
    window.EndWithResult(2);
}

}  // namespace

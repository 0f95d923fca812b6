// Rich text and hyperlinks in a shown window: runs joined in child order, link ranges tracked by
// the text view (hover colours, clicks opening web targets or reporting to the host), hidden runs
// taking no characters, disabled elements ignoring the mouse; hyperlink buttons with icon strips.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSCursor.h"
#include "host/mac/NSWorkspace.h"
#include "host/sim/Display.h"
#include "sui/mac/lib/elements/SUIHyperLink.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/elements/SUIRichText.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "sui/mac/lib/views/SNButton.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// The shown text is "Visit our site or help.", 23 characters. Visit and its space take 0-5, the
// web link 6-13, the range " or " 14-17, the Help link 18-21 and the full stop 22. The web link's
// target is an address; Help is not, so a click on it goes to the host.
constexpr char kLinks[] =
    "<RichText Id='rt' FontSize='9'>Visit<Space/><RichTextLink Id='web' Target='https://example.test/'>our site</RichTextLink>"
    "<RichTextRange Id='mid'><Space/>or<Space/></RichTextRange><RichTextLink Id='plain' Target='Help'>help</RichTextLink>.</RichText>";

class MacRichText : public ControlsTest {
protected:
    // Switches the simulated display to fixed fonts before anything is shown. The character
    // rectangles, and the points clicked from them, then don't depend on the display's font
    // settings.
    void SetUp() override {
        ControlsTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
    }
    SUIRichText* Rich() { return dynamic_cast<SUIRichText*>(Find(u"rt")); }
    std::string Colour(const char16_t* id) { return Utf8(SUIColorTextOf(Find(id))); }
    // Reads TextColor as #rrggbb. Each component is scaled by just under 256 and truncated, so 1.0
    // gives ff and 0.0 gives 00. A missing element, or a value that isn't a colour, gives an empty
    // text.
    static std::u16string SUIColorTextOf(SUIBaseElement* element) {
        auto* colour = element ? dynamic_cast<NSColor*>(element->valueForProperty(u"TextColor")) : nullptr;
        if (!colour) return u"";
        char text[16];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(colour->redComponent() * 255.99998),
                      static_cast<int>(colour->greenComponent() * 255.99998), static_cast<int>(colour->blueComponent() * 255.99998));
        return std::u16string(text, text + std::char_traits<char>::length(text));
    }
    // The display point over a character of the rich text.
    std::pair<int, int> AtCharacter(NSUInteger index) {
        SNTextView* view = Rich()->textView();
        // The layout manager gives the character's rectangle in the text container. It is
        // converted to window coordinates, shifted by the window's origin onto the screen, then
        // mapped to display pixels, and its centre is returned.
        std::vector<NSRect> rects = view->layoutManager()->rectArrayForCharacterRange(NSMakeRange(index, 1), NSRange{}, view->textContainer());
        EXPECT_FALSE(rects.empty());
        // With no rectangle the expectation above has already failed; returning (0,0) lets the
        // caller carry on.
        if (rects.empty()) return {0, 0};
        NSRect inWindow = view->convertRectToView(rects[0], nullptr);
        NSRect onScreen = NSOffsetRect(inWindow, window->frame().origin.x, window->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), onScreen);
        return {r.left + r.Width() / 2, r.top + r.Height() / 2};
    }
    void ClickCharacter(NSUInteger index) {
        auto [x, y] = AtCharacter(index);
        Input().Click(x, y, sim::MouseButton::Left, 501);
        // Settling after each input lets the views handle it before the test checks anything.
        Settle();
    }
    void MoveToCharacter(NSUInteger index) {
        auto [x, y] = AtCharacter(index);
        Input().MoveTo(x, y, 501);
        Settle();
    }
    // Counts only openURL: requests, so tests compare the count before and after their clicks
    // rather than expecting a fixed total.
    static int OpenedAddresses() {
        int count = 0;
        for (const auto& request : hostmac::WorkspaceRequests()) count += request.call == "openURL:";
        return count;
    }
};

TEST_F(MacRichText, RunsJoinInChildOrderAndLinksAreBlueAndUnderlined) {
    ASSERT_NE(Show(kLinks), nullptr);
    SUIRichText* rich = Rich();
    ASSERT_NE(rich, nullptr);
    std::vector<std::string> names;
    for (SUIElement* child : rich->children()) names.push_back(Utf8(child->elementName()));
    // Each piece of text, Space glyphs included, turns into a RichTextRange in its place, so five
    // children alternate between runs and links.
    EXPECT_EQ(names, (std::vector<std::string>{"RichTextRange", "RichTextLink", "RichTextRange", "RichTextLink", "RichTextRange"}))
        << "text content (glyphs included) becomes runs in its place";
    EXPECT_EQ(Utf8(rich->stringValueForProperty(u"Text")), "Visit our site or help.");
    NSAttributedString* shown = rich->textView()->textStorage();
    EXPECT_EQ(Utf8(shown->Units()), "Visit our site or help.");
    EXPECT_EQ(Colour(u"web"), "#0000ff");
    EXPECT_TRUE(Find(u"web")->boolValueForProperty(u"Underline"));
    // Index 7 is inside "our site". The underline attribute is there exactly when
    // SUIAllowUnderlineStyle() allows it, while index 1 in Visit has none.
    EXPECT_EQ(shown->attributeAtIndex(static_cast<const NSObject*>(NSUnderlineStyleAttributeName), 7, nullptr) != nullptr,
              SUIAllowUnderlineStyle());
    EXPECT_EQ(shown->attributeAtIndex(static_cast<const NSObject*>(NSUnderlineStyleAttributeName), 1, nullptr), nullptr);

    // findChildElement walks the visible runs; a hidden run takes no characters.
    struct {
        NSUInteger index;
        const char16_t* id;  // null: a plain run; "-": nothing
    } cases[] = {{0, nullptr}, {6, u"web"}, {13, u"web"}, {14, u"mid"}, {18, u"plain"}, {22, nullptr}, {23, u"-"}};
    for (const auto& c : cases) {
        SUIBaseElement* found = rich->findChildElement(c.index);
        if (c.id && std::u16string(c.id) == u"-") EXPECT_EQ(found, nullptr) << c.index;
        else if (c.id) EXPECT_EQ(found, Find(c.id)) << c.index;
        else EXPECT_FALSE(SUIRichText::isHyperlink(found)) << c.index;
    }
    // Hiding the range removes its four characters, so the text closes up and index 14 now falls
    // on help.
    Find(u"mid")->setValueForProperty(u"false", u"Visible");
    EXPECT_EQ(Utf8(rich->stringValueForProperty(u"Text")), "Visit our sitehelp.");
    EXPECT_EQ(rich->findChildElement(14), Find(u"plain"));
}

TEST_F(MacRichText, ClicksOpenWebTargetsOrReportAndHoverRestoresColours) {
    ASSERT_NE(Show(kLinks), nullptr);
    int opened = OpenedAddresses();
    // Index 8 is in "our site", 19 in help, 2 in Visit and 22 is the full stop. Only the web link
    // opens an address, only the Help link reports to the host, and plain runs do nothing.
    ClickCharacter(8);  // "our site"
    EXPECT_EQ(OpenedAddresses(), opened + 1);
    EXPECT_EQ(hostmac::WorkspaceRequests().back().text, "https://example.test/");
    ClickCharacter(19);  // "help"
    ClickCharacter(2);   // "Visit"
    ClickCharacter(22);  // "."
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: plain"}));
    EXPECT_EQ(OpenedAddresses(), opened + 1);

    // Hovering a link turns it #0088ff and shows the pointing hand. Moving onto plain text puts
    // #0000ff back and clears the hovered link.
    MoveToCharacter(8);
    EXPECT_EQ(Colour(u"web"), "#0088ff");
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());
    EXPECT_EQ(Rich()->hoveredLink(), Find(u"web"));
    MoveToCharacter(2);
    EXPECT_EQ(Colour(u"web"), "#0000ff") << "leaving the link restores its colour";
    EXPECT_EQ(Rich()->hoveredLink(), nullptr);

    // Entering the second link while the first is hovered: the first gets its colour back first.
    Rich()->hoverLink(Find(u"web"));
    // Index 19 lies inside help.
    Rich()->mouseEnteredWithCharacterIndex(nullptr, 19);
    EXPECT_EQ(Colour(u"web"), "#0000ff");
    EXPECT_EQ(Colour(u"plain"), "#0088ff");
    // Leaving the text view restores the colour of whichever link is hovered.
    Rich()->mouseExited(nullptr);
    EXPECT_EQ(Colour(u"plain"), "#0000ff");
}

TEST_F(MacRichText, NewTextMovesTheLinkRangesAtOnceAndDisabledIgnoresTheMouse) {
    ASSERT_NE(Show(kLinks), nullptr);
    // A longer first run: after one update the link lies further right and is tracked there.
    Rich()->childAtIndex(0)->setValueForProperty(u"Please visit ", u"Text");
    // Relayout rebuilds the joined text and updateView passes it to the view. "Please visit " is
    // 13 characters, so "our site" now starts at 13 and index 14 falls inside it.
    Relayout();
    Rich()->updateView(Rich()->textView());
    MoveToCharacter(14);  // inside "our site" in the new text
    EXPECT_EQ(Rich()->hoveredLink(), Find(u"web"));
    // Moving off the link first clears the hover, so the later hover check shows that the disabled
    // text ignores the mouse.
    MoveToCharacter(2);

    // A disabled rich text opens no link on a click, tracks no hover and cannot take focus.
    Rich()->setValueForProperty(u"true", u"Disabled");
    Settle();
    int opened = OpenedAddresses();
    ClickCharacter(14);
    MoveToCharacter(14);
    EXPECT_EQ(OpenedAddresses(), opened);
    EXPECT_EQ(Rich()->hoveredLink(), nullptr);
    EXPECT_FALSE(Rich()->isFocusable());
}

TEST_F(MacRichText, TextAttributeBecomesARunAndStyledRunsInheritTheFont) {
    ASSERT_NE(Show("<VerticalPanel><RichText Id='rt' FontSize='12' Text='Plain words'/>"
                   "<RichText Id='styled' FontSize='12'><Bold Id='b'>Bold</Bold><Italic Id='i'>It</Italic>"
                   "<Underline Id='u'>Un</Underline><CopyrightMark/></RichText></VerticalPanel>"),
              nullptr);
    ASSERT_EQ(Rich()->childCount(), 1);
    EXPECT_EQ(Utf8(Rich()->childAtIndex(0)->elementName()), "RichTextRange");
    EXPECT_EQ(Utf8(Rich()->stringValueForProperty(u"Text")), "Plain words");
    auto* styled = dynamic_cast<SUIRichText*>(Find(u"styled"));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->childCount(), 4) << "glyphs stay children of rich text";
    EXPECT_EQ(Utf8(Find(u"b")->stringValueForProperty(u"FontWeight")), "Bold");
    EXPECT_EQ(Find(u"b")->intValueForProperty(u"FontSize"), 12);
    EXPECT_TRUE(Find(u"i")->boolValueForProperty(u"Italic"));
    EXPECT_TRUE(Find(u"u")->boolValueForProperty(u"Underline"));
    EXPECT_EQ(Utf8(styled->stringValueForProperty(u"Text")), "BoldItUn\u00A9");
}

// Reuses the fixed-font setup and the colour and click helpers of MacRichText for HyperLink
// elements.
class MacHyperLink : public MacRichText {
protected:
    SUIHyperLink* Link(const char16_t* id) { return dynamic_cast<SUIHyperLink*>(Find(id)); }
};

TEST_F(MacHyperLink, IconStripsShowTheirFirstSliceBeforeTheText) {
    // strip.png is four 16 x 16 slices side by side; wide.png is one 60 x 16 picture.
    Picture("strip.png", StripPng({0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}, 16, 16));
    Picture("wide.png", StripPng({0xFF112233}, 60, 16));
    ASSERT_NE(Show("<VerticalPanel><HyperLink Id='h' IconImageId='strip.png' Target='Go'>Help</HyperLink>"
                   "<HyperLink Id='w' IconImageId='wide.png'>Wide</HyperLink>"
                   "<HyperLink Id='r' IconImageId='strip.png' LayoutDirection='RightToLeft'>Back</HyperLink>"
                   "<HyperLink Id='none' IconImageId='missing.png'>None</HyperLink></VerticalPanel>"),
              nullptr);
    SUIHyperLink* link = Link(u"h");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->icon(), nullptr);
    EXPECT_TRUE(link->boolValueForProperty(u"HasIconStates"));
    // The four-slice strip is read as icon states, so the icon is a single 16 x 16 slice. Pixel 15
    // checks that the slice reaches the first state's right edge without taking the second state's
    // colour.
    EXPECT_EQ(link->icon()->size().width, 16);
    EXPECT_EQ(link->icon()->size().height, 16);
    CGImageRef slice = link->icon()->CGImageForProposedRect(nullptr, nullptr, nullptr);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(CGImageGetWidth(slice), 16u);
    ASSERT_TRUE(slice->Pixels());
    EXPECT_EQ(slice->Pixels()->PixelAt(15, 8), 0xFF112233u) << "the first state's colour to its right edge";
    // The text is child 1. The icon goes before the text in left-to-right layout and after it with
    // RightToLeft, and the unused image slot is collapsed.
    EXPECT_EQ(link->childAtIndex(1), link->childText());
    EXPECT_FALSE(link->imageBefore()->isCollapsed());
    EXPECT_TRUE(link->imageAfter()->isCollapsed());
    EXPECT_TRUE(Link(u"r")->imageBefore()->isCollapsed());
    EXPECT_FALSE(Link(u"r")->imageAfter()->isCollapsed());
    EXPECT_FALSE(Link(u"w")->boolValueForProperty(u"HasIconStates")) << "60 x 16 is not a strip of four";
    EXPECT_EQ(Link(u"w")->icon()->size().width, 60);
    // A picture that cannot be found gives no icon, leaving the text as the only child.
    EXPECT_EQ(Link(u"none")->icon(), nullptr);
    EXPECT_EQ(Link(u"none")->childCount(), 1);
}

// Target Go is not an address, so its click is reported to the host. The http target opens an
// address instead and adds no report.
TEST_F(MacHyperLink, ClicksHoverAndDisabling) {
    ASSERT_NE(Show("<VerticalPanel><HyperLink Id='h' Target='Go'>Help</HyperLink>"
                   "<HyperLink Id='web' Target='http://example.test/a'>Web</HyperLink></VerticalPanel>"),
              nullptr);
    SUIHyperLink* link = Link(u"h");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Utf8(link->childText()->elementName()), "Text");
    int opened = OpenedAddresses();
    Click(link);
    Click(Link(u"web"));
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: h"}));
    EXPECT_EQ(OpenedAddresses(), opened + 1);

    // Hover recolours the inner text to #0088ff while the link's own TextColor stays. Moving 200
    // points down leaves the link and restores the text's colour.
    auto [x, y] = At(link);
    Input().MoveTo(x, y, 501);
    Settle();
    EXPECT_EQ(Colour(u"h") , "#0000ff") << "the link's own colour stays";
    EXPECT_EQ(Utf8(SUIColorTextOf(link->childText())), "#0088ff");
    Input().MoveTo(x, y + 200, 501);
    Settle();
    EXPECT_EQ(Utf8(SUIColorTextOf(link->childText())), "#0000ff");

    // Disabling reaches the button view, which becomes disabled with the arrow as its hover
    // cursor. Even a direct controlAction then reports nothing.
    link->setValueForProperty(u"true", u"Disabled");
    Settle();
    auto* button = dynamic_cast<SNButton*>(link->outerContentView());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->viewHelper()->mouseOverCursor(), NSCursor::arrowCursor());
    controls.reports.clear();
    link->controlAction(nullptr);
    EXPECT_TRUE(controls.reports.empty());
}

}  // namespace
}  // namespace suimaccontrols

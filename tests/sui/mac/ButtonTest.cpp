// The skinned Button and its views: the five slices of the strip, the caption or one child over
// the picture, the pictures of the mouse states, clicks inside and outside, web targets, the
// default button's Return and keypad Enter, a held space on the focused button, and the keyboard
// skipping disabled controls.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSWorkspace.h"
#include "host/mac/WindowServer.h"
#include "sui/mac/lib/elements/SUIButton.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/views/SNButton.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// One opaque colour for each of the five frames of the default strip, in slice order normal,
// hover, pushed, disabled, default; they differ so each slice a button shows can be told apart.
constexpr uint32_t kNormal = 0xFF101010, kHover = 0xFF202020, kPushed = 0xFF303030, kDisabled = 0xFF404040, kDefault = 0xFF505050;

// Each test starts with button.png on the disk, five 80 x 30 frames, 400 x 30 in all; the tests
// below expect buttons that name no BackgroundImageId to be cut from it.
class MacButton : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Picture("button.png", StripPng({kNormal, kHover, kPushed, kDisabled, kDefault}, 80, 30));
    }
    // The dynamic_cast yields null for an unknown id or an element that is no button, which is why
    // the tests assert before using the result.
    SUIButton* Button(const char16_t* id) { return dynamic_cast<SUIButton*>(Find(id)); }
    // Which slice the button shows: 0 normal ... 4 default, -1 none.
    int Shown(SUIButton* button) {
        // Matches the shown slice by pointer against each of the five cut slices; the null check
        // keeps a button with no picture from matching a null slice, so a refused strip reads -1
        // rather than 0.
        for (int i = 0; i < 5; ++i)
            if (button->shownSlice() && button->shownSlice() == button->slice(i)) return i;
        return -1;
    }
    // Counts the requests made to the workspace by openURL:, that is, addresses opened instead of
    // reported to the host.
    int OpenedAddresses() {
        int count = 0;
        // The comparison adds 1 for each matching request and 0 for the others.
        for (const auto& request : hostmac::WorkspaceRequests()) count += request.call == "openURL:";
        return count;
    }
};

// A 400 x 30 strip gives five 80-wide slices, and a 500 x 24 strip gives five 100-wide slices; 402
// is no multiple of five (402 / 5 = 80.4), so that strip is refused. In each case MinWidth is at
// least the slice width, and MinHeight follows the strip's height.
TEST_F(MacButton, StripsAreCutIntoFiveSlicesThatRaiseTheMinimumSize) {
    struct {
        int width, height;
        // Only the refused case expects no MinHeight at all, and so 0 in the check at the end.
        int sliceWidth;  // 0: refused
        int minWidth, minHeight;
    } cases[] = {
        {400, 30, 80, 82, 30},
        {500, 24, 100, 100, 24},
        {402, 30, 0, 82, 0},
    };
    for (const auto& c : cases) {
        // Each case writes strip.png anew under the same name, and Show reads a fresh tree that
        // loads it.
        Picture("strip.png", StripPng({kNormal}, c.width, c.height));
        Show("<VerticalPanel><Button Id='b' BackgroundImageId='strip.png'>OK</Button></VerticalPanel>");
        SUIButton* button = Button(u"b");
        ASSERT_NE(button, nullptr);
        if (c.sliceWidth == 0) {
            EXPECT_EQ(Shown(button), -1) << c.width;
            // A refused strip hides the background element but not the caption, so the button
            // still shows its text.
            EXPECT_FALSE(button->backgroundElement()->boolValueForProperty(u"Visible")) << c.width << ": no picture";
            EXPECT_TRUE(button->caption()->boolValueForProperty(u"Visible")) << "the caption still shows";
        } else {
            ASSERT_NE(button->slice(0), nullptr) << c.width;
            EXPECT_EQ(button->slice(4)->frameSize().width, c.sliceWidth) << c.width;
            EXPECT_EQ(Shown(button), 0);
        }
        EXPECT_EQ(button->intValueForProperty(u"MinWidth"), c.minWidth) << c.width;
        // valueForProperty with false returns null when no MinHeight was set; the check reads that
        // as 0, which is what the refused case expects.
        EXPECT_EQ(button->valueForProperty(u"MinHeight", false) ? button->intValueForProperty(u"MinHeight") : 0, c.minHeight) << c.width;
    }
}

// The three buttons cover the caption alone, exactly one child (shown in the child column, with
// the caption column hidden), and a caption with two children, where no child is shown.
TEST_F(MacButton, CaptionOrOneChildLiesOverThePictureWithThePaddingsInside) {
    Show("<VerticalPanel>"
         "<Button Id='plain' InnerPaddingLeft='6' InnerPaddingTop='2'>Next</Button>"
         "<Button Id='one'><ColoredBlock Id='c' MinWidth='10' MinHeight='10'/></Button>"
         "<Button Id='two'>Both<ColoredBlock MinWidth='10'/><ColoredBlock MinWidth='10'/></Button>"
         "</VerticalPanel>");
    SUIButton* plain = Button(u"plain");
    EXPECT_EQ(Utf8(plain->caption()->stringValueForProperty(u"Text")), "Next");
    // Paddings written on the button move to the inner columns: the button itself reads 0, while
    // the caption column has the left 6 and the child column the top 2.
    EXPECT_EQ(plain->intValueForProperty(u"InnerPaddingLeft"), 0);
    EXPECT_EQ(plain->captionColumn()->intValueForProperty(u"InnerPaddingLeft"), 6);
    EXPECT_EQ(plain->childColumn()->intValueForProperty(u"InnerPaddingTop"), 2);
    EXPECT_EQ(plain->captionColumn()->stringValueForEnumProperty(u"HorizontalAlignment"), u"Center");
    // The background element's rectangle is compared with the content rectangle so that the
    // picture spans the whole button.
    NSRect whole = plain->backgroundElement()->elementRect();
    EXPECT_EQ(whole.size.width, plain->contentRect().size.width) << "the picture covers the button";
    EXPECT_EQ(whole.size.height, plain->contentRect().size.height);

    SUIButton* one = Button(u"one");
    EXPECT_FALSE(one->captionColumn()->boolValueForProperty(u"Visible"));
    EXPECT_EQ(Find(u"c")->parent(), one->childColumn());
    // A single child is laid out from the left, while a caption is centred.
    EXPECT_EQ(one->childColumn()->stringValueForEnumProperty(u"HorizontalAlignment"), u"Left");

    SUIButton* two = Button(u"two");
    // With two children the child column stays empty and the caption column stays visible.
    EXPECT_EQ(two->childColumn()->childCount(), 0) << "two children show neither";
    EXPECT_TRUE(two->captionColumn()->boolValueForProperty(u"Visible"));
}

// Offered less than its caption with both margins, a push button still takes the caption on one
// line with its margins, as a Mac push button sizes itself to its title; a link may wrap.
TEST_F(MacButton, APushButtonKeepsItsCaptionOnOneLineWithItsMarginsWhileALinkMayWrap) {
    const std::string caption = "Close the setup";
    Show("<VerticalPanel><Button Id='b'>" + caption + "</Button></VerticalPanel>");
    // The caption's width measured with no limit on the panel is the reference for the limits
    // below.
    const NSSize alone = Button(u"b")->caption()->elementSize();
    // Above 40 pixels, the 60% limit further down is narrow enough to force a wrap.
    ASSERT_GT(alone.width, 40);
    // Room for the caption and its margins (14 each side), not for the caption and twice them.
    const int room = static_cast<int>(alone.width) + 28 + 10;
    // For a 90-pixel caption, room is 90 + 28 + 10 = 128, which is less than 90 + 56; the push
    // button must still be at least 118 wide, keep its caption one line high, and start the
    // caption at x 14 or more.
    Show("<VerticalPanel MaxWidth='" + std::to_string(room) + "'><Button Id='b' InnerPaddingLeft='14' InnerPaddingRight='14'>" +
         caption + "</Button></VerticalPanel>");
    SUIButton* push = Button(u"b");
    EXPECT_GE(push->elementSize().width, alone.width + 28);
    EXPECT_EQ(push->caption()->elementSize().height, alone.height) << "on one line";
    EXPECT_GE(push->caption()->elementRect().origin.x, 14) << "with its left margin";

    // HideBackground makes the button a link. A 90-pixel caption gets a 54-pixel panel, so it must
    // wrap (grow taller) and the button must stay within the limit.
    Show("<VerticalPanel MaxWidth='" + std::to_string(static_cast<int>(alone.width * 0.6)) + "'><Button Id='l' HideBackground='true'>" +
         caption + "</Button></VerticalPanel>");
    EXPECT_GT(Button(u"l")->caption()->elementSize().height, alone.height) << "a link wraps";
    EXPECT_LE(Button(u"l")->elementSize().width, alone.width * 0.6);
}

// Slices are chosen from the state: 0 normal, 4 default, 3 disabled (this one wins over default),
// 1 hover and 2 pushed. mouseState is a bit mask in which pushing adds kStatePushed to
// kStateHover.
TEST_F(MacButton, MouseStatesPickTheSlices) {
    Show("<VerticalPanel><Button Id='b'>Go</Button><Button Id='d' IsDefaultButton='true'>Default</Button>"
         "<Button Id='off' Disabled='true' IsDefaultButton='false'>Off</Button></VerticalPanel>");
    SUIButton* button = Button(u"b");
    EXPECT_EQ(Shown(button), 0);
    EXPECT_EQ(Shown(Button(u"d")), 4);
    EXPECT_EQ(Shown(Button(u"off")), 3);
    // Turning IsDefaultButton on after the view exists takes effect only at the next layout pass,
    // hence Relayout before checking.
    Button(u"off")->setValueForProperty(u"true", u"IsDefaultButton");
    Relayout();
    EXPECT_EQ(Shown(Button(u"off")), 3) << "a disabled default button shows the disabled slice";

    // At gives the centre of the button's outermost view in display pixels.
    auto [x, y] = At(button);
    Input().MoveTo(x, y);
    Input().MoveTo(x + 1, y);  // the tracking rectangles are set at the first move in the window
    Settle();
    EXPECT_EQ(button->mouseState(), SUIButton::kStateHover);
    EXPECT_EQ(Shown(button), 1);
    Input().ButtonDown();
    Settle();
    // Both bits are set while the button is held under the pointer.
    EXPECT_EQ(button->mouseState(), SUIButton::kStateHover | SUIButton::kStatePushed);
    EXPECT_EQ(Shown(button), 2);
    Input().ButtonUp();
    Settle();
    EXPECT_EQ(button->mouseState(), 0) << "a click leaves the normal state";
    // Moving 200 pixels down leaves the button, so the hover slice gives way to the normal one.
    Input().MoveTo(x, y + 200);
    Settle();
    EXPECT_EQ(Shown(button), 0);
}

// Plain buttons and non-web targets (the ftp one) report controlHit; an https target is opened
// through the workspace without a report; a button inside a disabled panel neither reports nor
// takes the focus.
TEST_F(MacButton, ClicksReportOrOpenTheirTarget) {
    Show("<VerticalPanel><Button Id='b'>Go</Button><Button Id='web' Target='https://example.test/help'>Help</Button>"
         "<Button Id='ftp' Target='ftp://example.test/'>Files</Button>"
         "<VerticalPanel Disabled='true'><Button Id='inner'>Inner</Button></VerticalPanel></VerticalPanel>");
    Click(Button(u"b"));
    Click(Button(u"web"));
    Click(Button(u"ftp"));
    Click(Button(u"inner"));
    // Reports keep the click order, so the expected list also shows which clicks were silent.
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: b", "controlHit: ftp"}))
        << "a web target opens instead of reporting; a button in a disabled panel ignores clicks";
    ASSERT_EQ(OpenedAddresses(), 1);
    // The last workspace request carries the exact target address that was opened.
    EXPECT_EQ(hostmac::WorkspaceRequests().back().text, "https://example.test/help");
    EXPECT_FALSE(Button(u"inner")->isFocusable());

    controls.reports.clear();
    auto [x, y] = At(Button(u"b"));
    // The 501 waits past the double-click time of the clicks above, as Click does, so the press is
    // a fresh click.
    Input().MoveTo(x, y, 501);
    Input().ButtonDown();
    Input().MoveTo(x, y + 150);
    Input().ButtonUp();
    Settle();
    // The press starts on the button but the release happens 150 pixels below it, and the check
    // requires such a release to fire nothing.
    EXPECT_TRUE(controls.reports.empty()) << "a release outside fires nothing";
}

// The default button answers Return and the keypad's Enter even though another button comes first
// in the panel; holding Return for 1000 ms produces key repeats, but only the first press fires.
TEST_F(MacButton, DefaultButtonAnswersReturnAndKeypadEnterOnceWhileHeld) {
    Show("<VerticalPanel><Button Id='first'>First</Button><Button Id='ok' IsDefaultButton='true'>OK</Button></VerticalPanel>");
    Key(kKeyReturn);
    Key(sim::kKeypadEnterKey);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: ok", "controlHit: ok"}));
    controls.reports.clear();
    Input().Hold(kKeyReturn, 1000);
    Settle();
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: ok"})) << "a held Return fires once";
}

TEST_F(MacButton, HeldSpaceRepeatsOnTheFocusedButtonAndTabSkipsDisabledOnes) {
    SUIBaseElement* root = Show("<VerticalPanel><Button Id='a'>A</Button><Button Id='off' Disabled='true'>Off</Button>"
                                "<VerticalPanel Disabled='true'><Button Id='inside'>Inside</Button></VerticalPanel>"
                                "<Button Id='b'>B</Button></VerticalPanel>");
    // The key view loop is built before anything uses the focus, because Tab moves the focus along
    // that loop.
    root->createKeyViewLoop();
    ASSERT_TRUE(Button(u"a")->setFocus());
    Settle();
    ASSERT_TRUE(Button(u"a")->isFocused());
    Key(kKeySpace);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: a"}));
    controls.reports.clear();
    // Over 600 ms, repeats arrive at 500, 533, 566 and 599 ms, so at least three reports are
    // expected after the first press.
    Input().Hold(kKeySpace, 600);  // the first repeat after 500 ms, then every 33 ms
    Settle();
    EXPECT_GE(controls.reports.size(), 3u) << "a held space fires again at each repeat";

    // From a, Tab passes over the disabled button and the one inside the disabled panel, and lands
    // on b.
    Key(kKeyTab);
    EXPECT_TRUE(Button(u"b")->isFocused()) << "Tab skips a disabled button and those inside a disabled panel";
}

// The ring lies outside the view that draws it: when the focus moves on, the ring around the
// button it left is drawn away too, so only the focused control shows one.
TEST_F(MacButton, OnlyTheFocusedButtonShowsAFocusRing) {
    // The 12-pixel paddings keep each button's 4-pixel band inside the window, and the 24-pixel
    // gap keeps one button's band off the other's.
    Show("<VerticalPanel InnerPaddingLeft='12' InnerPaddingTop='12' InnerPaddingBottom='12'>"
         "<HorizontalPanel PaddingBetweenChildren='24'><Button Id='a'>A</Button><Button Id='b'>B</Button></HorizontalPanel>"
         "</VerticalPanel>");
    // Pixels of the focus ring's colour in the band of 4 pixels around the button.
    auto ringPixels = [&](SUIButton* button) {
        // The band is measured around the outermost view, because the ring is drawn outside it.
        NSView* view = button->outermostView();
        NSRect onScreen = NSOffsetRect(view->convertRectToView(view->bounds(), nullptr), window->frame().origin.x, window->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), onScreen);
        auto screen = hostmac::ScreenSurface();
        int count = 0;
        // The loop scans the rectangle grown by 4 on every side but counts only pixels outside the
        // button's own rectangle, so the button's face is not counted.
        for (int y = r.top - 4; y < r.bottom + 4; ++y)
            for (int x = r.left - 4; x < r.right + 4; ++x)
                if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) && (screen->PixelAt(x, y) & 0xFFFFFF) == 0x3F80CCu) ++count;
        return count;
    };
    // Going back to a checks that the ring b had is drawn away as well, not just that a new ring
    // appears.
    for (const char16_t* focused : {u"a", u"b", u"a"}) {
        ASSERT_TRUE(Button(focused)->setFocus());
        Settle();
        ASSERT_TRUE(Button(focused)->isFocused());
        const char16_t* other = std::u16string(focused) == u"a" ? u"b" : u"a";
        EXPECT_GT(ringPixels(Button(focused)), 0) << Utf8(focused) << " has the focus";
        EXPECT_EQ(ringPixels(Button(other)), 0) << Utf8(other) << " lost it";
    }
}

// A borderless SNButton, 120 x 80, with a 10 x 10 red image on the left and a title that wraps.
// The sample at 6% of the height (about y 5) must be red, and the one at half height (about y 40)
// must not be.
TEST_F(MacButton, WrappingCellKeepsTheImageAtTheTop) {
    SUIRef<SNButton> button = SUIRef<SNButton>::Adopt(new SNButton(NSMakeRect(20, 20, 120, 80)));
    button->setBordered(false);
    button->setImagePosition(NSImageLeft);
    Picture("red.png", StripPng({0xFFFF0000}, 10, 10));
    // The image is loaded from the file that Picture just wrote under /Library/Pictures.
    SUIRef<NSImage> red = SUIRef<NSImage>::Adopt(NSImage::initWithContentsOfFile(suimactest::Text(u"/Library/Pictures/red.png")));
    ASSERT_TRUE(red);
    button->setImage(red.get());
    button->setTitle(CFSTR("a title long enough to wrap over several lines of the button"));
    window->contentView()->addSubview(button.get());
    // display() draws the window before the screen pixels are read.
    window->display();
    auto screen = hostmac::ScreenSurface();
    auto [topX, topY] = AtView(button.get(), 0.04, 0.06);
    auto [midX, midY] = AtView(button.get(), 0.04, 0.5);
    EXPECT_EQ(screen->PixelAt(topX, topY) & 0xFFFFFF, 0xFF0000u) << "the image at the top edge";
    EXPECT_NE(screen->PixelAt(midX, midY) & 0xFFFFFF, 0xFF0000u) << "not centred on the wrapped title";
    button->removeFromSuperview();
}

}  // namespace
}  // namespace suimaccontrols

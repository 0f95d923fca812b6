// Hyperlinks in a shown window: the hover colour only while hovered in an enabled window, the
// hand cursor and underline they start with, the icon slice that follows the state, and the
// button behaviour they keep.
#include "sui/win/elements/HyperLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// A hidden host window at 100,100, 200 by 60, that records the id of each clicked element.
class LinkWindow : public suitest::HiddenWindow {
public:
    LinkWindow() : HiddenWindow(POINT{100, 100}, Size{200, 60}) {}
    bool OnButtonClicked(Element* source) override {
        clicked.push_back(source->GetId());
        return true;
    }
    std::vector<std::u16string> clicked;
};

// Each test gets a link made through the element factory, added to a fresh window, laid out and
// shown without activation, with the setup's records cleared.
class HyperLinkTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        window = std::make_unique<LinkWindow>();
        link = static_cast<HyperLink*>(LookupElementFactory(u"HyperLink")());
        ASSERT_NE(link, nullptr);
        link->SetProperty(u"Id", u"Link");
        link->SetProperty(u"Text", u"Visit the router");
        ASSERT_EQ(window->AddChild(link), 0);
        window->LayOut(Size{200, 60});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->ClearRecords();
    }
    void TearDown() override {
        // The window, which owns the link, goes before the base teardown.
        window.reset();
        ElementsTest::TearDown();
    }
    // The link painted alone into a 200 x 40 canvas.
    void PaintInto(DibCanvas& canvas) {
        // Arranges the link at 0,0, 200 by 40, then paints it, so pixel positions are fixed.
        link->Arrange(Rect{0, 0, 200, 40});
        link->Paint(canvas.dc(), nullptr, 0);
    }
    // Pixels of the label drawn in a strong blue.
    int BluePixels() {
        DibCanvas canvas(200, 40, 24);
        PaintInto(canvas);
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint32_t p = canvas.Pixel(x, y);
                // A pixel counts when its low byte is above 0xC0 and the other two are below 0x40.
                count += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40;
            }
        return count;
    }

    std::unique_ptr<LinkWindow> window;
    HyperLink* link = nullptr;
};

TEST_F(HyperLinkTest, StartsAsAnUnderlinedLinkWithTheHandCursorAndNoChildren) {
    EXPECT_EQ(link->GetCursor(), 32649) << "the system hand";
    EXPECT_TRUE(link->GetUnderline());
    EXPECT_EQ(link->GetAccessibleRole(), 30);
    EXPECT_TRUE(ColorsEqual(link->GetHoverTextColor(), Color::Rgb(0, 0, 255)));
    Element child;
    // A link refuses children; the call fails and the count stays 0.
    EXPECT_EQ(link->AddChild(&child), 6);
    EXPECT_EQ(link->GetChildCount(), 0);
    // Unparsable values are rejected and the padding keeps its default of 4.
    EXPECT_EQ(link->SetProperty(u"HoverTextColor", u"not a colour"), 4);
    EXPECT_EQ(link->SetProperty(u"IconTextPadding", u"wide"), 4);
    EXPECT_EQ(link->GetIconTextPadding(), 4);

    // It still acts as a button.
    link->Click();
    EXPECT_EQ(window->clicked, (std::vector<std::u16string>{u"Link"}));
}

TEST_F(HyperLinkTest, TheHoverColourShowsOnlyWhileHoveredInAnEnabledWindow) {
    EXPECT_EQ(BluePixels(), 0) << "the window-text colour while the pointer is away";
    link->OnMouseEnter();
    EXPECT_GT(BluePixels(), 20);
    // Disabling the host window hides the hover colour although the link is still hovered;
    // re-enabling shows it again.
    EnableWindow(window->GetHwnd(), FALSE);
    EXPECT_EQ(BluePixels(), 0) << "a disabled window shows no hover";
    EnableWindow(window->GetHwnd(), TRUE);
    EXPECT_GT(BluePixels(), 20);
    link->OnMouseLeave();
    EXPECT_EQ(BluePixels(), 0);
}

TEST_F(HyperLinkTest, TheIconSliceFollowsTheStateAndStandsBeforeTheLabel) {
    // The 64 by 16 strip holds four 16-wide states, so the icon adds 16 plus the padding of 4 to
    // the width.
    PutFile("icon.png", elementtest::ReadImage("icon-strip.png"));  // 64 x 16: four states
    link->SetProperty(u"HideFocusRect", u"true");
    const Size plain = (link->Measure(Size{400, 100}), link->GetDesiredSize());
    ASSERT_EQ(link->SetProperty(u"IconImageId", u"icon.png"), 0);
    link->Measure(Size{400, 100});
    EXPECT_EQ(link->GetDesiredSize().width, plain.width + 16 + 4) << "one state wide, plus IconTextPadding";
    EXPECT_EQ(link->GetDesiredSize().height, std::max(16, plain.height));
    // The colour in the icon's column (the label starts after it).
    auto iconColour = [&] {
        DibCanvas canvas(200, 40, 24);
        PaintInto(canvas);
        for (int y = 0; y < 40; ++y)
            if (uint32_t p = canvas.Pixel(8, y) & 0xFFFFFF) return p;
        return 0u;
    };
    EXPECT_EQ(iconColour(), 0xC80000u) << "normal";
    link->OnMouseEnter();
    EXPECT_EQ(iconColour(), 0x00C800u) << "hot";
    // A space key down puts the link in its pushed state.
    link->OnKeyDown(VK_SPACE, ModifierKeys{}, link);
    EXPECT_EQ(iconColour(), 0x0000C8u) << "pushed";
    // Focus is dropped before disabling, so the disabled slice is the one shown.
    link->OnLostFocus();
    link->SetDisabled(true);
    EXPECT_EQ(iconColour(), 0x808080u) << "disabled";

    // Without states the whole 64-pixel image is the icon, shown in its first colour.
    ASSERT_EQ(link->SetProperty(u"HasIconStates", u"false"), 0);
    link->Measure(Size{400, 100});
    EXPECT_EQ(link->GetDesiredSize().width, plain.width + 64 + 4) << "the whole image is the icon";
    EXPECT_EQ(iconColour(), 0xC80000u);
    // An icon that fails to load gives back the plain size.
    ASSERT_EQ(link->SetProperty(u"IconImageId", u"missing.png"), 0);
    link->Measure(Size{400, 100});
    EXPECT_EQ(link->GetDesiredSize(), plain) << "an icon that does not load takes no room";
}

}  // namespace

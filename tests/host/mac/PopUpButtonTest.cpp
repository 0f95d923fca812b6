// NSPopUpButton, NSMenu and NSMenuItem: the item list (equal titles through the button and through
// the menu), the selection, and the menu opened as a window of its own and tracked until a choice
// by mouse or keys, or a dismissal.
#include <gtest/gtest.h>

#include "host/mac/NSPopUpButton.h"

#include <functional>
#include <string>
#include <vector>

#include "host/mac/WindowServer.h"
#include "host/raster/Surface.h"
#include "tests/host/mac/ControlsFixture.h"

namespace {

constexpr int kPopUpVkUp = 0x26, kPopUpVkDown = 0x28, kPopUpVkReturn = 0x0D, kPopUpVkEscape = 0x1B, kPopUpVkSpace = 0x20;

std::string PopUpTitles(NSPopUpButton* popUp) {
    std::string titles;
    for (NSMenuItem* item : popUp->itemArray()) titles += (titles.empty() ? "" : ",") + hostmac::Utf8(item->title());
    return titles;
}

class PopUpActions : public NSObject {
public:
    void chose(NSObject* sender) {
        (void)sender;
        ++count;
    }
    int count = 0;
};

class MacPopUp : public mactest::ControlWindowTest {
protected:
    // A window whose 300 x 200 content spans x 100..399 and y 300..499 of the display, with the
    // pop-up button at (20, 100, 120, 20) of it: x 120..239, y 380..399 on the display. Its menu's
    // rows are 17 points high (a 13-point line and 4), the selected row over the button.
    NSPopUpButton* MakePopUp(NSUInteger style = NSTitledWindowMask) {
        MakeKeyWindow(NSMakeRect(100, 300, 300, 200), style);
        auto* popUp = new NSPopUpButton(NSMakeRect(20, 100, 120, 20));
        popUp->addItemsWithTitles({hostmac::ConstantString("Alpha"), hostmac::ConstantString("Beta"), hostmac::ConstantString("Gamma")});
        popUp->setTarget(&actions);
        popUp->setAction(sel(&PopUpActions::chose));
        window->contentView()->addSubview(popUp);
        popUp->release();
        return popUp;
    }
    PopUpActions actions;
};

TEST_F(MacPopUp, TheButtonListsATitleOnceWhileTheMenuKeepsEqualTitles) {
    NSPopUpButton* popUp = MakePopUp();
    EXPECT_EQ(PopUpTitles(popUp), "Alpha,Beta,Gamma");
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0) << "the first item added is selected";
    popUp->addItemWithTitle(hostmac::ConstantString("Alpha"));
    EXPECT_EQ(PopUpTitles(popUp), "Beta,Gamma,Alpha") << "an equal title leaves first";
    popUp->insertItemWithTitle(hostmac::ConstantString("Gamma"), 0);
    EXPECT_EQ(PopUpTitles(popUp), "Gamma,Beta,Alpha");
    popUp->menu()->insertItemWithTitle(hostmac::ConstantString("Beta"), nullptr, nullptr, 1);
    popUp->menu()->addItemWithTitle(hostmac::ConstantString("Beta"), nullptr, nullptr);
    EXPECT_EQ(PopUpTitles(popUp), "Gamma,Beta,Beta,Alpha,Beta") << "the menu keeps every item";
    EXPECT_EQ(popUp->numberOfItems(), 5);
    EXPECT_EQ(popUp->indexOfItemWithTitle(hostmac::ConstantString("Beta")), 1);

    struct Case {
        NSInteger select;
        NSInteger selected;
        const char* title;
    };
    const Case cases[] = {{2, 2, "Beta"}, {7, -1, ""}, {4, 4, "Beta"}, {-1, -1, ""}, {0, 0, "Gamma"}};
    for (const Case& c : cases) {
        popUp->selectItemAtIndex(c.select);
        EXPECT_EQ(popUp->indexOfSelectedItem(), c.selected) << c.select;
        EXPECT_EQ(hostmac::Utf8(popUp->titleOfSelectedItem()), c.title) << c.select;
    }
    popUp->removeItemAtIndex(0);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1) << "the selected item went";
    popUp->removeAllItems();
    EXPECT_EQ(popUp->numberOfItems(), 0);
    popUp->menu()->addItemWithTitle(hostmac::ConstantString("Only"), nullptr, nullptr);
    popUp->menu()->insertItemWithTitle(hostmac::ConstantString("Only"), nullptr, nullptr, 0);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1) << "the first item added through the menu is selected";
    EXPECT_EQ(hostmac::Utf8(popUp->titleOfSelectedItem()), "Only");
}

TEST_F(MacPopUp, TheMenuOpensAsAWindowTrackedUntilAChoiceOrADismissal) {
    NSPopUpButton* popUp = MakePopUp();
    // While the menu is open: the run loop's mode and the front window, at each look for input.
    std::vector<std::string> looks;
    hostmac::SetPresentHook([&] {
        std::vector<NSWindow*> windows = hostmac::OrderedWindows();
        if (popUp->menu()->TrackingWindow())
            looks.push_back(std::string(NSRunLoop::currentMode() == NSEventTrackingRunLoopMode ? "tracking" : "other") +
                            (!windows.empty() && windows.front() == popUp->menu()->TrackingWindow() ? " front" : " behind"));
    });
    struct Case {
        const char* what;
        std::function<void(sim::InputStream&)> gesture;
        std::function<void()> before;
        NSInteger selected;
        int actions;
    };
    const Case cases[] = {
        {"a click on the third row", [](sim::InputStream& in) { in.Click(180, 390); in.Click(180, 422); }, [] {}, 2, 1},
        {"pressed, dragged to the second row, released",
         [](sim::InputStream& in) { in.MoveTo(180, 390); in.ButtonDown(); in.MoveTo(180, 405); in.ButtonUp(); }, [] {}, 1, 1},
        {"arrows and Return", [](sim::InputStream& in) { in.Click(180, 390); in.Key(kPopUpVkDown); in.Key(kPopUpVkDown); in.Key(kPopUpVkReturn); },
         [] {}, 2, 1},
        {"Escape", [](sim::InputStream& in) { in.Click(180, 390); in.Key(kPopUpVkDown); in.Key(kPopUpVkEscape); }, [] {}, 0, 0},
        {"a click outside", [](sim::InputStream& in) { in.Click(180, 390); in.Click(700, 700); }, [] {}, 0, 0},
        {"a click on the window beside the menu", [](sim::InputStream& in) { in.Click(180, 390); in.Click(350, 450); }, [] {}, 0, 0},
        {"space on the focused button, then keypad Enter on the same item",
         [](sim::InputStream& in) { in.Key(kPopUpVkSpace); in.Key(kPopUpVkUp); in.Key(sim::kKeypadEnterKey); },
         [&] { window->makeFirstResponder(popUp); }, 0, 1},
        {"a hidden item is skipped", [](sim::InputStream& in) { in.Click(180, 390); in.Key(kPopUpVkDown); in.Key(kPopUpVkReturn); },
         [&] { popUp->itemAtIndex(1)->setHidden(true); }, 2, 1},
        {"a disabled pop-up does not open", [](sim::InputStream& in) { in.Click(180, 390); },
         [&] {
             popUp->itemAtIndex(1)->setHidden(false);
             popUp->setEnabled(false);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        popUp->selectItemAtIndex(0);
        actions.count = 0;
        looks.clear();
        c.before();
        c.gesture(input());
        Drain();
        EXPECT_EQ(popUp->indexOfSelectedItem(), c.selected) << c.what;
        EXPECT_EQ(actions.count, c.actions) << c.what;
        EXPECT_EQ(popUp->menu()->TrackingWindow(), nullptr) << c.what;
        EXPECT_EQ(hostmac::OrderedWindows().size(), 1u) << c.what << ": the menu's window went";
        EXPECT_EQ(hostmac::InputGrab(), nullptr) << c.what;
        if (c.actions + c.selected > 0 || std::string(c.what) == "Escape")
            EXPECT_FALSE(looks.empty()) << c.what << ": the menu was open";
        for (const std::string& look : looks) EXPECT_EQ(look, "tracking front") << c.what;
    }
    hostmac::SetPresentHook(nullptr);
}

TEST_F(MacPopUp, TheOpenMenuIsDrawnWithTheHighlightedRow) {
    NSPopUpButton* popUp = MakePopUp();
    std::vector<uint32_t> rows;  // the colour at the middle of each row, each time the menu is seen
    hostmac::SetPresentHook([&] {
        NSWindow* menu = popUp->menu()->TrackingWindow();
        if (!menu || !menu->Surface() || !rows.empty()) return;
        menu->displayIfNeeded();
        for (int row = 0; row < 3; ++row) rows.push_back(menu->Surface()->PixelAt(100, row * 17 + 8) & 0xFFFFFF);
    });
    input().Click(180, 390);
    input().MoveTo(180, 422);
    input().Key(kPopUpVkEscape);
    Drain();
    hostmac::SetPresentHook(nullptr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0], rows[1]) << "the selected row is lit when the menu opens";
    EXPECT_EQ(rows[1], rows[2]);
}

// A view that asks for its next frame each time it drew, as a sweeping progress bar does: the run
// loop's perform source is signalled at every pass.
class EndlessAnimation : public NSView {
public:
    explicit EndlessAnimation(NSRect frame) : NSView(frame) {}
    void drawRect(NSRect) override {
        ++frames;
        performSelectorAfterDelay(this, [this] { setNeedsDisplay(true); }, 0, {NSRunLoopCommonModes});
    }
    int frames = 0;
};

TEST_F(MacPopUp, ClicksAndKeysAreRoutedWhileAnAnimationRedrawsAtEveryPass) {
    // The window's close button lies 14 points in, 11 below the top of the frame (y 278).
    NSPopUpButton* popUp = MakePopUp(NSTitledWindowMask | NSClosableWindowMask);
    auto* animation = new EndlessAnimation(NSMakeRect(20, 20, 40, 10));
    window->contentView()->addSubview(animation);
    animation->setNeedsDisplay(true);
    int menuLooks = 0;
    hostmac::SetPresentHook([&] { menuLooks += popUp->menu()->TrackingWindow() ? 1 : 0; });
    // Open the menu, close it with Escape, and click the window's close button at once.
    input().Click(180, 390);
    input().Key(kPopUpVkEscape);
    input().Click(114, 289);
    // As a program waiting for its window to close turns its run loop: each turn returns after
    // the first source it served.
    int turns = 0;
    for (; turns < 200 && window->isVisible(); ++turns) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0.1);
    hostmac::SetPresentHook(nullptr);
    EXPECT_GT(menuLooks, 0) << "the click opened the menu";
    EXPECT_EQ(popUp->menu()->TrackingWindow(), nullptr) << "Escape closed it";
    EXPECT_EQ(actions.count, 0);
    EXPECT_FALSE(window->isVisible()) << "the close button's click after " << turns << " turns of the run loop";
    EXPECT_GT(animation->frames, turns / 4) << "the animation went on meanwhile";
    cancelPreviousPerformRequestsWithTarget(animation);
    animation->release();
}

TEST_F(MacPopUp, APopUpMenuSendsTheChosenItemsActionToItsTarget) {
    MakeKeyWindow(NSMakeRect(100, 300, 300, 200));
    auto* menu = new NSMenu(hostmac::ConstantString("Menu"));
    PopUpActions other;
    NSMenuItem* first = menu->addItemWithTitle(hostmac::ConstantString("One"), sel(&PopUpActions::chose), nullptr);
    NSMenuItem* second = menu->addItemWithTitle(hostmac::ConstantString("Two"), sel(&PopUpActions::chose), nullptr);
    first->setTarget(&other);
    second->setTarget(&actions);
    EXPECT_EQ(second->menu(), menu);
    // The first item's top-left corner at (20, 120) of the content: rows at y 380..396 and 397..413.
    input().Click(150, 405);
    EXPECT_TRUE(menu->popUpMenuPositioningItem(first, NSMakePoint(20, 120), window->contentView()));
    EXPECT_EQ(actions.count, 1);
    EXPECT_EQ(other.count, 0);
    input().Key(kPopUpVkEscape);
    EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(20, 120), window->contentView()));
    menu->release();
}

}  // namespace

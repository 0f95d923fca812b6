// NSApplication's delegate, termination, main menu and modal sessions and sheets: what the
// program's start, quit, menus and prompts rely on.
#include <gtest/gtest.h>

#include "host/mac/NSApplication.h"
#include "host/mac/NSMenu.h"
#include "host/mac/NSPanel.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSTimer.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"

#include <string>
#include <vector>

#include "host/sim/InputStream.h"
#include "tests/host/mac/MacTest.h"

namespace {

// These virtual keys are pressed around a letter to type a Command (and Shift) key equivalent.
constexpr int kAppVkCommand = 0x5B, kAppVkShift = 0x10;

// A delegate that answers terminate with a chosen reply and notes what it was told.
class RecordingDelegate : public NSApplicationDelegate {
public:
    // The reply that applicationShouldTerminate returns; each case of the terminate test sets it.
    NSApplicationTerminateReply reply = NSTerminateNow;
    bool lastWindowQuits = false;
    // Notes each delegate call in order, so the tests can compare the whole sequence.
    std::vector<std::string> heard;
    void applicationDidFinishLaunching(NSObject*) override { heard.push_back("launched"); }
    NSApplicationTerminateReply applicationShouldTerminate(NSObject*) override {
        heard.push_back("should");
        return reply;
    }
    void applicationWillTerminate(NSObject*) override { heard.push_back("will"); }
    // Consulted when the last window closes; `lastWindowQuits` decides whether that ends the
    // process.
    bool applicationShouldTerminateAfterLastWindowClosed(NSObject*) override { return lastWindowQuits; }
};

class MacApplication : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        app = NSApplication::sharedApplication();
        app->setDelegate(&delegate);
        app->finishLaunching();
        // Launching is done here, and its "launched" note is cleared so each test sees only its
        // own calls.
        delegate.heard.clear();
    }
    void TearDown() override {
        // The delegate and menu are detached because the application is shared while the delegate
        // is a fixture member that ends with the test.
        app->setDelegate(nullptr);
        app->setMainMenu(nullptr);
    }
    sim::InputStream& input() { return machine->State<sim::InputStream>(); }
    // A zero limit date runs the loop once over pending work in `mode` and returns.
    void Pass(CFStringRef mode = NSDefaultRunLoopMode) { NSRunLoop::currentRunLoop()->runModeBeforeDate(mode, 0); }
    // A titled window whose content is 200 x 100 at (x, 500): on the display its content spans
    // y 200..299.
    NSWindow* MakeWindow(CGFloat x) {
        NSWindow* window =
            NSWindow::initWithContentRect(NSMakeRect(x, 500, 200, 100), NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, true);
        // Windows survive close() so tests can close them and still release them afterwards.
        window->setReleasedWhenClosed(false);
        return window;
    }
    // Whether a terminate ended the process.
    bool Terminates(const std::function<void()>& call) {
        try {
            call();
        } catch (const hostmac::ProcessExit& exit) {
            EXPECT_EQ(exit.status, 0);
            return true;
        }
        return false;
    }

    RecordingDelegate delegate;
    NSApplication* app = nullptr;
};

TEST_F(MacApplication, TerminateFollowsTheDelegatesReply) {
    struct Case {
        NSApplicationTerminateReply reply;
        // With NSTerminateLater, terminate waits until the perform below replies; with -1, nothing
        // is scheduled.
        int laterAnswer;  // -1: no later reply; 0 NO, 1 YES
        bool ends;
        std::vector<std::string> heard;
    } cases[] = {
        {NSTerminateNow, -1, true, {"should", "will"}},
        {NSTerminateCancel, -1, false, {"should"}},
        {NSTerminateLater, 1, true, {"should", "will"}},
        {NSTerminateLater, 0, false, {"should"}},
    };
    for (const Case& c : cases) {
        delegate.heard.clear();
        delegate.reply = c.reply;
        if (c.laterAnswer >= 0) {
            // The reply comes from a perform: the wait runs the loop in the modal panel mode.
            bool answer = c.laterAnswer == 1;
            // Common modes let the perform run while terminate waits in the modal panel mode. A
            // default-mode perform would never run there.
            performSelectorAfterDelay(nullptr, [this, answer] {
                app->terminate(nullptr);  // a second terminate while waiting is ignored
                app->replyToApplicationShouldTerminate(answer);
            }, 0, {NSRunLoopCommonModes});
        }
        // A YES later reply ends like NSTerminateNow, with "will" heard. A NO ends like Cancel,
        // with only "should" heard.
        EXPECT_EQ(Terminates([&] { app->terminate(nullptr); }), c.ends) << c.reply << " " << c.laterAnswer;
        EXPECT_EQ(delegate.heard, c.heard) << c.reply << " " << c.laterAnswer;
    }
}

TEST_F(MacApplication, ApplicationMainLaunchesWithTheNibAndEndsOnTerminate) {
    NSMenu* menu = new NSMenu(CFSTR("Main"));
    // NSApplicationMain calls this hook where it would load the main nib, so the delegate and menu
    // are in place before launching finishes.
    hostmac::SetMainNib([&](NSApplication* application) {
        application->setDelegate(&delegate);
        application->setMainMenu(menu);
    });
    // Queued before the run starts, so terminate comes from inside NSApplicationMain's loop after
    // launch.
    performSelectorAfterDelay(nullptr, [&] { app->terminate(nullptr); }, 0, {NSRunLoopCommonModes});
    const char* argv[] = {"Setup", nullptr};
    EXPECT_TRUE(Terminates([&] { NSApplicationMain(1, argv); }));
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"launched", "should", "will"}));
    EXPECT_EQ(app->mainMenu(), menu);
    menu->release();
    // The hook is cleared so later tests do not install this menu again.
    hostmac::SetMainNib(nullptr);
}

TEST_F(MacApplication, ClosingTheLastWindowTerminatesOnlyWhenTheDelegateSaysSo) {
    // Both answers are tried on fresh windows. The order matters, because a true answer ends with
    // the process ending.
    for (bool quits : {false, true}) {
        delegate.heard.clear();
        delegate.lastWindowQuits = quits;
        NSWindow* first = MakeWindow(100);
        NSWindow* second = MakeWindow(400);
        first->orderFront();
        second->orderFront();
        first->close();
        // Closing one of two windows never consults the delegate.
        EXPECT_FALSE(Terminates([&] { Pass(); })) << "another window is still open";
        EXPECT_EQ(Terminates([&] { second->close(); Pass(); }), quits);
        first->release();
        second->release();
    }
}

// A responder that takes one action.
class CopyResponder : public NSView {
public:
    CopyResponder() : NSView(NSMakeRect(0, 0, 10, 10)) {}
    void copy(NSObject*) { ++copies; }
    bool acceptsFirstResponder() override { return true; }
    // Only the copy: action is taken here; any other selector is refused so it passes on along the
    // chain.
    bool tryToPerform(SEL action, NSObject* sender) override {
        if (action != sel(&CopyResponder::copy)) return false;
        copy(sender);
        return true;
    }
    int copies = 0;
};

TEST_F(MacApplication, MainMenuItemsByTagAndActionsThroughTheResponderChain) {
    NSMenu* main = new NSMenu(CFSTR("Main"));
    NSMenu* appMenu = new NSMenu(CFSTR("Setup"));
    NSMenu* edit = new NSMenu(CFSTR("Edit"));
    main->addItemWithTitle(CFSTR("Setup"), nullptr, nullptr)->setSubmenu(appMenu);
    main->addItemWithTitle(CFSTR("Edit"), nullptr, nullptr)->setSubmenu(edit);
    appMenu->addItemWithTitle(CFSTR("Hide"), sel(&NSApplication::hide), CFSTR("h"))->setTag(2);
    appMenu->addItem(NSMenuItem::separatorItem());
    // The separator takes index 1, so Quit with tag 5 sits at index 2.
    appMenu->addItemWithTitle(CFSTR("Quit"), sel(&NSApplication::terminateAction), CFSTR("q"))->setTag(5);
    edit->addItemWithTitle(CFSTR("Copy"), sel(&CopyResponder::copy), CFSTR("c"))->setTag(7);
    edit->addItemWithTitle(CFSTR("Characters"), sel(&NSApplication::orderFrontCharacterPalette), CFSTR("T"));
    app->setMainMenu(main);

    EXPECT_EQ(appMenu->supermenu(), main);
    EXPECT_TRUE(appMenu->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(appMenu->indexOfItemWithTag(5), 2);
    EXPECT_EQ(appMenu->itemWithTag(12), nullptr);
    // Finding by tag and changing the title shows through the item at index 2: both reach the same
    // item.
    appMenu->itemWithTag(5)->setTitle(CFSTR("Quit Setup"));
    EXPECT_EQ(hostmac::Utf8(appMenu->itemAtIndex(2)->title()), "Quit Setup");
    EXPECT_TRUE(edit->itemAtIndex(1)->action() == sel(&NSApplication::orderFrontCharacterPalette));

    NSWindow* window = MakeWindow(100);
    auto* field = new CopyResponder;
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    // Making the field first responder puts it at the head of the chain that copy: is sent down.
    ASSERT_TRUE(window->makeFirstResponder(field));
    struct Case {
        int key;
        bool shift;
        int copies, hides, palettes;
        bool ends;
    } cases[] = {
        {'C', false, 1, 0, 0, false},  // to the first responder, which takes copy:
        {'H', false, 1, 1, 0, false},  // the application's own action
        {'T', false, 1, 1, 0, false},  // an upper-case equivalent asks for Shift
        {'T', true, 1, 1, 1, false},
        {'X', false, 1, 1, 1, false},  // no item: nothing
        {'Q', false, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        // Modifiers go down before the key and come up after it, in reverse order.
        input().KeyDown(kAppVkCommand);
        if (c.shift) input().KeyDown(kAppVkShift);
        input().Key(c.key);
        if (c.shift) input().KeyUp(kAppVkShift);
        input().KeyUp(kAppVkCommand);
        EXPECT_EQ(Terminates([&] { hostmac::RouteQueuedInput(); }), c.ends) << char(c.key);
        EXPECT_EQ(field->copies, c.copies) << char(c.key);
        EXPECT_EQ(app->StandardActionCount("hide:"), c.hides) << char(c.key);
        EXPECT_EQ(app->StandardActionCount("orderFrontCharacterPalette:"), c.palettes) << char(c.key);
    }
    // With no first responder, a nil-target copy: finds no taker.
    window->makeFirstResponder(nullptr);
    EXPECT_FALSE(app->sendAction(sel(&CopyResponder::copy), nullptr, nullptr)) << "nobody in the chain takes it";
    field->release();
    window->release();
    for (NSMenu* menu : {main, appMenu, edit}) menu->release();
}

TEST_F(MacApplication, AModalLoopRunsCommonModeWorkAndRefusesOtherWindows) {
    NSWindow* wizard = MakeWindow(100);
    NSWindow* panel = MakeWindow(500);
    wizard->makeKeyAndOrderFront();
    std::string order;
    // Scheduled only for the default mode, so it cannot run while the modal loop runs.
    performSelectorAfterDelay(nullptr, [&] { order += "d"; }, 0);  // default mode only: waits
    performSelectorAfterDelay(nullptr, [&] {
        order += "c";
        EXPECT_EQ(app->modalWindow(), panel);
        EXPECT_TRUE(panel->isKeyWindow());
        // Clicking at (150, 250) lands on the wizard's content (x 100..299, y 200..299), and (550,
        // 250) lands on the panel's (x 500..699).
        input().Click(150, 250);  // on the wizard: refused
        input().Click(550, 250);  // on the panel
    }, 0, {NSRunLoopCommonModes});
    int ticks = 0;
    // Repeats every 0.1 seconds. On the third tick it runs a nested modal session on the panel,
    // then stops the outer one with code 7.
    NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer* timer) {
        if (++ticks < 3) return;
        timer->invalidate();
        // Nested: an inner session ends first and the outer goes on.
        performSelectorAfterDelay(nullptr, [&] { app->stopModal(); }, 0, {NSModalPanelRunLoopMode});
        EXPECT_EQ(app->runModalForWindow(panel), NSRunStoppedResponse);
        app->stopModalWithCode(7);
    });
    // Real time lets the timer's 0.1-second intervals pass while the modal loop waits.
    machine->clock().UseRealTime();
    EXPECT_EQ(app->runModalForWindow(panel), 7);
    EXPECT_EQ(order, "c") << "default-mode performs wait for the modal loop to end";
    EXPECT_EQ(ticks, 3) << "timers fire inside the modal loop";
    EXPECT_EQ(hostmac::RefusedEvents(), 1) << "the press on the wizard";
    EXPECT_EQ(app->modalWindow(), nullptr);
    // Once modal is over, one default-mode pass runs the waiting perform, making the order "cd".
    Pass();
    EXPECT_EQ(order, "cd");
    wizard->release();
    panel->release();
}

TEST_F(MacApplication, ASheetHoldsItsParentsInputUntilItEnds) {
    NSWindow* wizard = MakeWindow(100);
    NSPanel* sheet = NSPanel::initWithContentRect(NSMakeRect(0, 0, 100, 50), NSBorderlessWindowMask, NSBackingStoreBuffered, true);
    // Unlike MakeWindow, no call is needed here: panels already default to surviving close().
    EXPECT_FALSE(sheet->isReleasedWhenClosed()) << "a panel outlives its closing";
    sheet->setFloatingPanel(true);
    EXPECT_TRUE(sheet->isFloatingPanel());
    EXPECT_EQ(sheet->level(), NSFloatingWindowLevel);
    wizard->makeKeyAndOrderFront();
    std::vector<NSInteger> ended;
    app->beginSheet(sheet, wizard, [&](NSWindow* which, NSInteger code) {
        EXPECT_EQ(which, sheet);
        ended.push_back(code);
    });
    EXPECT_EQ(wizard->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), wizard);
    EXPECT_TRUE(sheet->isVisible());
    // The wizard's content is 200 wide from x 100 and the sheet is 100 wide, so centring puts it
    // at 100 + (200 - 100) / 2 = 150.
    EXPECT_EQ(sheet->frame().origin.x, 150) << "centred on the parent";
    // The parent's content top is 500 + 100 = 600, and the sheet's top edge is placed there.
    EXPECT_EQ(NSMaxY(sheet->frame()), 600) << "at the top of the parent's content";
    app->beginSheet(sheet, wizard);  // once only
    // Clicking at (110, 295) hits the parent's content outside the sheet's x range of 150..249.
    input().Click(110, 295);  // the parent's content beside the sheet
    hostmac::RouteQueuedInput();
    EXPECT_EQ(hostmac::RefusedEvents(), 1);
    // The sheet is ordered out before endSheet ends it, which then calls the handler.
    sheet->orderOut();
    app->endSheet(sheet, 3);
    app->endSheet(sheet, 4);  // no longer attached: nothing
    EXPECT_EQ(ended, (std::vector<NSInteger>{3}));
    EXPECT_EQ(wizard->attachedSheet(), nullptr);
    // With the sheet ended, the same click goes through, so the refused count stays at 1.
    input().Click(110, 295);
    hostmac::RouteQueuedInput();
    EXPECT_EQ(hostmac::RefusedEvents(), 1);
    wizard->release();
    sheet->release();
}

}  // namespace

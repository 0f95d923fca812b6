// The application's delegate, its termination, its main menu and its standard actions.
#include "host/mac/NSApplication.h"

#include "host/mac/NSMenu.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSThread.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"

namespace {

// The enumerators index actionCounts_ and match kApplicationActionNames position for position,
// which lets StandardActionCount find a counter by its selector's name. A new action must go into
// both at the same position.
enum ApplicationStandardAction { kActionHide, kActionHideOthers, kActionUnhideAll, kActionAbout, kActionCharacters };
constexpr const char* kApplicationActionNames[] = {"hide:", "hideOtherApplications:", "unhideAllApplications:",
                                                   "orderFrontStandardAboutPanel:", "orderFrontCharacterPalette:"};

}  // namespace

// Removes the observer only when finishLaunching registered it, releases the retained main menu,
// and drops the reference runModalForWindow took on each window whose session is still on the
// stack.
NSApplication::~NSApplication() {
    if (closeObserver_) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (mainMenu_) mainMenu_->release();
    for (ModalSession& session : modal_) session.window->release();
}

void NSApplication::finishLaunching() {
    // closeObserver_ keeps a second finishLaunching from registering twice. After this, every
    // NSWindowWillCloseNotification schedules a check for a remaining titled window.
    if (!closeObserver_) {
        closeObserver_ = this;
        NSNotificationCenter::defaultCenter()->addObserver(
            this, [this](NSNotification*) { LastWindowMayHaveClosed(); }, NSWindowWillCloseNotification, nullptr);
    }
    // The delegate is read again before each call, so a delegate set or cleared by the first
    // callback is the one that gets the second.
    if (delegate_) delegate_->applicationWillFinishLaunching(nullptr);
    if (delegate_) delegate_->applicationDidFinishLaunching(nullptr);
}

void NSApplication::LastWindowMayHaveClosed() {
    // Several windows closing in one turn share one pending check. The flag is cleared when the
    // check runs, so a later close schedules a new one.
    if (lastWindowCheckPending_) return;
    lastWindowCheckPending_ = true;
    // The closing window is still visible while its notification runs: look on the next turn.
    performSelectorAfterDelay(this, [this] {
        lastWindowCheckPending_ = false;
        // Any titled window still listed ends the check without asking the delegate; untitled
        // windows do not count.
        for (NSWindow* window : hostmac::OrderedWindows())
            if (window->styleMask() & NSTitledWindowMask) return;
        if (delegate_ && delegate_->applicationShouldTerminateAfterLastWindowClosed(this)) terminate(this);
    }, 0, {NSRunLoopCommonModes});
}

void NSApplication::terminate(NSObject* sender) {
    if (awaitingReply_) return;  // a terminate waiting for its reply takes no other
    // With no delegate the process ends at once. NSTerminateLater runs a nested loop in the modal
    // panel mode until replyToApplicationShouldTerminate sets replied_.
    NSApplicationTerminateReply reply = delegate_ ? delegate_->applicationShouldTerminate(sender) : NSTerminateNow;
    if (reply == NSTerminateCancel) return;
    if (reply == NSTerminateLater) {
        awaitingReply_ = true;
        replied_ = false;
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        {
            hostmac::ScopedRunLoopMode session(NSModalPanelRunLoopMode);
            while (!replied_) loop->runModeBeforeDate(NSModalPanelRunLoopMode, 1e10);
        }
        awaitingReply_ = false;
        // A reply of false leaves the application running; true falls through to EndProcess.
        if (!replyTerminates_) return;
    }
    EndProcess();
}

void NSApplication::replyToApplicationShouldTerminate(bool shouldTerminate) {
    // A reply made while no NSTerminateLater wait is active is ignored.
    if (!awaitingReply_) return;
    replied_ = true;
    replyTerminates_ = shouldTerminate;
    // Stopping the current turn makes the waiting loop in terminate check replied_ at once.
    CFRunLoopStop(CFRunLoopGetCurrent());
}

void NSApplication::EndProcess() {
    if (delegate_) delegate_->applicationWillTerminate(nullptr);
    // The delegate hears applicationWillTerminate first. The exit then leaves by exception with
    // status 0, so code after the call never runs unless something catches hostmac::ProcessExit.
    throw hostmac::ProcessExit{0};
}

void NSApplication::setMainMenu(NSMenu* menu) {
    // The new menu is retained before the old one is released, so setting the same menu again does
    // not free it in between.
    if (menu) menu->retain();
    if (mainMenu_) mainMenu_->release();
    mainMenu_ = menu;
}

void NSApplication::hide(NSObject*) { ++actionCounts_[kActionHide]; }
void NSApplication::hideOtherApplications(NSObject*) { ++actionCounts_[kActionHideOthers]; }
void NSApplication::unhideAllApplications(NSObject*) { ++actionCounts_[kActionUnhideAll]; }
void NSApplication::orderFrontStandardAboutPanel(NSObject*) { ++actionCounts_[kActionAbout]; }
void NSApplication::orderFrontCharacterPalette(NSObject*) { ++actionCounts_[kActionCharacters]; }

int NSApplication::StandardActionCount(const char* name) const {
    // The bound 5 is the number of entries in kApplicationActionNames. An unknown name counts
    // zero.
    for (int i = 0; i < 5; ++i)
        if (std::string_view(kApplicationActionNames[i]) == name) return actionCounts_[i];
    return 0;
}

bool NSApplication::tryToPerform(SEL action, NSObject* sender) {
    // The application handles terminate and the five standard actions itself. Any other action
    // goes to the delegate, and the answer is false when there is no delegate or it declines.
    for (SEL own : {sel(&NSApplication::terminateAction), sel(&NSApplication::hide), sel(&NSApplication::hideOtherApplications),
                    sel(&NSApplication::unhideAllApplications), sel(&NSApplication::orderFrontStandardAboutPanel),
                    sel(&NSApplication::orderFrontCharacterPalette)}) {
        if (own == action) return NSPerformAction(action, this, sender);
    }
    return delegate_ && delegate_->tryToPerform(action, sender);
}

bool NSApplication::sendAction(SEL action, NSObject* target, NSObject* sender) {
    if (!action) return false;
    if (target) return NSPerformAction(action, target, sender);
    // Without a target, the action walks the key window's responder chain from its first
    // responder. It then tries the key window itself when that is not the first responder, and
    // last the application. With no key window it goes straight to the application.
    if (NSWindow* key = keyWindow()) {
        for (NSResponder* responder = key->firstResponder(); responder; responder = responder->nextResponder())
            if (responder->tryToPerform(action, sender)) return true;
        if (key->firstResponder() != key && key->tryToPerform(action, sender)) return true;
    }
    return tryToPerform(action, sender);
}

namespace {

struct MainNib {
    std::function<void(NSApplication*)> loader;
};

}  // namespace

void hostmac::SetMainNib(std::function<void(NSApplication*)> loader) {
    CurrentMachine().State<MainNib>().loader = std::move(loader);
}

int NSApplicationMain(int argc, const char* argv[]) {
    (void)argc;
    (void)argv;
    NSApplication* application = NSApplication::sharedApplication();
    // A loader set by SetMainNib on the current machine runs before finishLaunching, so whatever
    // it sets on the application is in place for the launch callbacks.
    if (const auto& loader = hostmac::CurrentMachine().State<MainNib>().loader) loader(application);
    application->finishLaunching();
    application->run();
    return 0;
}

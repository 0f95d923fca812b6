#pragma once
// NSApplication: the one application object of a program, on its main thread.
// Kept from the platform: sharedApplication answers the same object each time (one per program,
// here per machine) and makes the calling thread the main thread when no thread is yet; run turns
// the main run loop in the default mode until stop is called (from a call the loop runs), and
// isRunning tells whether it does; the main thread's run loop delivers the performs of other
// threads (NSRunLoop.h) and the machine's input as events (WindowServer.h) from the first use of
// the application on; keyWindow and mainWindow answer the key and main windows, windows the
// visible ones front first; sendEvent hands an event to its window. From the first use of the
// application on the main thread, each pass of that thread's run loop (in run, a modal session or
// any nested run) drains an autorelease pool of its own (CFRunLoop.h), so what the pass autoreleased
// goes with it; other threads get no such pool.
// The delegate and termination (NSApplicationTerminate.cpp): terminate asks the delegate's
// applicationShouldTerminate; "now" calls applicationWillTerminate and ends the process with status
// 0 (the stand-in throws hostmac::ProcessExit, which the program's process entry turns into its end,
// so nothing after the call runs), "cancel" goes on running, "later" runs the run loop in the modal
// panel mode until replyToApplicationShouldTerminate answers (YES ends as "now"); a terminate asked
// while one waits for its reply is ignored; once the last visible titled window has closed, a
// delegate that answers applicationShouldTerminateAfterLastWindowClosed YES gets a terminate on the
// next turn of the run loop. The main menu (setMainMenu) takes the key equivalents the key window
// leaves. sendAction performs an action on its target, or, for a nil target, on the first of the
// key window's first responder chain, the application and its delegate that answers it
// (tryToPerform).
// Modal sessions (NSApplicationModal.cpp): runModalForWindow shows the window, makes it key and
// runs the run loop in the modal panel mode (timers, and performs made for the common modes, go on;
// those made only for the default mode wait) until stopModal, stopModalWithCode or abortModal,
// answering the code; meanwhile presses and keys meant for other windows are refused (counted,
// hostmac::RefusedEvents). beginSheet attaches a window to another as its sheet (one per window; a
// new one ends the former): shown at the top centre of the parent's content, key, and the parent
// refuses input until endSheet, which orders it out, detaches it and calls the end handler with
// the code.
// Not kept: activation, hiding, nextEventMatchingMask, modal sessions by beginModalSession.
#include "host/mac/types.h"

#include "host/mac/NSControl.h"
#include "host/mac/NSRunLoop.h"

#include <functional>
#include <vector>

class NSEvent;
class NSMenu;
class NSWindow;

enum NSApplicationTerminateReply : NSUInteger { NSTerminateCancel = 0, NSTerminateNow = 1, NSTerminateLater = 2 };

enum : NSInteger {
    NSRunStoppedResponse = -1000,
    NSRunAbortedResponse = -1001,
    NSRunContinuesResponse = -1002,
    NSModalResponseStop = -1000,
    NSModalResponseAbort = -1001,
};

// The application delegate's methods the program implements; each has the platform's default.
class NSApplicationDelegate {
public:
    virtual void applicationWillFinishLaunching(NSObject* notification) { (void)notification; }
    virtual void applicationDidFinishLaunching(NSObject* notification) { (void)notification; }
    virtual NSApplicationTerminateReply applicationShouldTerminate(NSObject* sender) {
        (void)sender;
        return NSTerminateNow;
    }
    virtual void applicationWillTerminate(NSObject* notification) { (void)notification; }
    virtual bool applicationShouldTerminateAfterLastWindowClosed(NSObject* sender) {
        (void)sender;
        return false;
    }
    // -[NSResponder tryToPerform:with:] for actions sent to the first responder: YES when taken.
    virtual bool tryToPerform(SEL action, NSObject* sender) {
        (void)action;
        (void)sender;
        return false;
    }

protected:
    ~NSApplicationDelegate() = default;
};


class NSApplication : public NSObject {
public:
    static NSApplication* sharedApplication();
    void run();
    void stop();
    bool isRunning() const { return running_; }
    NSWindow* keyWindow() const;
    NSWindow* mainWindow() const;
    std::vector<NSWindow*> windows() const;
    void sendEvent(NSEvent* event);

    // The delegate (not retained).
    void setDelegate(NSApplicationDelegate* delegate) { delegate_ = delegate; }
    NSApplicationDelegate* delegate() const { return delegate_; }
    // Sends the delegate its launch messages (NSApplicationMain does this before run).
    void finishLaunching();
    // terminate: and the reply to a "later" answer.
    void terminate(NSObject* sender);
    void replyToApplicationShouldTerminate(bool shouldTerminate);

    // The main menu (retained).
    NSMenu* mainMenu() const { return mainMenu_; }
    void setMainMenu(NSMenu* menu);
    // The standard actions the application itself answers.
    void terminateAction(NSObject* sender) { terminate(sender); }
    void hide(NSObject* sender);
    void hideOtherApplications(NSObject* sender);
    void unhideAllApplications(NSObject* sender);
    void orderFrontStandardAboutPanel(NSObject* sender);
    void orderFrontCharacterPalette(NSObject* sender);
    bool tryToPerform(SEL action, NSObject* sender);
    bool sendAction(SEL action, NSObject* target, NSObject* sender);
    // The stand-in's own: how often each standard action ran ("hide:", ...), for tests.
    int StandardActionCount(const char* name) const;

    // Modal sessions and sheets (NSApplicationModal.cpp).
    NSInteger runModalForWindow(NSWindow* window);
    void stopModal();
    void stopModalWithCode(NSInteger code);
    void abortModal();
    NSWindow* modalWindow() const { return modal_.empty() ? nullptr : modal_.back().window; }
    using SheetEndHandler = std::function<void(NSWindow* sheet, NSInteger returnCode)>;
    void beginSheet(NSWindow* sheet, NSWindow* parent, SheetEndHandler didEnd = nullptr);
    void endSheet(NSWindow* sheet, NSInteger returnCode = NSRunStoppedResponse);

private:
    NSApplication() = default;
    ~NSApplication() override;
    friend struct SharedApplication;
    void EndProcess();
    void LastWindowMayHaveClosed();

    struct ModalSession {
        NSWindow* window;  // retained
        bool stopped = false;
        NSInteger code = NSRunStoppedResponse;
    };

    bool running_ = false;
    bool stopRequested_ = false;
    NSApplicationDelegate* delegate_ = nullptr;
    NSMenu* mainMenu_ = nullptr;
    bool awaitingReply_ = false;
    bool replied_ = false;
    bool replyTerminates_ = false;
    bool lastWindowCheckPending_ = false;
    void* closeObserver_ = nullptr;
    std::vector<ModalSession> modal_;
    std::vector<std::pair<NSWindow*, SheetEndHandler>> sheetEnds_;  // the end handlers of attached sheets
    int actionCounts_[5] = {};
};

// The program's Cocoa entry: loads the main nib (the loader set with hostmac::SetMainNib: it gives
// the application its delegate and main menu, as the bundle's nib would), sends the delegate its
// launch messages and runs the application. Returns 0 when the application is stopped; a
// terminate ends the process from inside (hostmac::ProcessExit).
int NSApplicationMain(int argc, const char* argv[]);

namespace hostmac {
// What the main nib makes, per machine: the program's bundle sets it before NSApplicationMain.
void SetMainNib(std::function<void(NSApplication* application)> loader);
// Presses and keys refused because a modal window or a sheet held the input, on this machine.
int RefusedEvents();
// For the window server: whether a window takes input now (no modal window elsewhere, no sheet).
bool AcceptsInput(NSWindow* window);
void NoteRefusedEvent();
}  // namespace hostmac

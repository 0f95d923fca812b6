/*
 * Keeps one NSApplication per machine, runs the main run loop until stop, and manages sheets
 * attached to windows. sharedApplication also hooks performs, input routing and per-pass
 * autorelease pools into the run loop when it is called on the main thread. The window queries go
 * to the window server helpers. beginSheet and endSheet keep the parent and sheet links, the
 * sheet's extra retain and its end handler in step.
 */
#include "host/mac/NSApplication.h"

#include "host/mac/NSEvent.h"
#include "host/mac/NSThread.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"

// The application of one machine, released with it.
struct SharedApplication {
    NSApplication* application = new NSApplication;
    // The machine's state owns the application's first reference and drops it when the state is
    // destroyed.
    ~SharedApplication() { application->release(); }
};

NSApplication* NSApplication::sharedApplication() {
    NSApplication* application = hostmac::CurrentMachine().State<SharedApplication>().application;
    // The hooks are attached only when this is called on the main thread; calls from other threads
    // just return the object.
    if (NSThread::isMainThread()) {
        hostmac::AttachRunLoopPerforms();
        hostmac::AttachInputRouting();
        hostmac::WrapPassesInPool(CFRunLoopGetCurrent());
    }
    return application;
}

void NSApplication::run() {
    if (!NSThread::isMainThread()) hostmac::Crash("NSApplication run off the main thread");
    running_ = true;
    stopRequested_ = false;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    while (!stopRequested_) loop->runModeBeforeDate(NSDefaultRunLoopMode, 1e10);
    running_ = false;
}

void NSApplication::stop() { stopRequested_ = true; }

NSWindow* NSApplication::keyWindow() const { return hostmac::KeyWindow(); }
NSWindow* NSApplication::mainWindow() const { return hostmac::MainWindow(); }
std::vector<NSWindow*> NSApplication::windows() const { return hostmac::OrderedWindows(); }

void NSApplication::sendEvent(NSEvent* event) {
    if (event && event->window()) event->window()->sendEvent(event);
}

void NSApplication::beginSheet(NSWindow* sheet, NSWindow* window, SheetEndHandler didEnd) {
    // A NULL sheet or window, a window as its own sheet, or a sheet already attached to this
    // window does nothing.
    if (!sheet || !window || sheet == window || window->attachedSheet_ == sheet) return;
    if (window->attachedSheet_) endSheet(window->attachedSheet_);
    // A sheet still attached to another parent is ended first, and its handler runs with the
    // default code.
    if (sheet->sheetParent_) endSheet(sheet);
    // This retain lets the parent hold the sheet. endSheet releases it after the handler.
    sheet->retain();
    window->attachedSheet_ = sheet;
    sheet->sheetParent_ = window;
    if (didEnd) sheetEnds_.emplace_back(sheet, std::move(didEnd));
    NSRect parent = window->frame(), own = sheet->frame();
    CGFloat contentTop = parent.origin.y + window->contentRectForFrameRect(parent).size.height;
    // The sheet is centred across the parent and hangs from the top of its content. For example, a
    // 600-wide parent at x 100 and a 400-wide sheet give x 200, and the sheet's top edge meets the
    // content top.
    sheet->setFrameOrigin(NSMakePoint(parent.origin.x + (parent.size.width - own.size.width) / 2, contentTop - own.size.height));
    if (sheet->level() < window->level()) sheet->setLevel(window->level());
    sheet->makeKeyAndOrderFront();
}

void NSApplication::endSheet(NSWindow* sheet, NSInteger returnCode) {
    NSWindow* window = sheet ? sheet->sheetParent_ : nullptr;
    // Sheets that are not attached are ignored, so a second endSheet does nothing.
    if (!window) return;
    window->attachedSheet_ = nullptr;
    sheet->sheetParent_ = nullptr;
    sheet->orderOut();
    SheetEndHandler didEnd;
    for (auto it = sheetEnds_.begin(); it != sheetEnds_.end(); ++it) {
        if (it->first != sheet) continue;
        // The handler is moved out and erased before it is called, so it may begin another sheet
        // without disturbing this list.
        didEnd = std::move(it->second);
        sheetEnds_.erase(it);
        break;
    }
    if (didEnd) didEnd(sheet, returnCode);
    // The release comes after the handler, so the sheet stays alive while the handler runs.
    sheet->release();
}

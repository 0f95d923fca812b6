#pragma once
// NSWindow: a top-level window on the machine's screen, with a content view, a title bar of the
// stand-in's own, and the pixels of its last drawing.
// Kept from the platform: the style bits (titled 1, closable 2, miniaturizable 4, resizable 8); a
// titled window's frame is its content rectangle plus a 22-point title bar above it, which shows
// the title and the buttons the style asks for (close, minimize, zoom from the left); frames are in
// screen coordinates (y-up) and a window's base coordinates start at its frame's bottom-left
// corner; the content view fills the content rectangle and follows its size; a window is shown
// by orderFront and makeKeyAndOrderFront (in front of the windows of its level and below, behind
// higher levels), hidden by orderOut; one window is key (it gets the keys) and main; a window can
// become key when it is titled; when the key window goes, the front-most window that can become
// key takes its place; the first responder starts as the window itself, makeFirstResponder asks
// the old responder to resign (a refusal keeps it and answers NO) and the new one to accept and
// become (a refusal leaves the window first responder and answers NO; nil makes the window first
// responder; a responder that hands the focus on while becoming, as a text field to its field
// editor, leaves the one it chose); a view that leaves the window stops being its first responder; a click makes a view
// that accepts first responder the first responder before its mouseDown; Return and Enter
// (U+0003) that reach the window's keyDown click the default button (the enabled button whose key
// equivalent is Return) and go no further; Tab and Shift+Tab that nothing takes move along the
// key-view loop, which recalculateKeyViewLoop builds from the
// position of the views (top to bottom, then left to right); performClose asks the delegate's
// windowShouldClose and closes only on YES (a window without a close button does nothing);
// close posts NSWindowWillCloseNotification, hides the window and releases it when
// isReleasedWhenClosed (the default, like the platform's; the framework turns it off); frame
// changes post NSWindowDidMoveNotification and NSWindowDidResizeNotification; key changes post
// NSWindowDidBecomeKeyNotification and NSWindowDidResignKeyNotification; sendEvent delivers mouse
// events to the view under the pointer (drags and the release to the view that took the press),
// wheel events likewise, key-downs to performKeyEquivalent and then the first responder, and tracking-rectangle crossings to their
// owners; cursor rectangles set the cursor while the pointer is inside them.
// The stand-in's own: every window keeps the surface its views last drew (hostmac::WindowSurface
// in WindowServer.h); the views of a window draw into it through the current NSGraphicsContext.
// Sheets as NSApplication's beginSheet and endSheet keep them: attachedSheet answers the sheet
// shown on the window (retained while attached), sheetParent the window a sheet is attached to;
// a window under a visible sheet takes no input (WindowServer.h).
// Not kept: sheet animation, child windows, miniaturizing and zooming (the buttons are drawn only), live
// resizing by dragging, the window's shadow, backing scale factors, window numbers.
// Failure switch: "NSWindow" makes initWithContentRect answer nil.
#include "host/mac/types.h"

#include <memory>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSGeometry.h"
#include "host/mac/NSResponder.h"

class NSView;
class NSCursor;
class NSColor;
class NSGraphicsContext;
namespace raster {
class Surface;
}

enum : NSUInteger {
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1u << 0,
    NSClosableWindowMask = 1u << 1,
    NSMiniaturizableWindowMask = 1u << 2,
    NSResizableWindowMask = 1u << 3,
};

enum NSBackingStoreType : NSUInteger { NSBackingStoreRetained = 0, NSBackingStoreNonretained = 1, NSBackingStoreBuffered = 2 };

enum : NSInteger {
    NSNormalWindowLevel = 0,
    NSFloatingWindowLevel = 3,
    NSModalPanelWindowLevel = 8,
    NSStatusWindowLevel = 25,
};

extern const CFStringRef NSWindowDidMoveNotification;
extern const CFStringRef NSWindowDidResizeNotification;
extern const CFStringRef NSWindowWillCloseNotification;
extern const CFStringRef NSWindowDidBecomeKeyNotification;
extern const CFStringRef NSWindowDidResignKeyNotification;
extern const CFStringRef NSWindowDidBecomeMainNotification;
extern const CFStringRef NSWindowDidResignMainNotification;

// The window delegate's optional method the framework uses.
class NSWindowDelegate {
public:
    virtual bool windowShouldClose(NSWindow* sender) {
        (void)sender;
        return true;
    }

protected:
    ~NSWindowDelegate() = default;
};

class NSWindow : public NSResponder {
public:
    // The title bar's height of a titled window.
    static constexpr CGFloat kTitleBarHeight = 22;

    // [[NSWindow alloc] initWithContentRect:styleMask:backing:defer:]: one reference, the
    // caller's; nil when the switch is armed. Subclasses are made with new.
    static NSWindow* initWithContentRect(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);
    NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);

    static NSRect frameRectForContentRect(NSRect contentRect, NSUInteger styleMask);
    static NSRect contentRectForFrameRect(NSRect frameRect, NSUInteger styleMask);
    NSRect contentRectForFrameRect(NSRect frameRect) const { return contentRectForFrameRect(frameRect, style_); }
    NSUInteger styleMask() const { return style_; }

    NSRect frame() const { return frame_; }
    void setFrame(NSRect frame, bool display);
    void setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}, false); }
    // Keeps the top-left corner where it is.
    void setContentSize(NSSize size);

    NSView* contentView() const { return contentView_; }
    // Retains the new view and releases the former one.
    void setContentView(NSView* view);
    CFStringRef title() const { return title_; }
    void setTitle(CFStringRef title);
    // What the content view's drawing starts from (retained; nil: windowBackgroundColor); the
    // content is drawn again.
    void setBackgroundColor(NSColor* colour);
    NSColor* backgroundColor() const;

    bool isVisible() const { return visible_; }
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    void makeMainWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return (style_ & NSTitledWindowMask) != 0; }
    virtual bool canBecomeMainWindow() const { return visible_ && (style_ & NSTitledWindowMask) != 0; }
    NSInteger level() const { return level_; }
    void setLevel(NSInteger level);

    NSResponder* firstResponder() const { return firstResponder_; }
    bool makeFirstResponder(NSResponder* responder);
    // The sheet NSApplication's beginSheet attached to the window, or nil.
    NSWindow* attachedSheet() const { return attachedSheet_; }
    NSWindow* sheetParent() const { return sheetParent_; }
    bool isSheet() const { return sheetParent_ != nullptr; }
    void recalculateKeyViewLoop();
    void selectNextKeyView();
    void selectPreviousKeyView();

    void setDelegate(NSWindowDelegate* delegate) { delegate_ = delegate; }
    NSWindowDelegate* delegate() const { return delegate_; }
    void performClose();
    void close();

    void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }

    // Draws the whole window now; displayIfNeeded draws what its views marked.
    void display();
    void displayIfNeeded();
    void setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMoved_ = accepts; }
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    // Points between the window's base coordinates and the screen's.
    NSPoint convertBaseToScreen(NSPoint point) const { return NSMakePoint(point.x + frame_.origin.x, point.y + frame_.origin.y); }
    NSPoint convertScreenToBase(NSPoint point) const { return NSMakePoint(point.x - frame_.origin.x, point.y - frame_.origin.y); }
    NSPoint mouseLocationOutsideOfEventStream() const;

    virtual void sendEvent(NSEvent* event);
    void keyDown(NSEvent* event) override;
    // Offers a key-down to the content view's tree (sendEvent does this before the first responder
    // gets the key).
    bool performKeyEquivalent(NSEvent* event) override;
    // The window's one field editor (NSText.h), made on the first call with `create`; the text
    // controls edit through it. Owned by the window.
    class NSText* fieldEditor(bool create, NSObject* client);

    // Cursor rectangles: every view's resetCursorRects runs again at the next pointer move.
    void invalidateCursorRectsForView(NSView* view);
    void resetCursorRects();

    // The stand-in's own, for NSView and the window server.
    void ViewLeaving(NSView* view);
    NSTrackingRectTag AddTrackingRect(NSView* view, NSRect rect, NSResponder* owner, void* userData, bool assumeInside);
    void RemoveTrackingRect(NSTrackingRectTag tag);
    void AddCursorRect(NSView* view, NSRect rect, NSCursor* cursor);
    void DiscardCursorRects(NSView* view);
    // The views drew: the window's pixels changed.
    void NoteDrawn();
    uint64_t DrawCount() const { return drawCount_; }
    // Sends entered and exited events for the pointer at a point of base coordinates (outside: the
    // pointer left the window), and sets the cursor of the cursor rectangle under it.
    void PointerAt(NSPoint base, bool inside, CFTimeInterval timestamp);
    std::shared_ptr<raster::Surface> Surface() const { return surface_; }
    NSGraphicsContext* GraphicsContext();
    // Whether the pointer at a point of base coordinates is on the title bar's close button.
    bool CloseButtonHit(NSPoint base) const;

protected:
    ~NSWindow() override;

private:
    struct TrackingRect {
        NSTrackingRectTag tag;
        NSView* view;
        NSRect rect;  // in the view's coordinates
        NSResponder* owner;
        void* userData;
        bool inside;
    };
    struct CursorRect {
        NSView* view;
        NSRect rect;
        NSCursor* cursor;
    };

    void MakeSurface();
    void DrawTitleBar();
    void ResetCursorRectsOf(NSView* view);

    NSRect frame_;
    NSUInteger style_;
    NSView* contentView_ = nullptr;  // retained
    CFStringRef title_ = nullptr;    // retained
    NSColor* background_ = nullptr;  // retained
    bool visible_ = false;
    NSWindow* attachedSheet_ = nullptr;  // retained
    NSWindow* sheetParent_ = nullptr;    // the window this sheet is attached to
    friend class NSApplication;
    NSInteger level_ = NSNormalWindowLevel;
    NSResponder* firstResponder_;    // not retained, as on the platform
    NSView* keyLoopFirst_ = nullptr;
    NSWindowDelegate* delegate_ = nullptr;
    bool releasedWhenClosed_ = true;
    bool acceptsMouseMoved_ = false;
    std::shared_ptr<raster::Surface> surface_;
    NSGraphicsContext* context_ = nullptr;  // retained, over surface_
    std::vector<TrackingRect> tracking_;
    std::vector<CursorRect> cursorRects_;
    bool cursorRectsValid_ = false;
    NSView* mouseDownView_ = nullptr;  // retained while a button is down
    NSEventType mouseDownType_ = NSLeftMouseDown;
    uint64_t drawCount_ = 0;
    class NSText* fieldEditor_ = nullptr;  // retained
};

#pragma once
// NSView: a rectangle of a window that draws itself, in a tree of subviews.
// Kept from the platform: a view's frame is its rectangle in its superview's coordinates and its
// bounds its own rectangle (origin 0, 0); coordinates are y-up unless isFlipped answers YES (then y
// grows downwards from the top edge); a view's subviews are retained and kept in order (the last
// one in front); adding a view to another takes it out of its former superview; hidden views (and
// what is inside them) are not drawn and not hit; setNeedsDisplay: marks the view (or a part) for
// drawing, and drawRect: runs on the thread's next run-loop turn (in the common modes), for the
// marked part of each visible view, a superview before the subviews it covers; displayIfNeeded
// draws at once; visibleRect is the part of the bounds no ancestor clips away; convertPoint: and
// convertRect: go between any two views of a tree (nil: the top view's superview coordinates, the
// window's once there are windows), with flipped views on either side; with
// postsFrameChangedNotifications a changed frame posts NSViewFrameDidChangeNotification; hitTest
// answers the deepest visible view under a point of the superview's coordinates.
// The key-view loop links views with nextKeyView and previousKeyView; a tool tip is kept with the
// view. A view in a window draws into the window's surface: drawRect runs with the window's
// graphics context current, its CTM in the view's coordinates and its clip the part drawn; the
// window's content view has the window's background beneath it. Tracking rectangles (kept by the
// window, in the view's coordinates) send mouseEntered and mouseExited to their owner as the
// pointer crosses them; cursor rectangles are asked for with resetCursorRects when the window
// needs them. NSSetFocusRingStyle(NSFocusRingOnly) makes the next fill of the graphics state draw
// a focus ring around the filled shape instead (keyboardFocusIndicatorColor, three points wide).
// Autoresizing: when a view's size changes and it autoresizes its subviews (the default), each
// subview's flexible parts (its margins and size along each axis, by its mask) take the change
// in proportion to their sizes (in equal shares when those are all 0); a mask of 0 keeps the frame.
// Not kept: bounds origins and scaling, showing tool tips, lockFocus.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSGeometry.h"
#include "host/mac/NSResponder.h"

class NSWindow;
class NSCursor;

enum : NSUInteger {
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

enum NSFocusRingType : NSUInteger { NSFocusRingTypeDefault = 0, NSFocusRingTypeNone = 1, NSFocusRingTypeExterior = 2 };

extern const CFStringRef NSViewFrameDidChangeNotification;

class NSView;

// The views marked for drawing since the last drawing turn of one machine, in the order they were
// marked (retained, so that a view released meanwhile stays whole until the turn), and whether the
// turn is scheduled. Membership is a flag on the view, since a page marks every view it lays out.
class NSViewDisplayQueue {
public:
    NSViewDisplayQueue() = default;
    NSViewDisplayQueue(const NSViewDisplayQueue&) = delete;
    NSViewDisplayQueue& operator=(const NSViewDisplayQueue&) = delete;
    ~NSViewDisplayQueue();
    // Queues `view` (retaining it) unless it is queued already.
    void Add(NSView* view);
    // The queued views, still retained and no longer marked as queued; the queue is left empty and
    // unscheduled.
    std::vector<NSView*> Take();
    bool scheduled = false;

private:
    std::vector<NSView*> views_;
};

class NSView : public NSResponder {
public:
    // [[NSView alloc] initWithFrame:]: one reference, the caller's. Subclasses are made with new.
    explicit NSView(NSRect frame);

    NSRect frame() const { return frame_; }
    NSRect bounds() const { return NSMakeRect(0, 0, frame_.size.width, frame_.size.height); }
    void setFrame(NSRect frame);
    void setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}); }
    void setFrameSize(NSSize size) { setFrame(NSRect{frame_.origin, size}); }
    virtual bool isFlipped() const { return false; }
    // Called after the frame's size changed: autoresizes the subviews (subclasses that lay out
    // their subviews themselves override it).
    virtual void resizeSubviewsWithOldSize(NSSize oldSize);
    virtual void resizeWithOldSuperviewSize(NSSize oldSize);
    NSUInteger autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(NSUInteger mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;

    NSView* superview() const { return superview_; }
    const std::vector<NSView*>& subviews() const { return subviews_; }
    void addSubview(NSView* view);
    void removeFromSuperview();
    bool isDescendantOf(const NSView* view) const;

    void setNeedsDisplay(bool needed);
    void setNeedsDisplayInRect(NSRect rect);
    bool needsDisplay() const { return !dirty_.empty(); }
    void displayIfNeeded();
    virtual void drawRect(NSRect dirtyRect) { (void)dirtyRect; }

    NSRect visibleRect() const;
    NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
    NSPoint convertPointToView(NSPoint point, const NSView* view) const;
    NSRect convertRectFromView(NSRect rect, const NSView* view) const;
    NSRect convertRectToView(NSRect rect, const NSView* view) const;
    NSView* hitTest(NSPoint point);

    // The key-view loop: links are not retained; a view that goes takes itself out of the links to
    // and from it. setNextKeyView makes this view the next one's previous key view.
    void setNextKeyView(NSView* next);
    NSView* nextKeyView() const { return nextKey_; }
    NSView* previousKeyView() const { return previousKey_; }
    // The first view along the loop (this one excluded, unless the loop comes back to it) that can
    // become the key view: it accepts first responder and nothing hides it.
    NSView* nextValidKeyView() const;
    NSView* previousValidKeyView() const;
    virtual bool canBecomeKeyView() { return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor(); }

    // The tool tip shown over the view (retained; nil for none).
    void setToolTip(CFStringRef toolTip);
    CFStringRef toolTip() const { return toolTip_; }

    // The window of the view's tree (nil outside one).
    NSWindow* window() const;
    virtual bool isOpaque() const { return false; }

    // Tracking rectangles in the view's coordinates; the owner is not retained.
    NSTrackingRectTag addTrackingRect(NSRect rect, NSResponder* owner, void* userData, bool assumeInside);
    void removeTrackingRect(NSTrackingRectTag tag);
    // Cursor rectangles: a view adds them in resetCursorRects (the cursor is retained by the window).
    virtual void resetCursorRects() {}
    void addCursorRect(NSRect rect, NSCursor* cursor);
    void discardCursorRects();

    // Scrolls the nearest enclosing clip view (NSScrollView.h) as little as shows the rectangle
    // (this view's coordinates; a rectangle larger than the visible part shows its origin's
    // corner); YES when it scrolled.
    bool scrollRectToVisible(NSRect rect);
    // Marks the rectangle and the focus ring around it (which reaches outside the view, and outside
    // each enclosing view that does not hold it whole) for drawing.
    void setKeyboardFocusRingNeedsDisplayInRect(NSRect rect);

    // Offered to the subviews, front first, until one takes it; hidden views are not asked.
    bool performKeyEquivalent(NSEvent* event) override;

    NSFocusRingType focusRingType() const { return focusRingType_; }
    void setFocusRingType(NSFocusRingType type) { focusRingType_ = type; }

    void setPostsFrameChangedNotifications(bool posts) { postsFrameChanged_ = posts; }
    bool postsFrameChangedNotifications() const { return postsFrameChanged_; }

protected:
    ~NSView() override;

private:
    // A point of this view in its superview's coordinates (the top's: its frame's system), and back.
    NSPoint ToSuperview(NSPoint point) const;
    NSPoint FromSuperview(NSPoint point) const;
    NSPoint ToTop(NSPoint point) const;
    NSPoint FromTop(NSPoint point) const;
    const NSView* Top() const;
    friend class NSWindow;
    friend class NSViewDisplayQueue;
    void SetWindow(NSWindow* window) { window_ = window; }
    // The window's graphics context set up for this view's drawing of `rect` (nothing outside a
    // window); Leave undoes it.
    bool EnterDrawing(NSRect rect);
    void LeaveDrawing();
    // Draws what is marked in this view and beneath it, plus `covered` (this view's coordinates),
    // which a superview's drawing painted over: each marked area in turn, from this view down.
    void DisplayMarked(NSRect covered);
    void DisplayArea(NSRect area);
    // Marks a rectangle of this view's coordinates that may reach beyond its bounds (a focus ring)
    // in the nearest view that holds it whole (or the top view).
    void MarkReaching(NSRect rect);

    NSRect frame_;
    // The marked areas, apart from each other (areas that overlap are one): marks far apart are
    // drawn apart, not as the one rectangle around them all.
    std::vector<NSRect> dirty_;
    bool displayQueued_ = false;  // in its machine's NSViewDisplayQueue
    bool hidden_ = false;
    bool postsFrameChanged_ = false;
    NSView* superview_ = nullptr;     // not retained: it retains this view
    std::vector<NSView*> subviews_;   // retained
    NSView* nextKey_ = nullptr;
    NSView* previousKey_ = nullptr;
    std::vector<NSView*> keyReferrers_;  // views whose next key view this is
    CFStringRef toolTip_ = nullptr;
    NSWindow* window_ = nullptr;  // only the content view's: the window retains it
    NSFocusRingType focusRingType_ = NSFocusRingTypeDefault;
    NSUInteger autoresizingMask_ = 0;
    bool autoresizesSubviews_ = true;
    std::vector<class NSGraphicsContext*> savedContexts_;  // retained, while drawing nests
};

enum NSFocusRingPlacement : NSUInteger { NSFocusRingOnly = 0, NSFocusRingBelow = 1, NSFocusRingAbove = 2 };
void NSSetFocusRingStyle(NSFocusRingPlacement placement);

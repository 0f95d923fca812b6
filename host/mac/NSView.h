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
// view.
// Not kept yet: windows (the top-most view of a tree stands for its window's content view, and
// a tree is drawn without a graphics context), bounds origins and scaling, autoresizing,
// tracking and cursor rectangles, showing tool tips, focus rings.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSGeometry.h"
#include "host/mac/NSResponder.h"

extern const CFStringRef NSViewFrameDidChangeNotification;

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
    bool needsDisplay() const { return !NSIsEmptyRect(dirty_); }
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
    // Draws what is marked in this view and beneath it, plus `covered` (this view's coordinates),
    // which a superview's drawing painted over.
    void DisplayMarked(NSRect covered);

    NSRect frame_;
    NSRect dirty_{};
    bool hidden_ = false;
    bool postsFrameChanged_ = false;
    NSView* superview_ = nullptr;     // not retained: it retains this view
    std::vector<NSView*> subviews_;   // retained
    NSView* nextKey_ = nullptr;
    NSView* previousKey_ = nullptr;
    std::vector<NSView*> keyReferrers_;  // views whose next key view this is
    CFStringRef toolTip_ = nullptr;
};

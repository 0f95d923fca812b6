#pragma once
// The helper every framework view carries: the background fill, the one-pixel border, rounded
// corners, the mouse-over cursor and the focus ring, whatever AppKit class the view derives from.
// The outline is the view's bounds inset by 1.5 (so a one-pixel border falls on pixel centres
// inside the view), with corners of radius min(5, half the shorter inset side) when rounded; it is
// kept until the view's frame or the rounding changes.
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"

// While true, every helper also frames its view in red (the application's test menu turns it on).
extern bool SUIDrawPanelOutlines;

class SUIViewHelper : public NSObject {
public:
    // A new helper for the view (autoreleased; the view retains it).
    static SUIViewHelper* helperForView(NSView* view);
    // [[SUIViewHelper alloc] initWithView:]: one reference, the caller's.
    explicit SUIViewHelper(NSView* view);

    void setMouseOverCursor(NSCursor* cursor) { cursor_ = cursor; }
    // The cursor set, or the system's current one.
    NSCursor* mouseOverCursor() const;
    void setBackgroundColor(const NSColor* colour) { background_ = const_cast<NSColor*>(colour); }
    const NSColor* backgroundColor() const { return background_.get(); }
    void setBorderColor(const NSColor* colour) { border_ = const_cast<NSColor*>(colour); }
    const NSColor* borderColor() const { return border_.get(); }
    void setRoundedCorners(bool rounded);
    bool roundedCorners() const { return rounded_; }
    void setInterceptFocusOfView(NSView* view) { focusView_ = view; }
    // The focus came to or left the view: its ring, which lies outside the view, is drawn (or
    // drawn away) with it at the next drawing turn. The focusable views call it as they become
    // and resign first responder.
    void focusChanged();
    void resetBorderPath() { path_.Reset(); }
    // The outline, made on first use after a drop; nil for a view without area.
    NSBezierPath* borderPath();
    bool isOpaque() const;
    void resetCursorRects();
    void drawRect(NSRect rect);

protected:
    ~SUIViewHelper() override;

private:
    NSView* view_;       // not retained: it owns the helper
    NSView* focusView_;  // not retained
    SUIRef<NSCursor> cursor_;
    SUIRef<NSColor> background_;
    SUIRef<NSColor> border_;
    bool rounded_ = false;
    SUIRef<NSBezierPath> path_;
};

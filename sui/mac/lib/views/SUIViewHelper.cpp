/*
 * Draws a framework view's background, border, debug outline and focus ring through a helper that
 * the view owns. The outline path is built lazily in borderPath and cached. A frame-change
 * observer registered at construction drops the cache, and so does a change of rounding, so the
 * next drawing rebuilds it at the new size. Cursor rectangles come from the helper's cursor, if
 * one is set.
 */
#include "sui/mac/lib/views/SUIViewHelper.h"

#include <algorithm>

#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSWindow.h"

bool SUIDrawPanelOutlines = false;

SUIViewHelper* SUIViewHelper::helperForView(NSView* view) {
    // The new helper's creation reference is balanced by autorelease.
    return static_cast<SUIViewHelper*>((new SUIViewHelper(view))->autorelease());
}

SUIViewHelper::SUIViewHelper(NSView* view) : view_(view), focusView_(view) {
    // Frame notifications must be on for the observer below to fire.
    view->setPostsFrameChangedNotifications(true);
    NSNotificationCenter::defaultCenter()->addObserver(this, [this](NSNotification*) { resetBorderPath(); },
                                                       NSViewFrameDidChangeNotification, view);
}

// Unregisters so that no notification reaches a destroyed helper.
SUIViewHelper::~SUIViewHelper() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

NSCursor* SUIViewHelper::mouseOverCursor() const { return cursor_ ? cursor_.get() : NSCursor::currentCursor(); }

void SUIViewHelper::setRoundedCorners(bool rounded) {
    // An unchanged setting keeps the cached path.
    if (rounded == rounded_) return;
    rounded_ = rounded;
    resetBorderPath();
}

NSBezierPath* SUIViewHelper::borderPath() {
    if (path_) return path_.get();
    NSRect bounds = view_->bounds();
    // A view without area gets no path, so drawRect draws neither fill nor border.
    if (NSIsEmptyRect(bounds)) return nullptr;
    NSRect r = NSInsetRect(bounds, 1.5, 1.5);
    NSBezierPath* path = nullptr;
    if (!rounded_) {
        path = NSBezierPath::bezierPathWithRect(r);
    } else {
        // Example: bounds 40 by 20 give an inset rectangle of 37 by 17 and a radius of min(5, 8.5)
        // = 5; bounds 10 by 6 give 7 by 3 and a radius of 1.5.
        CGFloat radius = std::min<CGFloat>(5, std::min(NSWidth(r), NSHeight(r)) / 2);
        path = NSBezierPath::bezierPath();
        // The path starts mid-edge, so each arc-from-point call rounds exactly one corner on its
        // way to the next edge.
        path->moveToPoint(NSMakePoint(NSMinX(r) + NSWidth(r) / 2, NSMaxY(r)));
        path->appendBezierPathWithArcFromPoint(NSMakePoint(NSMinX(r), NSMaxY(r)), NSMakePoint(NSMinX(r), NSMinY(r)), radius);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(NSMinX(r), NSMinY(r)), NSMakePoint(NSMaxX(r), NSMinY(r)), radius);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(NSMaxX(r), NSMinY(r)), NSMakePoint(NSMaxX(r), NSMaxY(r)), radius);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(NSMaxX(r), NSMaxY(r)), NSMakePoint(NSMinX(r), NSMaxY(r)), radius);
        path->closePath();
    }
    path_ = path;
    return path;
}

bool SUIViewHelper::isOpaque() const {
    // The background fills the outline, which lies a pixel and a half inside the bounds: the edges
    // show what is behind the view, so that must be drawn first, or each drawing of the view
    // blends its edges over the last.
    return false;
}

void SUIViewHelper::resetCursorRects() {
    // Without a set cursor no rectangle is added, and the system cursor stays.
    if (!cursor_) return;
    view_->addCursorRect(view_->visibleRect(), cursor_.get());
}

void SUIViewHelper::focusChanged() {
    view_->setNeedsDisplay(true);
    view_->setKeyboardFocusRingNeedsDisplayInRect(view_->bounds());
}

void SUIViewHelper::drawRect(NSRect) {
    // Fill before stroke, so the border stays on top of the background.
    if (NSBezierPath* path = borderPath()) {
        if (background_) {
            background_->setFill();
            path->fill();
        }
        if (border_) {
            border_->setStroke();
            path->setLineWidth(1);
            path->stroke();
        }
    }
    if (SUIDrawPanelOutlines) {
        NSColor::redColor()->set();
        NSFrameRect(view_->bounds());
    }
    NSWindow* window = view_->window();
    // The ring is drawn only while the view in focusView_ is first responder; a helper whose focus
    // view was set to null never draws one.
    if (window && focusView_ && window->firstResponder() == focusView_) {
        NSGraphicsContext::saveGraphicsState();
        // The focus-ring-only style makes the fill below produce just the ring, not a filled
        // rectangle.
        NSSetFocusRingStyle(NSFocusRingOnly);
        NSBezierPath::bezierPathWithRect(view_->frame())->fill();
        NSGraphicsContext::restoreGraphicsState();
    }
}

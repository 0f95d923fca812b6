/*
 * Scrolls by moving the document view's frame inside the clip view. The clip view clamps every
 * move, the scroll view lays out the clip view and scrollers in tile, and reflectScrolledClipView
 * sets each scroller's value and knob. Wheel events, scrollRectToVisible and setDocumentView go
 * through scrollToPoint, then Constrained, then setFrameOrigin, then reflectScrolledClipView. When
 * the document's frame changes elsewhere, the frame-changed notification runs DocumentMoved, which
 * either re-clamps or re-tiles. The clip view keeps a back-pointer to its scroll view, which the
 * scroll view clears when it is destroyed.
 */
#include "host/mac/NSScrollView.h"

#include <algorithm>

#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/world.h"

namespace {

constexpr CGFloat kScrollLine = 10;  // points per wheel notch

}  // namespace

void NSScroller::setDoubleValue(double value) {
    // Values outside 0 to 1 are clamped, and an unchanged value skips the redraw.
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    setNeedsDisplay(true);
}

void NSScroller::setKnobProportion(CGFloat proportion) {
    proportion = std::clamp(proportion, 0.0, 1.0);
    if (proportion == proportion_) return;
    proportion_ = proportion;
    setNeedsDisplay(true);
}

// The knob is at least 16 points long and starts at value times the spare track. Example: a
// vertical track 200 high with proportion 0.25 gets a 50-point knob; at value 0.5 the knob starts
// 75 from the top, so it sits at y = 75, inset 2 points at the sides.
void NSScroller::drawRect(NSRect) {
    NSRect track = bounds();
    NSColor::scrollBarColor()->set();
    NSRectFill(track);
    if (proportion_ >= 1) return;  // nothing to scroll: no knob
    bool vertical = isVertical();
    CGFloat length = vertical ? NSHeight(track) : NSWidth(track);
    CGFloat knob = std::max<CGFloat>(16, length * proportion_);
    CGFloat start = (length - knob) * value_;
    // The value runs from the top; the view's y-up coordinates from the bottom.
    NSRect rect = vertical ? NSMakeRect(2, NSHeight(track) - start - knob, NSWidth(track) - 4, knob)
                           : NSMakeRect(start, 2, knob, NSHeight(track) - 4);
    NSColor::knobColor()->set();
    NSBezierPath::bezierPathWithRoundedRect(rect, 5, 5)->fill();
}

// The observer is removed only when a document exists, since setDocumentView is what registers it.
// The retained background colour is released.
NSClipView::~NSClipView() {
    if (document_) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (background_) background_->release();
}

// Setting the same view again returns early, so the observer is never registered twice. The new
// document becomes a subview, posts frame changes so DocumentMoved runs on each one, and starts
// scrolled to its origin.
void NSClipView::setDocumentView(NSView* view) {
    if (view == document_) return;
    if (document_) {
        NSNotificationCenter::defaultCenter()->removeObserver(this);
        document_->removeFromSuperview();
    }
    document_ = view;
    if (view) {
        addSubview(view);
        view->setPostsFrameChangedNotifications(true);
        NSNotificationCenter::defaultCenter()->addObserver(this, [this](NSNotification*) { DocumentMoved(); },
                                                           NSViewFrameDidChangeNotification, view);
        scrollToPoint(NSMakePoint(0, 0));
    }
    // The scroll view re-tiles even for a nil view, so its scrollers and knobs follow the loss of
    // the document.
    if (scrollView_) scrollView_->tile();
}

// The clip view's size is placed at the negated document origin, then intersected with the
// document's bounds, so a document smaller than the clip view yields its own extent. Example: a
// document origin of (0, -300) and a 200x100 clip view give (0, 300, 200, 100).
NSRect NSClipView::documentVisibleRect() const {
    if (!document_) return NSRect{};
    NSPoint origin = document_->frame().origin;
    NSRect visible = NSMakeRect(0.0 - origin.x, 0.0 - origin.y, NSWidth(frame()), NSHeight(frame()));  // no negative zero
    return NSIntersectionRect(visible, document_->bounds());
}

// Each axis is clamped to the range 0 to document size minus clip size, and the max with 0 keeps
// that range from going negative. Example: a document 500 high in a clip view 100 high allows y
// from 0 to 400. document_ must be non-nil here.
NSPoint NSClipView::Constrained(NSPoint point) const {
    NSSize document = document_->frame().size;
    CGFloat maxX = std::max<CGFloat>(0, document.width - NSWidth(frame()));
    CGFloat maxY = std::max<CGFloat>(0, document.height - NSHeight(frame()));
    return NSMakePoint(std::clamp(point.x, 0.0, maxX), std::clamp(point.y, 0.0, maxY));
}

void NSClipView::scrollToPoint(NSPoint point) {
    if (!document_) return;
    // The clip view and its document turn the same way, so the document's frame origin is the
    // visible part's origin negated.
    point = Constrained(point);
    document_->setFrameOrigin(NSMakePoint(-point.x, -point.y));
    setNeedsDisplay(true);
    // Lets the scroll view update its scrollers to the new position.
    if (scrollView_) scrollView_->reflectScrolledClipView(this);
}

// If a move or resize of the document left the origin out of range, this scrolls to the clamped
// point, which also updates the scrollers. Otherwise it re-tiles, because a size change can show
// or hide autohidden scrollers.
void NSClipView::DocumentMoved() {
    NSPoint origin = document_->frame().origin;
    NSPoint wanted = Constrained(NSMakePoint(-origin.x, -origin.y));
    if (wanted.x != -origin.x || wanted.y != -origin.y) {
        scrollToPoint(wanted);
        return;
    }
    if (scrollView_) scrollView_->tile();
}

// A new clip size changes the allowed scroll range.
void NSClipView::resizeSubviewsWithOldSize(NSSize) {
    if (document_) DocumentMoved();
}

// Retaining before releasing keeps the colour alive when it is set to itself.
void NSClipView::setBackgroundColor(const NSColor* colour) {
    if (colour) colour->retain();
    if (background_) background_->release();
    background_ = colour;
    setNeedsDisplay(true);
}

void NSClipView::drawRect(NSRect dirtyRect) {
    if (!drawsBackground_) return;
    (background_ ? background_ : NSColor::controlBackgroundColor())->set();
    NSRectFill(dirtyRect);
}

// The scrollers start with placeholder frames whose shape decides isVertical (15x100 is vertical,
// 100x15 horizontal). Only tile adds them as subviews. The scroll view owns all three views and
// releases them in its destructor.
NSScrollView::NSScrollView(NSRect frame) : NSView(frame) {
    clip_ = new NSClipView(bounds());
    clip_->scrollView_ = this;
    vertical_ = new NSScroller(NSMakeRect(0, 0, NSScroller::scrollerWidth(), 100));
    horizontal_ = new NSScroller(NSMakeRect(0, 0, 100, NSScroller::scrollerWidth()));
    addSubview(clip_);
    tile();
}

NSScrollView::~NSScrollView() {
    // Clearing the back-pointer stops a clip view that outlives the scroll view from calling into
    // it.
    clip_->scrollView_ = nullptr;
    clip_->release();
    vertical_->release();
    horizontal_->release();
}

bool NSScrollView::hasScrollerStyles() {
    const sim::OsIdentity& os = hostmac::CurrentMachine().os;
    // True for 10.7 and later, including major versions above 10; false for 10.6.
    return os.major > 10 || (os.major == 10 && os.minor >= 7);
}

void NSScrollView::setHasVerticalScroller(bool has) {
    hasVertical_ = has;
    tile();
}

void NSScrollView::setHasHorizontalScroller(bool has) {
    hasHorizontal_ = has;
    tile();
}

void NSScrollView::setAutohidesScrollers(bool autohides) {
    autohides_ = autohides;
    tile();
}

void NSScrollView::setBorderType(NSBorderType type) {
    border_ = type;
    tile();
    setNeedsDisplay(true);
}

void NSScrollView::tile() {
    // Any border other than none insets the layout by 1 point, and the inner size is clamped to be
    // non-negative.
    CGFloat inset = border_ == NSNoBorder ? 0 : 1;
    NSRect inner = NSInsetRect(bounds(), inset, inset);
    inner.size.width = std::max<CGFloat>(0, inner.size.width);
    inner.size.height = std::max<CGFloat>(0, inner.size.height);
    NSSize document = clip_->documentView() ? clip_->documentView()->frame().size : NSSize{};
    const CGFloat width = NSScroller::scrollerWidth();
    bool showVertical = hasVertical_, showHorizontal = hasHorizontal_;
    if (autohides_) {
        // A scroller shown takes room from the other direction, so the question is asked twice.
        showVertical = hasVertical_ && document.height > NSHeight(inner);
        showHorizontal = hasHorizontal_ && document.width > NSWidth(inner) - (showVertical ? width : 0);
        showVertical = hasVertical_ && document.height > NSHeight(inner) - (showHorizontal ? width : 0);
    }
    CGFloat clipWidth = std::max<CGFloat>(0, NSWidth(inner) - (showVertical ? width : 0));
    CGFloat clipHeight = std::max<CGFloat>(0, NSHeight(inner) - (showHorizontal ? width : 0));
    // The clip view sits above the horizontal scroller, and the vertical scroller sits to its
    // right at the same height.
    CGFloat clipBottom = NSMinY(inner) + (showHorizontal ? width : 0);
    clip_->setFrame(NSMakeRect(NSMinX(inner), clipBottom, clipWidth, clipHeight));
    // A scroller is added to or removed from the subviews only when its visibility changes.
    auto place = [&](NSScroller* scroller, bool shown, NSRect frame) {
        if (shown) {
            scroller->setFrame(frame);
            if (scroller->superview() != this) addSubview(scroller);
        } else if (scroller->superview() == this) {
            scroller->removeFromSuperview();
        }
    };
    place(vertical_, showVertical, NSMakeRect(NSMinX(inner) + clipWidth, clipBottom, width, clipHeight));
    place(horizontal_, showHorizontal, NSMakeRect(NSMinX(inner), NSMinY(inner), clipWidth, width));
    // The clip size may have changed, so the knob proportions and values are recomputed.
    reflectScrolledClipView(clip_);
}

// Other clip views are ignored. Without a document both knobs are full, so drawRect draws no knob.
void NSScrollView::reflectScrolledClipView(NSClipView* clip) {
    if (clip != clip_) return;
    NSView* document = clip_->documentView();
    if (!document) {
        vertical_->setKnobProportion(1);
        horizontal_->setKnobProportion(1);
        return;
    }
    NSSize size = document->frame().size;
    NSRect visible = clip_->documentVisibleRect();
    CGFloat spareY = size.height - NSHeight(clip_->frame()), spareX = size.width - NSWidth(clip_->frame());
    // Each knob proportion is the clip size over the document size, and the setter caps it at 1.
    // Example: a clip view 100 high over a document 400 high gives 0.25.
    vertical_->setKnobProportion(size.height > 0 ? NSHeight(clip_->frame()) / size.height : 1);
    horizontal_->setKnobProportion(size.width > 0 ? NSWidth(clip_->frame()) / size.width : 1);
    // The vertical value counts from the top of the document, whichever way it turns.
    double fromTop = document->isFlipped() ? NSMinY(visible) : spareY - NSMinY(visible);
    // With no spare room the value is 0.
    vertical_->setDoubleValue(spareY > 0 ? fromTop / spareY : 0);
    horizontal_->setDoubleValue(spareX > 0 ? NSMinX(visible) / spareX : 0);
}

void NSScrollView::scrollWheel(NSEvent* event) {
    NSView* document = clip_->documentView();
    if (!document) return;
    NSPoint origin = clip_->documentVisibleRect().origin;
    // A notch away from the user shows more of the document's top.
    CGFloat step = event->deltaY() * kScrollLine;
    origin.y += document->isFlipped() ? -step : step;
    clip_->scrollToPoint(origin);
}

void NSScrollView::drawRect(NSRect) {
    if (border_ == NSNoBorder) return;
    (border_ == NSLineBorder ? NSColor::blackColor() : NSColor::controlShadowColor())->set();
    NSFrameRect(bounds());
}

void NSScrollView::resizeSubviewsWithOldSize(NSSize) { tile(); }

NSSize NSScrollView::frameSizeForContentSize(NSSize contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
                                             NSBorderType borderType) {
    // The border adds 2 points, 1 on each side, which inverts tile's layout. Example: a 200x100
    // content size with both scrollers and a border gives a 217x117 frame.
    CGFloat border = borderType == NSNoBorder ? 0 : 2;
    CGFloat width = NSScroller::scrollerWidth();
    return NSMakeSize(contentSize.width + (hasVerticalScroller ? width : 0) + border,
                      contentSize.height + (hasHorizontalScroller ? width : 0) + border);
}

bool NSView::scrollRectToVisible(NSRect rect) {
    // Walks up from this view to the first ancestor that is a clip view's document view, scrolls
    // that clip view only, and returns. Ancestors that are not documents are skipped.
    for (NSView* at = this; at && at->superview(); at = at->superview()) {
        auto* clip = dynamic_cast<NSClipView*>(at->superview());
        if (!clip || clip->documentView() != at) continue;
        NSView* document = at;
        NSRect wanted = document->convertRectFromView(rect, this);
        NSRect visible = clip->documentVisibleRect();
        NSPoint origin = visible.origin;
        // Along each axis: the least move that shows the rectangle, its start when it does not fit.
        auto axis = [](CGFloat start, CGFloat length, CGFloat shownStart, CGFloat shownLength) {
            if (start < shownStart || length > shownLength) return start;
            if (start + length > shownStart + shownLength) return start + length - shownLength;
            return shownStart;
        };
        // The clip view's size is used rather than the visible width, because the visible
        // rectangle is cut to the document's extent.
        origin.x = axis(NSMinX(wanted), NSWidth(wanted), NSMinX(visible), NSWidth(clip->frame()));
        origin.y = axis(NSMinY(wanted), NSHeight(wanted), NSMinY(visible), NSHeight(clip->frame()));
        if (NSEqualPoints(origin, visible.origin)) return false;
        clip->scrollToPoint(origin);
        // True only when the clamped scroll actually moved the visible origin.
        return !NSEqualPoints(clip->documentVisibleRect().origin, visible.origin);
    }
    return false;
}

#include "host/mac/NSView.h"

#include <algorithm>
#include <cmath>

#include "host/mac/CGContext.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/world.h"

const CFStringRef NSViewFrameDidChangeNotification = CFSTR("NSViewFrameDidChangeNotification");

NSViewDisplayQueue::~NSViewDisplayQueue() {
    for (NSView* view : Take()) view->release();
}

void NSViewDisplayQueue::Add(NSView* view) {
    if (view->displayQueued_) return;
    view->displayQueued_ = true;
    view->retain();
    views_.push_back(view);
}

std::vector<NSView*> NSViewDisplayQueue::Take() {
    std::vector<NSView*> views;
    views.swap(views_);
    scheduled = false;
    for (NSView* view : views) view->displayQueued_ = false;
    return views;
}

namespace {

NSViewDisplayQueue& Pending() { return hostmac::CurrentMachine().State<NSViewDisplayQueue>(); }

void DisplayPending() {
    NSViewDisplayQueue& pending = Pending();
    std::vector<NSView*> views = pending.Take();
    std::vector<NSView*> tops;
    for (NSView* view : views) {
        NSView* top = view;
        while (top->superview()) top = top->superview();
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) {
            top->retain();
            tops.push_back(top);
        }
    }
    for (NSView* top : tops) {
        top->displayIfNeeded();
        top->release();
    }
    for (NSView* view : views) view->release();
}

// How far a focus ring reaches outside the shape it surrounds: three points wide, plus a point of
// antialiasing.
constexpr CGFloat kFocusRingReach = 4;

// The rectangle grown to whole points. A view that draws what lies behind others draws whole
// pixels: drawing a pixel the mark covers only in part would keep part of what was there (the
// edge of a text that went).
NSRect RectOnWholePoints(NSRect rect) {
    const CGFloat left = std::floor(NSMinX(rect)), bottom = std::floor(NSMinY(rect));
    return NSMakeRect(left, bottom, std::ceil(NSMaxX(rect)) - left, std::ceil(NSMaxY(rect)) - bottom);
}

// At most this many areas stay apart; another merges with the one it grows least.
constexpr size_t kMostMarkedAreas = 8;

CGFloat AreaOf(NSRect rect) { return rect.size.width * rect.size.height; }

// Adds a marked area to the list: the areas it overlaps join it.
void AddMarkedArea(std::vector<NSRect>& areas, NSRect rect) {
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            if (NSContainsRect(*it, rect)) return;
            if (!NSIntersectsRect(*it, rect)) continue;
            rect = NSUnionRect(*it, rect);
            areas.erase(it);
            joined = true;
            break;
        }
        if (!joined && areas.size() >= kMostMarkedAreas) {
            auto closest = std::min_element(areas.begin(), areas.end(), [&](const NSRect& a, const NSRect& b) {
                return AreaOf(NSUnionRect(a, rect)) - AreaOf(a) < AreaOf(NSUnionRect(b, rect)) - AreaOf(b);
            });
            rect = NSUnionRect(*closest, rect);
            areas.erase(closest);
            joined = true;
        }
    }
    areas.push_back(rect);
}

NSRect RectOfCorners(NSPoint a, NSPoint b) {
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

}  // namespace

NSView::NSView(NSRect frame) : frame_(frame) {}

NSView::~NSView() {
    setNextKeyView(nullptr);
    for (NSView* referrer : keyReferrers_) referrer->nextKey_ = nullptr;
    if (previousKey_ && previousKey_->nextKey_ == this) previousKey_->nextKey_ = nullptr;
    if (toolTip_) toolTip_->release();
    for (NSView* view : subviews_) {
        view->superview_ = nullptr;
        view->setNextResponder(nullptr);
        view->release();
    }
}

void NSView::setFrame(NSRect frame) {
    if (NSEqualRects(frame, frame_)) return;
    // The focus ring around the focused view (this or one inside it) goes with it: where it was and
    // where it goes are drawn again.
    bool ringMoves = false;
    if (NSWindow* window = this->window(); window && superview_) {
        auto* focused = dynamic_cast<NSView*>(window->firstResponder());
        ringMoves = focused && focused->isDescendantOf(this);
    }
    if (ringMoves) MarkReaching(NSInsetRect(bounds(), -kFocusRingReach, -kFocusRingReach));
    NSSize oldSize = frame_.size;
    frame_ = frame;
    if (ringMoves) MarkReaching(NSInsetRect(bounds(), -kFocusRingReach, -kFocusRingReach));
    if (!NSEqualSizes(oldSize, frame.size)) resizeSubviewsWithOldSize(oldSize);
    if (postsFrameChanged_) NSNotificationCenter::defaultCenter()->postNotificationName(NSViewFrameDidChangeNotification, this);
}

void NSView::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // What the view covered, or covers now, is drawn again.
    if (superview_) superview_->setNeedsDisplayInRect(frame_);
    if (!hidden) setNeedsDisplay(true);
}

bool NSView::isHiddenOrHasHiddenAncestor() const {
    for (const NSView* view = this; view; view = view->superview_)
        if (view->hidden_) return true;
    return false;
}

void NSView::addSubview(NSView* view) {
    if (!view || view == this || isDescendantOf(view)) hostmac::Crash("addSubview of a nil view, the view itself or an ancestor");
    view->retain();
    view->removeFromSuperview();
    view->superview_ = this;
    if (NSWindow* window = this->window()) window->invalidateCursorRectsForView(view);
    view->setNextResponder(this);
    subviews_.push_back(view);
    view->setNeedsDisplay(true);
}

void NSView::removeFromSuperview() {
    NSView* parent = superview_;
    if (!parent) return;
    if (NSWindow* window = parent->window()) window->ViewLeaving(this);
    parent->subviews_.erase(std::find(parent->subviews_.begin(), parent->subviews_.end(), this));
    superview_ = nullptr;
    setNextResponder(nullptr);
    parent->setNeedsDisplayInRect(frame_);
    release();
}

bool NSView::isDescendantOf(const NSView* view) const {
    for (const NSView* at = this; at; at = at->superview_)
        if (at == view) return true;
    return false;
}

void NSView::setNeedsDisplay(bool needed) {
    if (needed)
        setNeedsDisplayInRect(bounds());
    else
        dirty_.clear();
}

void NSView::setNeedsDisplayInRect(NSRect rect) {
    rect = NSIntersectionRect(rect, bounds());
    if (NSIsEmptyRect(rect)) return;
    // A view that does not cover its rectangle is drawn over what lies behind it: that is drawn
    // first, by the nearest opaque view below (or the window's top view, which starts from the
    // window's background), which draws this view again where they overlap.
    // (The superview's coordinates straight from this view's frame: marking runs for every view a
    // layout moves, so it does not walk the whole chain as the general conversion does.)
    if (!isOpaque() && superview_)
        superview_->setNeedsDisplayInRect(RectOfCorners(ToSuperview(rect.origin), ToSuperview(NSMakePoint(NSMaxX(rect), NSMaxY(rect)))));
    else
        rect = NSIntersectionRect(RectOnWholePoints(rect), bounds());
    AddMarkedArea(dirty_, rect);
    // A queued view's turn is scheduled already.
    if (displayQueued_) return;
    NSViewDisplayQueue& pending = Pending();
    pending.Add(this);
    if (!pending.scheduled) {
        pending.scheduled = true;
        performSelectorAfterDelay(nullptr, &DisplayPending, 0, {NSRunLoopCommonModes});
    }
}

void NSView::displayIfNeeded() {
    DisplayMarked(NSRect{});
    if (NSWindow* window = this->window()) window->NoteDrawn();
}

NSWindow* NSView::window() const {
    const NSView* top = this;
    while (top->superview_) top = top->superview_;
    return top->window_;
}

bool NSView::EnterDrawing(NSRect rect) {
    NSWindow* window = this->window();
    NSGraphicsContext* context = window ? window->GraphicsContext() : nullptr;
    if (!context) return false;
    NSGraphicsContext* previous = NSGraphicsContext::currentContext();
    if (previous) previous->retain();
    savedContexts_.push_back(previous);
    NSGraphicsContext::setCurrentContext(context);
    CGContextRef port = context->graphicsPort();
    CGContextSaveGState(port);
    // The window's context is in base coordinates; the view's own are a move (and a flip) away.
    CGContextClipToRect(port, convertRectToView(rect, nullptr));
    NSPoint origin = convertPointToView(NSMakePoint(0, 0), nullptr);
    CGContextConcatCTM(port, CGAffineTransformMake(1, 0, 0, isFlipped() ? -1 : 1, origin.x, origin.y));
    return true;
}

void NSView::LeaveDrawing() {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    CGContextRestoreGState(context->graphicsPort());
    NSGraphicsContext* previous = savedContexts_.back();
    savedContexts_.pop_back();
    NSGraphicsContext::setCurrentContext(previous);
    if (previous) previous->release();
}

void NSView::DisplayMarked(NSRect covered) {
    if (hidden_) return;  // marks stay until the view is shown
    std::vector<NSRect> areas;
    areas.swap(dirty_);
    // A view that is not opaque handed its marks up: they are drawn from there down, in what its
    // superview passes on.
    if (!isOpaque() && superview_) areas.clear();
    if (!NSIsEmptyRect(covered)) AddMarkedArea(areas, covered);
    retain();
    if (areas.empty()) {
        DisplayArea(NSRect{});  // what lies beneath may have marks of its own
    } else {
        for (const NSRect& area : areas) DisplayArea(area);
    }
    release();
}

void NSView::DisplayArea(NSRect marked) {
    // A window's top view draws what is marked as drawing the whole window would draw it. A focus
    // ring lies outside the view that draws it, over what is around: a mark that touches it draws
    // it whole, and the rings drawn stay inside what is drawn, where the views drawn after them
    // cover them as they would.
    NSGraphicsContext* ringContext = window_ ? window_->GraphicsContext() : nullptr;
    if (CGRect ring; ringContext && !NSIsEmptyRect(marked) && hostmac::LastFocusRingArea(ringContext->graphicsPort(), ring)) {
        ring = convertRectFromView(ring, nullptr);
        if (NSIntersectsRect(ring, marked)) marked = NSUnionRect(marked, ring);
    }
    // (Nothing marked draws nothing here: the walk down for marks below needs no visible area.)
    NSRect drawn = NSIsEmptyRect(marked) ? NSRect{} : NSIntersectionRect(marked, visibleRect());
    CGContextRef ringsLimited = nullptr;
    if (ringContext && !NSIsEmptyRect(drawn)) {
        ringsLimited = ringContext->graphicsPort();
        const NSRect area = convertRectToView(drawn, nullptr);
        hostmac::LimitFocusRings(ringsLimited, &area);
    }
    if (!NSIsEmptyRect(drawn) && EnterDrawing(drawn)) {
        if (window_) {
            window_->backgroundColor()->setFill();
            NSRectFillUsingOperation(drawn, NSCompositeCopy);
        }
        drawRect(drawn);
        LeaveDrawing();
    } else if (!NSIsEmptyRect(drawn)) {
        drawRect(drawn);
    }
    std::vector<NSView*> children = subviews_;
    for (NSView* child : children) child->retain();
    for (NSView* child : children) {
        NSRect overlap = NSIntersectionRect(drawn, child->frame_);
        child->DisplayMarked(NSIsEmptyRect(overlap) ? NSRect{} : child->convertRectFromView(overlap, this));
        child->release();
    }
    if (ringsLimited) hostmac::LimitFocusRings(ringsLimited, nullptr);
}

NSRect NSView::visibleRect() const {
    if (isHiddenOrHasHiddenAncestor()) return NSRect{};
    // Cut by each ancestor's bounds in that ancestor's own coordinates, one step up at a time, then
    // brought back down once: every drawing pass asks each view, so no walk per ancestor.
    NSRect visible = bounds();
    const NSView* at = this;
    for (; at->superview_ && !NSIsEmptyRect(visible); at = at->superview_) {
        visible = RectOfCorners(at->ToSuperview(visible.origin), at->ToSuperview(NSMakePoint(NSMaxX(visible), NSMaxY(visible))));
        visible = NSIntersectionRect(visible, at->superview_->bounds());
    }
    if (NSIsEmptyRect(visible)) return NSRect{};
    return at == this ? visible : convertRectFromView(visible, at);
}

NSPoint NSView::ToSuperview(NSPoint point) const {
    const CGFloat height = frame_.size.height;
    CGFloat fromBottom = isFlipped() ? height - point.y : point.y;
    bool superFlipped = superview_ && superview_->isFlipped();
    return NSMakePoint(frame_.origin.x + point.x, superFlipped ? frame_.origin.y + height - fromBottom : frame_.origin.y + fromBottom);
}

NSPoint NSView::FromSuperview(NSPoint point) const {
    const CGFloat height = frame_.size.height;
    bool superFlipped = superview_ && superview_->isFlipped();
    CGFloat fromBottom = superFlipped ? frame_.origin.y + height - point.y : point.y - frame_.origin.y;
    return NSMakePoint(point.x - frame_.origin.x, isFlipped() ? height - fromBottom : fromBottom);
}

NSPoint NSView::ToTop(NSPoint point) const {
    for (const NSView* view = this; view; view = view->superview_) point = view->ToSuperview(point);
    return point;
}

NSPoint NSView::FromTop(NSPoint point) const {
    // Down from the outermost view; the chain is as deep as the view tree, so recursion holds it.
    return FromSuperview(superview_ ? superview_->FromTop(point) : point);
}

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const {
    // The view itself and its superview, asked for on every drawing pass, need no walk to the top.
    if (view == this) return point;
    if (view && view == superview_) return FromSuperview(point);
    return FromTop(view ? view->ToTop(point) : point);
}

NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const {
    if (view == this) return point;
    if (view && view == superview_) return ToSuperview(point);
    NSPoint top = ToTop(point);
    return view ? view->FromTop(top) : top;
}

NSRect NSView::convertRectFromView(NSRect rect, const NSView* view) const {
    return RectOfCorners(convertPointFromView(rect.origin, view),
                         convertPointFromView(NSMakePoint(NSMaxX(rect), NSMaxY(rect)), view));
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* view) const {
    return RectOfCorners(convertPointToView(rect.origin, view), convertPointToView(NSMakePoint(NSMaxX(rect), NSMaxY(rect)), view));
}

NSView* NSView::hitTest(NSPoint point) {
    if (hidden_) return nullptr;
    if (!NSMouseInRect(point, frame_, superview_ && superview_->isFlipped())) return nullptr;
    NSPoint local = FromSuperview(point);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (NSView* hit = (*it)->hitTest(local)) return hit;
    return this;
}

void NSView::setNextKeyView(NSView* next) {
    if (nextKey_) {
        std::erase(nextKey_->keyReferrers_, this);
        if (nextKey_->previousKey_ == this) nextKey_->previousKey_ = nullptr;
    }
    nextKey_ = next;
    if (next) {
        next->keyReferrers_.push_back(this);
        next->previousKey_ = this;
    }
}

NSView* NSView::nextValidKeyView() const {
    std::vector<const NSView*> seen{this};
    for (NSView* view = nextKey_; view; view = view->nextKey_) {
        if (view->canBecomeKeyView()) return view;
        if (std::find(seen.begin(), seen.end(), view) != seen.end()) break;  // a loop without a valid view
        seen.push_back(view);
    }
    return nullptr;
}

NSView* NSView::previousValidKeyView() const {
    std::vector<const NSView*> seen{this};
    for (NSView* view = previousKey_; view; view = view->previousKey_) {
        if (view->canBecomeKeyView()) return view;
        if (std::find(seen.begin(), seen.end(), view) != seen.end()) break;
        seen.push_back(view);
    }
    return nullptr;
}

void NSView::setToolTip(CFStringRef toolTip) {
    if (toolTip) toolTip->retain();
    if (toolTip_) toolTip_->release();
    toolTip_ = toolTip;
}

NSTrackingRectTag NSView::addTrackingRect(NSRect rect, NSResponder* owner, void* userData, bool assumeInside) {
    NSWindow* window = this->window();
    return window ? window->AddTrackingRect(this, rect, owner, userData, assumeInside) : 0;
}

void NSView::removeTrackingRect(NSTrackingRectTag tag) {
    if (NSWindow* window = this->window()) window->RemoveTrackingRect(tag);
}

void NSView::addCursorRect(NSRect rect, NSCursor* cursor) {
    if (NSWindow* window = this->window()) window->AddCursorRect(this, rect, cursor);
}

void NSView::discardCursorRects() {
    if (NSWindow* window = this->window()) window->DiscardCursorRects(this);
}

void NSSetFocusRingStyle(NSFocusRingPlacement placement) {
    (void)placement;  // the ring is drawn on its own whatever the placement
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context) return;
    const NSColor* colour = NSColor::keyboardFocusIndicatorColor();
    hostmac::SetFocusRingOnly(context->graphicsPort(), colour->redComponent(), colour->greenComponent(), colour->blueComponent(),
                              colour->alphaComponent(), 3);
}

bool NSView::performKeyEquivalent(NSEvent* event) {
    std::vector<NSView*> views = subviews_;  // a view may change the tree while it takes the key
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if ((*it)->performKeyEquivalent(event)) return true;
    }
    return false;
}

void NSView::setKeyboardFocusRingNeedsDisplayInRect(NSRect rect) {
    // A control that fills its superview rings outside that one as well.
    NSRect ring = NSInsetRect(rect, -kFocusRingReach, -kFocusRingReach);
    setNeedsDisplayInRect(NSIntersectionRect(ring, bounds()));
    MarkReaching(ring);
}

void NSView::MarkReaching(NSRect rect) {
    // A view's mark stops at its bounds: the rectangle is handed up until a view holds it whole.
    NSView* at = this;
    while (at->superview_ && !NSContainsRect(at->bounds(), rect)) {
        rect = RectOfCorners(at->ToSuperview(rect.origin), at->ToSuperview(NSMakePoint(NSMaxX(rect), NSMaxY(rect))));
        at = at->superview_;
    }
    at->setNeedsDisplayInRect(rect);
}

namespace {

// One axis of a subview's frame after its superview's length changed: the flexible parts (the
// margin before, the length, the margin after) share the change in proportion to their sizes.
void AutoresizeAxis(CGFloat& origin, CGFloat& length, CGFloat oldOuter, CGFloat newOuter, bool minFlexible, bool lengthFlexible,
                    bool maxFlexible) {
    CGFloat delta = newOuter - oldOuter;
    int count = (minFlexible ? 1 : 0) + (lengthFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
    if (delta == 0 || count == 0) return;
    CGFloat before = std::max<CGFloat>(0, origin), after = std::max<CGFloat>(0, oldOuter - origin - length);
    CGFloat total = (minFlexible ? before : 0) + (lengthFlexible ? std::max<CGFloat>(0, length) : 0) + (maxFlexible ? after : 0);
    auto share = [&](bool flexible, CGFloat part) -> CGFloat {
        if (!flexible) return 0;
        return total > 0 ? delta * part / total : delta / count;
    };
    CGFloat moved = share(minFlexible, before), grown = share(lengthFlexible, std::max<CGFloat>(0, length));
    origin += moved;
    length = std::max<CGFloat>(0, length + grown);
}

}  // namespace

void NSView::resizeSubviewsWithOldSize(NSSize oldSize) {
    if (!autoresizesSubviews_) return;
    std::vector<NSView*> views = subviews_;
    for (NSView* view : views) view->resizeWithOldSuperviewSize(oldSize);
}

void NSView::resizeWithOldSuperviewSize(NSSize oldSize) {
    if (!superview_ || autoresizingMask_ == NSViewNotSizable) return;
    NSSize now = superview_->frame().size;
    NSRect frame = frame_;
    AutoresizeAxis(frame.origin.x, frame.size.width, oldSize.width, now.width, autoresizingMask_ & NSViewMinXMargin,
                   autoresizingMask_ & NSViewWidthSizable, autoresizingMask_ & NSViewMaxXMargin);
    AutoresizeAxis(frame.origin.y, frame.size.height, oldSize.height, now.height, autoresizingMask_ & NSViewMinYMargin,
                   autoresizingMask_ & NSViewHeightSizable, autoresizingMask_ & NSViewMaxYMargin);
    setFrame(frame);
}

/*
 * Implements the list of a list box: rows of equal height stacked from the top of a flipped view,
 * one selected index, and actions sent to a target element. Mouse presses, drags and releases go
 * through the tracking methods, which pick the row under the pointer. The Up and Down arrows reach
 * moveUp and moveDown through interpretKeyEvents. Selection set from code goes through
 * setSelectedIndex, which scrolls the enclosing clip view. Drawing lets the view helper draw
 * first, then paints the background, the selected row and the separators over it.
 */
#include "sui/mac/lib/views/SUIListBoxView.h"

#include <algorithm>
#include <cmath>

#include "host/mac/NSBezierPath.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSScrollView.h"
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/views/SNControlView.h"

SUIListBoxView::SUIListBoxView(NSRect frame) : NSView(frame), m_helper(new SUIViewHelper(this)) {
    setFocusRingType(NSFocusRingTypeNone);
    // The scroll view around the list draws the focus ring; the list's own helper draws none.
    m_helper->setInterceptFocusOfView(nullptr);
}

// Balances the reference to the helper that the constructor took with new.
SUIListBoxView::~SUIListBoxView() { m_helper->release(); }

// A repeat of the current index is ignored and does not scroll. It neither redraws nor sends the
// action: callers that need either do it themselves, as moveUp and moveDown do.
void SUIListBoxView::setSelectedIndex(int index) {
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    scrollItemToVisible(index);
}

// Row rectangles in flipped coordinates: with a height of 20, row 3 spans y 60 to 80 across the
// full width. Any index is accepted, even one beyond the rows.
NSRect SUIListBoxView::itemFrame(int index) const {
    NSRect b = bounds();
    return NSMakeRect(b.origin.x, index * m_itemHeight, b.size.width, m_itemHeight);
}

// Scrolls the least distance: a row above the visible part is aligned to its top, a row below to
// its bottom. Example: visible y 0 to 100, height 20, row 6 (120 to 140) gives an origin of 40.
// Without a clip view as superview nothing happens.
void SUIListBoxView::scrollItemToVisible(int index) {
    auto* clip = dynamic_cast<NSClipView*>(superview());
    if (!clip || index < 0) return;
    NSRect item = itemFrame(index), visible = clip->documentVisibleRect();
    NSPoint origin = visible.origin;
    if (NSMinY(item) < NSMinY(visible)) origin.y = NSMinY(item);
    else if (NSMaxY(item) > NSMaxY(visible)) origin.y = NSMaxY(item) - visible.size.height;
    if (origin.y == visible.origin.y) return;
    clip->scrollToPoint(origin);
    // The enclosing scroll view moves its scrollers to match the clip view's new origin.
    if (auto* scroll = dynamic_cast<NSScrollView*>(clip->superview())) scroll->reflectScrolledClipView(clip);
}

void SUIListBoxView::scrollSelectedItemToVisible() {
    if (m_selectedIndex >= 0) scrollItemToVisible(m_selectedIndex);
}

int SUIListBoxView::itemUnderPoint(NSPoint point) const {
    // Without rows (or without a height) nothing is under the pointer; below the last row is the last row.
    if (m_itemCount <= 0 || m_itemHeight <= 0) return -1;
    // floor keeps a point above row 0 negative before the clamp: y 45 with height 20 is row 2, and
    // y -5 becomes row 0.
    int row = static_cast<int>(std::floor(point.y / m_itemHeight));
    return std::clamp(row, 0, m_itemCount - 1);
}

// Without a target the view always takes the focus; with one, the element decides.
bool SUIListBoxView::acceptsFirstResponder() { return m_target ? m_target->isFocusable() : true; }

bool SUIListBoxView::becomeFirstResponder() {
    invalidateFocusRing();
    if (!m_target) return NSView::becomeFirstResponder();
    // The element's outermost view is redrawn so that its focus appearance follows.
    if (NSView* outer = m_target->outermostView()) outer->setNeedsDisplay(true);
    return m_target->isFocusable();
}

bool SUIListBoxView::resignFirstResponder() {
    invalidateFocusRing();
    if (!m_target) return NSView::resignFirstResponder();
    // The superview of the outermost view is redrawn, since it covers what lies just outside that
    // view.
    if (NSView* outer = m_target->outermostView(); outer && outer->superview()) outer->superview()->setNeedsDisplay(true);
    return true;
}

// Only the nearest enclosing scroll view is redrawn; ancestors above it are left alone.
void SUIListBoxView::invalidateFocusRing() {
    for (NSView* up = superview(); up; up = up->superview())
        if (dynamic_cast<NSScrollView*>(up)) {
            up->setNeedsDisplay(true);
            return;
        }
}

void SUIListBoxView::drawRect(NSRect rect) {
    // The helper draws first, so the list's background and rows paint over its fill.
    m_helper->drawRect(rect);
    drawBackgroundInRect(rect);
    NSView::drawRect(rect);
}

void SUIListBoxView::drawBackgroundInRect(NSRect rect) {
    if (m_backgroundColor) {
        m_backgroundColor->setFill();
        NSBezierPath::fillRect(rect);
    }
    // Rows outside the dirty rectangle are skipped. Every row but the first gets a one-pixel line
    // along its top edge, which in this flipped view is origin.y.
    for (int i = 0; i < m_itemCount; ++i) {
        NSRect row = itemFrame(i);
        if (!NSIntersectsRect(row, rect)) continue;
        if (!m_disabled && m_highlightedBackgroundColor && i == m_selectedIndex) {
            m_highlightedBackgroundColor->setFill();
            NSBezierPath::fillRect(row);
        }
        if (m_separatorColor && i > 0) {
            m_separatorColor->setStroke();
            NSBezierPath* line = NSBezierPath::bezierPath();
            line->setLineWidth(1);
            line->moveToPoint(NSMakePoint(row.origin.x, row.origin.y));
            line->lineToPoint(NSMakePoint(row.origin.x + row.size.width, row.origin.y));
            line->stroke();
        }
    }
}

NSPoint SUIListBoxView::PointOf(NSEvent* event) const { return convertPointFromView(event->locationInWindow(), nullptr); }

void SUIListBoxView::mouseDown(NSEvent* event) {
    if (m_disabled) return;
    // Taking first responder at the press lets the arrow keys reach this view afterwards.
    if (NSWindow* w = window()) w->makeFirstResponder(this);
    // The deselecting mode is fixed at the press and holds for the whole drag and release.
    m_deselecting = (event->modifierFlags() & (1u << 20)) != 0;
    startTrackingAt(PointOf(event));
}

void SUIListBoxView::mouseDragged(NSEvent* event) {
    if (m_disabled) return;
    continueTrackingAt(PointOf(event));
}

void SUIListBoxView::mouseUp(NSEvent* event) {
    if (m_disabled) return;
    finishedTrackingAt(PointOf(event));
    // The double action comes after the actions that finishedTrackingAt has already sent.
    if (event->clickCount() == 2) sendDoubleAction();
}

void SUIListBoxView::continueTrackingAt(NSPoint point) {
    int row = itemUnderPoint(point);
    if (row < 0) return;
    if (!m_deselecting) {
        m_selectedIndex = row;
        sendAction();
    } else if (row == m_selectedIndex) {
        m_selectedIndex = -1;
        sendAction();
    }
    setNeedsDisplay(true);
}

void SUIListBoxView::finishedTrackingAt(NSPoint point) {
    continueTrackingAt(point);
    sendAction();
}

void SUIListBoxView::keyDown(NSEvent* event) {
    std::u16string characters = SUIEventCharacters(event);
    // Only a lone Up or Down arrow goes through the key bindings, which call moveUp or moveDown;
    // every other key passes up the responder chain.
    if (characters.size() == 1 && (characters[0] == NSUpArrowFunctionKey || characters[0] == NSDownArrowFunctionKey)) {
        interpretKeyEvents({event});
        return;
    }
    NSView::keyDown(event);
}

void SUIListBoxView::moveDown() {
    // From no selection, Down selects the first row and Up the last. At either end the selection
    // stays, yet the action is still sent.
    if (m_itemCount <= 0) return;
    if (m_selectedIndex < 0) setSelectedIndex(0);
    else if (m_selectedIndex < m_itemCount - 1) setSelectedIndex(m_selectedIndex + 1);
    setNeedsDisplay(true);
    sendAction();
}

void SUIListBoxView::moveUp() {
    if (m_itemCount <= 0) return;
    if (m_selectedIndex < 0) setSelectedIndex(m_itemCount - 1);
    else if (m_selectedIndex > 0) setSelectedIndex(m_selectedIndex - 1);
    setNeedsDisplay(true);
    sendAction();
}

void SUIListBoxView::resetCursorRects() {
    m_helper->resetCursorRects();
    NSView::resetCursorRects();
}

void SUIListBoxView::sendAction() {
    if (m_target && m_action) NSPerformAction(m_action, m_target, this);
}

void SUIListBoxView::sendDoubleAction() {
    if (m_target && m_doubleAction) NSPerformAction(m_doubleAction, m_target, this);
}

/*
 * Construction creates the helper and a text view filling the frame, added as a subview.
 * setControl swaps in an optional control, retained and added as a subview. sizeToFitWidth lays
 * both out in this flipped view and resizes the view to enclose them. Mouse and focus calls go to
 * the element first, and drawing and cursor resets run the helper before NSView.
 */
#include "sui/mac/lib/views/SNMultilineControl.h"

#include "host/mac/NSLayoutManager.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/views/SNTextView.h"

SNMultilineControl::SNMultilineControl(NSRect frame)
    : NSView(frame), m_helper(new SUIViewHelper(this)), m_textView(new SNTextView(NSMakeRect(0, 0, frame.size.width, frame.size.height))) {
    addSubview(m_textView);
}

SNMultilineControl::~SNMultilineControl() {
    // The tracking rectangle goes before the references are dropped.
    if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
    if (m_control) m_control->release();
    m_textView->release();
    m_helper->release();
}

void SNMultilineControl::setControl(NSControl* control) {
    // Setting the same control again does nothing, so it is not released before being retained
    // again.
    if (control == m_control) return;
    if (m_control) {
        // The old control leaves the view hierarchy before its reference is released.
        m_control->removeFromSuperview();
        m_control->release();
    }
    m_control = control;
    if (m_control) {
        m_control->retain();
        addSubview(m_control);
    }
}

void SNMultilineControl::setAttributedTitle(const NSAttributedString* title) { m_textView->setAttributedString(title); }

void SNMultilineControl::sizeToFitWidth(CGFloat width) {
    // The control is a square whose side is its fitted height.
    CGFloat h = 0;
    // Without a control, h stays 0 and the text gets the full width.
    if (m_control) {
        m_control->sizeToFit();
        h = m_control->frame().size.height;
    }
    // The text width is the given width minus the control's square, never below 0.
    NSSize used = m_textView->textSizeForWidth(std::max<CGFloat>(width - h, 0));
    NSLayoutManager* manager = m_textView->layoutManager();
    // This is the height of the first line fragment, or 0 for empty text.
    CGFloat lineHeight = manager->numberOfGlyphs() > 0 ? manager->lineFragmentRectForGlyphAtIndex(0, nullptr).size.height : 0;
    // With a control of height 20 and a 14-point line, y = (20 − 14) × 0.5 − 0.5 = 2.5, which
    // lowers the first line toward the control's middle; a line as tall as the control or taller
    // puts the text at 0.
    double y = h > lineHeight ? (static_cast<double>(h) - lineHeight) * 0.5 - 0.5 : 0;
    if (m_control) {
        m_control->setFrameOrigin(NSMakePoint(0, 0));
        m_control->setNeedsDisplay(true);
    }
    // The text starts just right of the square, at x = h.
    m_textView->setFrame(NSMakeRect(h, y, used.width, used.height));
    m_textView->setNeedsDisplay(true);
    NSRect frame = this->frame();
    // The height is the taller of the text's bottom and the control: text 40 high at y 2.5 beside
    // a 20 control gives 42.5. The origin is kept and the width is h plus the text width.
    setFrame(NSMakeRect(frame.origin.x, frame.origin.y, h + used.width, std::max<CGFloat>(y + used.height, h)));
    setNeedsDisplay(true);
}

SUIMouseTarget* SNMultilineControl::MouseTarget() const { return dynamic_cast<SUIMouseTarget*>(m_eventTarget); }

void SNMultilineControl::mouseDown(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseDownInView(event);
    NSView::mouseDown(event);
}

void SNMultilineControl::mouseUp(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseUpInView(event);
    NSView::mouseUp(event);
}

void SNMultilineControl::mouseEntered(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseEnteredView(event);
    NSView::mouseEntered(event);
}

void SNMultilineControl::mouseExited(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseExitedView(event);
    NSView::mouseExited(event);
}

bool SNMultilineControl::acceptsFirstResponder() { return m_eventTarget ? m_eventTarget->isFocusable() : NSView::acceptsFirstResponder(); }

bool SNMultilineControl::becomeFirstResponder() {
    if (!m_eventTarget) return NSView::becomeFirstResponder();
    // The answer is read before the helper is told of the change.
    bool answer = m_eventTarget->isFocusable();
    m_helper->focusChanged();
    return answer;
}

bool SNMultilineControl::resignFirstResponder() {
    if (!m_eventTarget) return NSView::resignFirstResponder();
    m_helper->focusChanged();
    return true;
}

void SNMultilineControl::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSView::drawRect(rect);
}

void SNMultilineControl::resetCursorRects() {
    m_helper->resetCursorRects();
    NSView::resetCursorRects();
    resetTrackingRect();
}

void SNMultilineControl::resetTrackingRect() {
    // Rebuilt at every reset; the former rectangle goes first so that entries are not doubled.
    if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
    // This only zeroes the stored tag; the removal above has already unregistered it.
    clearTrackingRect();
    m_rolloverTrackingRectTag = addTrackingRect(visibleRect(), this, nullptr, false);
}

/*
 * Every mouse event is routed first to an element that is a mouse target, then to NSControl. A
 * release inside the bounds, a matching key equivalent, or a space while the element is focused
 * calls forceMouseClick, which fires through NSPerformAction. keyDown and performKeyEquivalent
 * share handleKeyEvent, so NSControl never sees a key the view consumed.
 */
#include "sui/mac/lib/views/SNControlView.h"

#include "host/mac/NSValue.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"

std::u16string SUIEventCharacters(NSEvent* event) {
    // A null event or missing characters give an empty string, which matches neither the key
    // equivalent nor the space.
    CFStringRef characters = event ? event->characters() : nullptr;
    return characters ? static_cast<const NSString*>(characters)->Units() : std::u16string();
}

SNControlView::SNControlView(NSRect frame) : NSControl(frame, nullptr), m_helper(new SUIViewHelper(this)) {
    setFocusRingType(NSFocusRingTypeNone);
}

// The tracking rectangle is removed while the view still exists, before the helper reference is
// dropped.
SNControlView::~SNControlView() {
    clearTrackingRect();
    m_helper->release();
}

void SNControlView::setTarget(NSObject* target) {
    m_targetOverride = target;
    NSControl::setTarget(target);
}

void SNControlView::setAction(SEL action) {
    m_actionOverride = action;
    NSControl::setAction(action);
}

SUIMouseTarget* SNControlView::MouseTarget() const { return dynamic_cast<SUIMouseTarget*>(m_eventTarget); }

void SNControlView::forceMouseClick() {
    SEL action = NSControl::action();
    NSObject* target = NSControl::target();
    // The control's own target and action win; the remembered ones are used only when the control
    // reports none.
    if (!action) action = m_actionOverride;
    if (!target) target = m_targetOverride;
    // Nothing fires unless both an action and a target are found.
    if (!action || !target) return;
    NSPerformAction(action, target, this);
}

bool SNControlView::handleKeyEvent(NSEvent* event) {
    std::u16string characters = SUIEventCharacters(event);
    if (!m_keyStr.empty() && !event->isARepeat()) {
        if (characters == m_keyStr || (m_keyStr == u"\r" && characters == u"\x03")) {
            forceMouseClick();
            return true;
        }
    }
    // A view with no element ignores the space.
    if (m_eventTarget && m_eventTarget->isFocused() && characters == u" ") {
        forceMouseClick();
        return true;
    }
    return false;
}

void SNControlView::mouseEntered(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseEnteredView(event);
    NSControl::mouseEntered(event);
}

void SNControlView::mouseExited(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseExitedView(event);
    NSControl::mouseExited(event);
}

void SNControlView::mouseDown(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseDownInView(event);
    NSControl::mouseDown(event);
}

void SNControlView::mouseUp(NSEvent* event) {
    if (SUIMouseTarget* target = MouseTarget()) target->mouseUpInView(event);
    // The window location is converted into view coordinates (a null view means the window), so a
    // release dragged outside the bounds does not fire.
    NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    // The action fires before NSControl handles the mouse-up.
    if (NSPointInRect(point, bounds())) forceMouseClick();
    NSControl::mouseUp(event);
}

void SNControlView::keyDown(NSEvent* event) {
    if (!handleKeyEvent(event)) NSControl::keyDown(event);
}

// Short-circuits: NSControl is not asked once handleKeyEvent has fired the control.
bool SNControlView::performKeyEquivalent(NSEvent* event) { return handleKeyEvent(event) || NSControl::performKeyEquivalent(event); }

void SNControlView::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSControl::drawRect(rect);
}

void SNControlView::resetCursorRects() {
    m_helper->resetCursorRects();
    NSControl::resetCursorRects();
    resetTrackingRect();
}

void SNControlView::resetTrackingRect() {
    NSRect visible = visibleRect();
    // An unchanged visible rectangle keeps the existing tag, so repeated cursor resets do not
    // re-register it.
    if (NSEqualRects(visible, m_lastRolloverTrackingRect)) return;
    clearTrackingRect();
    m_rolloverTrackingRectTag = addTrackingRect(visible, this, nullptr, false);
    m_lastRolloverTrackingRect = visible;
}

void SNControlView::clearTrackingRect() {
    if (m_rolloverTrackingRectTag > 0) {
        removeTrackingRect(m_rolloverTrackingRectTag);
        m_rolloverTrackingRectTag = 0;
        // Zeroed so that a later resetTrackingRect with the same visible rectangle is not skipped
        // after the removal.
        m_lastRolloverTrackingRect = NSRect{};
    }
}

/*
 * This file holds the wrapping cell's drawing and the button's links to its element. Mouse entry
 * and exit go first to an element that is a mouse target, and focus questions go to the element
 * whenever one is set. Drawing and cursor resets run the helper before the NSButton versions.
 */
#include "sui/mac/lib/views/SNButton.h"

#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/views/SNControlView.h"

void SUIWrappingButtonCell::drawImage(NSImage* image, NSRect frame, NSView* view) {
    if (!image || !view) return;
    // At the top edge of the control, whatever height the wrapped title gives it.
    NSRect bounds = view->bounds();
    // In a flipped view, y = 0 is the top; otherwise the top is maxY minus the image height, so a
    // bounds height of 50 and an image of 16 give y = 34.
    CGFloat y = view->isFlipped() ? 0 : NSMaxY(bounds) - frame.size.height;
    NSRect target = NSMakeRect(frame.origin.x, y, frame.size.width, frame.size.height);
    // The zero source rectangle draws the whole image.
    image->drawInRect(target, NSRect{}, NSCompositeSourceOver, 1.0);
    view->setNeedsDisplayInRect(target);
}

NSRect SUIWrappingButtonCell::drawTitle(CFStringRef title, NSRect frame, NSView* view) {
    // A null title becomes empty, and since flush skips empty lines nothing is drawn.
    std::u16string text = title ? static_cast<const NSString*>(title)->Units() : std::u16string();
    bool flipped = view && view->isFlipped();
    CGFloat lineHeight = hostmac::ControlLineHeight(font());
    const NSColor* colour = isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor();
    // Words fill each line up to the frame's width; a word wider than the frame has a line of its own.
    std::u16string line;
    // Lines step away from the top edge: y grows when flipped and shrinks otherwise.
    CGFloat y = flipped ? NSMinY(frame) : NSMaxY(frame);
    auto flush = [&] {
        if (line.empty()) return;
        hostmac::DrawControlText(font(), line, NSMakePoint(NSMinX(frame), y), colour, frame);
        y += flipped ? lineHeight : -lineHeight;
        line.clear();
    };
    size_t start = 0;
    // The <= lets the text after the last space be taken as a word. For "a b": start 0 gives "a",
    // start 2 finds no space and gives "b", and start 4 ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string word = text.substr(start, end - start);
        std::u16string joined = line.empty() ? word : line + u" " + word;
        // For example, in a 100-wide frame where "Save" measures 40 and "Save all" 110, "Save" is
        // drawn and "all" begins the next line.
        if (!line.empty() && hostmac::ControlTextWidth(font(), joined) > frame.size.width) {
            flush();
            line = word;
        } else {
            line = joined;
        }
        start = end + 1;
    }
    flush();
    // The given frame is returned unchanged, not the area the lines used.
    return frame;
}

SNButton::SNButton(NSRect frame) : NSButton(frame, new SUIWrappingButtonCell), m_helper(new SUIViewHelper(this)) {
    setFocusRingType(NSFocusRingTypeNone);
}

SNButton::~SNButton() { m_helper->release(); }

void SNButton::mouseEntered(NSEvent* event) {
    if (auto* target = dynamic_cast<SUIMouseTarget*>(m_eventTarget)) target->mouseEnteredView(event);
    NSButton::mouseEntered(event);
}

void SNButton::mouseExited(NSEvent* event) {
    if (auto* target = dynamic_cast<SUIMouseTarget*>(m_eventTarget)) target->mouseExitedView(event);
    NSButton::mouseExited(event);
}

// Without an element, focus follows plain NSButton rules.
bool SNButton::acceptsFirstResponder() { return m_eventTarget ? m_eventTarget->isFocusable() : NSButton::acceptsFirstResponder(); }

bool SNButton::becomeFirstResponder() {
    if (!m_eventTarget) return NSButton::becomeFirstResponder();
    m_helper->focusChanged();
    // focusChanged runs even when the element then refuses the focus.
    return m_eventTarget->isFocusable();
}

bool SNButton::resignFirstResponder() {
    if (!m_eventTarget) return NSButton::resignFirstResponder();
    m_helper->focusChanged();
    // With an element set, resigning the focus is never refused.
    return true;
}

void SNButton::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSButton::drawRect(rect);
}

void SNButton::resetCursorRects() {
    m_helper->resetCursorRects();
    NSButton::resetCursorRects();
    // The tracking rectangle is redone after the cursor rects, so the rollover area follows the
    // current visible rectangle.
    resetTrackingRect();
}

void SNButton::resetTrackingRect() {
    // A tag of 0 means no rectangle is registered.
    if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
    clearTrackingRect();
    m_rolloverTrackingRectTag = addTrackingRect(visibleRect(), this, nullptr, false);
}

/*
 * Implements the text view. The constructor chains storage to manager to container. The setters
 * mark the view for drawing only when a value really changes. drawTextInRect lays the text out in
 * the bounds, holds its height between MinLines and MaxLines, and places the block by the
 * alignments. setTrackRanges turns link ranges into tracking and cursor rectangles, whose mouse
 * events reach the event target with the character under the pointer.
 */
#include "sui/mac/lib/views/SNTextView.h"

#include <cfloat>
#include <cmath>

#include "host/mac/NSEvent.h"
#include "host/mac/NSWindow.h"

SNTextView::SNTextView(NSRect frame)
    : NSView(frame),
      helper_(new SUIViewHelper(this)),
      storage_(new NSTextStorage),
      manager_(new NSLayoutManager),
      container_(new NSTextContainer(frame.size)) {
    // Without padding, text starts at the container's edge, so measured and drawn sizes match the
    // bounds.
    container_->setLineFragmentPadding(0);
    manager_->addTextContainer(container_);
    storage_->addLayoutManager(manager_);
}

SNTextView::~SNTextView() {
    // The tracking rectangles added by setTrackRanges are removed before the text objects are
    // released.
    for (NSTrackingRectTag tag : trackingRects_) removeTrackingRect(tag);
    container_->release();
    manager_->release();
    storage_->release();
    helper_->release();
}

void SNTextView::setAttributedString(const NSAttributedString* text) {
    // Every pass over the views sets the text again: the same text keeps its laid-out lines and
    // is not drawn again.
    if (text && storage_->isEqual(text)) return;
    storage_->setAttributedString(text);
    setNeedsDisplay(true);
}

void SNTextView::setMaxLines(NSNumber* lines) { SetLinesAndMark(maxLines_, lines); }
void SNTextView::setMinLines(NSNumber* lines) { SetLinesAndMark(minLines_, lines); }

void SNTextView::SetLinesAndMark(SUIRef<NSNumber>& slot, NSNumber* lines) {
    // The values count as the same when both are the same object (nil included) or both hold the
    // same value. The new object is stored either way, but only a new value redraws.
    const bool same = slot.get() == lines || (slot && lines && slot->floatValue() == lines->floatValue());
    slot = SUIRef<NSNumber>(lines);
    if (!same) setNeedsDisplay(true);
}

NSSize SNTextView::textSizeForWidth(CGFloat width) {
    // The container is very tall, so its height never cuts the text. Asking for the glyph range
    // forces layout before the used rectangle is read.
    container_->setContainerSize(NSMakeSize(width, 2147483648.0));
    manager_->glyphRangeForTextContainer(container_);
    return manager_->usedRectForTextContainer(container_).size;
}

NSUInteger SNTextView::calculateNumberOfLinesForWordWrap(NSLayoutManager* manager) {
    NSRange laid = manager->glyphRangeForTextContainer(manager->textContainer());
    NSUInteger lines = 0;
    // Each pass takes the line fragment holding the glyph at index and jumps past its end. For 10
    // glyphs in fragments 0–3 and 4–9 the loop runs twice and answers 2; no glyphs answers 0.
    for (NSUInteger index = 0; index < NSMaxRange(laid); ++lines) {
        NSRange line;
        manager->lineFragmentRectForGlyphAtIndex(index, &line);
        index = NSMaxRange(line);
    }
    return lines;
}

void SNTextView::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    NSView::drawRect(rect);
    drawTextInRect(rect);
}

void SNTextView::drawTextInRect(NSRect) {
    NSRect bounds = this->bounds();
    container_->setContainerSize(bounds.size);
    NSRange glyphs = manager_->glyphRangeForTextContainer(container_);
    NSRect used = manager_->usedRectForTextContainer(container_);
    NSUInteger lines = calculateNumberOfLinesForWordWrap(manager_);
    // No line (an empty text, or none fits): nothing to draw, and no line height to divide.
    if (lines == 0) return;
    // Example: a used height of 45 over 3 lines gives 15. With MinLines 5 the height becomes 75;
    // with MaxLines 2 it becomes 30 and the container shrinks to that.
    double lineHeight = std::floor(used.size.height / static_cast<double>(lines));
    float maxLines = maxLines_ ? maxLines_->floatValue() : 0;
    // A MaxLines of 0, or none set, means no upper limit.
    double most = maxLines == 0 ? FLT_MAX : maxLines;
    double least = minLines_ ? minLines_->floatValue() : 0;
    if (least > lines) {
        used.size.height = lineHeight * least;
        container_->setContainerSize(used.size);
    } else if (lines > most) {
        used.size.height = lineHeight * most;
        container_->setContainerSize(used.size);
    }
    double y = bounds.origin.y;
    // The view is flipped: alignment 1 centres the block vertically and 2 puts it against the
    // bottom edge.
    if (verticalAlignment_ == 1) y = (bounds.origin.y + bounds.size.height / 2) - used.size.height / 2;
    if (verticalAlignment_ == 2) y = bounds.origin.y + bounds.size.height - used.size.height;
    double x = 0;
    // Example: bounds width 200 and used width 120 give 40 with alignment 1 and 80 with alignment
    // 2. Right-to-left layout turns 80 into -80.
    if (horizontalAlignment_ == 1) x = std::floor(bounds.origin.x + bounds.size.width / 2) - used.size.width / 2;
    if (horizontalAlignment_ == 2) x = std::floor(bounds.origin.x + bounds.size.width - used.size.width);
    if (layoutDirection_ == 1) x = -x;
    manager_->drawGlyphsForGlyphRange(glyphs, NSMakePoint(x, y));
}

void SNTextView::resetCursorRects() {
    helper_->resetCursorRects();
    // Link cursor rectangles go after the helper's and before the base class's.
    for (const auto& [rect, cursor] : cursorRects_) addCursorRect(rect, cursor.get());
    NSView::resetCursorRects();
}

void SNTextView::setTrackRanges(const std::vector<std::pair<NSRange, NSCursor*>>& ranges) {
    for (NSTrackingRectTag tag : trackingRects_) removeTrackingRect(tag);
    trackingRects_.clear();
    cursorRects_.clear();
    // The pointer comes in screen coordinates. Subtracting the window's origin gives window
    // coordinates, which the view then converts, so each new tracking rectangle knows whether the
    // pointer already stands in it.
    NSPoint mouse = NSEvent::mouseLocation();
    if (NSWindow* window = this->window()) {
        NSRect frame = window->frame();
        mouse = convertPointFromView(NSMakePoint(mouse.x - frame.origin.x, mouse.y - frame.origin.y), nullptr);
    }
    for (const auto& [range, cursor] : ranges) {
        for (const NSRect& rect : manager_->rectArrayForCharacterRange(range, NSRange{}, container_)) {
            NSTrackingRectTag tag = addTrackingRect(rect, this, nullptr, NSMouseInRect(mouse, rect, isFlipped()));
            // A zero tag means no tracking rectangle was added; its cursor rectangle is kept
            // anyway.
            if (tag) trackingRects_.push_back(tag);
            cursorRects_.emplace_back(rect, cursor);
        }
    }
}

NSUInteger SNTextView::CharacterIndexOf(NSEvent* event) {
    NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    // The point goes from window to view coordinates, then to the glyph at that point, then to the
    // character of that glyph.
    return manager_->characterIndexForGlyphAtIndex(manager_->glyphIndexForPoint(point, container_));
}

void SNTextView::mouseUp(NSEvent* event) {
    // The target, if any, hears the event first; then the base class handles it.
    if (eventTarget_) eventTarget_->mouseUpWithCharacterIndex(event, CharacterIndexOf(event));
    NSView::mouseUp(event);
}

void SNTextView::mouseEntered(NSEvent* event) {
    if (eventTarget_) eventTarget_->mouseEnteredWithCharacterIndex(event, CharacterIndexOf(event));
    NSView::mouseEntered(event);
}

void SNTextView::mouseExited(NSEvent* event) {
    if (eventTarget_) eventTarget_->mouseExited(event);
    NSView::mouseExited(event);
}

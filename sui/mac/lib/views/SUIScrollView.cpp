/*
 * Wires a view helper into an NSScrollView. Drawing and cursor rectangles go through the helper
 * before AppKit, and the helper is released along with the view.
 */
#include "sui/mac/lib/views/SUIScrollView.h"

SUIScrollView::SUIScrollView(NSRect frame) : NSScrollView(frame), helper_(new SUIViewHelper(this)) {
    setFocusRingType(NSFocusRingTypeNone);
    if (hasScrollerStyles()) setScrollerStyle(NSScrollerStyleLegacy);
}

SUIScrollView::~SUIScrollView() { helper_->release(); }

void SUIScrollView::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    NSScrollView::drawRect(rect);
}

void SUIScrollView::resetCursorRects() {
    helper_->resetCursorRects();
    NSScrollView::resetCursorRects();
}

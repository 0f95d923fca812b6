/*
 * Each call runs the helper first and the base view after, so the view draws over the helper's
 * background.
 */
#include "sui/mac/lib/views/SNView.h"

SNView::SNView(NSRect frame) : NSView(frame), helper_(new SUIViewHelper(this)) {}

SNView::~SNView() { helper_->release(); }

void SNView::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    NSView::drawRect(rect);
}

void SNView::resetCursorRects() {
    helper_->resetCursorRects();
    NSView::resetCursorRects();
}

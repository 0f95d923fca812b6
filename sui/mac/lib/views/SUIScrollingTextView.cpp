/*
 * Keeps an SNTextView as the document view of a scroll view, as wide as the content area and as
 * tall as its text. It is refitted on creation, on each new text and after each resize of the
 * scroll view.
 */
#include "sui/mac/lib/views/SUIScrollingTextView.h"

#include <algorithm>

SUIScrollingTextView::SUIScrollingTextView(NSRect frame)
    : NSScrollView(frame), helper_(new SUIViewHelper(this)), textView_(new SNTextView(frame)) {
    setHasVerticalScroller(true);
    setBorderType(NSBezelBorder);
    setDocumentView(textView_);
    FitTextView();
}

SUIScrollingTextView::~SUIScrollingTextView() {
    textView_->release();
    helper_->release();
}

void SUIScrollingTextView::setAttributedString(const NSAttributedString* text) {
    textView_->setAttributedString(text);
    FitTextView();
}

void SUIScrollingTextView::FitTextView() {
    NSSize content = contentSize();
    // Example: a 300 by 200 content area with text 450 high gives a 300 by 450 frame that scrolls,
    // while text 120 high gives 300 by 200, filling the content area.
    CGFloat height = std::max(content.height, textView_->textSizeForWidth(content.width).height);
    textView_->setFrame(NSMakeRect(0, 0, content.width, height));
    textView_->setNeedsDisplay(true);
}

void SUIScrollingTextView::resizeSubviewsWithOldSize(NSSize oldSize) {
    NSScrollView::resizeSubviewsWithOldSize(oldSize);
    // AppKit resizes the content first, so the fit uses the new content size.
    FitTextView();
}

void SUIScrollingTextView::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    NSScrollView::drawRect(rect);
}

void SUIScrollingTextView::resetCursorRects() {
    helper_->resetCursorRects();
    NSScrollView::resetCursorRects();
}

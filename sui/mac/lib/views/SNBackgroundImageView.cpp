/*
 * The helper is owned from construction to destruction, and its drawing and cursor setup run
 * before the image view's own, so the picture lands over the background.
 */
#include "sui/mac/lib/views/SNBackgroundImageView.h"

SNBackgroundImageView::SNBackgroundImageView(NSRect frame) : NSImageView(frame), m_helper(new SUIViewHelper(this)) {
    setEditable(false);
}

SNBackgroundImageView::~SNBackgroundImageView() { m_helper->release(); }

void SNBackgroundImageView::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSImageView::drawRect(rect);
}

void SNBackgroundImageView::resetCursorRects() {
    m_helper->resetCursorRects();
    NSImageView::resetCursorRects();
}

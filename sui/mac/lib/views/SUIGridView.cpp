/*
 * Builds border lines and strokes them over the helper's drawing, in the order setBorders received
 * them.
 */
#include "sui/mac/lib/views/SUIGridView.h"

GridBorder* GridBorder::borderFromPoint(NSPoint from, NSPoint to, NSColor* colour) {
    auto* border = new GridBorder;
    NSBezierPath* path = NSBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    border->path_ = path;
    border->colour_ = colour;
    border->from_ = from;
    border->to_ = to;
    // The border is handed back autoreleased; it also keeps its end points beside the path.
    return static_cast<GridBorder*>(border->autorelease());
}

SUIGridView::SUIGridView(NSRect frame) : NSView(frame), helper_(new SUIViewHelper(this)) {}

SUIGridView::~SUIGridView() { helper_->release(); }

void SUIGridView::setBorders(std::vector<SUIRef<GridBorder>> borders) {
    borders_ = std::move(borders);
    setNeedsDisplay(true);
}

void SUIGridView::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    // The base view's drawRect is not called; the borders are stroked last, over the helper's
    // background and border.
    drawBordersInRect(rect);
}

void SUIGridView::drawBordersInRect(NSRect) {
    for (const SUIRef<GridBorder>& border : borders_) {
        // Each line sets its own stroke colour before its path is stroked.
        border->color()->setStroke();
        border->path()->stroke();
    }
}

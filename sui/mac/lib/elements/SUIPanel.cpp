/*
 * Implements the two-pass layout shared by the stacking panels. desiredContentSizeWithMax adds up
 * the sizes of the children in layout through the addChildSizeToLayoutSize hook, and counts the
 * children that fill each direction. It stores those results for fillExtraSpaceInLayout, so
 * measuring must precede arranging. arrangeChildrenInRect gives filling children their size,
 * aligns the resulting block in the rect, and asks getOriginForNextChildOfSize for each child's
 * origin. That hook may shrink the block as it goes.
 */
#include "sui/mac/lib/elements/SUIPanel.h"

#include <algorithm>

NSSize SUIPanel::desiredContentSizeWithMax(NSSize) {
    // The counters are reset on every measure, so repeated passes do not pile up.
    childrenFillingHoriz_ = childrenFillingVert_ = 0;
    NSSize layout{};
    for (SUIBaseElement* child : ElementChildren()) {
        if (!includeChildInLayout(child)) continue;
        // For a horizontal panel with gap 4, children of 30x10 and 50x20 give 30x10, then 84x20.
        layout = addChildSizeToLayoutSize(child->elementSize(), layout);
        if (child->fillsHorizontally()) ++childrenFillingHoriz_;
        if (child->fillsVertically()) ++childrenFillingVert_;
    }
    childLayoutSize_ = layout;
    Padding p = layoutPadding(), inner = innerPadding();
    // Both paddings are added on each side around the children's block.
    return NSMakeSize(layout.width + p.left + p.right + inner.left + inner.right,
                      layout.height + p.top + p.bottom + inner.top + inner.bottom);
}

NSSize SUIPanel::fillExtraSpaceInLayout(NSSize available) {
    CGFloat width = childLayoutSize_.width, height = childLayoutSize_.height, extraWidth = 0, extraHeight = 0;
    if (childrenFillingHoriz_ > 0) {
        width = available.width;
        // For example, 200 available, 84 measured and two filling children give each child
        // (200−84)/2 = 58 extra.
        if (distributeExtraWidth()) extraWidth = (available.width - childLayoutSize_.width) / childrenFillingHoriz_;
    }
    if (childrenFillingVert_ > 0) {
        height = available.height;
        if (distributeExtraHeight()) extraHeight = (available.height - childLayoutSize_.height) / childrenFillingVert_;
    }
    for (SUIBaseElement* child : ElementChildren()) {
        if (!includeChildInLayout(child)) continue;
        NSSize size = child->elementSize();
        // Without distribution, a filling child takes the whole available length, for instance
        // across a vertical panel or in an overlap panel.
        if (child->fillsHorizontally()) size.width = distributeExtraWidth() ? size.width + extraWidth : width;
        if (child->fillsVertically()) size.height = distributeExtraHeight() ? size.height + extraHeight : height;
        // The origin here is a placeholder: this call only sets the size, and
        // arrangeChildrenInRect moves the child later.
        placeChildWithFrame(child, NSMakeRect(0, 0, size.width, size.height), true);
    }
    // The block takes the available length in a filled direction and the measured length
    // otherwise.
    return NSMakeSize(width, height);
}

void SUIPanel::arrangeChildrenInRect(NSRect rect) {
    NSSize block = fillExtraSpaceInLayout(rect.size);
    // The block is aligned within the rect before the children are placed inside it.
    NSRect aligned = alignChildRectInLayoutRect(NSMakeRect(rect.origin.x, rect.origin.y, block.width, block.height), rect);
    for (SUIBaseElement* child : ElementChildren()) {
        if (!includeChildInLayout(child)) continue;
        // The hook moves or shrinks aligned between children, so the order of children decides
        // where each one lands.
        NSPoint origin = getOriginForNextChildOfSize(child->elementSize(), aligned);
        placeChildWithOrigin(child, origin, true);
    }
}

NSSize SUIHorizontalPanel::addChildSizeToLayoutSize(NSSize child, NSSize layout) {
    // The first child adds no gap because the width is still 0, so gaps come only between
    // children.
    CGFloat gap = layout.width > 0 ? Gap() : 0;
    return NSMakeSize(layout.width + child.width + gap, std::max(layout.height, child.height));
}

NSSize SUIHorizontalPanel::subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) {
    CGFloat gap = Gap();
    // This removes the child and one gap, never going below 0. With gap 4: 100−30 gives 66, while
    // 100−97 = 3 is not more than 4 and gives 0.
    layout.width = layout.width - child.width > gap ? layout.width - child.width - gap : 0;
    return layout;
}

NSPoint SUIHorizontalPanel::getOriginForNextChildOfSize(NSSize size, NSRect& block) {
    // Only y comes from the alignment; x is the block's current left edge, which then advances
    // past the child and the gap.
    NSRect row = applyVerticalAlignment(LayoutIntValue(kKnownSubclassValue2, alignment_, u"VerticalAlignment"), NSMakeRect(0, 0, size.width, size.height), block);
    NSPoint origin = NSMakePoint(block.origin.x, row.origin.y);
    block.origin.x += size.width + Gap();
    block.size.width -= size.width + Gap();
    return origin;
}

NSSize SUIVerticalPanel::addChildSizeToLayoutSize(NSSize child, NSSize layout) {
    CGFloat gap = layout.height > 0 ? Gap() : 0;
    return NSMakeSize(std::max(layout.width, child.width), layout.height + child.height + gap);
}

NSSize SUIVerticalPanel::subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) {
    CGFloat gap = Gap();
    layout.height = layout.height - child.height > gap ? layout.height - child.height - gap : 0;
    return layout;
}

NSPoint SUIVerticalPanel::getOriginForNextChildOfSize(NSSize size, NSRect& block) {
    NSRect column =
        applyHorizontalAlignment(LayoutIntValue(kKnownSubclassValue2, alignment_, u"HorizontalAlignment"), NSMakeRect(0, 0, size.width, size.height), block);
    // Children fill from the top edge down. A block at y 0 of height 100 and a child of height 30
    // give origin y 70, and the block shrinks by 30 plus the gap.
    NSPoint origin = NSMakePoint(column.origin.x, block.origin.y + block.size.height - size.height);
    block.size.height -= size.height + Gap();
    return origin;
}

NSSize SUIOverlapPanel::addChildSizeToLayoutSize(NSSize child, NSSize layout) {
    return NSMakeSize(std::max(layout.width, child.width), std::max(layout.height, child.height));
}

NSPoint SUIOverlapPanel::getOriginForNextChildOfSize(NSSize size, NSRect& block) {
    // The block is left as it is, so every child is aligned within the same area and they overlap.
    return alignChildRectInLayoutRect(NSMakeRect(0, 0, size.width, size.height), block).origin;
}

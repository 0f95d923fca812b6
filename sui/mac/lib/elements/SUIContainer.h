#pragma once
// The single-child layout element "Container": it measures as its child and places the child at
// the origin of its layout rectangle with the child's own size, whatever the alignment properties
// say. Include is one.
#include "sui/mac/lib/elements/SUIPanel.h"

class SUIContainer : public SUIPanel {
public:
    const char16_t* elementName() const override { return u"Container"; }
    int maxChildren() const override { return 1; }
    NSSize addChildSizeToLayoutSize(NSSize child, NSSize layout) override {
        (void)layout;
        return child;
    }
    NSPoint getOriginForNextChildOfSize(NSSize size, NSRect& block) override {
        (void)size;
        return block.origin;
    }
    // The child keeps the origin of the layout rectangle: the panel's block alignment is skipped.
    void arrangeChildrenInRect(NSRect rect) override {
        fillExtraSpaceInLayout(rect.size);
        for (SUIBaseElement* child : ElementChildren())
            if (includeChildInLayout(child)) placeChildWithOrigin(child, getOriginForNextChildOfSize(child->elementSize(), rect), true);
    }
};

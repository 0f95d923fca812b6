#pragma once
// The stacking panels: SUIPanel owns the measure, fill and arrange skeleton, and each concrete
// panel supplies five hooks: how a child's size adds to the children's block, what a child leaves
// of the space offered to the next, whether extra width or height is shared among filling children,
// and where the next child goes. A row (HorizontalPanel), a column (VerticalPanel), children on top
// of each other (OverlapPanel), and a column of at most one child (ScrollPanel, which does not
// scroll: its view is the plain one).
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIPanel : public SUIBaseElement {
public:
    virtual bool includeChildInLayout(SUIBaseElement* child) { return !child->isCollapsed(); }
    NSSize desiredContentSizeWithMax(NSSize size) override;
    // Gives filling children their final size; answers the size of the block of children.
    NSSize fillExtraSpaceInLayout(NSSize available);
    void arrangeChildrenInRect(NSRect rect) override;

    // The hooks (P is PaddingBetweenChildren).
    virtual NSSize addChildSizeToLayoutSize(NSSize child, NSSize layout) {
        (void)child;
        return layout;
    }
    NSSize subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) override { return SUIBaseElement::subtractChildSizeFromLayoutSize(child, layout); }
    virtual bool distributeExtraWidth() const { return false; }
    virtual bool distributeExtraHeight() const { return false; }
    // The origin of the next child of that size; the hook may shrink the block.
    virtual NSPoint getOriginForNextChildOfSize(NSSize size, NSRect& block) {
        (void)size;
        (void)block;
        return NSPoint{};
    }

protected:
    CGFloat Gap() { return LayoutIntValue(kKnownSubclassValue1, gap_, u"PaddingBetweenChildren"); }
    // The alignment of children across the panel's direction, read as the gap is.
    int alignment_ = 0;

private:
    int gap_ = 0;
    NSSize childLayoutSize_{};
    int childrenFillingHoriz_ = 0;
    int childrenFillingVert_ = 0;
};

class SUIHorizontalPanel : public SUIPanel {
public:
    const char16_t* elementName() const override { return u"HorizontalPanel"; }
    int maxChildren() const override { return 2147483647; }
    NSSize addChildSizeToLayoutSize(NSSize child, NSSize layout) override;
    NSSize subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) override;
    bool distributeExtraWidth() const override { return true; }
    NSPoint getOriginForNextChildOfSize(NSSize size, NSRect& block) override;
};

class SUIVerticalPanel : public SUIPanel {
public:
    const char16_t* elementName() const override { return u"VerticalPanel"; }
    int maxChildren() const override { return 2147483647; }
    NSSize addChildSizeToLayoutSize(NSSize child, NSSize layout) override;
    NSSize subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) override;
    bool distributeExtraHeight() const override { return true; }
    NSPoint getOriginForNextChildOfSize(NSSize size, NSRect& block) override;
};

class SUIOverlapPanel : public SUIPanel {
public:
    const char16_t* elementName() const override { return u"OverlapPanel"; }
    int maxChildren() const override { return 2147483647; }
    NSSize addChildSizeToLayoutSize(NSSize child, NSSize layout) override;
    NSPoint getOriginForNextChildOfSize(NSSize size, NSRect& block) override;
};

class SUIScrollPanel : public SUIVerticalPanel {
public:
    const char16_t* elementName() const override { return u"ScrollPanel"; }
    int maxChildren() const override { return 1; }
};

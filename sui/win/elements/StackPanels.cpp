#include "sui/win/elements/StackPanels.h"

#include <algorithm>
#include <new>

SUI_DEFINE_ELEMENT_TYPE(HorizontalPanel, MultiChildPanel, u"HorizontalPanel")
SUI_DEFINE_ELEMENT_TYPE(VerticalPanel, MultiChildPanel, u"VerticalPanel")

Element* HorizontalPanel::Create() { return new (std::nothrow) HorizontalPanel; }
Element* VerticalPanel::Create() { return new (std::nothrow) VerticalPanel; }

void StackPanel::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size inner = DeflateByInnerPadding(ConstrainAvailableSize(available));
    inner.ClampToZero();
    Size total;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        child->Measure(inner);
        Size desired = child->IsEffectivelyCollapsed() ? Size{} : child->GetDesiredSize();
        if (horizontal_) {
            total.width += desired.width;
            total.height = std::max(total.height, desired.height);
            inner.width = std::max(inner.width - desired.width, 0);
        } else {
            total.height += desired.height;
            total.width = std::max(total.width, desired.width);
            inner.height = std::max(inner.height - desired.height, 0);
        }
    }
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(total)));
}

void StackPanel::Arrange(const Rect& rect) {
    Element::Arrange(rect);
    Rect inner = GetBorderRect();
    inner.Deflate(GetInnerPadding());
    inner.Normalize();
    // The run of children as a block, placed in the inner area by the panel's alignment.
    int32_t run = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i); child && !child->IsEffectivelyCollapsed())
            run += horizontal_ ? child->GetDesiredSize().width : child->GetDesiredSize().height;
    int32_t room = horizontal_ ? inner.Width() : inner.Height();
    int32_t alignment = horizontal_ ? GetHorizontalAlignment() : GetVerticalAlignment();
    bool reversed = horizontal_ && IsRightToLeft();
    if (reversed) alignment = 2 - alignment;
    int32_t offset = alignment == 1 ? std::max(room - run, 0) / 2 : alignment == 2 ? std::max(room - run, 0) : 0;
    int32_t position = (horizontal_ ? inner.left : inner.top) + offset;
    for (int k = 0; k < GetChildCount(); ++k) {
        Element* child = GetChild(reversed ? GetChildCount() - 1 - k : k);
        if (!child) continue;
        Size desired = child->IsEffectivelyCollapsed() ? Size{} : child->GetDesiredSize();
        Rect placed;
        if (horizontal_) {
            int32_t height = child->GetFillVertical() ? inner.Height() : std::min(desired.height, inner.Height());
            int32_t free = inner.Height() - height;
            int32_t top = inner.top + (GetVerticalAlignment() == 1 ? free / 2 : GetVerticalAlignment() == 2 ? free : 0);
            placed = Rect{position, top, position + desired.width, top + height};
            position += desired.width;
        } else {
            int32_t width = child->GetFillHorizontal() ? inner.Width() : std::min(desired.width, inner.Width());
            int32_t free = inner.Width() - width;
            int32_t align = GetHorizontalAlignment();
            if (IsRightToLeft()) align = 2 - align;
            int32_t left = inner.left + (align == 1 ? free / 2 : align == 2 ? free : 0);
            placed = Rect{left, position, left + width, position + desired.height};
            position += desired.height;
        }
        child->Arrange(placed);
    }
}

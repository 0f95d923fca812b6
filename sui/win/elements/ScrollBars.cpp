/*
 * Exposes one ScrollBarEngine as a markup element. Four integer properties read and write the
 * engine's position, maximum, line size and page size. Measure asks for the system bar thickness
 * across the bar. Arrange hands the border rectangle to the engine, and Paint passes the work to
 * it. Each effective-state override first lets Element recompute its state, then copies the result
 * into the engine. Only the horizontal bar follows right-to-left.
 */
#include "sui/win/elements/ScrollBars.h"

#include <new>

#include "host/win/user.metrics.h"

SUI_DEFINE_ELEMENT_TYPE(ScrollBarControlBase, Element, u"ScrollBarControlBase")
SUI_DEFINE_ELEMENT_TYPE(HorizontalScrollBar, ScrollBarControlBase, u"HorizontalScrollBar")
SUI_DEFINE_ELEMENT_TYPE(VerticalScrollBar, ScrollBarControlBase, u"VerticalScrollBar")

namespace {

// The table is built once, on the first call, as a function-local static. NonNegativeIntValue
// parses each of the four values before the setter sees it.
const PropertyTable<ScrollBarControlBase>& ScrollBarProperties() {
    using S = ScrollBarControlBase;
    static const PropertyRow<ScrollBarControlBase> rows[] = {
        Property<NonNegativeIntValue, S, &S::SetScrollPosition, &S::GetScrollPosition>(u"ScrollPosition"),
        Property<NonNegativeIntValue, S, &S::SetMaxScrollPosition, &S::GetMaxScrollPosition>(u"MaxScrollPosition"),
        Property<NonNegativeIntValue, S, &S::SetScrollLineSize, &S::GetScrollLineSize>(u"ScrollLineSize"),
        Property<NonNegativeIntValue, S, &S::SetScrollPageSize, &S::GetScrollPageSize>(u"ScrollPageSize"),
    };
    static const PropertyTable<ScrollBarControlBase> table(rows);
    return table;
}

}  // namespace

ScrollBarControlBase::ScrollBarControlBase(bool horizontal) : horizontal_(horizontal), engine_(this, horizontal) {
    // The engine hides a bar that cannot scroll by default; this bar stays drawn with nothing to
    // scroll.
    engine_.SetHideWhenNotScrollable(false);
    if (horizontal)
        SetFillHorizontal(true);
    else
        SetFillVertical(true);
}

int ScrollBarControlBase::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Names the table does not hold go through the lambda to Element::SetProperty.
    return ScrollBarProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ScrollBarControlBase::EnumeratePropertyNames(NameList& names) {
    // The bar's own four names come before the base class's names.
    ScrollBarProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool ScrollBarControlBase::GetProperty(const WCHAR* name, SuiString& value) {
    return ScrollBarProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

void ScrollBarControlBase::Measure(Size available) {
    if (MeasureCollapsed()) return;
    (void)available;
    // The available size is ignored. Along the bar the desired length is 0, and the fill flag set
    // in the constructor stretches it. Across the bar it is one system bar thick.
    SetDesiredSize(ConstrainDesiredSize(horizontal_ ? Size{0, GetSystemMetrics(SM_CYHSCROLL)} : Size{GetSystemMetrics(SM_CXVSCROLL), 0}));
}

void ScrollBarControlBase::Arrange(const Rect& rect) {
    SetBounds(rect);
    // SetRect recomputes the parts only when the rectangle changed and does not repaint by itself.
    engine_.SetRect(GetBorderRect());
}

void ScrollBarControlBase::Paint(HDC dc, const Rect* clip, int) {
    // Nothing is drawn when the clip misses the bounds, or when the bar is hidden or collapsed.
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Intersects(clip)) return;
    engine_.Paint(dc);
}

void ScrollBarControlBase::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // The engine gets the recomputed effective value rather than the argument; a change cancels a
    // press in progress.
    engine_.SetVisible(IsEffectivelyVisible());
}

void ScrollBarControlBase::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    engine_.SetDisabled(IsEffectivelyDisabled());
}

void ScrollBarControlBase::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    engine_.SetCollapsed(IsEffectivelyCollapsed());
}

void ScrollBarControlBase::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    // Reversal runs the horizontal value from right to left. A vertical bar keeps its direction.
    if (horizontal_) engine_.SetReversed(IsRightToLeft());
}

HorizontalScrollBar::HorizontalScrollBar() : ScrollBarControlBase(true) {}
// With nothrow allocation, a failed allocation returns null instead of throwing.
Element* HorizontalScrollBar::Create() { return new (std::nothrow) HorizontalScrollBar; }
VerticalScrollBar::VerticalScrollBar() : ScrollBarControlBase(false) {}
Element* VerticalScrollBar::Create() { return new (std::nothrow) VerticalScrollBar; }

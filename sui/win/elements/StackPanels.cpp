/*
 * Lays out the children of HorizontalPanel and VerticalPanel along one axis. Measure adds up the
 * children's desired lengths along the panel, plus the gaps, and keeps the largest size across it.
 * Arrange reads those desired sizes back, gives spare length to filling children or shifts the
 * whole row by alignment, and mirrors each rectangle for right-to-left. Axes lets both passes
 * share one body of code for either direction. Every sum is kept in 64 bits and saturated into
 * pixels only when a Size or Rect is built.
 */
#include "sui/win/elements/StackPanels.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sui/win/core/LengthScaling.h"

SUI_DEFINE_ELEMENT_TYPE(HorizontalPanel, MultiChildPanel, u"HorizontalPanel")
SUI_DEFINE_ELEMENT_TYPE(VerticalPanel, MultiChildPanel, u"VerticalPanel")

namespace {

// The table is built once, on first use. PaddingBetweenChildren is the only property StackPanel
// adds to those of MultiChildPanel.
const PropertyTable<StackPanel>& StackPanelProperties() {
    using S = StackPanel;
    static const PropertyRow<StackPanel> rows[] = {
        Property<LengthValue, S, &S::SetPaddingBetweenChildren, &S::GetPaddingBetweenChildren>(u"PaddingBetweenChildren"),
    };
    static const PropertyTable<StackPanel> table(rows);
    return table;
}
int64_t ClampedAtZero(int64_t value) { return std::max<int64_t>(value, 0); }

// The two axes of a stack: along it and across it.
struct Axes {
    // Set from horizontal_: along is the width for a HorizontalPanel and the height for a
    // VerticalPanel, and across is the other one.
    bool horizontal;
    int64_t Along(Size s) const { return horizontal ? s.width : s.height; }
    int64_t Across(Size s) const { return horizontal ? s.height : s.width; }
    bool FillsAlong(Element* e) const { return horizontal ? e->GetFillHorizontal() : e->GetFillVertical(); }
    bool FillsAcross(Element* e) const { return horizontal ? e->GetFillVertical() : e->GetFillHorizontal(); }
    Size Make(int64_t along, int64_t across) const {
        return horizontal ? Size{SaturatePixels(along), SaturatePixels(across)} : Size{SaturatePixels(across), SaturatePixels(along)};
    }
};

}  // namespace

Element* HorizontalPanel::Create() { return new (std::nothrow) HorizontalPanel; }
Element* VerticalPanel::Create() { return new (std::nothrow) VerticalPanel; }

int StackPanel::SetProperty(const WCHAR* name, const WCHAR* value) {
    return StackPanelProperties().Set(*this, name, value, [&] { return MultiChildPanel::SetProperty(name, value); });
}

int StackPanel::EnumeratePropertyNames(NameList& names) {
    StackPanelProperties().Enumerate(names);
    return MultiChildPanel::EnumeratePropertyNames(names);
}

bool StackPanel::GetProperty(const WCHAR* name, SuiString& value) {
    return StackPanelProperties().Get(*this, name, value, [&] { return MultiChildPanel::GetProperty(name, value); });
}

// An unchanged gap returns before InvalidateLayout, so setting the same value again costs no
// layout pass.
int StackPanel::SetPaddingBetweenChildren(Length gap) {
    if (gap_ == gap) return kSuiOk;
    gap_ = gap;
    InvalidateLayout();
    return kSuiOk;
}

// Collapsed children are still measured but add neither length nor gap. Example, horizontal, with
// a gap of 10 and 100 pixels offered: a first child wanting 30 leaves 100 − 30 − 10 = 60 for the
// second. If that one wants 50, the third is offered 0 rather than a negative width.
void StackPanel::Measure(Size available) {
    if (MeasureCollapsed()) return;
    const Axes axes{horizontal_};
    const int64_t gap = LengthToPixels(gap_);
    Size offered = DeflateByInnerPadding(ConstrainAvailableSize(available));
    offered.ClampToZero();
    int64_t along = 0, across = 0;
    int count = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        child->Measure(offered);
        if (child->IsEffectivelyCollapsed()) continue;
        ++count;
        Size desired = child->GetDesiredSize();
        along += axes.Along(desired);
        across = std::max(across, axes.Across(desired));
        // Each later child is offered only what the earlier ones left along the panel.
        offered = axes.Make(ClampedAtZero(axes.Along(offered) - axes.Along(desired) - gap), axes.Across(offered));
    }
    if (count > 1) along += (count - 1) * gap;
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(axes.Make(along, across))));
}

// Arrange relies on Measure having run, since lengths come from each child's desired size. The
// first pass counts the visible children and the filling ones and totals their lengths and gaps.
// extra is what the inner area holds beyond that total, never below zero.
void StackPanel::Arrange(const Rect& rect) {
    SetBounds(rect);
    const Axes axes{horizontal_};
    const int64_t gap = LengthToPixels(gap_);
    const Rect border = GetBorderRect();
    const Rect inner = GetInnerPadding();

    int count = 0, fills = 0;
    int64_t total = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child || child->IsEffectivelyCollapsed()) continue;
        ++count;
        if (axes.FillsAlong(child)) ++fills;
        total += axes.Along(child->GetDesiredSize());
    }
    if (count > 1) total += (count - 1) * gap;

    const int64_t width = ClampedAtZero(int64_t{border.Width()} - inner.left - inner.right);
    const int64_t height = ClampedAtZero(int64_t{border.Height()} - inner.top - inner.bottom);
    int64_t remaining = horizontal_ ? width : height;  // W (H for a vertical panel)
    const int64_t breadth = horizontal_ ? height : width;
    int64_t extra = ClampedAtZero(remaining - total);
    const int64_t left = int64_t{border.left} + inner.left, top = int64_t{border.top} + inner.top;
    int64_t position = horizontal_ ? left : top;
    const int32_t alongAlignment = horizontal_ ? GetHorizontalAlignment() : GetVerticalAlignment();
    const int32_t acrossAlignment = horizontal_ ? GetVerticalAlignment() : GetHorizontalAlignment();
    // Alignment moves the row only when no child fills. A value of 1 shifts it by half the spare
    // length, 2 shifts it by all of it, and any other value leaves it at the start.
    if (fills == 0) position += alongAlignment == 1 ? extra / 2 : alongAlignment == 2 ? extra : 0;

    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        const bool collapsed = child->IsEffectivelyCollapsed();
        int64_t length = 0, thickness = 0, offset = 0;
        if (!collapsed) {
            Size desired = child->GetDesiredSize();
            if (axes.FillsAcross(child)) {
                thickness = breadth;
            } else {
                // A child that doesn't fill across is cut to the panel's breadth and placed in the
                // spare room by the same rule. With a breadth of 40 and a desired 30, alignment 1
                // gives an offset of 5.
                int64_t spare = ClampedAtZero(breadth - axes.Across(desired));
                offset = acrossAlignment == 1 ? spare / 2 : acrossAlignment == 2 ? spare : 0;
                thickness = std::min(axes.Across(desired), breadth);
            }
            length = std::min(axes.Along(desired), remaining);
            // Fillers split extra in turn, each taking extra divided by the fillers still left, so
            // the remainder lands on the later ones: 10 over three fillers gives 3, 3 and 4.
            if (axes.FillsAlong(child)) {
                int64_t share = extra / fills;
                length += share;
                extra -= share;
                --fills;
            }
        }
        // A collapsed child still gets Arrange, with an empty rectangle at the current position.
        int64_t x = horizontal_ ? position : left + offset, y = horizontal_ ? top + offset : position;
        int64_t w = horizontal_ ? length : thickness, h = horizontal_ ? thickness : length;
        int64_t childLeft = x, childRight = x + w;
        // The rectangle is mirrored within the border rectangle. With border left 0 and right 100,
        // a child at x 10 with width 30 gets left 60 and right 90.
        if (IsRightToLeft()) {
            childLeft = int64_t{border.left} + border.right - (x + w);
            childRight = int64_t{border.left} + border.right - x;
        }
        child->Arrange(Rect{SaturatePixels(childLeft), SaturatePixels(y), SaturatePixels(childRight), SaturatePixels(y + h)});
        remaining -= length;
        position += length;
        // No gap follows a collapsed child, and a gap is never wider than the length still
        // remaining. With 4 pixels left and a gap of 10, position moves by 4.
        if (!collapsed) {
            int64_t step = std::min(remaining, gap);
            position += step;
            remaining -= step;
        }
    }
}

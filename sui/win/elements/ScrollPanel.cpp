/*
 * Implements ScrollPanel. Measure gives the child unlimited space and decides which bars the
 * content needs. Arrange decides again against the real content area, stretches the child to at
 * least the viewport and places both bars. It then sets each bar's range so that a bar with
 * nothing to scroll gets maximum 0. Paint, HitTest, MapPointFromChild and focus tracking all shift
 * by ContentOffset, which comes from the two bar positions. OnScroll therefore only repaints. In
 * right to left the content area is mirrored, and the vertical bar and the content's anchor move
 * to the left.
 */
#include "sui/win/elements/ScrollPanel.h"

#include <algorithm>
#include <climits>
#include <new>

#include "host/win/gdi.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "sui/core/EnumTables.h"

SUI_DEFINE_ELEMENT_TYPE(ScrollPanel, SingleChildPanel, u"ScrollPanel")

namespace {

// The table is built once. ScrollBars takes the names in kScrollBarsNames and stores them as the
// Bars bit mask.
const PropertyTable<ScrollPanel>& ScrollPanelProperties() {
    using S = ScrollPanel;
    static const PropertyRow<ScrollPanel> rows[] = {
        Property<EnumValue<kScrollBarsNames>, S, &S::SetScrollBars, &S::GetScrollBars>(u"ScrollBars"),
    };
    static const PropertyTable<ScrollPanel> table(rows);
    return table;
}

}  // namespace

// Both bars step 15 pixels per line. The horizontal bar starts reversed to match the current
// direction; later changes arrive through UpdateEffectiveRightToLeft.
ScrollPanel::ScrollPanel() : horizontal_(this, true), vertical_(this, false) {
    horizontal_.SetLineSize(kLineSize);
    vertical_.SetLineSize(kLineSize);
    horizontal_.SetReversed(IsRightToLeft());
}

Element* ScrollPanel::Create() { return new (std::nothrow) ScrollPanel; }

int ScrollPanel::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ScrollPanelProperties().Set(*this, name, value, [&] { return SingleChildPanel::SetProperty(name, value); });
}

int ScrollPanel::EnumeratePropertyNames(NameList& names) {
    ScrollPanelProperties().Enumerate(names);
    return SingleChildPanel::EnumeratePropertyNames(names);
}

bool ScrollPanel::GetProperty(const WCHAR* name, SuiString& value) {
    return ScrollPanelProperties().Get(*this, name, value, [&] { return SingleChildPanel::GetProperty(name, value); });
}

int ScrollPanel::SetScrollBars(int32_t bars) {
    // Setting the same bars again does not trigger a relayout.
    if (bars == scrollBars_) return kSuiOk;
    scrollBars_ = bars;
    InvalidateLayout();
    return kSuiOk;
}

Element* ScrollPanel::VisibleContent() {
    Element* child = GetChild(0);
    // A collapsed child counts as no content, so Arrange sizes it from zero.
    return child && !child->IsEffectivelyCollapsed() ? child : nullptr;
}

Rect ScrollPanel::ContentArea() const {
    const Rect border = GetBorderRect();
    Rect area = border;
    area.Deflate(GetInnerPadding());
    area.Normalize();
    // In right to left, the padded area is mirrored within the border rectangle, so left and right
    // padding trade sides.
    if (IsRightToLeft()) area = MirroredWithin(area, border);
    return area;
}

Rect ScrollPanel::Viewport() const {
    Rect view = ContentArea();
    // Room is taken only for a bar that can scroll, which after Arrange means its bit is set. The
    // max and min keep the rectangle from turning inside out when the area is thinner than the
    // bar.
    if (horizontal_.IsScrollable()) view.bottom = std::max(view.top, SubtractPixels(view.bottom, GetSystemMetrics(SM_CYHSCROLL)));
    if (vertical_.IsScrollable()) {
        const int32_t width = GetSystemMetrics(SM_CXVSCROLL);
        // In right to left the vertical bar sits on the left, so the viewport loses its left
        // strip.
        if (IsRightToLeft())
            view.left = std::min(view.right, AddPixels(view.left, width));
        else
            view.right = std::max(view.left, SubtractPixels(view.right, width));
    }
    return view;
}

POINT ScrollPanel::ContentOffset() {
    if (!GetChild(0)) return POINT{0, 0};
    const Rect view = Viewport();
    // In right to left, position 0 aligns the content's right edge with the viewport's right edge.
    // For example, with view.right 200 and content width 500, position 0 gives x = -300. Position
    // 100 gives x = -200, which shows what lies further left.
    const int64_t x = IsRightToLeft()
                          ? static_cast<int64_t>(view.right) + horizontal_.GetPosition() - contentSize_.width
                          : static_cast<int64_t>(view.left) - horizontal_.GetPosition();
    const int64_t y = static_cast<int64_t>(view.top) - vertical_.GetPosition();
    // The sums are done in 64 bits and saturated back, so extreme rectangles or positions cannot
    // overflow.
    return POINT{SaturatePixels(x), SaturatePixels(y)};
}

// A horizontal bar is SM_CYHSCROLL high and a vertical one SM_CXVSCROLL wide, here and in the
// arrange pass alike.
int ScrollPanel::DecideScrollBars(Size content, Size& view) const {
    int bars = 0;
    auto tryHorizontal = [&] {
        if ((scrollBars_ & kHorizontalBar) && view.width < content.width) {
            bars |= kHorizontalBar;
            view.height = std::max(0, SubtractPixels(view.height, GetSystemMetrics(SM_CYHSCROLL)));
        }
    };
    // The horizontal bar is tested first. Its height can then make the vertical bar needed. A
    // vertical bar narrows the view, so the horizontal test runs once more. Example: view 100×100,
    // content 95×105, 17-pixel bars. Horizontal is not needed (100 ≥ 95). Vertical is needed (100
    // < 105), which leaves width 83. Now 83 < 95, so horizontal is added and the height drops to
    // 83.
    tryHorizontal();
    if ((scrollBars_ & kVerticalBar) && view.height < content.height) {
        bars |= kVerticalBar;
        view.width = std::max(0, SubtractPixels(view.width, GetSystemMetrics(SM_CXVSCROLL)));
        if (!(bars & kHorizontalBar)) tryHorizontal();
    }
    return bars;
}

void ScrollPanel::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size content;
    if (Element* child = GetChild(0)) {
        // Unlimited space makes the child report its natural full size, which becomes the scrolled
        // extent.
        child->Measure(Size{INT32_MAX, INT32_MAX});
        content = child->GetDesiredSize();
    }
    // The view is the available space minus the inner padding, never negative.
    Size view = DeflateByInnerPadding(ConstrainAvailableSize(available));
    view.ClampToZero();
    const int bars = DecideScrollBars(content, view);
    // The panel asks for the whole content plus the bars it would need; the constraints and the
    // parent decide how much it gets.
    Size desired = content;
    if (bars & kHorizontalBar) desired.height = AddPixels(desired.height, GetSystemMetrics(SM_CYHSCROLL));
    if (bars & kVerticalBar) desired.width = AddPixels(desired.width, GetSystemMetrics(SM_CXVSCROLL));
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(desired)));
}

void ScrollPanel::Arrange(const Rect& rect) {
    SetBounds(rect);
    Element* child = GetChild(0);
    Element* content = VisibleContent();
    Size size = content ? content->GetDesiredSize() : Size{};
    const Rect area = ContentArea();
    Size view{area.Width(), area.Height()};
    // The bars are decided again because the arranged area can differ from the size offered in
    // Measure.
    const int bars = DecideScrollBars(size, view);
    if (child) {
        // A child smaller than the viewport is stretched to fill it. A collapsed child still gets
        // the viewport size.
        size.width = std::max(size.width, view.width);
        size.height = std::max(size.height, view.height);
    }
    const bool horizontalActive = (bars & kHorizontalBar) && view.width < size.width;
    const bool verticalActive = (bars & kVerticalBar) && view.height < size.height;
    const int32_t barHeight = GetSystemMetrics(SM_CYHSCROLL), barWidth = GetSystemMetrics(SM_CXVSCROLL);

    // The horizontal bar runs along the bottom of the area. It gives up the corner on the vertical
    // bar's side so the two do not overlap.
    Rect hBar{area.left, std::max(area.top, SubtractPixels(area.bottom, barHeight)), area.right, area.bottom};
    if (verticalActive) {
        if (IsRightToLeft())
            hBar.left = AddPixels(hBar.left, barWidth);
        else
            hBar.right = SubtractPixels(hBar.right, barWidth);
    }
    hBar.Normalize();
    horizontal_.SetRect(hBar);
    // An active bar gets the view as its page, so the maximum is size minus view (view 300,
    // content 800 gives maximum 500). Otherwise the page equals the total, the maximum is 0, the
    // bar is hidden and Viewport reserves no room for it.
    horizontal_.SetRangeTotal(horizontalActive ? view.width : size.width, size.width);

    Rect vBar{std::max(area.left, SubtractPixels(area.right, barWidth)), area.top, area.right, area.bottom};
    // The vertical bar stops above the horizontal bar when that bar is active.
    if (horizontalActive) vBar.bottom = SubtractPixels(vBar.bottom, barHeight);
    vBar.Normalize();
    // In right to left the vertical bar is mirrored to the left edge of the area.
    if (IsRightToLeft()) vBar = MirroredWithin(vBar, area);
    vertical_.SetRect(vBar);
    vertical_.SetRangeTotal(verticalActive ? view.height : size.height, size.height);

    // The content size is kept for the right-to-left anchor in ContentOffset.
    contentSize_ = size;
    RepositionNativeWindows();
    Invalidate(nullptr);
    // The child is laid out at the origin of its own frame. Scrolling never moves it; only the
    // offset applied at paint and hit time changes.
    if (child) child->Arrange(Rect{0, 0, size.width, size.height});
    RequestCursorUpdate();
}

void ScrollPanel::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    // Nothing more is drawn, bars included, when PaintBackground returns false.
    if (!PaintBackground(dc, clip)) return;
    if (Element* child = GetChild(0)) {
        const Rect view = Viewport();
        if (view.Intersects(clip)) {
            // The DC state is saved so the clip and the origin shift do not reach the bars painted
            // afterwards.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
            const POINT offset = ContentOffset();
            // Moving the viewport origin lets the child paint in its own frame coordinates.
            OffsetViewportOrgEx(dc, offset.x, offset.y, nullptr);
            // The clip is converted into the child's frame. A null clip becomes the viewport, so
            // the child always gets a bounded rectangle.
            Rect shifted = clip ? *clip : view;
            shifted.Offset(-offset.x, -offset.y);
            child->Paint(dc, &shifted, flags);
            RestoreDC(dc, saved);
        }
    }
    // The bars are drawn after RestoreDC, outside the viewport clip.
    horizontal_.Paint(dc);
    vertical_.Paint(dc);
}

void ScrollPanel::Invalidate(const Rect* rect) {
    if (!rect) {
        SingleChildPanel::Invalidate(nullptr);
        return;
    }
    const Rect area = ContentArea();
    // Requests are cut to the content area, and a request that misses it is dropped. A null
    // rectangle still invalidates everything.
    Rect cut{std::max(rect->left, area.left), std::max(rect->top, area.top), std::min(rect->right, area.right),
             std::min(rect->bottom, area.bottom)};
    if (cut.IsEmpty()) return;
    SingleChildPanel::Invalidate(&cut);
}

Element* ScrollPanel::HitTest(POINT point) {
    Element* hit = Element::HitTest(point);
    // The content is tried only when the base test lands on the panel itself; any other result is
    // returned unchanged.
    if (hit != this) return hit;
    Element* child = GetChild(0);
    if (child && Viewport().Contains(point)) {
        const POINT offset = ContentOffset();
        // The point is moved into the child's frame by removing the offset. Parts of the content
        // outside the viewport cannot be hit.
        if (Element* inner = child->HitTest(POINT{SubtractPixels(point.x, offset.x), SubtractPixels(point.y, offset.y)})) return inner;
    }
    // A panel that is invisible to the mouse lets a miss fall through as null.
    return GetIsInvisibleToMouse() ? nullptr : this;
}

// This is the reverse of HitTest's conversion: a point in the content's frame becomes a point in
// the panel's coordinates.
void ScrollPanel::MapPointFromChild(POINT& point) {
    const POINT offset = ContentOffset();
    point.x = AddPixels(point.x, offset.x);
    point.y = AddPixels(point.y, offset.y);
}

void ScrollPanel::UpdateEffectiveVisibility(bool visible) {
    SingleChildPanel::UpdateEffectiveVisibility(visible);
    horizontal_.SetVisible(IsEffectivelyVisible());
    vertical_.SetVisible(IsEffectivelyVisible());
}

void ScrollPanel::UpdateEffectiveDisabled(bool disabled) {
    SingleChildPanel::UpdateEffectiveDisabled(disabled);
    horizontal_.SetDisabled(IsEffectivelyDisabled());
    vertical_.SetDisabled(IsEffectivelyDisabled());
}

void ScrollPanel::UpdateEffectiveCollapsed(bool collapsed) {
    SingleChildPanel::UpdateEffectiveCollapsed(collapsed);
    horizontal_.SetCollapsed(IsEffectivelyCollapsed());
    vertical_.SetCollapsed(IsEffectivelyCollapsed());
}

void ScrollPanel::UpdateEffectiveRightToLeft(bool rightToLeft) {
    SingleChildPanel::UpdateEffectiveRightToLeft(rightToLeft);
    // Only the horizontal bar reverses in right to left.
    horizontal_.SetReversed(IsRightToLeft());
}

void ScrollPanel::OnMouseLeave() {
    horizontal_.MouseLeave();
    vertical_.MouseLeave();
}

void ScrollPanel::OnMouseMove(POINT screenPoint, Element*) {
    horizontal_.MouseMove(screenPoint);
    vertical_.MouseMove(screenPoint);
}

bool ScrollPanel::OnMouseDown(MouseButtons button, POINT screenPoint, Element*) {
    // The horizontal bar is asked first; once it takes the point, the vertical bar is not asked.
    // The result is negated as in the markup bars.
    return !(horizontal_.MouseDown(button, screenPoint) || vertical_.MouseDown(button, screenPoint));
}

bool ScrollPanel::OnMouseUp(MouseButtons button, POINT screenPoint, Element*) {
    return !(horizontal_.MouseUp(button, screenPoint) || vertical_.MouseUp(button, screenPoint));
}

bool ScrollPanel::OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) {
    // A double click is handled exactly like a press.
    return OnMouseDown(button, screenPoint, source);
}

void ScrollPanel::OnCaptureLost() {
    horizontal_.CancelPress();
    vertical_.CancelPress();
}

bool ScrollPanel::OnMouseWheel(int delta, POINT, Element*) {
    // A partial notch scrolls nothing; the wheel never reaches the parents.
    const int32_t amount = -(delta / 120) * kLineSize;
    // Bit 1 of the modifier mask is the Ctrl key that turns the wheel sideways.
    const bool ctrl = GetModifierKeys().mask & 1;
    // The wheel moves the horizontal bar when Ctrl is held or there is nothing to scroll
    // vertically. Otherwise it moves the vertical bar, and it does nothing when neither can
    // scroll.
    if ((ctrl || !vertical_.IsScrollable()) && horizontal_.IsScrollable())
        horizontal_.ScrollBy(amount);
    else if (vertical_.IsScrollable())
        vertical_.ScrollBy(amount);
    // Painting right away shows the new offset before the next wheel message is handled.
    if (HWND window = GetHostHwnd()) UpdateWindow(window);
    return false;
}

bool ScrollPanel::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    // With bit 1 set, Page Up/Down and Home/End act on the horizontal bar. The arrow keys always
    // use their own axis.
    ScrollBarEngine& paged = (modifiers.mask & 1) ? horizontal_ : vertical_;
    switch (key) {
    case VK_PRIOR: paged.PageBack(); break;
    case VK_NEXT: paged.PageForward(); break;
    case VK_END: paged.ScrollToEnd(); break;
    case VK_HOME: paged.ScrollToStart(); break;
    case VK_LEFT: horizontal_.LineBack(); break;
    case VK_UP: vertical_.LineBack(); break;
    case VK_RIGHT: horizontal_.LineForward(); break;
    case VK_DOWN: vertical_.LineForward(); break;
    default: return SingleChildPanel::OnKeyDown(key, modifiers, source);
    }
    return false;
}

void ScrollPanel::OnDescendantFocused(Element* element) {
    if (!element || element == this) return;
    // The element's rectangle in the content's frame, then in the panel's.
    Rect r = element->GetBorderRect();
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    // Each ancestor up to the panel maps both corners out of its child's frame. The loop also
    // stops at the root if the element is not inside this panel.
    for (Element* e = element->GetParent(); e && e != this; e = e->GetParent()) {
        e->MapPointFromChild(topLeft);
        e->MapPointFromChild(bottomRight);
    }
    const POINT offset = ContentOffset();
    r = Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // Adding the current offset turns content coordinates into panel coordinates, comparable with
    // the viewport.
    r.Offset(offset.x, offset.y);
    const Rect view = Viewport();
    // Above the view, the content scrolls up by the gap. Below the view, it scrolls by the
    // overflow, but never past the element's top. Example: view 0..100, element 80..250 scrolls by
    // min(150, 80) = 80 and ends at 0..170.
    if (r.top < view.top)
        vertical_.ScrollBy(SubtractPixels(r.top, view.top));
    else if (r.bottom > view.bottom)
        vertical_.ScrollBy(std::min(SubtractPixels(r.bottom, view.bottom), SubtractPixels(r.top, view.top)));
    if (IsRightToLeft()) {
        // The position grows as the content moves right, showing what lies to the left.
        if (r.left < view.left)
            horizontal_.ScrollBy(std::min(SubtractPixels(view.left, r.left), SubtractPixels(view.right, r.right)));
        else if (r.right > view.right)
            horizontal_.ScrollBy(SubtractPixels(view.right, r.right));
    } else if (r.left < view.left) {
        horizontal_.ScrollBy(SubtractPixels(r.left, view.left));
    } else if (r.right > view.right) {
        // Right overflow is capped by the left-edge gap, so an element wider than the view keeps
        // its left edge visible.
        horizontal_.ScrollBy(std::min(SubtractPixels(r.right, view.right), SubtractPixels(r.left, view.left)));
    }
}

void ScrollPanel::OnScroll(ScrollBarEngine*) {
    // Without a host window nothing is repainted, and OnScrolled is not raised.
    if (!GetHostHwnd()) return;
    RepositionNativeWindows();
    // A full invalidation repaints the content at its new offset.
    Invalidate(nullptr);
    OnScrolled();
    // The content under the pointer has moved, so the cursor is asked for again.
    RequestCursorUpdate();
}

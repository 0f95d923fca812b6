/*
 * Implements the base element: serial numbering and a live count, the framework-wide element
 * references, the table that maps markup property names to setters and getters, and the tree,
 * state and geometry helpers. Each element keeps its own Visible, Disabled, Collapsed and
 * LayoutDirection settings in flags_ and also the effective values. An effective value is worked
 * out from the element's own setting and its parent's effective value. When it changes, an
 * UpdateEffective* method pushes it down to the children that inherit it. Geometry is computed in
 * pixels through int64_t and saturated back to int32_t, so sums of large lengths cannot wrap.
 */
#include "sui/win/core/Element.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowBase.h"

namespace {

// Serial numbers start at 1 and grow by one for each constructed element; none is handed out twice
// while the counter does not wrap.
int32_t g_nextSerialNumber = 1;
// Raised in the constructor and lowered in the destructor, so GetLiveCount gives the number of
// elements not yet destroyed.
int g_liveElements = 0;
ElementReferences g_references;

}  // namespace

ElementReferences& GetElementReferences() { return g_references; }

Element* GetFocusedElement() { return g_references.focused; }

// Compares all five reference fields, because one element may be, for example, both focused and
// under the mouse at once.
void ClearElementReferences(Element* element) {
    for (Element** reference : {&g_references.focused, &g_references.capture, &g_references.mouseOver,
                                &g_references.dropTarget, &g_references.toolTip})
        if (*reference == element) *reference = nullptr;
}

// The counter starts at 100, so the first call gives 101. Once 0xFFFF has been given, the next
// call gives 100 again.
WORD AllocateControlId() {
    static WORD counter = 100;
    counter = counter == 0xFFFF ? 100 : static_cast<WORD>(counter + 1);
    return counter;
}

// ---- Construction -----------------------------------------------------------------------------

Element::Element() : serialNumber_(g_nextSerialNumber++) { ++g_liveElements; }

// References are cleared first so that no framework-wide pointer names the element while its parts
// are torn down.
Element::~Element() {
    ClearElementReferences(this);
    // The tip window is hidden before it is deleted.
    if (toolTipWindow_) toolTipWindow_->Hide(true);
    delete toolTipWindow_;
    if (toolTip_) {
        // The tip's owner is cleared before it is deleted.
        toolTip_->SetOwner(nullptr);
        delete toolTip_;
    }
    if (accessible_) {
        // The proxy is detached before this element's reference is released, so it no longer
        // points to the element if it outlives it.
        accessible_->Detach();
        accessible_->Release();
    }
    delete font_;
    delete expressionProperties_;
    delete resources_;
    --g_liveElements;
}

int Element::GetLiveCount() { return g_liveElements; }

// The id is allocated once, on the first call, and kept in a function-local static.
int Element::StaticTypeId() {
    static const int id = AllocateElementTypeId();
    return id;
}
const WCHAR* Element::GetTypeName() const { return u"Element"; }
int Element::GetTypeId() const { return StaticTypeId(); }
// Matches only Element's own id; for any other id the answer is null.
Element* Element::CastTo(int typeId) { return typeId == StaticTypeId() ? this : nullptr; }

// ---- Properties -------------------------------------------------------------------------------

namespace {

// Built once on first use. The ToolTipText row has a setter only, so it can be written but not
// read back through GetProperty.
const PropertyTable<Element>& ElementProperties() {
    using E = Element;
    static const PropertyRow<Element> rows[] = {
        Property<TextValue, E, &E::SetId, &E::GetId>(u"Id"),
        Property<BooleanValue, E, &E::SetHideContentsFromOutsideSearchers, &E::GetHideContentsFromOutsideSearchers>(
            u"HideContentsFromOutsideSearchers"),
        Property<LengthValue, E, &E::SetPaddingLeft, &E::GetPaddingLeft>(u"PaddingLeft"),
        Property<LengthValue, E, &E::SetPaddingTop, &E::GetPaddingTop>(u"PaddingTop"),
        Property<LengthValue, E, &E::SetPaddingRight, &E::GetPaddingRight>(u"PaddingRight"),
        Property<LengthValue, E, &E::SetPaddingBottom, &E::GetPaddingBottom>(u"PaddingBottom"),
        Property<BooleanValue, E, &E::SetFillHorizontal, &E::GetFillHorizontal>(u"FillHorizontal"),
        Property<BooleanValue, E, &E::SetFillVertical, &E::GetFillVertical>(u"FillVertical"),
        Property<LengthValue, E, &E::SetMinWidth, &E::GetMinWidth>(u"MinWidth"),
        Property<LengthValue, E, &E::SetMinHeight, &E::GetMinHeight>(u"MinHeight"),
        Property<LengthValue, E, &E::SetMaxWidth, &E::GetMaxWidth>(u"MaxWidth"),
        Property<LengthValue, E, &E::SetMaxHeight, &E::GetMaxHeight>(u"MaxHeight"),
        Property<BooleanValue, E, &E::SetVisible, &E::GetVisible>(u"Visible"),
        Property<BooleanValue, E, &E::SetDisabled, &E::GetDisabled>(u"Disabled"),
        Property<BooleanValue, E, &E::SetCollapsed, &E::GetCollapsed>(u"Collapsed"),
        Property<EnumValue<kLayoutDirectionNames>, E, &E::SetLayoutDirection, &E::GetLayoutDirection>(u"LayoutDirection"),
        Property<BooleanValue, E, &E::SetIsTabStop, &E::GetIsTabStop>(u"IsTabStop"),
        Property<BooleanValue, E, &E::SetHasInitialFocus, &E::GetHasInitialFocus>(u"HasInitialFocus"),
        Property<EnumValue<kCursorNames>, E, &E::SetCursor, &E::GetCursor>(u"Cursor"),
        Property<TextValue, E, &E::SetToolTipText>(u"ToolTipText"),
        Property<TextValue, E, &E::SetFontName, &E::GetFontName>(u"FontName"),
        Property<FloatValue, E, &E::SetFontSize, &E::GetFontSize>(u"FontSize"),
        Property<EnumValue<kFontWeightNames>, E, &E::SetFontWeight, &E::GetFontWeight>(u"FontWeight"),
        Property<BooleanValue, E, &E::SetItalic, &E::GetItalic>(u"Italic"),
        Property<BooleanValue, E, &E::SetUnderline, &E::GetUnderline>(u"Underline"),
        Property<ColorValue, E, &E::SetTextColor, &E::GetTextColor>(u"TextColor"),
        Property<ColorValue, E, &E::SetDisabledTextColor, &E::GetDisabledTextColor>(u"DisabledTextColor"),
        Property<ColorValue, E, &E::SetHighlightedTextColor, &E::GetHighlightedTextColor>(u"HighlightedTextColor"),
    };
    // Keeps the row count fixed; adding or removing a row without updating this count fails the
    // build.
    static_assert(std::size(rows) == 28);
    static const PropertyTable<Element> table(rows);
    return table;
}

}  // namespace

int Element::SetProperty(const WCHAR* name, const WCHAR* value) {
    // A name not in the table falls through to the lambda, which hands it to ObjectWithProperties.
    return ElementProperties().Set(*this, name, value, [&] { return ObjectWithProperties::SetProperty(name, value); });
}

int Element::EnumeratePropertyNames(NameList& names) {
    // Element's names are listed first, then the base class adds its own.
    ElementProperties().Enumerate(names);
    return ObjectWithProperties::EnumeratePropertyNames(names);
}

bool Element::GetProperty(const WCHAR* name, SuiString& value) {
    return ElementProperties().Get(*this, name, value, [&] { return ObjectWithProperties::GetProperty(name, value); });
}

int Element::SetId(const WCHAR* id) {
    // Once an Id is set, a later call leaves it unchanged and answers kSuiSetOnlyOnce.
    if (!id_.IsEmpty()) return kSuiSetOnlyOnce;
    return id_.Assign(id) ? kSuiOk : kSuiOutOfMemory;
}

// Answers kSuiOk so that it can serve directly as a property setter.
int Element::SetFlag(uint32_t flag, bool on) {
    flags_ = on ? flags_ | flag : flags_ & ~flag;
    return kSuiOk;
}

int Element::SetLayoutFlag(uint32_t flag, bool on) {
    // An unchanged value returns early, so setting a fill flag to its current value schedules no
    // layout.
    if (((flags_ & flag) != 0) == on) return kSuiOk;
    SetFlag(flag, on);
    InvalidateLayout();
    return kSuiOk;
}

int Element::SetLayoutLength(Length& field, Length value) {
    // The same rule as SetLayoutFlag: only a real change of the length asks for layout.
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int Element::SetVisible(bool visible) {
    if (!CanChangeVisible(visible)) return kSuiCannotChangeNow;
    SetFlag(kVisible, visible);
    // Visibility is ANDed down the tree: shown only when set visible and the parent is effectively
    // visible (a root counts as shown).
    bool effective = visible && (!parent_ || parent_->IsEffectivelyVisible());
    if (effective != IsEffectivelyVisible()) UpdateEffectiveVisibility(effective);
    return kSuiOk;
}

int Element::SetDisabled(bool disabled) {
    if (!CanChangeDisabled(disabled)) return kSuiCannotChangeNow;
    SetFlag(kDisabled, disabled);
    // Disabled and collapsed are ORed down the tree: an effectively disabled parent disables the
    // child whatever its own flag.
    bool effective = disabled || (parent_ && parent_->IsEffectivelyDisabled());
    if (effective != IsEffectivelyDisabled()) UpdateEffectiveDisabled(effective);
    return kSuiOk;
}

int Element::SetCollapsed(bool collapsed) {
    if (!CanChangeCollapsed(collapsed)) return kSuiCannotChangeNow;
    SetFlag(kCollapsed, collapsed);
    bool effective = collapsed || (parent_ && parent_->IsEffectivelyCollapsed());
    if (effective != IsEffectivelyCollapsed()) UpdateEffectiveCollapsed(effective);
    return kSuiOk;
}

int Element::SetLayoutDirection(int32_t direction) {
    if (direction == layoutDirection_) return kSuiOk;
    layoutDirection_ = direction;
    bool effective = ComputeRightToLeft();
    if (effective != IsRightToLeft()) UpdateEffectiveRightToLeft(effective);
    return kSuiOk;
}

int Element::SetCursor(int32_t cursor) {
    if (cursor == cursor_) return kSuiOk;
    cursor_ = cursor;
    RequestCursorUpdate();
    return kSuiOk;
}

// Walks up to the first element with an explicit direction. For example, self inherited, parent
// kLayoutRightToLeft gives true. When none is explicit, SuiIsRightToLeft() decides.
bool Element::ComputeRightToLeft() const {
    for (const Element* e = this; e; e = e->parent_)
        if (e->layoutDirection_ != kLayoutInherited) return e->layoutDirection_ == kLayoutRightToLeft;
    return SuiIsRightToLeft();
}

// ---- Inherited state --------------------------------------------------------------------------

void Element::UpdateInheritedState() {
    // Re-derives each effective value from the own flag and the current parent, and calls an
    // updater only when the value differs. Then bindings are refreshed and every child is visited
    // in turn.
    bool visible = GetVisible() && (!parent_ || parent_->IsEffectivelyVisible());
    if (visible != IsEffectivelyVisible()) UpdateEffectiveVisibility(visible);
    bool disabled = GetDisabled() || (parent_ && parent_->IsEffectivelyDisabled());
    if (disabled != IsEffectivelyDisabled()) UpdateEffectiveDisabled(disabled);
    bool collapsed = GetCollapsed() || (parent_ && parent_->IsEffectivelyCollapsed());
    if (collapsed != IsEffectivelyCollapsed()) UpdateEffectiveCollapsed(collapsed);
    bool rightToLeft = ComputeRightToLeft();
    if (rightToLeft != IsRightToLeft()) UpdateEffectiveRightToLeft(rightToLeft);
    UpdateBindings(nullptr);
    if (toolTip_) toolTip_->UpdateBindingsOfTree(nullptr);
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->UpdateInheritedState();
}

int Element::SetParent(Element* parent) {
    parent_ = parent_ ? nullptr : parent;
    UpdateInheritedState();
    return kSuiOk;
}

void Element::UpdateEffectiveVisibility(bool visible) {
    SetFlag(kEffectivelyVisible, visible);
    // Focus and capture are given up when the element stops being shown, so input cannot stay on a
    // hidden element.
    if (!visible) {
        DropFocus();
        ReleaseCapture();
    }
    // Invalidate returns early once the element is no longer effectively visible, so the parent
    // path is used directly to repaint the area it covered.
    InvalidateThroughParent(nullptr);  // also when it has just become hidden
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        // A child whose own Visible flag is off stays not effectively visible whatever the parent
        // becomes, so only visible children follow.
        if (child && child->GetVisible()) child->UpdateEffectiveVisibility(visible);
    }
}

void Element::UpdateEffectiveDisabled(bool disabled) {
    SetFlag(kEffectivelyDisabled, disabled);
    if (disabled) {
        DropFocus();
        ReleaseCapture();
    }
    Invalidate(nullptr);
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        // A child disabled on its own stays disabled, so only children without the flag follow the
        // parent's change.
        if (child && !child->GetDisabled()) child->UpdateEffectiveDisabled(disabled);
    }
    NotifyAccessibleStateChange();
}

void Element::UpdateEffectiveCollapsed(bool collapsed) {
    SetFlag(kEffectivelyCollapsed, collapsed);
    if (collapsed) {
        DropFocus();
        ReleaseCapture();
    }
    // InvalidateLayout does nothing while collapsed, so the window is asked directly.
    ScheduleLayoutOfWindow();  // also while collapsed: the space it leaves is laid out again
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (child && !child->GetCollapsed()) child->UpdateEffectiveCollapsed(collapsed);
    }
}

void Element::UpdateEffectiveRightToLeft(bool rightToLeft) {
    SetFlag(kEffectivelyRightToLeft, rightToLeft);
    InvalidateLayout();
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        // Only children that inherit their direction follow; a child with an explicit direction
        // keeps its own.
        if (child && child->GetLayoutDirection() == kLayoutInherited) child->UpdateEffectiveRightToLeft(rightToLeft);
    }
}

// ---- Tree -------------------------------------------------------------------------------------

Element* Element::GetRoot() {
    Element* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

int Element::GetDepth() const {
    int depth = 0;
    for (const Element* e = this; e; e = e->parent_) ++depth;
    return depth;
}

bool Element::IsAncestorOrSelfOf(const Element* other) const {
    for (const Element* e = other; e; e = e->parent_)
        if (e == this) return true;
    return false;
}

Element* Element::GetCommonAncestor(Element* other) {
    for (Element* e = this; e && other; e = e->parent_)
        if (e->IsAncestorOrSelfOf(other)) return e;
    return nullptr;
}

// Follows the last child at each level, which reaches the last element of the subtree in document
// order. A null child stops the walk at its parent.
Element* Element::GetLastDescendant() {
    Element* e = this;
    while (e->GetChildCount() > 0) {
        Element* last = e->GetChild(e->GetChildCount() - 1);
        if (!last) break;
        e = last;
    }
    return e;
}

int Element::IndexOfChild(Element* child) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i) == child) return i;
    return -1;
}

void Element::SetHostWindow(HWND window) {
    const bool moved = window != hostWindow_;
    hostWindow_ = window;
    // References are cleared on every call, even when the window is unchanged.
    ClearElementReferences(this);
    if (moved && toolTipWindow_) toolTipWindow_->SetOwnerWindow(window);
    OnHostWindowChanged();
}

void Element::DeleteAllChildren() {
    while (GetChildCount() > 0) {
        // Children are removed from the end. The loop stops if RemoveChild gives null, so a count
        // that does not fall cannot spin forever.
        Element* child = RemoveChild(GetChildCount() - 1);
        if (!child) break;
        delete child;
    }
}

void Element::RepositionNativeWindows() {
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->RepositionNativeWindows();
}

WindowBase* Element::GetRootWindow() { return GetRoot()->As<WindowBase>(); }

// ---- Geometry ---------------------------------------------------------------------------------

int32_t Element::GetHorizontalPadding() const {
    // The sum is taken in int64_t and saturated, so two large paddings give the int32_t limit
    // instead of wrapping.
    return SaturatePixels(int64_t{LengthToPixels(paddingLeft_)} + LengthToPixels(paddingRight_));
}

int32_t Element::GetVerticalPadding() const {
    return SaturatePixels(int64_t{LengthToPixels(paddingTop_)} + LengthToPixels(paddingBottom_));
}

Rect Element::GetPaddingRect() const {
    return Rect{LengthToPixels(paddingLeft_), LengthToPixels(paddingTop_), LengthToPixels(paddingRight_),
                LengthToPixels(paddingBottom_)};
}

Size Element::ConstrainAvailableSize(Size available) const {
    // Padding is subtracted first, then MaxWidth caps the result, and a negative result becomes 0.
    // For example, 100 available, padding 10+10 and max 50 gives min(80, 50) = 50.
    int64_t width = std::min<int64_t>(int64_t{available.width} - GetHorizontalPadding(), LengthToPixels(maxWidth_));
    int64_t height = std::min<int64_t>(int64_t{available.height} - GetVerticalPadding(), LengthToPixels(maxHeight_));
    return Size{SaturatePixels(std::max<int64_t>(width, 0)), SaturatePixels(std::max<int64_t>(height, 0))};
}

Size Element::ConstrainDesiredSize(Size content) const {
    // The content is raised to the minimum, then capped at the maximum (the maximum wins when it
    // is smaller), then padding is added. For example, content 30, min 40, max 100 and padding
    // 10+10 gives 60.
    int64_t width = std::min<int64_t>(std::max<int64_t>(content.width, LengthToPixels(minWidth_)), LengthToPixels(maxWidth_));
    int64_t height =
        std::min<int64_t>(std::max<int64_t>(content.height, LengthToPixels(minHeight_)), LengthToPixels(maxHeight_));
    return Size{SaturatePixels(width + GetHorizontalPadding()), SaturatePixels(height + GetVerticalPadding())};
}

bool Element::MeasureCollapsed() {
    if (!IsEffectivelyCollapsed()) return false;
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->Measure(Size{});
    desiredSize_ = Size{};
    return true;
}

void Element::Measure(Size) {
    if (MeasureCollapsed()) return;
    // With a content size of 0 × 0 the desired size is the minimum sizes, capped by the maximums,
    // plus padding.
    desiredSize_ = ConstrainDesiredSize(Size{});
}

void Element::Arrange(const Rect& rect) { bounds_ = rect; }

Rect Element::GetBorderRect() const {
    Rect padding = GetPaddingRect();
    // Left and right padding trade places in right-to-left layout. For example, bounds 0..100 with
    // padding left 10 and right 20 gives 10..80, or 20..90 in right-to-left.
    if (IsRightToLeft()) std::swap(padding.left, padding.right);
    Rect border{SaturatePixels(int64_t{bounds_.left} + padding.left), SaturatePixels(int64_t{bounds_.top} + padding.top),
                SaturatePixels(int64_t{bounds_.right} - padding.right), SaturatePixels(int64_t{bounds_.bottom} - padding.bottom)};
    // Padding wider than the bounds would invert the rectangle; Normalize is applied to the result
    // before it is returned.
    border.Normalize();
    return border;
}

void Element::InvalidateLayout() {
    if (IsEffectivelyCollapsed()) return;
    ScheduleLayoutOfWindow();
}

void Element::ScheduleLayoutOfWindow() {
    // Without a host window nothing is scheduled. A root that is not a WindowBase also schedules
    // nothing.
    if (!hostWindow_) return;
    if (WindowBase* window = GetRootWindow()) window->ScheduleLayout();
}

void Element::Invalidate(const Rect* rect) {
    if (!IsEffectivelyVisible()) return;
    InvalidateThroughParent(rect);
}

void Element::InvalidateThroughParent(const Rect* rect) {
    if (!hostWindow_ || !parent_) return;
    Rect area = rect ? *rect : bounds_;
    // Bounds are in window client coordinates, so a window parent takes the rectangle as it is.
    // Any other parent maps both corners from its children's frame into its own.
    if (!parent_->As<WindowBase>()) {
        POINT topLeft{area.left, area.top}, bottomRight{area.right, area.bottom};
        parent_->MapPointFromChild(topLeft);
        parent_->MapPointFromChild(bottomRight);
        area = Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    // Goes through the parent's Invalidate, so an effectively hidden ancestor stops the repaint
    // there.
    parent_->Invalidate(&area);
}

Element* Element::HitTest(POINT point) {
    // Tests only this element's border rectangle; children are not searched here.
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return nullptr;
    return GetBorderRect().Contains(point) ? this : nullptr;
}

void Element::ClientToScreen(POINT& point) {
    Element* root = this;
    for (Element* e = parent_; e; e = e->parent_) {
        root = e;
        // Every ancestor except the root maps the point. The root's own frame is the window client
        // area.
        if (e->parent_) e->MapPointFromChild(point);
    }
    if (WindowBase* window = root->As<WindowBase>())
        window->ClientToScreen(point);
    else
        point = POINT{0, 0};
}

Rect Element::GetScreenBorderRect() {
    POINT origin{0, 0};
    // The screen position of the element's origin gives the offset that is added to the border
    // rectangle.
    ClientToScreen(origin);
    Rect border = GetBorderRect();
    border.Offset(origin.x, origin.y);
    return border;
}

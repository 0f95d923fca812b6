/*
 * Defines the panel element types and the behaviour Panel shares with them. Properties are set and
 * read by name through one static table, with Element's handling as the fallback. Painting draws
 * the background and then the children in order, and hit-testing walks the children from last to
 * first. SingleChildPanel and OverlapPanel both use the overlapping layout: MeasureOverlapping
 * computes desired sizes, then ArrangeOverlapping places each child from the desired size that
 * Measure left. Setters compare before storing, so an unchanged value causes no repaint or
 * relayout. Layout sums run in 64 bits and saturate back to pixels.
 */
#include "sui/win/core/Panels.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sui/win/core/Drawing.h"
#include "sui/win/core/LengthScaling.h"

SUI_DEFINE_ELEMENT_TYPE(Panel, Element, u"Panel")
SUI_DEFINE_ELEMENT_TYPE(SingleChildPanel, Panel, u"SingleChildPanel")
SUI_DEFINE_ELEMENT_TYPE(Container, SingleChildPanel, u"Container")
SUI_DEFINE_ELEMENT_TYPE(MultiChildPanel, Panel, u"MultiChildPanel")
SUI_DEFINE_ELEMENT_TYPE(OverlapPanel, MultiChildPanel, u"OverlapPanel")
SUI_DEFINE_ELEMENT_TYPE(PopupContentHolder, Container, u"PopupContentHolder")

namespace {

// The rows and the table are function-local statics, built on the first call and shared by every
// Panel.
const PropertyTable<Panel>& PanelProperties() {
    using P = Panel;
    static const PropertyRow<Panel> rows[] = {
        Property<ColorValue, P, &P::SetBackgroundColor, &P::GetBackgroundColor>(u"BackgroundColor"),
        Property<ColorValue, P, &P::SetBackgroundGradientColor, &P::GetBackgroundGradientColor>(u"BackgroundGradientColor"),
        Property<EnumValue<kGradientNames>, P, &P::SetBackgroundGradient, &P::GetBackgroundGradient>(u"BackgroundGradient"),
        Property<ColorValue, P, &P::SetBorderColor, &P::GetBorderColor>(u"BorderColor"),
        Property<BooleanValue, P, &P::SetRoundedCorners, &P::GetRoundedCorners>(u"RoundedCorners"),
        Property<EnumValue<kHorizontalAlignmentNames>, P, &P::SetHorizontalAlignment, &P::GetHorizontalAlignment>(
            u"HorizontalAlignment"),
        Property<EnumValue<kVerticalAlignmentNames>, P, &P::SetVerticalAlignment, &P::GetVerticalAlignment>(
            u"VerticalAlignment"),
        Property<LengthValue, P, &P::SetInnerPaddingLeft, &P::GetInnerPaddingLeft>(u"InnerPaddingLeft"),
        Property<LengthValue, P, &P::SetInnerPaddingTop, &P::GetInnerPaddingTop>(u"InnerPaddingTop"),
        Property<LengthValue, P, &P::SetInnerPaddingRight, &P::GetInnerPaddingRight>(u"InnerPaddingRight"),
        Property<LengthValue, P, &P::SetInnerPaddingBottom, &P::GetInnerPaddingBottom>(u"InnerPaddingBottom"),
        Property<BooleanValue, P, &P::SetIsInvisibleToMouse, &P::GetIsInvisibleToMouse>(u"IsInvisibleToMouse"),
    };
    static const PropertyTable<Panel> table(rows);
    return table;
}

}  // namespace

// ---- Panel ------------------------------------------------------------------------------------

int Panel::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Panel's rows are searched first; a name that matches none of them goes on to
    // Element::SetProperty.
    return PanelProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

// Panel's names go into the list before Element's, and the count returned is whatever Element's
// enumeration answers.
int Panel::EnumeratePropertyNames(NameList& names) {
    PanelProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Panel::GetProperty(const WCHAR* name, SuiString& value) {
    return PanelProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// An unchanged colour is neither stored nor repainted; this serves the background, gradient and
// border colours alike.
int Panel::SetPaintedColor(Color& field, Color color) {
    if (ColorsEqual(field, color)) return kSuiOk;
    field = color;
    Invalidate(nullptr);
    return kSuiOk;
}

int Panel::SetBackgroundGradient(int32_t gradient) {
    if (gradient_ == gradient) return kSuiOk;
    gradient_ = gradient;
    Invalidate(nullptr);
    return kSuiOk;
}

int Panel::SetRoundedCorners(bool rounded) {
    if (roundedCorners_ == rounded) return kSuiOk;
    roundedCorners_ = rounded;
    Invalidate(nullptr);
    return kSuiOk;
}

// The alignments and the inner paddings share this setter; they change placement rather than
// colour, so the layout is invalidated instead of the paint.
int Panel::SetLayoutValue(int32_t& field, int32_t value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

// The flag changes what HitTest answers, so the cursor is refreshed only when the panel can
// actually be under it.
int Panel::SetIsInvisibleToMouse(bool invisible) {
    if (invisibleToMouse_ == invisible) return kSuiOk;
    invisibleToMouse_ = invisible;
    if (IsEffectivelyVisible() && !IsEffectivelyCollapsed()) RequestCursorUpdate();
    return kSuiOk;
}

Rect Panel::GetInnerPadding() const {
    return Rect{LengthToPixels(innerPaddingLeft_), LengthToPixels(innerPaddingTop_), LengthToPixels(innerPaddingRight_),
                LengthToPixels(innerPaddingBottom_)};
}

// Each dimension is clamped at zero: a width of 100 with left and right paddings of 60 gives 0,
// not -20. A width of 100 with paddings of 10 gives 80.
Size Panel::DeflateByInnerPadding(Size size) const {
    Rect padding = GetInnerPadding();
    return Size{SaturatePixels(std::max<int64_t>(0, int64_t{size.width} - padding.left - padding.right)),
                SaturatePixels(std::max<int64_t>(0, int64_t{size.height} - padding.top - padding.bottom))};
}

// The sum saturates at kMaxPixels, so huge paddings cannot wrap to a negative size.
Size Panel::InflateByInnerPadding(Size size) const {
    Rect padding = GetInnerPadding();
    return Size{SaturatePixels(int64_t{size.width} + padding.left + padding.right),
                SaturatePixels(int64_t{size.height} + padding.top + padding.bottom)};
}

// Rounded corners hand everything to DrawRoundedFrame, and the gradient settings are ignored on
// that path. Otherwise a visible border shrinks the fill by one pixel on each side so the frame
// drawn last sits outside it. A rectangle under two pixels wide or high comes out inverted after
// the shrink, hence the Normalize call.
void Panel::PaintPanelBackground(HDC dc, const Rect& outer, Color background, Color gradientColor, int gradient,
                                 Color border, bool roundedCorners) {
    if (roundedCorners) {
        DrawRoundedFrame(dc, outer, border, background, true);
        return;
    }
    Rect fill = outer;
    if (!border.IsTransparent()) {
        fill = Rect{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
        fill.Normalize();
    }
    // A gradient needs both colours to be visible; otherwise the background is filled as a solid
    // colour.
    if (gradient != kGradientNone && !background.IsTransparent() && !gradientColor.IsTransparent())
        FillGradient(dc, fill, background, gradientColor, gradient);
    else
        FillSolidRect(dc, fill, background);
    DrawFrameRect(dc, outer, border);
}

// A null clip paints the whole border rectangle; a clip that misses it paints nothing and answers
// false.
bool Panel::PaintBackground(HDC dc, const Rect* clip) {
    Rect outer = GetBorderRect();
    if (clip && !outer.Intersects(*clip)) return false;
    PaintPanelBackground(dc, outer, backgroundColor_, gradientColor_, gradient_, borderColor_, roundedCorners_);
    return true;
}

// When the background misses the clip, the children are skipped as well.
void Panel::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!PaintBackground(dc, clip)) return;
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->Paint(dc, clip, flags);
}

// Children are tested from the last to the first, so the one painted on top wins. An
// invisible-to-mouse panel still lets its children be hit, but never answers itself.
Element* Panel::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        Element* child = GetChild(i);
        if (Element* hit = child ? child->HitTest(point) : nullptr) return hit;
    }
    return invisibleToMouse_ ? nullptr : this;
}

void Panel::OnHostWindowChanged() {
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->SetHostWindow(GetHostHwnd());
}

// Example: an available size of 200×100 with paddings of 10 gives an inner size of 180×80.
// Children desiring 50×30 and 120×20 make the content 120×30, so the panel desires 140×50 before
// ConstrainDesiredSize is applied.
void Panel::MeasureOverlapping(Size available) {
    if (MeasureCollapsed()) return;
    Size inner = DeflateByInnerPadding(ConstrainAvailableSize(available));
    Size content;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        child->Measure(inner);
        Size desired = child->IsEffectivelyCollapsed() ? Size{} : child->GetDesiredSize();
        content.width = std::max(content.width, desired.width);
        content.height = std::max(content.height, desired.height);
    }
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(content)));
}

// The bounds are stored first, so each child is placed from the panel's new border rectangle.
void Panel::ArrangeOverlapping(const Rect& rect) {
    SetBounds(rect);
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) ArrangeChildInInnerArea(child);
}

// Example: a border from 0 to 200 with paddings of 10 gives an inner width of 180. A child
// desiring 50 with right alignment gets left 140 and right 190. In right-to-left mode the mirror
// value is 200, so the child moves to 10..60 and Right becomes the far side. A collapsed child
// gets 0×0 at its aligned point.
void Panel::ArrangeChildInInnerArea(Element* child) {
    Rect border = GetBorderRect();
    Rect padding = GetInnerPadding();
    int64_t innerWidth = std::max<int64_t>(0, int64_t{border.Width()} - padding.left - padding.right);
    int64_t innerHeight = std::max<int64_t>(0, int64_t{border.Height()} - padding.top - padding.bottom);
    int64_t width = 0, height = 0;
    if (!child->IsEffectivelyCollapsed()) {
        Size desired = child->GetDesiredSize();
        width = child->GetFillHorizontal() ? innerWidth : std::min<int64_t>(desired.width, innerWidth);
        height = child->GetFillVertical() ? innerHeight : std::min<int64_t>(desired.height, innerHeight);
    }
    int64_t freeWidth = innerWidth - width, freeHeight = innerHeight - height;
    int64_t left = int64_t{border.left} + padding.left, top = int64_t{border.top} + padding.top;
    // Any other alignment value leaves the child at the padding's start edge.
    if (horizontalAlignment_ == kAlignCenter) left += freeWidth / 2;
    if (horizontalAlignment_ == kAlignRight) left += freeWidth;
    if (verticalAlignment_ == kAlignMiddle) top += freeHeight / 2;
    if (verticalAlignment_ == kAlignBottom) top += freeHeight;
    int64_t right = left + width;
    if (IsRightToLeft()) {
        // Mirrored inside the border rectangle: Left is the start side.
        int64_t mirror = int64_t{border.left} + border.right;
        std::swap(left, right);
        left = mirror - left;
        right = mirror - right;
    }
    child->Arrange(Rect{SaturatePixels(left), SaturatePixels(top), SaturatePixels(right), SaturatePixels(top + height)});
}

// ---- SingleChildPanel -------------------------------------------------------------------------

SingleChildPanel::~SingleChildPanel() = default;

// The layout is invalidated only when the set succeeded with a real child.
int SingleChildPanel::AddChild(Element* child) {
    const int result = content_.Set(*this, child);
    if (result == kSuiOk && child) InvalidateLayout();
    return result;
}

// The child is handed back detached and is not deleted; nothing is invalidated when no child was
// at the index.
Element* SingleChildPanel::RemoveChild(int index) {
    Element* child = content_.Detach(index);
    if (child) InvalidateLayout();
    return child;
}

void SingleChildPanel::Measure(Size available) { MeasureOverlapping(available); }

void SingleChildPanel::Arrange(const Rect& rect) { ArrangeOverlapping(rect); }

// The nothrow new makes Create answer null when memory runs out.
Element* Container::Create() { return new (std::nothrow) Container; }

// ---- MultiChildPanel --------------------------------------------------------------------------

int MultiChildPanel::InsertChild(Element* child, int index) {
    // A null child is ignored and still answers success. Example: with 3 children, an index of 7
    // or -1 becomes 3, which appends.
    if (!child) return kSuiOk;
    if (index < 0 || index > GetChildCount()) index = GetChildCount();
    const int result = children_.Insert(*this, child, index);
    if (result == kSuiOk) InvalidateLayout();
    return result;
}

// The detached child belongs to the caller. Both the layout and the paint are invalidated, because
// the child's area must be redrawn without it.
Element* MultiChildPanel::RemoveChild(int index) {
    Element* child = children_.Detach(index);
    if (!child) return nullptr;
    InvalidateLayout();
    Invalidate(nullptr);
    return child;
}

// ---- OverlapPanel -----------------------------------------------------------------------------

Element* OverlapPanel::Create() { return new (std::nothrow) OverlapPanel; }

void OverlapPanel::Measure(Size available) { MeasureOverlapping(available); }

void OverlapPanel::Arrange(const Rect& rect) { ArrangeOverlapping(rect); }

// ---- PopupContentHolder -----------------------------------------------------------------------

PopupContentHolder::PopupContentHolder() {
    // These flags are set once here, before any markup can override them.
    SetHideContentsFromOutsideSearchers(true);
    SetFillHorizontal(true);
    SetFillVertical(true);
}

// The pop-up belongs to the code that shows it: taken out, never deleted here.
PopupContentHolder::~PopupContentHolder() { RemoveChild(0); }

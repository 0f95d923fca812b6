// The content element of tooltips.
#include <algorithm>
#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Panels.h"

SUI_DEFINE_ELEMENT_TYPE(ToolTip, SingleChildPanel, u"ToolTip")

namespace {

// Pixels of inner padding on each side, applied in the constructor.
constexpr int kToolTipInnerPadding = 2;
// The system colours of tooltips (their markup names SysInfoText and SysInfoBk).
constexpr int kInfoTextColorIndex = 23, kInfoBackgroundColorIndex = 24;

// Delays are -1 (the system's) or a time in milliseconds.
int CheckToolTipDelay(int32_t milliseconds) { return milliseconds < -1 ? kSuiInvalidValue : kSuiOk; }

const PropertyTable<ToolTip>& ToolTipProperties() {
    using T = ToolTip;
    // The table answers the two delay properties. The lambdas passed in SetProperty and
    // GetProperty reach SingleChildPanel for any other name.
    static const PropertyRow<ToolTip> rows[] = {
        Property<IntegerValue, T, &T::SetMillisecondsBeforeShow, &T::GetMillisecondsBeforeShow>(u"MillisecondsBeforeShow"),
        Property<IntegerValue, T, &T::SetMillisecondsBeforeHide, &T::GetMillisecondsBeforeHide>(u"MillisecondsBeforeHide"),
    };
    static const PropertyTable<ToolTip> table(rows);
    return table;
}

}  // namespace

ToolTip::ToolTip() {
    // The border defaults to the info-text colour, so Frame counts one border pixel on each side
    // unless the border colour is set to transparent.
    SetBorderColor(Color::System(kInfoTextColorIndex));
    SetTextColor(Color::System(kInfoTextColorIndex));
    SetBackgroundColor(Color::System(kInfoBackgroundColorIndex));
    SetInnerPaddingLeft(kToolTipInnerPadding);
    SetInnerPaddingTop(kToolTipInnerPadding);
    SetInnerPaddingRight(kToolTipInnerPadding);
    SetInnerPaddingBottom(kToolTipInnerPadding);
}

// Returns null when memory runs out instead of throwing.
Element* ToolTip::Create() { return new (std::nothrow) ToolTip; }

int ToolTip::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ToolTipProperties().Set(*this, name, value, [&] { return SingleChildPanel::SetProperty(name, value); });
}

int ToolTip::EnumeratePropertyNames(NameList& names) {
    ToolTipProperties().Enumerate(names);
    // This type's names are listed first, then the panel's.
    return SingleChildPanel::EnumeratePropertyNames(names);
}

bool ToolTip::GetProperty(const WCHAR* name, SuiString& value) {
    return ToolTipProperties().Get(*this, name, value, [&] { return SingleChildPanel::GetProperty(name, value); });
}

int ToolTip::SetMillisecondsBeforeShow(int32_t milliseconds) {
    // Example: -1 and 0 are accepted, while -2 returns kSuiInvalidValue and leaves the delay
    // unchanged.
    if (int result = CheckToolTipDelay(milliseconds)) return result;
    showDelay_ = milliseconds;
    return kSuiOk;
}

int ToolTip::SetMillisecondsBeforeHide(int32_t milliseconds) {
    if (int result = CheckToolTipDelay(milliseconds)) return result;
    hideDelay_ = milliseconds;
    return kSuiOk;
}

void ToolTip::SetOwner(Element* owner) {
    if (owner == owner_) return;
    owner_ = owner;
    // Bindings are updated only when an owner is set; clearing the owner leaves them as they are.
    if (owner) UpdateBindingsOfTree(nullptr);  // names inside a tooltip resolve through its owner
}

int ToolTip::NotAChildResult() {
    // The message is registered on the first call and cached. A negative code also gets a shutdown
    // callback that clears it, so a later framework registers the message again.
    static int code = 0;
    if (code == 0) {
        code = RegisterSuiResultMessage(u"'ToolTip' elements cannot be children of other elements.");
        if (code < 0) SuiAddShutdownCallback([](void*) { code = 0; }, nullptr);
    }
    return code;
}

int ToolTip::SetParent(Element* parent) {
    // Detaching with null is always passed on; a parent that is not a tooltip window element is
    // refused with the registered message's code.
    if (parent && !IsToolTipWindowElement(parent)) return NotAChildResult();
    return SingleChildPanel::SetParent(parent);
}

Rect ToolTip::Frame() const {
    Rect frame = GetInnerPadding();
    // Example: padding of 2 on each side with a visible border gives a frame of 3 on each side.
    if (!GetBorderColor().IsTransparent()) frame.Inflate(1, 1, 1, 1);
    return frame;
}

void ToolTip::Measure(Size available) {
    if (MeasureCollapsed()) return;
    const Rect frame = Frame();
    const int64_t maxWidth = LengthToPixels(GetMaxWidth()), maxHeight = LengthToPixels(GetMaxHeight());
    // Computed in 64 bits so that the sums with the frame cannot overflow before SaturatePixels
    // clamps them.
    int64_t width = std::max<int64_t>(0, std::min<int64_t>(available.width, maxWidth));
    int64_t height = std::max<int64_t>(0, std::min<int64_t>(available.height, maxHeight));
    // Example: with an available width of 200, a larger MaxWidth and a frame of 3 on each side,
    // the child is offered 194.
    width = std::max<int64_t>(0, width - frame.left - frame.right);
    height = std::max<int64_t>(0, height - frame.top - frame.bottom);
    Size content;
    if (Element* child = GetContent()) {
        child->Measure(Size{static_cast<int32_t>(width), static_cast<int32_t>(height)});
        content = child->GetDesiredSize();
    }
    // MinWidth raises the content size and MaxWidth caps it before the frame is added back. For
    // example, content capped at 100 with a 3-pixel frame on each side gives 106.
    int64_t w = std::min<int64_t>(std::max<int64_t>(content.width, LengthToPixels(GetMinWidth())), maxWidth);
    int64_t h = std::min<int64_t>(std::max<int64_t>(content.height, LengthToPixels(GetMinHeight())), maxHeight);
    w += int64_t{frame.left} + frame.right;
    h += int64_t{frame.top} + frame.bottom;
    SetDesiredSize(Size{SaturatePixels(w), SaturatePixels(h)});
}

void ToolTip::Arrange(const Rect& rect) {
    SetBounds(rect);
    Element* child = GetContent();
    if (!child) return;
    Rect inner = rect;
    inner.Deflate(Frame());
    inner.Normalize();
    // A collapsed child gets an empty rectangle at the inner top-left corner.
    if (child->IsEffectivelyCollapsed()) inner = Rect{inner.left, inner.top, inner.left, inner.top};
    // Mirrors the inner box within rect. With a rect from 0 to 100, an inner box from 3 to 90
    // becomes 10 to 97.
    if (IsRightToLeft()) inner = Rect{rect.left + rect.right - inner.right, inner.top, rect.left + rect.right - inner.left, inner.bottom};
    child->Arrange(inner);
}

void ToolTip::Paint(HDC dc, const Rect* clip, int flags) {
    // A tooltip that is invisible or collapsed paints neither its background nor its children.
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    const Rect area = GetBounds();
    if (!area.Intersects(clip)) return;
    PaintPanelBackground(dc, area, GetBackgroundColor(), GetBackgroundGradientColor(), GetBackgroundGradient(),
                         GetBorderColor(), false);
    // Children paint after the background and border, in index order, with the same clip and
    // flags.
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->Paint(dc, clip, flags);
}

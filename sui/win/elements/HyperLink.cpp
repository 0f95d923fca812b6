/*
 * Draws a push button styled as a link: a caption, optionally word wrapped, with an optional icon
 * cut from a strip of state images. Measure and DrawLink both size the icon through IconSize, so
 * layout and painting agree on it. Both also measure the caption at the same wrap width, which is
 * the width less two pixels and the icon's room. Painting centres the icon and label together in
 * the height, then picks the icon's state and the text colour from the disabled, pushed, hot and
 * highlighted states. Property names are looked up in a static table first, with Button's handlers
 * given as the fallback.
 */
#include "sui/win/elements/HyperLink.h"

#include <algorithm>
#include <new>

#include "host/win/user.paint.h"
#include "sui/core/EnumTables.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/Theme.h"
#include "sui/win/core/WindowBase.h"

// Registers HyperLink as an element type derived from Button, under the name given.
SUI_DEFINE_ELEMENT_TYPE(HyperLink, Button, u"HyperLink")

namespace {

constexpr int kLinkShowMnemonic = 1;
constexpr int kLinkHideMnemonic = 2;
// The icon strip's states, side by side.
constexpr int kIconStates = 4;
enum IconState { kIconNormal = 0, kIconHot = 1, kIconPushed = 2, kIconDisabled = 3 };
// The system's hand cursor.
constexpr int32_t kHandCursor = 32649;

// Built once on first use as a function-local static and shared by every HyperLink.
const PropertyTable<HyperLink>& HyperLinkProperties() {
    using H = HyperLink;
    static const PropertyRow<HyperLink> rows[] = {
        Property<ColorValue, H, &H::SetHoverTextColor, &H::GetHoverTextColor>(u"HoverTextColor"),
        Property<TextValue, H, &H::SetIconImageId, &H::GetIconImageId>(u"IconImageId"),
        Property<LengthValue, H, &H::SetIconTextPadding, &H::GetIconTextPadding>(u"IconTextPadding"),
        Property<BooleanValue, H, &H::SetHasIconStates, &H::GetHasIconStates>(u"HasIconStates"),
    };
    static const PropertyTable<HyperLink> table(rows);
    return table;
}

}  // namespace

// Every link starts with the hand cursor and an underlined caption.
HyperLink::HyperLink() {
    SetCursor(kHandCursor);
    SetUnderline(true);
}

Element* HyperLink::Create() { return new (std::nothrow) HyperLink; }

int HyperLink::SetProperty(const WCHAR* name, const WCHAR* value) {
    return HyperLinkProperties().Set(*this, name, value, [&] { return Button::SetProperty(name, value); });
}

int HyperLink::EnumeratePropertyNames(NameList& names) {
    // HyperLink's own names are listed before Button's.
    HyperLinkProperties().Enumerate(names);
    return Button::EnumeratePropertyNames(names);
}

bool HyperLink::GetProperty(const WCHAR* name, SuiString& value) {
    return HyperLinkProperties().Get(*this, name, value, [&] { return Button::GetProperty(name, value); });
}

// Refuses every child, so a link never holds content.
int HyperLink::AddChild(Element*) { return kSuiCannotHaveChildren; }

int HyperLink::SetHoverTextColor(Color color) {
    // An equal colour returns early, so nothing is repainted.
    if (ColorsEqual(hoverColor_, color)) return kSuiOk;
    hoverColor_ = color;
    Invalidate(nullptr);
    return kSuiOk;
}

int HyperLink::SetIconImageId(const WCHAR* id) {
    // Null counts as empty, and an unchanged id returns before the icon is loaded again.
    if (iconId_.Equals(id ? id : u"")) return kSuiOk;
    iconId_ = SuiString(id ? id : u"");
    if (!icon_.Set(iconId_.c_str())) return kSuiOutOfMemory;
    // The icon's size is part of the desired size, so layout is redone as well as painting.
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int HyperLink::SetIconTextPadding(Length value) {
    if (iconTextPadding_ == value) return kSuiOk;
    iconTextPadding_ = value;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// Switching between a strip and a single image changes the icon's width, hence the layout.
int HyperLink::SetHasIconStates(bool on) {
    if (hasIconStates_ == on) return kSuiOk;
    hasIconStates_ = on;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// With states, the strip's width is divided by four, so a 64-pixel strip gives a 16-pixel icon.
// The out-parameter is written only when the size is usable, so DrawLink tests it to know whether
// there is an icon.
Size HyperLink::IconSize(BitmapRef** bitmap) {
    BitmapRef* image = iconId_.IsEmpty() ? nullptr : icon_.Resolve(this);
    if (!image || !image->GetHandle()) return {};
    Size size = image->GetSize();
    if (hasIconStates_) size.width /= kIconStates;
    // A strip narrower than its four states has no icon to show.
    if (size.width <= 0 || size.height <= 0) {
        TraceShortStrip(iconId_.c_str(), hasIconStates_ ? kIconStates : 1);
        return {};
    }
    if (bitmap) *bitmap = image;
    return size;
}

void HyperLink::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size icon = IconSize(nullptr);
    const bool hasIcon = icon.width > 0;
    // The padding counts only when there is an icon.
    if (hasIcon) icon.width = AddPixels(icon.width, LengthToPixels(iconTextPadding_));
    Size label{};
    MeasuringDc dc(GetHostHwnd());
    if (dc.Get()) {
        if (GetWordWrap()) {
            // Wrap width: the available width less padding, no less than MinWidth and no more than
            // MaxWidth, then less the icon room and 2. With 200 available, 10 padding and a
            // 20-pixel icon room, it is 190 − 22 = 168.
            int width = std::max(SubtractPixels(available.width, GetHorizontalPadding()), LengthToPixels(GetMinWidth()));
            width = std::min(width, LengthToPixels(GetMaxWidth()));
            width = std::max(0, SubtractPixels(width, AddPixels(icon.width, 2)));
            label = MeasureTextEx(dc.Get(), Caption().c_str(), Font(), kLinkShowMnemonic, IsRightToLeft(), width);
        } else {
            label = MeasureText(dc.Get(), Caption().c_str(), Font(), kLinkShowMnemonic, IsRightToLeft());
        }
    }
    // One pixel on each side, matching the one-pixel inset of the text rectangle in DrawLink.
    label.Add(Size{2, 2});
    SetDesiredSize(ConstrainDesiredSize(Size{AddPixels(icon.width, label.width), std::max(icon.height, label.height)}));
}

void HyperLink::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    const Rect area = GetBorderRect();
    if (clip && !area.Intersects(clip)) return;
    // Bit 0 of the flags selects the highlighted text colour.
    DrawLink(dc, area, (flags & 1) != 0);
}

void HyperLink::DrawLink(HDC dc, const Rect& rect, bool highlighted) {
    BitmapRef* bitmap = nullptr;
    const Size icon = IconSize(&bitmap);
    const bool hasIcon = bitmap != nullptr;
    const int iconRoom = hasIcon ? AddPixels(LengthToPixels(iconTextPadding_), icon.width) : 0;
    HFONT font = Font();
    MeasuringDc measuring(GetHostHwnd());
    int labelHeight = 0, lineHeight = 0;
    if (measuring.Get()) {
        labelHeight = GetWordWrap() ? MeasureTextEx(measuring.Get(), Caption().c_str(), font, kLinkHideMnemonic, IsRightToLeft(),
                                                    std::max(0, SubtractPixels(rect.Width(), AddPixels(2, iconRoom))))
                                          .height
                                    : MeasureText(measuring.Get(), Caption().c_str(), font, kLinkHideMnemonic, IsRightToLeft()).height;
        // An empty string measures the height of one line of the font; the icon is centred on that
        // line.
        lineHeight = MeasureText(measuring.Get(), u"", font, 0, false).height;
    }
    // The icon and the label block, centred together in the height.
    const int spare = std::max(0, rect.Height() - std::max(icon.height, labelHeight + 2));
    const Rect content{rect.left, rect.top + spare / 2, rect.right, rect.bottom - (spare - spare / 2)};
    const bool disabled = IsEffectivelyDisabled(), hot = IsHot();
    if (hasIcon) {
        int state = kIconNormal;
        // Disabled outranks pushed, and pushed outranks hot.
        if (hasIconStates_) state = disabled ? kIconDisabled : IsPushedLook() ? kIconPushed : hot ? kIconHot : kIconNormal;
        // Beside the first line of the label.
        const int dy = std::max(0, (lineHeight + 2 - icon.height) / 2);
        const int x = IsRightToLeft() ? SubtractPixels(content.right, icon.width) : content.left;
        const int y = AddPixels(content.top, dy);
        // The state picks the column of the strip; state 2 of a 16-wide icon reads x 32 to 48.
        bitmap->DrawPart(dc, Rect{x, y, AddPixels(x, icon.width), AddPixels(y, icon.height)},
                         Rect{state * icon.width, 0, (state + 1) * icon.width, icon.height}, kStretchCenter, kStretchCenter, 255);
    }
    // The label begins past the icon room. In right-to-left it is mirrored, so it sits left of an
    // icon at the right edge.
    Rect label = Normalized(Rect{AddPixels(content.left, iconRoom), content.top, content.right, content.bottom});
    if (IsRightToLeft()) label = MirroredWithin(label, content);
    TextDrawRequest request;
    request.dc = dc;
    request.text = Caption().c_str();
    request.font = font;
    request.prefixMode = ShouldShowAccelerators(GetHostHwnd()) ? kLinkShowMnemonic : kLinkHideMnemonic;
    // Disabled first, then the hover colour while hot, then highlighted, then the normal colour.
    request.textColor = disabled ? GetDisabledTextColor() : hot ? hoverColor_ : highlighted ? GetHighlightedTextColor() : GetTextColor();
    request.horizontal = kAlignLeft;
    request.vertical = kAlignMiddle;
    request.extraFlags = DT_END_ELLIPSIS;
    request.wordWrap = GetWordWrap();
    request.rightToLeft = IsRightToLeft();
    request.rect = Normalized(Rect{label.left + 1, label.top + 1, label.right - 1, label.bottom - 1});
    DrawTextInRect(request);
    // The focus rectangle surrounds the whole label area, not the inset text rectangle.
    if (!GetHideFocusRect() && IsFocused() && ShouldShowFocusRects(GetHostHwnd())) DrawFocusRectangle(dc, label);
}

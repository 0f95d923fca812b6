/*
 * Lays out and draws check boxes and radio buttons, either as a mark beside a caption or content,
 * or, with LooksLikeButton, as a push button. The mark comes from an eight-slice image strip when
 * one is set and wide enough, else from the theme's Button class, else from DrawFrameControl; all
 * three choose by disabled, pushed, hot and on. CheckBox toggles on Click. RadioButton clears the
 * other buttons of its group in tree order, keeps its tab stop equal to its selection, and moves
 * focus within the group with arrow keys, wrapping round through the root.
 */
#include "sui/win/elements/ToggleButtons.h"

#include <algorithm>
#include <new>

#include "host/win/gdi.draw.h"
#include "host/win/user.input.h"
#include "host/win/uxtheme.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/Theme.h"

SUI_DEFINE_ELEMENT_TYPE(ToggleButton, ButtonBase, u"ToggleButton")
SUI_DEFINE_ELEMENT_TYPE(CheckBox, ToggleButton, u"CheckBox")
SUI_DEFINE_ELEMENT_TYPE(RadioButton, ToggleButton, u"RadioButton")

namespace {

// Mark strips hold eight slices: normal, hot, pushed, disabled, each off and then on.
constexpr int kMarkSlices = 8;
// Slice bases are even because the off image sits at the base and the on image at base + 1; a hot,
// checked box uses slice 2 + 1 = 3.
enum MarkSlice { kMarkNormal = 0, kMarkHot = 2, kMarkPushed = 4, kMarkDisabled = 6 };
// Used only when neither a strip nor the theme supplies a mark size.
constexpr int kClassicMarkSize = 13;
// Measuring always uses the show mode, while drawing chooses between the two by
// ShouldShowAccelerators for the host window.
constexpr int kToggleButtonsShowMnemonic = 1;
constexpr int kToggleButtonsHideMnemonic = 2;

// The function-local statics build the table once, on first use; names it does not hold fall
// through to ToggleButton in the callers.
const PropertyTable<CheckBox>& CheckBoxProperties() {
    using C = CheckBox;
    static const PropertyRow<CheckBox> rows[] = {
        Property<BooleanValue, C, &C::SetChecked, &C::GetChecked>(u"Checked"),
        Property<BooleanValue, C, &C::SetLooksLikeButton, &C::GetLooksLikeButton>(u"LooksLikeButton"),
        Property<TextValue, C, &C::SetMarkImageId, &C::GetMarkImageId>(u"CheckMarkImageId"),
        Property<LengthValue, C, &C::SetMarkTextPadding, &C::GetMarkTextPadding>(u"CheckMarkTextPadding"),
    };
    static const PropertyTable<CheckBox> table(rows);
    return table;
}

// These rows set the same ToggleButton fields as the CheckBox table, but under radio-specific
// markup names for the mark image and padding.
const PropertyTable<RadioButton>& RadioButtonProperties() {
    using R = RadioButton;
    static const PropertyRow<RadioButton> rows[] = {
        Property<BooleanValue, R, &R::SetSelected, &R::GetSelected>(u"Selected"),
        Property<TextValue, R, &R::SetRadioGroupId, &R::GetRadioGroupId>(u"RadioGroupId"),
        Property<BooleanValue, R, &R::SetLooksLikeButton, &R::GetLooksLikeButton>(u"LooksLikeButton"),
        Property<TextValue, R, &R::SetMarkImageId, &R::GetMarkImageId>(u"RadioMarkImageId"),
        Property<LengthValue, R, &R::SetMarkTextPadding, &R::GetMarkTextPadding>(u"RadioMarkTextPadding"),
    };
    static const PropertyTable<RadioButton> table(rows);
    return table;
}

// This cast accepts null, because the tree walks below pass every kind of element through it.
RadioButton* AsRadio(Element* element) { return element ? element->As<RadioButton>() : nullptr; }

}  // namespace

// ---- ToggleButton -----------------------------------------------------------------------------

int ToggleButton::SetLooksLikeButton(bool on) {
    // The flag switches between mark layout and push-button layout, so it affects both size and
    // drawing.
    if (looksLikeButton_ == on) return kSuiOk;
    looksLikeButton_ = on;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// Null is stored as the empty id. The strip itself is resolved only later, by MarkImage.
int ToggleButton::SetMarkImageId(const WCHAR* id) {
    if (markId_.Equals(id ? id : u"")) return kSuiOk;
    markId_ = SuiString(id ? id : u"");
    if (!mark_.Set(markId_.c_str())) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int ToggleButton::SetMarkTextPadding(Length value) {
    if (markTextPadding_ == value) return kSuiOk;
    markTextPadding_ = value;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// The strip is returned only when it is at least eight pixels wide, one pixel per slice. A
// narrower strip is traced and treated as absent, so callers fall back to theme or classic
// drawing: a 104 x 13 strip is used, a 6-pixel one returns null.
BitmapRef* ToggleButton::MarkImage(Size* size) {
    BitmapRef* bitmap = mark_.Resolve(this);
    if (!bitmap || !bitmap->GetHandle()) return nullptr;
    *size = bitmap->GetSize();
    if (size->width >= kMarkSlices) return bitmap;
    TraceShortStrip(markId_.c_str(), kMarkSlices);
    return nullptr;
}

Size ToggleButton::MarkSize() {
    Size image{};
    // One slice of the strip gives the mark size: 104 x 13 becomes 13 x 13. Without a strip the
    // theme's true-size part is used, else 13 x 13.
    if (MarkImage(&image)) return Size{image.width / kMarkSlices, image.height};
    Size size{kClassicMarkSize, kClassicMarkSize};
    ThemeHandle theme;
    if (AreThemesActive() && theme.Open(GetHostHwnd(), u"Button")) {
        MeasuringDc dc(GetHostHwnd());
        SIZE part{};
        if (dc.Get() && SUCCEEDED(theme.GetPartSize(dc.Get(), themePart_, 1, nullptr, TS_TRUE, &part))) size = Size{part.cx, part.cy};
    }
    return size;
}

int ToggleButton::SliceIndex() {
    // Disabled wins over pushed and pushed over hot, so a disabled, checked box uses slice 6 + 1 =
    // 7 even under the mouse.
    const int base = IsEffectivelyDisabled() ? kMarkDisabled : IsPushedLook() ? kMarkPushed : IsHot() ? kMarkHot : kMarkNormal;
    return base + (IsOn() ? 1 : 0);
}

void ToggleButton::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size image{};
    if (looksLikeButton_) {
        Size minimum{};
        // In the push-button look, one slice of the strip becomes the minimum size passed to
        // MeasureContent.
        if (MarkImage(&image)) minimum = Size{image.width / kMarkSlices, image.height};
        MeasureContent(available, false, &minimum);
        return;
    }
    const Size mark = MarkSize();
    const int padding = LengthToPixels(markTextPadding_);
    Size room = ConstrainAvailableSize(available);
    // The label's room is the available width minus padding, mark and 2 pixels, clamped at 0. With
    // 200 available, 4 padding and a 13 mark, that is 200 - 19 = 181.
    room.width = std::max(0, SubtractPixels(room.width, AddPixels(padding, mark.width, 2)));
    Size label{};
    MeasuringDc dc(GetHostHwnd());
    if (Element* content = Content()) {
        content->Measure(room);
        label = content->GetDesiredSize();
    } else if (dc.Get())
        label = GetWordWrap() ? MeasureTextEx(dc.Get(), Caption().c_str(), Font(), kToggleButtonsShowMnemonic, IsRightToLeft(), room.width)
                              : MeasureText(dc.Get(), Caption().c_str(), Font(), kToggleButtonsShowMnemonic, IsRightToLeft());
    // This adds 2 pixels on each axis, matching the one-pixel inset on each side that Arrange and
    // DrawButton give the label.
    label.Add(Size{2, 2});
    // Width is padding + mark + label, e.g. 4 + 13 + 62 = 79; height is the taller of mark and
    // label.
    SetDesiredSize(ConstrainDesiredSize(Size{AddPixels(padding, mark.width, label.width), std::max(mark.height, label.height)}));
}

void ToggleButton::Arrange(const Rect& rect) {
    if (looksLikeButton_) {
        ArrangeContent(rect, false);
        return;
    }
    SetBounds(rect);
    Element* content = Content();
    if (!content) return;
    const Rect border = GetBorderRect();
    Rect place = border;
    // Content begins after the mark, the padding and one pixel, and is inset one pixel on the
    // other three sides.
    place.Deflate(AddPixels(MarkSize().width, LengthToPixels(markTextPadding_), 1), 1, 1, 1);
    // Collapsed content is arranged into a zero-size rectangle at the top-left of that area.
    place = content->IsEffectivelyCollapsed() ? Rect{place.left, place.top, place.left, place.top} : Normalized(place);
    // In right-to-left layout the content area is mirrored within the border, so the mark ends up
    // on the right.
    if (IsRightToLeft()) place = MirroredWithin(place, border);
    content->Arrange(place);
}

void ToggleButton::DrawMark(HDC dc, const Rect& mark) {
    const bool disabled = IsEffectivelyDisabled(), pushed = IsPushedLook(), hot = IsHot();
    Size image{};
    if (BitmapRef* bitmap = MarkImage(&image)) {
        const int width = image.width / kMarkSlices, slice = SliceIndex();
        // One slice, at the slice width and strip height, is drawn from the mark's top-left
        // corner.
        bitmap->DrawPart(dc, Rect{mark.left, mark.top, mark.left + width, mark.top + image.height},
                         Rect{slice * width, 0, (slice + 1) * width, image.height}, kStretchCenter, kStretchCenter, 255);
        return;
    }
    RECT box = ToRECT(mark);
    ThemeHandle theme;
    if (AreThemesActive() && theme.Open(GetHostHwnd(), u"Button")) {
        // Theme states run 1 to 4 for normal, hot, pushed and disabled, plus 4 when on; a hot
        // checked box gives 2 + 4 = 6.
        const int state = (disabled ? 4 : pushed ? 3 : hot ? 2 : 1) + (IsOn() ? 4 : 0);
        // If DrawBackground fails, the code falls through to the classic frame control.
        if (SUCCEEDED(theme.DrawBackground(dc, themePart_, state, &box, nullptr))) return;
    }
    // Classic radio marks are drawn transparent. The inactive, pushed and hot flags follow the
    // same precedence as the theme state.
    UINT state = themePart_ == BP_CHECKBOX ? DFCS_BUTTONCHECK : (DFCS_BUTTONRADIO | DFCS_TRANSPARENT);
    state |= disabled ? DFCS_INACTIVE : pushed ? DFCS_PUSHED : hot ? DFCS_HOT : 0;
    if (IsOn()) state |= DFCS_CHECKED;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
}

void ToggleButton::DrawButton(HDC dc, const Rect& rect) {
    const bool pushed = IsPushedLook();
    if (looksLikeButton_) {
        Size image{};
        BitmapRef* bitmap = MarkImage(&image);
        bool themed = false;
        if (bitmap) {
            const int width = image.width / kMarkSlices, slice = SliceIndex();
            // In the push-button look the chosen slice is nine-grid stretched over the whole
            // rectangle.
            bitmap->DrawPart(dc, rect, Rect{slice * width, 0, (slice + 1) * width, image.height}, kStretchNineGrid,
                             kStretchNineGrid, 255);
        } else {
            // Without a strip the system push button is drawn, shown pressed while the button is
            // on or pushed.
            themed = DrawSystemPushButton(dc, rect, IsOn() || pushed, IsHot(), false);
        }
        // Content shifts only while pushed and only when PushedMovesContent allows it.
        // PushedOffset is told whether neither a strip nor the theme drew the face.
        const int offset = pushed && PushedMovesContent() ? PushedOffset(!bitmap && !themed) : 0;
        DrawContent(dc, offset, false, rect);
        return;
    }
    HFONT font = Font();
    MeasuringDc measuring(GetHostHwnd());
    // The height of one empty text line plus 2 is used to centre the mark on the first caption
    // line. With a 16-pixel line and a 13 mark, dy = (18 - 13) / 2 = 2; without a DC, dy is 0.
    const int lineHeight = measuring.Get() ? MeasureText(measuring.Get(), u"", font, 0, false).height + 2 : 0;
    const Size markSize = MarkSize();
    const int dy = std::max(0, (lineHeight - markSize.height) / 2);
    const int markTop = AddPixels(rect.top, dy);
    Rect mark{rect.left, markTop, AddPixels(rect.left, markSize.width), AddPixels(markTop, markSize.height)};
    if (IsRightToLeft()) mark = MirroredWithin(mark, rect);
    DrawMark(dc, mark);
    // The label area starts after the padding and the mark, the same offset that Measure reserved.
    Rect label{AddPixels(rect.left, LengthToPixels(GetMarkTextPadding()), markSize.width), rect.top, rect.right, rect.bottom};
    if (IsRightToLeft()) label = MirroredWithin(label, rect);
    label = Normalized(label);
    if (Element* content = Content()) {
        // Content paints itself in the bounds Arrange gave it. The focus rectangle still surrounds
        // the whole label area.
        content->Paint(dc, nullptr, 0);
        if (!GetHideFocusRect() && IsFocused() && ShouldShowFocusRects(GetHostHwnd())) DrawFocusRectangle(dc, label);
        return;
    }
    TextDrawRequest request;
    request.dc = dc;
    request.text = Caption().c_str();
    request.font = font;
    // Accelerators are underlined only when the host window shows them. The caption always ends
    // with an ellipsis and is inset one pixel.
    request.prefixMode = ShouldShowAccelerators(GetHostHwnd()) ? kToggleButtonsShowMnemonic : kToggleButtonsHideMnemonic;
    request.textColor = IsEffectivelyDisabled() ? GetDisabledTextColor() : GetTextColor();
    request.extraFlags = DT_END_ELLIPSIS;
    request.wordWrap = GetWordWrap();
    request.rightToLeft = IsRightToLeft();
    request.rect = Normalized(Rect{label.left + 1, label.top + 1, label.right - 1, label.bottom - 1});
    DrawTextInRect(request);
    if (!GetHideFocusRect() && IsFocused() && ShouldShowFocusRects(GetHostHwnd())) DrawFocusRectangle(dc, label);
}

int ToggleButton::GetAccessibleState() {
    // The base state gains one bit while the button is pressed and another while it is on.
    int state = Element::GetAccessibleState();
    if (IsPressed()) state |= 0x8;
    if (IsOn()) state |= 0x10;
    return state;
}

// ---- CheckBox ---------------------------------------------------------------------------------

CheckBox::CheckBox() : ToggleButton(BP_CHECKBOX) {}

Element* CheckBox::Create() { return new (std::nothrow) CheckBox; }

int CheckBox::SetProperty(const WCHAR* name, const WCHAR* value) {
    return CheckBoxProperties().Set(*this, name, value, [&] { return ToggleButton::SetProperty(name, value); });
}

int CheckBox::EnumeratePropertyNames(NameList& names) {
    CheckBoxProperties().Enumerate(names);
    return ToggleButton::EnumeratePropertyNames(names);
}

bool CheckBox::GetProperty(const WCHAR* name, SuiString& value) {
    return CheckBoxProperties().Get(*this, name, value, [&] { return ToggleButton::GetProperty(name, value); });
}

int CheckBox::SetChecked(bool on) {
    if (checked_ == on) return kSuiOk;
    checked_ = on;
    Invalidate(nullptr);
    return kSuiOk;
}

void CheckBox::Click() {
    // A disabled box ignores Click. Otherwise the value flips before the event is raised, so
    // handlers read the new state.
    if (IsEffectivelyDisabled()) return;
    SetChecked(!checked_);
    RaiseCheckBoxChanged(this);
    NotifyAccessibleStateChange();
}

// ---- RadioButton ------------------------------------------------------------------------------

RadioButton::RadioButton() : ToggleButton(BP_RADIOBUTTON) { SetIsTabStop(false); }

Element* RadioButton::Create() { return new (std::nothrow) RadioButton; }

int RadioButton::SetProperty(const WCHAR* name, const WCHAR* value) {
    return RadioButtonProperties().Set(*this, name, value, [&] { return ToggleButton::SetProperty(name, value); });
}

int RadioButton::EnumeratePropertyNames(NameList& names) {
    RadioButtonProperties().Enumerate(names);
    return ToggleButton::EnumeratePropertyNames(names);
}

bool RadioButton::GetProperty(const WCHAR* name, SuiString& value) {
    return RadioButtonProperties().Get(*this, name, value, [&] { return ToggleButton::GetProperty(name, value); });
}

// Selecting clears every other button of the group found before and after this one in tree order.
// Each cleared button runs SetSelected(false), which walks no further. The tab stop is set even
// when nothing changed, so it always follows selected_.
int RadioButton::SetSelected(bool on) {
    if (selected_ != on) {
        selected_ = on;
        if (on) {
            auto clear = [](Element* element, void* context) {
                auto* self = static_cast<RadioButton*>(context);
                RadioButton* other = AsRadio(element);
                // Each button is checked against this button's group id. Returning 0 lets the walk
                // continue through the whole tree.
                if (other && other != self && other->InGroup(self->groupId_)) other->SetSelected(false);
                return 0;
            };
            ForEachPreceding(clear, this);
            ForEachFollowing(clear, this);
        }
    }
    SetIsTabStop(selected_);
    Invalidate(nullptr);
    return kSuiOk;
}

void RadioButton::Click() {
    // A disabled button ignores Click. The group is updated before the event, so handlers see only
    // this button selected.
    if (IsEffectivelyDisabled()) return;
    SetSelected(true);
    RaiseRadioButtonSelected(this);
}

void RadioButton::OnHostWindowChanged() {
    ToggleButton::OnHostWindowChanged();
    // A press in progress is dropped when the host window changes, so a stale flag cannot stop
    // OnGotFocus from selecting.
    mousePressing_ = false;
}

bool RadioButton::OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) {
    // The flag is set only for a mask of exactly 1, so OnGotFocus can tell focus that arrives with
    // that press from other focus.
    if (button.mask == 1) mousePressing_ = true;
    return ToggleButton::OnMouseDown(button, screenPoint, source);
}

bool RadioButton::OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) {
    if (button.mask == 1) mousePressing_ = false;
    return ToggleButton::OnMouseUp(button, screenPoint, source);
}

void RadioButton::OnCaptureLost() {
    mousePressing_ = false;
    ToggleButton::OnCaptureLost();
}

void RadioButton::OnGotFocus() {
    ToggleButton::OnGotFocus();
    // Focus that comes without that press, such as an arrow-key move, selects the button. A button
    // that is already selected is not clicked again.
    if (mousePressing_ || selected_) return;
    Click();
}

bool RadioButton::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    // Left and up search backwards, right and down forwards; any other key goes to ToggleButton.
    const bool back = key == VK_LEFT || key == VK_UP, forward = key == VK_RIGHT || key == VK_DOWN;
    if (!back && !forward) return ToggleButton::OnKeyDown(key, modifiers, source);
    // Focusing the neighbour selects it through its OnGotFocus.
    if (RadioButton* next = Neighbour(forward)) next->SetFocus();
    return false;
}

// Finds the nearest interactive button of the same group in tree order. Unrelated elements return
// 0 to keep walking; a match, or reaching this button again, stops the walk.
RadioButton* RadioButton::Neighbour(bool forward) {
    struct Search {
        RadioButton* self;
        RadioButton* found = nullptr;
        bool wrapped = false;  // reached this button again
    } search{this};
    auto visit = [](Element* element, void* context) {
        auto* state = static_cast<Search*>(context);
        if (element == state->self) {
            state->wrapped = true;
            return 1;
        }
        RadioButton* other = AsRadio(element);
        if (!other || !other->CanInteract() || !other->InGroup(state->self->groupId_)) return 0;
        state->found = other;
        return 1;
    };
    // When the walk in the chosen direction finds nothing, it starts again from the root's first
    // or last element. If it reaches this button again first, found is still null, so a lone
    // button returns null.
    if (forward ? ForEachFollowing(visit, &search) : ForEachPreceding(visit, &search)) return search.found;
    // Round through the root: from the start of the tree (or its end) towards this button.
    Element* start = forward ? GetRoot() : GetRoot()->GetLastDescendant();
    // The start element is visited by hand, because the walk that starts from it covers only the
    // elements after or before it.
    if (visit(start, &search) == 1) return search.found;
    if (forward ? start->ForEachFollowing(visit, &search) : start->ForEachPreceding(visit, &search)) return search.found;
    return nullptr;
}

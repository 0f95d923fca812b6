/*
 * Implements a clickable button in two layers. ButtonBase holds a caption or one content child,
 * inner padding, an optional shield icon and the focus rectangle. It tracks a press from the left
 * mouse button (with capture) or from the space key, and calls Click when the press ends over the
 * button. Subclasses supply DrawButton, which ButtonBase::Paint calls, and Click. Button draws a
 * five-slice skin image or the system push button, and keeps the default-button mark on at most
 * one qualifying button among the elements its sweeps visit, re-evaluating it on each focus and
 * state change. A click goes to the global hook, then to a known command, then to the clicked
 * event.
 */
#include "sui/win/elements/Button.h"

#include <algorithm>
#include <new>
#include <utility>

#include "host/win/gdi.draw.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.focus.h"
#include "host/win/uxtheme.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/EnumTables.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Theme.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/elements/ShieldIcon.h"

SUI_DEFINE_ELEMENT_TYPE(ButtonBase, Element, u"ButtonBase")
SUI_DEFINE_ELEMENT_TYPE(Button, ButtonBase, u"Button")

namespace {

// A caption's mnemonic marker draws its underline.
constexpr int kShowMnemonic = 1;
// Measuring always uses kShowMnemonic; painting chooses between the two by whether the host shows
// accelerators.
constexpr int kHideMnemonic = 2;
// The gap between the shield and the caption.
constexpr Length kShieldGap = 4;
// The skin's slices, side by side.
constexpr int kSkinSlices = 5;
// Slice k lies at k times the slice width, from the left of the strip.
enum SkinSlice { kSliceNormal = 0, kSliceHot = 1, kSlicePushed = 2, kSliceDisabled = 3, kSliceDefault = 4 };

const PropertyTable<ButtonBase>& ButtonBaseProperties() {
    using B = ButtonBase;
    static const PropertyRow<ButtonBase> rows[] = {
        Property<TextValue, B, &B::SetText, &B::GetText>(u"Text"),
        Property<BooleanValue, B, &B::SetWordWrap, &B::GetWordWrap>(u"WordWrap"),
        Property<LengthValue, B, &B::SetInnerPaddingLeft, &B::GetInnerPaddingLeft>(u"InnerPaddingLeft"),
        Property<LengthValue, B, &B::SetInnerPaddingTop, &B::GetInnerPaddingTop>(u"InnerPaddingTop"),
        Property<LengthValue, B, &B::SetInnerPaddingRight, &B::GetInnerPaddingRight>(u"InnerPaddingRight"),
        Property<LengthValue, B, &B::SetInnerPaddingBottom, &B::GetInnerPaddingBottom>(u"InnerPaddingBottom"),
        Property<LengthValue, B, &B::SetFocusRectInset, &B::GetFocusRectInset>(u"FocusRectInset"),
        Property<LengthValue, B, &B::SetPushedTextOffset, &B::GetPushedTextOffset>(u"PushedTextOffset"),
        Property<BooleanValue, B, &B::SetHideText, &B::GetHideText>(u"HideText"),
        Property<BooleanValue, B, &B::SetHideFocusRect, &B::GetHideFocusRect>(u"HideFocusRect"),
    };
    static const PropertyTable<ButtonBase> table(rows);
    return table;
}

const PropertyTable<Button>& ButtonProperties() {
    using B = Button;
    static const PropertyRow<Button> rows[] = {
        Property<EnumValue<kKnownButtonNames>, B, &B::SetKnownButton, &B::GetKnownButton>(u"KnownButton"),
        Property<BooleanValue, B, &B::SetIsDefaultButton, &B::GetIsDefaultButton>(u"IsDefaultButton"),
        Property<BooleanValue, B, &B::SetHideBackground, &B::GetHideBackground>(u"HideBackground"),
        Property<TextValue, B, &B::SetBackgroundImageId, &B::GetBackgroundImageId>(u"BackgroundImageId"),
        Property<TextValue, B, &B::SetTarget, &B::GetTarget>(u"Target"),
        Property<BooleanValue, B, &B::SetHasShield, &B::GetHasShield>(u"HasShield"),
    };
    static const PropertyTable<Button> table(rows);
    return table;
}

// One hook shared by all buttons; SetButtonClickHook swaps it and returns the previous one so that
// it can be restored.
ButtonClickHook g_clickHook = nullptr;

// The shield's size plus the gap after it; 0 × 0 without a shield icon.
Size ShieldRoom(bool withShield) {
    // For example, with 16-pixel small icons and a gap that scales to 4 pixels, this gives 20 ×
    // 16.
    if (!withShield || !GetShieldIcon()) return {};
    return {AddPixels(GetSystemMetrics(SM_CXSMICON), LengthToPixels(kShieldGap)), GetSystemMetrics(SM_CYSMICON)};
}

Button* AsButton(Element* element) { return element ? element->As<Button>() : nullptr; }

}  // namespace

// ---- ButtonBase -------------------------------------------------------------------------------

ButtonBase::ButtonBase() { SetIsTabStop(true); }

ButtonBase::~ButtonBase() = default;

int ButtonBase::AddChild(Element* child) {
    // The button holds at most one content child, in content_; layout is redone only when a
    // non-null child was set.
    const int result = content_.Set(*this, child);
    if (result == kSuiOk && child) InvalidateLayout();
    return result;
}

Element* ButtonBase::RemoveChild(int index) {
    Element* child = content_.Detach(index);
    if (child) InvalidateLayout();
    return child;
}

Element* ButtonBase::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    // A point inside the button goes to its content child when the child claims it, otherwise to
    // the button; a point outside gives null.
    if (Element* hit = content_ ? content_->HitTest(point) : nullptr) return hit;
    return this;
}

void ButtonBase::OnHostWindowChanged() {
    Element::OnHostWindowChanged();
    // Passes the host window on to the content child.
    content_.SetHostWindow(GetHostHwnd());
}

// The content child gets the border minus the inner padding, minus room for the shield on the
// left. It gets an empty rectangle when collapsed and a mirrored one in right-to-left layout.
void ButtonBase::ArrangeContent(const Rect& rect, bool withShield) {
    SetBounds(rect);
    if (!content_) return;
    const Rect border = GetBorderRect();
    const Rect inner = InnerPadding();
    Rect content = border;
    content.Deflate(inner);
    content.Normalize();
    const Size shield = ShieldRoom(withShield);
    // Clamped so that a wide shield cannot push the left edge past the right.
    if (shield.width > 0) content.left = std::min(AddPixels(content.left, shield.width), content.right);
    if (content_->IsEffectivelyCollapsed()) content = Rect{content.left, content.top, content.left, content.top};
    if (IsRightToLeft()) content = MirroredWithin(content, border);
    content_->Arrange(content);
}

int ButtonBase::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ButtonBaseProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ButtonBase::EnumeratePropertyNames(NameList& names) {
    ButtonBaseProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool ButtonBase::GetProperty(const WCHAR* name, SuiString& value) {
    return ButtonBaseProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// Whitespace-only text content leaves the caption as it is.
int ButtonBase::SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : SetText(text); }

int ButtonBase::SetText(const WCHAR* text) {
    // Sets text and redoes layout even when the text is unchanged; null becomes empty.
    text_ = SuiString(text ? text : u"");
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int ButtonBase::SetTextResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

int ButtonBase::SetLayoutFlag(bool& field, bool on) {
    if (field == on) return kSuiOk;
    field = on;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int ButtonBase::SetLayoutLength(Length& field, Length value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int ButtonBase::SetHideFocusRect(bool on) {
    // The focus rectangle, its inset and the pushed offset only affect drawing, so these setters
    // only repaint.
    if (hideFocusRect_ != on) Invalidate(nullptr);
    hideFocusRect_ = on;
    return kSuiOk;
}

int ButtonBase::SetFocusRectInset(Length value) {
    if (focusRectInset_ != value) Invalidate(nullptr);
    focusRectInset_ = value;
    return kSuiOk;
}

int ButtonBase::SetPushedTextOffset(Length value) {
    if (pushedTextOffset_ != value) Invalidate(nullptr);
    pushedTextOffset_ = value;
    return kSuiOk;
}

void ButtonBase::OnFontChanged() {
    // The cached font is dropped before the base handler runs, so the next measure and paint use
    // the new font.
    font_.Reset();
    Element::OnFontChanged();
    InvalidateLayout();
}

// Gives the upper-cased character after the first single '&'; a "&&" pair is skipped and a
// trailing '&' gives 0. "Save && &Quit" gives 'Q'.
WCHAR ButtonBase::GetMnemonic() {
    const WCHAR* text = text_.c_str();
    for (int i = 0; text[i]; ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1] ? ToUpperChar(text[i + 1]) : 0;
    }
    return 0;
}

void ButtonBase::GetAccessibleName(SuiString& name) {
    // The caption as written: the access key marker stays, a doubled "&&" reads as one "&".
    SuiString plain;
    const WCHAR* text = text_.c_str();
    for (int i = 0; text[i]; ++i) {
        // "&Save && Close" reads "&Save & Close".
        if (text[i] == u'&' && text[i + 1] == u'&') ++i;
        WCHAR unit[2] = {text[i], 0};
        plain.Append(unit);
    }
    name = plain;
}

void ButtonBase::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // Ends any mouse capture the button holds when it is hidden, disabled or collapsed.
    ReleaseCapture();
}

void ButtonBase::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    ReleaseCapture();
}

void ButtonBase::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    ReleaseCapture();
}

// A space press always looks pushed. A mouse press looks pushed only while the cursor is over the
// button and the host window is the one under the cursor.
bool ButtonBase::IsPushedLook() {
    if (!IsPressed()) return false;
    if (spacePressed_) return true;
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return false;
    HWND host = GetHostHwnd();
    // A window lying over the button at the cursor cancels the pushed look.
    if (host && WindowFromPoint(cursor) != host) return false;
    return GetScreenBorderRect().Contains(cursor);
}

bool ButtonBase::IsHot() {
    if (!hover_) return false;
    HWND host = GetHostHwnd();
    // Hover shows only while the host window takes input.
    return !host || IsWindowEnabled(host);
}

Rect ButtonBase::InnerPadding() const {
    return Rect{LengthToPixels(innerPadding_[0]), LengthToPixels(innerPadding_[1]), LengthToPixels(innerPadding_[2]),
                LengthToPixels(innerPadding_[3])};
}

// Subtracts the inner padding and the shield room from the space offered, measures the content
// child or the caption in what is left, then adds both back. The caption wraps at the room's width
// when WordWrap is on. A 60 × 15 caption with a 20 × 16 shield and 4 pixels of padding on each
// side gives 88 × 24, before the minimum is applied.
void ButtonBase::MeasureContent(Size available, bool withShield, const Size* minimum) {
    const Rect inner = InnerPadding();
    Size room = ConstrainAvailableSize(available);
    room.width = std::max(0, SubtractPixels(room.width, AddPixels(inner.left, inner.right)));
    room.height = std::max(0, SubtractPixels(room.height, AddPixels(inner.top, inner.bottom)));
    const Size shield = ShieldRoom(withShield);
    room.width = std::max(0, SubtractPixels(room.width, shield.width));
    Size content{};
    if (content_) {
        content_->Measure(room);
        content = content_->GetDesiredSize();
    } else if (!hideText_) {
        MeasuringDc dc(GetHostHwnd());
        if (dc.Get())
            content = wordWrap_ ? MeasureTextEx(dc.Get(), text_.c_str(), Font(), kShowMnemonic, IsRightToLeft(), room.width)
                                : MeasureText(dc.Get(), text_.c_str(), Font(), kShowMnemonic, IsRightToLeft());
    }
    content.width = AddPixels(content.width, shield.width, inner.left, inner.right);
    content.height = AddPixels(std::max(content.height, shield.height), inner.top, inner.bottom);
    if (minimum) {
        content.width = std::max(content.width, minimum->width);
        content.height = std::max(content.height, minimum->height);
    }
    SetDesiredSize(ConstrainDesiredSize(content));
}

void ButtonBase::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect area = GetBorderRect();
    // Nothing is drawn when the clip misses the button.
    if (clip && !area.Intersects(clip)) return;
    DrawButton(dc, area);
}

void ButtonBase::DrawContent(HDC dc, int offset, bool withShield, const Rect& rect) {
    // SaveDC and RestoreDC keep the clip and viewport changes below from reaching the caller's DC.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    POINT origin{};
    // Shifts everything drawn inside the button by offset pixels right and down, for the pushed
    // look; the origin is restored before the focus rectangle, so that rectangle does not move.
    OffsetViewportOrgEx(dc, offset, offset, &origin);
    const Rect inner = InnerPadding();
    Rect content = rect;
    content.Deflate(inner);
    content.Normalize();
    HICON shield = withShield ? GetShieldIcon() : nullptr;
    if (shield) {
        const int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
        Rect icon{content.left, content.top, std::min(AddPixels(content.left, width), content.right),
                  std::min(AddPixels(content.top, height), content.bottom)};
        const int spare = content.Height() - icon.Height();
        // Centres the icon vertically in the content area.
        if (spare > 0) icon.Offset(0, spare / 2);
        // The caption starts after the icon and the gap, clamped to the right edge.
        content.left = std::min(AddPixels(icon.right, LengthToPixels(kShieldGap)), content.right);
        if (IsRightToLeft()) icon = MirroredWithin(icon, rect);
        DrawIconEx(dc, icon.left, icon.top, shield, width, height, 0, nullptr, DI_NORMAL);
    }
    if (content_) {
        // The content child paints at its arranged bounds, shifted by the viewport offset.
        content_->Paint(dc, nullptr, 0);
    } else if (!hideText_) {
        if (IsRightToLeft()) content = MirroredWithin(content, rect);
        TextDrawRequest request;
        request.dc = dc;
        request.text = text_.c_str();
        request.font = Font();
        request.prefixMode = ShouldShowAccelerators(GetHostHwnd()) ? kShowMnemonic : kHideMnemonic;
        request.textColor = IsEffectivelyDisabled() ? GetDisabledTextColor() : GetTextColor();
        request.horizontal = kAlignCenter;
        request.vertical = kAlignMiddle;
        request.extraFlags = DT_END_ELLIPSIS;
        request.wordWrap = wordWrap_;
        request.rightToLeft = IsRightToLeft();
        request.rect = content;
        DrawTextInRect(request);
    }
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // The focus rectangle needs focus, HideFocusRect off and a host that shows focus rectangles;
    // it is inset from the border by FocusRectInset.
    if (!hideFocusRect_ && IsFocused() && ShouldShowFocusRects(GetHostHwnd())) {
        const int inset = LengthToPixels(focusRectInset_);
        Rect focus = rect;
        focus.Deflate(inset, inset, inset, inset);
        DrawFocusRectangle(dc, Normalized(focus));
    }
    RestoreDC(dc, saved);
}

// Returns true only when a themed background was drawn. Otherwise it draws the classic frame and
// returns false, which tells the caller to use the classic pushed offset.
bool ButtonBase::DrawSystemPushButton(HDC dc, const Rect& rect, bool pushed, bool hot, bool isDefault) {
    const bool disabled = IsEffectivelyDisabled();
    RECT face = ToRECT(rect);
    ThemeHandle theme;
    if (AreThemesActive() && theme.Open(GetHostHwnd(), u"Button")) {
        // Disabled wins over pushed, pushed over hot, hot over default, and default over normal.
        const int state = disabled ? PBS_DISABLED : pushed ? PBS_PRESSED : hot ? PBS_HOT : isDefault ? PBS_DEFAULTED : PBS_NORMAL;
        if (SUCCEEDED(theme.DrawBackground(dc, BP_PUSHBUTTON, state, &face, nullptr))) return true;
    }
    UINT state = DFCS_BUTTONPUSH | (disabled ? DFCS_INACTIVE : pushed ? DFCS_PUSHED : 0);
    RECT frame = face;
    // A classic default button gets its frame shrunk by one pixel and a black rectangle around the
    // full area.
    if (isDefault && !disabled && !pushed) frame = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    DrawFrameControl(dc, &frame, DFC_BUTTON, state);
    if (isDefault) DrawFrameRect(dc, rect, Color::Rgb(0, 0, 0));
    return false;
}

void ButtonBase::TraceShortStrip(const WCHAR* imageId, int slices) {
    // The same image id is traced only once in a row.
    if (shortStripTraced_.Equals(imageId)) return;
    shortStripTraced_ = SuiString(imageId);
    SuiString line;
    line.Format(u"%1: the image '%2' is narrower than its %3!d! slices; it is not drawn.", GetTypeName(), imageId,
                static_cast<int64_t>(slices));
    SuiTraceText(line.c_str());
}

int ButtonBase::PushedOffset(bool classicLook) const {
    const int offset = LengthToPixels(pushedTextOffset_);
    // With no offset set, the classic look still moves the content by 1 pixel when pushed.
    return offset == 0 && classicLook ? 1 : offset;
}

void ButtonBase::OnMouseEnter() {
    if (IsEffectivelyDisabled()) return;
    hover_ = true;
    Invalidate(nullptr);
}

void ButtonBase::OnMouseLeave() {
    hover_ = false;
    Invalidate(nullptr);
}

void ButtonBase::OnMouseMove(POINT, Element*) {
    if (!IsEffectivelyDisabled() && IsPressed()) Invalidate(nullptr);
}

bool ButtonBase::OnMouseDown(MouseButtons button, POINT, Element*) {
    // Only mask 1 starts a press; a disabled button or another mouse button returns true with
    // nothing done.
    if (IsEffectivelyDisabled() || button.mask != 1) return true;
    // A second press while already pressed is absorbed.
    if (IsPressed()) return false;
    pressedMouseButton_ = 1;
    SetFocus();
    SetCapture();
    Invalidate(nullptr);
    return false;
}

bool ButtonBase::OnMouseUp(MouseButtons button, POINT, Element*) {
    if (!IsPressed()) return true;
    // The release of a different button than the one that pressed is absorbed and the press goes
    // on.
    if (button.mask != pressedMouseButton_) return false;
    // Read first, while the press still stands.
    const bool pushed = IsPushedLook();
    ReleaseCapture();
    // Capture may already have been lost elsewhere; the press ends here either way.
    pressedMouseButton_ = 0;
    // A release away from the button ends the press without a click.
    if (pushed) Click();
    return false;
}

void ButtonBase::OnCaptureLost() {
    pressedMouseButton_ = 0;
    Invalidate(nullptr);
}

bool ButtonBase::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    if (key != VK_SPACE) return Element::OnKeyDown(key, modifiers, source);
    // A space while already pressed is absorbed without change.
    if (IsPressed()) return false;
    spacePressed_ = true;
    Invalidate(nullptr);
    // Repaints at once so that the pushed look shows before the key is released.
    if (HWND host = GetHostHwnd()) UpdateWindow(host);
    return false;
}

bool ButtonBase::OnKeyUp(UINT key, ModifierKeys modifiers, Element* source) {
    // Only the release of a space press started here clicks; any other key up goes to the base
    // element.
    if (key != VK_SPACE || !spacePressed_) return Element::OnKeyUp(key, modifiers, source);
    spacePressed_ = false;
    Invalidate(nullptr);
    Click();
    return false;
}

void ButtonBase::OnGotFocus() { Invalidate(nullptr); }

void ButtonBase::OnLostFocus() {
    // Losing focus cancels a space press without a click.
    spacePressed_ = false;
    Invalidate(nullptr);
}

void ButtonBase::OnMnemonic() {
    // A mnemonic focuses and clicks only a button that CanInteract allows.
    if (!CanInteract()) return;
    SetFocus();
    Click();
}

// ---- Button -----------------------------------------------------------------------------------

Button::Button() = default;

Element* Button::Create() { return new (std::nothrow) Button; }

int Button::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ButtonProperties().Set(*this, name, value, [&] { return ButtonBase::SetProperty(name, value); });
}

int Button::EnumeratePropertyNames(NameList& names) {
    ButtonProperties().Enumerate(names);
    return ButtonBase::EnumeratePropertyNames(names);
}

bool Button::GetProperty(const WCHAR* name, SuiString& value) {
    return ButtonProperties().Get(*this, name, value, [&] { return ButtonBase::GetProperty(name, value); });
}

int Button::SetIsDefaultButton(bool on) {
    if (isDefault_ == on) return kSuiOk;
    isDefault_ = on;
    UpdateDefaultButton();
    return kSuiOk;
}

int Button::SetHideBackground(bool on) {
    if (hideBackground_ == on) return kSuiOk;
    hideBackground_ = on;
    // Hiding clears the image reference but keeps backgroundId_, so showing the background again
    // restores the same image.
    if (!background_.Set(on ? u"" : backgroundId_.c_str())) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int Button::SetBackgroundImageId(const WCHAR* id) {
    if (backgroundId_.Equals(id ? id : u"")) return kSuiOk;
    backgroundId_ = SuiString(id ? id : u"");
    // While the background is hidden the new id is only stored, and the reference stays empty.
    if (!background_.Set(hideBackground_ ? u"" : backgroundId_.c_str())) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int Button::SetHasShield(bool on) {
    if (hasShield_ == on) return kSuiOk;
    hasShield_ = on;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// Gives null when the background is hidden or the image does not resolve. The short-strip test
// runs only when a size is asked for.
HBITMAP Button::SkinBitmap(Size* size) {
    if (hideBackground_) return nullptr;
    BitmapRef* bitmap = background_.Resolve(this);
    HBITMAP handle = bitmap ? bitmap->GetHandle() : nullptr;
    if (handle && size) *size = bitmap->GetSize();
    // A strip narrower than its five slices has nothing to draw.
    if (handle && size && size->width < kSkinSlices) {
        TraceShortStrip(backgroundId_.c_str(), kSkinSlices);
        return nullptr;
    }
    return handle;
}

void Button::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size image{};
    Size minimum{};
    // The minimum is one slice: a 400 × 30 strip gives 80 × 30.
    if (SkinBitmap(&image)) minimum = Size{image.width / kSkinSlices, image.height};
    MeasureContent(available, hasShield_, &minimum);
}

void Button::DrawButton(HDC dc, const Rect& rect) {
    const bool disabled = IsEffectivelyDisabled();
    const bool pushed = IsPushedLook();
    const bool hot = IsHot();
    Size image{};
    const bool skinned = SkinBitmap(&image) != nullptr;
    bool themed = false;
    if (!hideBackground_) {
        if (skinned) {
            // Chosen from the current default mark, not from IsDefaultButton. Disabled wins, then
            // pushed, hot and default.
            const int slice = disabled ? kSliceDisabled : pushed ? kSlicePushed : hot ? kSliceHot : isCurrentDefault_ ? kSliceDefault : kSliceNormal;
            const int width = image.width / kSkinSlices;
            // Draws only the chosen slice; for slice 2 of a strip with 80-pixel slices the source
            // runs from x 160 to 240.
            background_.Resolve(this)->DrawPart(dc, rect, Rect{slice * width, 0, (slice + 1) * width, image.height}, kStretchNineGrid,
                                                kStretchNineGrid, 255);
        } else {
            themed = DrawSystemPushButton(dc, rect, pushed, hot, isCurrentDefault_);
        }
    }
    // Only the classic frame gets the 1-pixel fallback offset; a skin, a themed background or no
    // background use PushedTextOffset as set.
    const int offset = pushed ? PushedOffset(!hideBackground_ && !skinned && !themed) : 0;
    DrawContent(dc, offset, hasShield_, rect);
}

void Button::UpdateInheritedState() {
    ButtonBase::UpdateInheritedState();
    // Each of these overrides re-evaluates the default mark after the base handler has run.
    UpdateDefaultButton();
}

void Button::UpdateEffectiveVisibility(bool visible) {
    ButtonBase::UpdateEffectiveVisibility(visible);
    UpdateDefaultButton();
}

void Button::UpdateEffectiveDisabled(bool disabled) {
    ButtonBase::UpdateEffectiveDisabled(disabled);
    UpdateDefaultButton();
}

void Button::UpdateEffectiveCollapsed(bool collapsed) {
    ButtonBase::UpdateEffectiveCollapsed(collapsed);
    UpdateDefaultButton();
}

void Button::OnGotFocus() {
    ButtonBase::OnGotFocus();
    UpdateDefaultButton();
}

void Button::OnLostFocus() {
    ButtonBase::OnLostFocus();
    UpdateDefaultButton();
}

void Button::SetCurrentDefault(bool on) {
    if (isCurrentDefault_ == on) return;
    isCurrentDefault_ = on;
    Invalidate(nullptr);
}

void Button::UpdateDefaultButton() {
    Element* focused = GetFocusedElement();
    // A button qualifies when it is the default button and can interact, or when it has focus.
    const bool qualifies = (isDefault_ && CanInteract()) || focused == this;
    if (qualifies) {
        if (isCurrentDefault_) return;
        // Every other mark goes, except that of a focused button, which keeps it.
        struct Sweep {
            Element* focused;
            bool focusedKeeps = false;
        } sweep{focused};
        auto clear = [](Element* element, void* context) {
            auto* state = static_cast<Sweep*>(context);
            Button* button = AsButton(element);
            if (!button || !button->IsCurrentDefault()) return 0;
            if (button == state->focused)
                state->focusedKeeps = true;
            else
                button->SetCurrentDefault(false);
            return 0;
        };
        // The sweep visits the elements ForEachPreceding and ForEachFollowing give.
        ForEachPreceding(clear, &sweep);
        ForEachFollowing(clear, &sweep);
        // This button takes the mark when it has focus itself, or when no focused button kept one.
        if (focused == this || !sweep.focusedKeeps) SetCurrentDefault(true);
        return;
    }
    // A button that no longer qualifies and has the mark drops it and passes it on.
    if (!isCurrentDefault_) return;
    SetCurrentDefault(false);
    struct Search {
        Element* focused;
        Button* found = nullptr;
    } search{focused};
    auto find = [](Element* element, void* context) {
        auto* state = static_cast<Search*>(context);
        Button* button = AsButton(element);
        // The mark passes to the first button that can interact and is either focused or a default
        // button; find returns 1 once it has one.
        if (!button || !button->CanInteract() || (button != state->focused && !button->GetIsDefaultButton())) return 0;
        state->found = button;
        return 1;
    };
    // The following elements are searched only when ForEachPreceding returns 0. For example, when
    // focus leaves focused button B for a text box, B drops the mark and default button A gets it
    // back.
    if (!ForEachPreceding(find, &search)) ForEachFollowing(find, &search);
    if (search.found) search.found->SetCurrentDefault(true);
}

int Button::GetAccessibleState() {
    int state = Element::GetAccessibleState();
    // Adds bit 0x100 while the button has the default mark, and 0x8 while it is pressed.
    if (isCurrentDefault_) state |= 0x100;
    if (IsPressed()) state |= 0x8;
    return state;
}

ButtonClickHook SetButtonClickHook(ButtonClickHook hook) { return std::exchange(g_clickHook, hook); }

void Button::Click() {
    if (IsEffectivelyDisabled()) return;
    // A hook that returns true takes the click, and nothing else runs.
    if (g_clickHook && g_clickHook(this)) return;
    if (knownButton_ != 0) {
        // A known button sends its value as a command to the root window instead of raising the
        // clicked event; with no root window nothing happens.
        if (WindowBase* window = GetRootWindow()) window->SendCommand(static_cast<UINT>(knownButton_));
        return;
    }
    RaiseButtonClicked(this);
}

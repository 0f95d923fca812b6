#include "sui/win/elements/Button.h"

#include <algorithm>
#include <new>

#include "host/win/gdi.draw.h"
#include "host/win/user.input.h"
#include "sui/core/EnumTables.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/WindowBase.h"

SUI_DEFINE_ELEMENT_TYPE(ButtonBase, Element, u"ButtonBase")
SUI_DEFINE_ELEMENT_TYPE(Button, ButtonBase, u"Button")
SUI_DEFINE_ELEMENT_TYPE(HyperLink, Button, u"HyperLink")

namespace {

// A caption's mnemonic marker draws its underline.
constexpr int kShowMnemonic = 1;
// The classic push button's least size and the room around its caption.
constexpr int kMinButtonWidth = 75;
constexpr int kMinButtonHeight = 23;
constexpr int kCaptionRoomX = 20;
constexpr int kCaptionRoomY = 10;

const PropertyTable<ButtonBase>& ButtonBaseProperties() {
    static const PropertyRow<ButtonBase> rows[] = {
        Property<TextValue, ButtonBase, &ButtonBase::SetText, &ButtonBase::GetText>(u"Text"),
    };
    static const PropertyTable<ButtonBase> table(rows);
    return table;
}

const PropertyTable<Button>& ButtonProperties() {
    using B = Button;
    static const PropertyRow<Button> rows[] = {
        Property<EnumValue<kKnownButtonNames>, B, &B::SetKnownButton, &B::GetKnownButton>(u"KnownButton"),
        Property<BooleanValue, B, &B::SetIsDefaultButton, &B::GetIsDefaultButton>(u"IsDefaultButton"),
    };
    static const PropertyTable<Button> table(rows);
    return table;
}

const PropertyTable<HyperLink>& HyperLinkProperties() {
    using H = HyperLink;
    static const PropertyRow<HyperLink> rows[] = {
        Property<TextValue, H, &H::SetTarget, &H::GetTarget>(u"Target"),
        Property<TextValue, H, &H::SetIconImageId, &H::GetIconImageId>(u"IconImageId"),
    };
    static const PropertyTable<HyperLink> table(rows);
    return table;
}

bool ScreenPointInside(Element& element, POINT screenPoint) { return element.GetScreenBorderRect().Contains(screenPoint); }

}  // namespace

// ---- ButtonBase -------------------------------------------------------------------------------

ButtonBase::ButtonBase() { SetIsTabStop(true); }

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

int ButtonBase::SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : SetText(text); }

int ButtonBase::SetText(const WCHAR* text) {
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

void ButtonBase::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    InvalidateLayout();
}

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
        if (text[i] == u'&' && text[i + 1] == u'&') ++i;
        WCHAR unit[2] = {text[i], 0};
        plain.Append(unit);
    }
    name = plain;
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
    RepaintButtons();
    return kSuiOk;
}

bool Button::IsCurrentDefault() {
    WindowBase* window = GetRootWindow();
    Element* focused = GetFocusedElement();
    Button* focusedButton = focused ? focused->As<Button>() : nullptr;
    if (window && focusedButton && focusedButton->GetRootWindow() == window) return focusedButton == this;
    return isDefault_;
}

void Button::RepaintButtons() {
    Element* root = GetRoot();
    root->VisitSubtree(
        [](Element* element, void*) {
            if (element->As<Button>()) element->Invalidate(nullptr);
            return 0;
        },
        nullptr);
}

int Button::GetAccessibleState() {
    int state = Element::GetAccessibleState();
    if (IsCurrentDefault()) state |= 0x100;
    if (pressed_ || spaceDown_) state |= 0x8;
    return state;
}

void Button::Click() {
    if (IsEffectivelyDisabled()) return;
    if (hook_ && hook_(*this, hookContext_)) return;
    if (knownButton_ != 0) {
        if (WindowBase* window = GetRootWindow()) window->SendCommand(static_cast<UINT>(knownButton_));
        return;
    }
    RaiseButtonClicked(this);
}

void Button::Measure(Size) {
    if (MeasureCollapsed()) return;
    MeasuringDc screen;
    Size caption = screen.Get() ? MeasureText(screen.Get(), Caption().c_str(), Font(), kShowMnemonic, IsRightToLeft()) : Size{};
    Size size{std::max(caption.width + kCaptionRoomX, kMinButtonWidth),
              std::max(caption.height + kCaptionRoomY, kMinButtonHeight)};
    SetDesiredSize(ConstrainDesiredSize(size));
}

void Button::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect area = GetBorderRect();
    if (area.IsEmpty() || !area.Intersects(clip)) return;
    if (IsCurrentDefault() && !IsEffectivelyDisabled()) {
        DrawFrameRect(dc, area, Color::Rgb(0, 0, 0));
        area.Deflate(1, 1, 1, 1);
    }
    RECT face = ToRECT(area);
    UINT state = DFCS_BUTTONPUSH | (IsPressedLook() ? DFCS_PUSHED : 0) | (IsEffectivelyDisabled() ? DFCS_INACTIVE : 0);
    DrawFrameControl(dc, &face, DFC_BUTTON, state);
    TextDrawRequest request;
    request.dc = dc;
    request.text = Caption().c_str();
    request.font = Font();
    request.prefixMode = kShowMnemonic;
    request.textColor = IsEffectivelyDisabled() ? GetDisabledTextColor() : GetTextColor();
    request.horizontal = kAlignCenter;
    request.vertical = kAlignMiddle;
    request.rightToLeft = IsRightToLeft();
    request.rect = area;
    if (IsPressedLook()) request.rect.Offset(1, 1);
    DrawTextInRect(request);
    if (IsFocused()) {
        Rect focus = area;
        focus.Deflate(3, 3, 3, 3);
        DrawFocusRectangle(dc, focus);
    }
}

bool Button::OnMouseDown(MouseButtons button, POINT, Element*) {
    if (button.mask != 1 || !CanInteract()) return true;
    pressed_ = hot_ = true;
    SetFocus();
    SetCapture();
    Invalidate(nullptr);
    return false;
}

bool Button::OnMouseUp(MouseButtons button, POINT screenPoint, Element*) {
    if (button.mask != 1 || !pressed_) return true;
    bool inside = ScreenPointInside(*this, screenPoint);
    pressed_ = false;
    ReleaseCapture();
    Invalidate(nullptr);
    if (inside) Click();
    return false;
}

void Button::OnCaptureLost() {
    if (!pressed_) return;
    pressed_ = false;
    Invalidate(nullptr);
}

bool Button::OnKeyDown(UINT key, ModifierKeys, Element*) {
    if (key != VK_SPACE) return true;
    spaceDown_ = pressed_ = hot_ = true;
    Invalidate(nullptr);
    return false;
}

bool Button::OnKeyUp(UINT key, ModifierKeys, Element*) {
    if (key != VK_SPACE || !spaceDown_) return true;
    spaceDown_ = pressed_ = false;
    Invalidate(nullptr);
    Click();
    return false;
}

void Button::OnGotFocus() { RepaintButtons(); }

void Button::OnLostFocus() {
    spaceDown_ = false;
    if (pressed_ && !HasCapture()) pressed_ = false;
    RepaintButtons();
}

void Button::OnMnemonic() {
    SetFocus();
    Click();
}

// ---- HyperLink --------------------------------------------------------------------------------

Element* HyperLink::Create() { return new (std::nothrow) HyperLink; }

int HyperLink::SetProperty(const WCHAR* name, const WCHAR* value) {
    return HyperLinkProperties().Set(*this, name, value, [&] { return Button::SetProperty(name, value); });
}

int HyperLink::EnumeratePropertyNames(NameList& names) {
    HyperLinkProperties().Enumerate(names);
    return Button::EnumeratePropertyNames(names);
}

bool HyperLink::GetProperty(const WCHAR* name, SuiString& value) {
    return HyperLinkProperties().Get(*this, name, value, [&] { return Button::GetProperty(name, value); });
}

int HyperLink::SetIconImageId(const WCHAR* id) {
    if (SuiString(icon_.GetText()).Equals(id ? id : u"")) return kSuiOk;
    if (!icon_.Set(id ? id : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    return kSuiOk;
}

void HyperLink::Measure(Size) {
    if (MeasureCollapsed()) return;
    MeasuringDc screen;
    Size caption = screen.Get() ? MeasureText(screen.Get(), Caption().c_str(), Font(true), kShowMnemonic, IsRightToLeft()) : Size{};
    SetDesiredSize(ConstrainDesiredSize(caption));
}

void HyperLink::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect area = GetBorderRect();
    if (area.IsEmpty() || !area.Intersects(clip)) return;
    TextDrawRequest request;
    request.dc = dc;
    request.text = Caption().c_str();
    request.font = Font(true);
    request.prefixMode = kShowMnemonic;
    request.textColor = IsEffectivelyDisabled() ? GetDisabledTextColor() : Color::Rgb(0, 0, 204);
    request.rightToLeft = IsRightToLeft();
    request.rect = area;
    DrawTextInRect(request);
    if (IsFocused()) DrawFocusRectangle(dc, area);
}

/*
 * Binds an element to a native child window: the HwndControlHwnd half forwards native commands,
 * notifications, hooked messages and edit/static colour requests to the element while its
 * `element` link is set, and the HwndControl half sizes itself only to its optional one-pixel
 * border and places the native window inside it. Each arrange, visibility, enabled, collapse,
 * font, text colour and right-to-left change on the element is pushed into the native window.
 * Accessibility is answered through WM_GETOBJECT, and text goes through WM_GETTEXT and WM_SETTEXT.
 */
#include "sui/win/elements/HwndControl.h"

#include <new>
#include <vector>

#include "host/win/oleacc.h"
#include "host/win/user.edit.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/AccessibilityProxy.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/WindowHelpers.h"

SUI_DEFINE_ELEMENT_TYPE(HwndControl, Element, u"HwndControl")

namespace {

// Built once on first use as a function-local static; names not in the table fall through to the
// Element handlers passed as lambdas.
const PropertyTable<HwndControl>& HwndControlProperties() {
    using T = HwndControl;
    static const PropertyRow<T> rows[] = {
        Property<ColorValue, T, &T::SetBorderColor, &T::GetBorderColor>(u"BorderColor"),
    };
    static const PropertyTable<T> table(rows);
    return table;
}

constexpr LONG kObjectIdClient = -4;

}  // namespace

// ---- The pair ------------------------------------------------------------------------------------

Element* HwndControlHwnd::GetElement() { return element; }

// Once the destructor clears `element`, commands go to the ChildHwnd base instead.
LRESULT HwndControlHwnd::OnNativeCommand(UINT code, bool& handled) {
    if (element) return element->OnNativeCommand(code, handled);
    return ChildHwnd::OnNativeCommand(code, handled);
}

LRESULT HwndControlHwnd::OnNativeNotify(NMHDR* header, bool& handled) {
    if (element) return element->OnNativeNotify(header, handled);
    return ChildHwnd::OnNativeNotify(header, handled);
}

// `handled` is reset first, so without an element the message is reported as unhandled with a
// result of 0.
LRESULT HwndControlHwnd::HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    return element ? element->HookNativeMessage(message, wParam, lParam, handled) : 0;
}

LRESULT HwndControlHwnd::WrapperWindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // For these messages wParam is the control's HDC; the message counts as handled only when the
    // element returns a brush.
    if ((message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) && element) {
        HBRUSH brush = element->OnControlColor(reinterpret_cast<HDC>(wParam));
        handled = brush != nullptr;
        return reinterpret_cast<LRESULT>(brush);
    }
    return ChildHwnd::WrapperWindowProc(message, wParam, lParam, handled);
}

void HwndControlHwnd::ApplyInitialState() {
    // The base runs first, so the native window exists before its layout direction is set and the
    // element is told it was created.
    ChildHwnd::ApplyInitialState();
    if (!element) return;
    element->UpdateNativeLayoutDirection();
    element->OnNativeWindowCreated();
}

DWORD HwndControlHwnd::GetNativeStyle() { return element ? element->GetNativeStyle() : 0; }

// ---- The element ---------------------------------------------------------------------------------

HwndControl::HwndControl(const WCHAR* className) : hwnd_(className), borderColor_(Color::System(2)) {
    // The link is set before any window exists; the destructor destroys the windows before
    // clearing it, so messages sent during destruction still reach a live element.
    hwnd_.element = this;
    SetIsTabStop(true);
}

HwndControl::~HwndControl() {
    hwnd_.DestroyWindows();
    hwnd_.element = nullptr;
}

int HwndControl::SetProperty(const WCHAR* name, const WCHAR* value) {
    return HwndControlProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int HwndControl::EnumeratePropertyNames(NameList& names) {
    HwndControlProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool HwndControl::GetProperty(const WCHAR* name, SuiString& value) {
    return HwndControlProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int HwndControl::SetBorderColor(Color color) {
    // Compares the old border state with the new one before assigning; e.g. transparent to opaque
    // gives false != true, so layout is redone.
    bool relayout = HasBorder() != !color.IsTransparent();
    borderColor_ = color;
    // The one-pixel border comes or goes only when one of the two is transparent.
    if (relayout) InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

void HwndControl::Measure(Size available) {
    (void)available;
    if (MeasureCollapsed()) return;
    // Only the border is measured: 1 pixel per side, 2 per axis; `available` is ignored and the
    // native window adds nothing to the desired size.
    int side = HasBorder() ? 2 : 0;
    SetDesiredSize(ConstrainDesiredSize(Size{side, side}));
}

void HwndControl::Arrange(const Rect& rect) {
    Element::Arrange(rect);
    PositionNativeWindows();
}

Rect HwndControl::GetNativeArea() const {
    Rect area = GetBorderRect();
    // Deflating by 1 per side matches the 2 pixels per axis that Measure reserves.
    if (HasBorder()) area.Deflate(1, 1, 1, 1);
    area.Normalize();
    return area;
}

// Skipped when hidden, collapsed or outside the clip; otherwise the native area is filled first
// and the frame drawn around it.
void HwndControl::PaintFrame(HDC dc, const Rect* clip, Color frame) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect border = GetBorderRect();
    if (!border.Intersects(clip)) return;
    FillSolidRect(dc, GetNativeArea(), Color::System(5));  // SysWindow
    if (HasBorder() && !frame.IsTransparent()) DrawFrameRect(dc, border, frame);
}

void HwndControl::Paint(HDC dc, const Rect* clip, int) { PaintFrame(dc, clip, borderColor_); }

void HwndControl::Invalidate(const Rect*) {
    // The given rectangle is ignored: the whole element and the native window are repainted.
    Element::Invalidate(nullptr);
    hwnd_.InvalidateNative();
}

void HwndControl::PositionNativeWindows() {
    if (!hwnd_.GetNativeHwnd()) return;
    Rect area = GetNativeArea();
    hwnd_.PositionWindows(RECT{area.left, area.top, area.right, area.bottom}, nullptr);
}

void HwndControl::OnHostWindowChanged() {
    // Without a (suitable) host this leaves no windows behind.
    if (hwnd_.CreateWindows()) PositionNativeWindows();
}

void HwndControl::CreateAccessibleObject(AccessibilityProxy** proxy) {
    *proxy = new (std::nothrow) SystemControlAccessibilityProxy(this);
}

void HwndControl::GetAccessibleName(SuiString& name) {
    name.Empty();
    Element* parent = GetParent();
    if (!parent) return;
    // Walks the earlier siblings from nearest to farthest; the first one that matches supplies the
    // name, and the loop stops there.
    for (int i = parent->IndexOfChild(this) - 1; i >= 0; --i) {
        Element* sibling = parent->GetChild(i);
        if (!sibling || !sibling->IsAccessibleObject() || sibling->GetAccessibleRole() != 41) continue;
        sibling->GetAccessibleName(name);
        // A label's access-key marks are not part of the name.
        SuiString plain;
        const WCHAR* text = name.c_str();
        // "&&" yields "&", "Save &As" yields "Save As", and a trailing lone "&" is kept because
        // the next character is the terminator.
        for (int at = 0; text[at]; ++at) {
            if (text[at] == u'&' && text[at + 1]) ++at;
            plain.Append(text + at, 1);
        }
        name.Assign(plain.c_str());
        return;
    }
}

void HwndControl::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    hwnd_.UpdateVisibility();
}

void HwndControl::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    hwnd_.UpdateEnabled();
}

void HwndControl::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    hwnd_.UpdateVisibility();
}

void HwndControl::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    UpdateNativeLayoutDirection();
}

void HwndControl::OnFontChanged() {
    Element::OnFontChanged();
    hwnd_.UpdateFont();
    InvalidateLayout();
}

void HwndControl::OnTextColorChanged() {
    Element::OnTextColorChanged();
    hwnd_.InvalidateNative();
}

// With no native window nothing is sent and true is returned; otherwise the wheel is forwarded and
// false returned.
bool HwndControl::OnMouseWheel(int delta, POINT point, Element*) {
    HWND native = hwnd_.GetNativeHwnd();
    if (!native) return true;
    SendMouseWheel(native, delta, point);
    return false;
}

LRESULT HwndControl::OnNativeCommand(UINT, bool& handled) {
    handled = false;
    return 0;
}

LRESULT HwndControl::OnNativeNotify(NMHDR*, bool& handled) {
    handled = false;
    return 0;
}

LRESULT HwndControl::HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    // Only OBJID_CLIENT requests are answered; all other messages pass through unhandled.
    if (message != WM_GETOBJECT || static_cast<LONG>(lParam) != kObjectIdClient) return 0;
    AccessibilityProxy* proxy = nullptr;
    GetAccessibleObject(&proxy);
    if (!proxy) return 0;
    handled = true;
    LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(proxy));
    // LresultFromObject takes its own reference, so the one obtained from GetAccessibleObject is
    // released here.
    proxy->Release();
    return result;
}

void HwndControl::UpdateNativeLayoutDirection() {
    HWND native = hwnd_.GetNativeHwnd();
    if (!native) return;
    // Sets only one of the two extended-style bits, on when the element is right-to-left and off
    // otherwise.
    DWORD bit = UsesLeftScrollBarForRightToLeft() ? WS_EX_LEFTSCROLLBAR : WS_EX_LAYOUTRTL;
    SetExStyleBits(native, bit, IsRightToLeft());
}

// ---- Text ----------------------------------------------------------------------------------------

bool HwndControl::GetText(SuiString& text) {
    text.Empty();
    HWND native = hwnd_.GetNativeHwnd();
    if (!native) return true;
    auto length = static_cast<size_t>(SendMessageW(native, WM_GETTEXTLENGTH, 0, 0));
    std::vector<WCHAR> buffer;
    try {
        // One extra slot holds the terminator; if allocation fails, false is returned and `text`
        // stays empty.
        buffer.resize(length + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto got = static_cast<int>(SendMessageW(native, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
    // `got` counts the characters copied without the terminator; zero or negative gives an empty
    // string.
    text.Assign(buffer.data(), got > 0 ? got : 0);
    return true;
}

void HwndControl::SetText(const WCHAR* text) {
    // Null text is sent as an empty string; with no native window nothing happens.
    if (HWND native = hwnd_.GetNativeHwnd()) SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

void HwndControl::SetTextFromStringId(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    SetText(loaded.c_str());
}

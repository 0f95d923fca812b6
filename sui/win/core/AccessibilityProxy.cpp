/*
 * Serves the element tree to Windows accessibility clients through COM: an element's
 * AccessibilityProxy answers IAccessible, IOleWindow and IEnumVARIANT. Children are named by
 * element serial numbers. A question about a child is resolved to that child's own proxy and asked
 * of it as CHILDID_SELF, so each proxy answers only for its own element. Plain containers are
 * flattened away: the accessible children of an element are its nearest accessible descendants
 * among visible elements. SystemControlAccessibilityProxy serves an element backed by a native
 * control, passing most questions to the system's standard accessible object for the control's
 * HWND. It creates that object lazily and recreates it when the HWND changes.
 */
#include "sui/win/core/AccessibilityProxy.h"

#include <atomic>
#include <cassert>

#include "host/win/sync.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/core/WindowHelpers.h"

namespace {

// Backs LiveCount. It is atomic so that the count stays exact whichever thread creates or destroys
// a proxy.
std::atomic<long> liveProxies{0};

// The framework keeps one "self" child; the marker tells a made one from zeroed storage.
struct SelfChild {
    uint32_t marker = 7121976;
    VARIANT value{};
    SelfChild() {
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = CHILDID_SELF;
    }
};
// Storage that AccessibleSelfChild hands to ObtainFrameworkSingleton.
SelfChild* selfChild = nullptr;

// Sets the type and number without clearing what the VARIANT held, as suits an out parameter.
void SetI4(VARIANT* value, LONG number) {
    value->vt = VT_I4;
    value->lVal = number;
}

// A BSTR of the text: S_FALSE with null for an empty text.
HRESULT TextOut(const SuiString& text, BSTR* out) {
    // An empty text leaves *out as the caller set it; every caller nulls it first.
    if (text.IsEmpty()) return S_FALSE;
    *out = SysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The nearest ancestor that is an accessible object, or null.
Element* AccessibleAncestor(Element* element) {
    // The walk starts at the parent, so the element is never its own answer.
    for (Element* up = element->GetParent(); up; up = up->GetParent())
        if (up->IsAccessibleObject()) return up;
    return nullptr;
}

}  // namespace

const VARIANT& AccessibleSelfChild() {
    // Used when no framework singleton is obtained, so the returned reference always points at a
    // VARIANT holding CHILDID_SELF.
    static const VARIANT fallback = [] {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = CHILDID_SELF;
        return v;
    }();
    SelfChild* kept = ObtainFrameworkSingleton(selfChild);
    return kept ? kept->value : fallback;
}

// ---- AccessibilityProxy -------------------------------------------------------------------------

AccessibilityProxy::AccessibilityProxy(Element* element) : element_(element) { ++liveProxies; }

AccessibilityProxy::~AccessibilityProxy() { --liveProxies; }

long AccessibilityProxy::LiveCount() { return liveProxies.load(); }

// Debug builds only: asserts that calls arrive on the thread that owns the element's host window.
// A missing host, or an owner of 0 for a window already gone, passes.
void AccessibilityProxy::CheckThread() const {
#ifndef NDEBUG
    if (!element_) return;
    HWND host = element_->GetHostHwnd();
    if (!host) return;
    DWORD owner = GetWindowThreadProcessId(host, nullptr);
    assert((owner == 0 || owner == GetCurrentThreadId()) && "accessible objects are used on their window's thread");
#endif
}

// IDispatch and IUnknown come back as the IAccessible base, so every request for them yields the
// same pointer, as COM identity requires. Each successful answer carries a new reference.
HRESULT AccessibilityProxy::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IOleWindow))
        *object = static_cast<IOleWindow*>(this);
    else if (IsEqualIID(riid, IID_IAccessible) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IUnknown))
        *object = static_cast<IAccessible*>(this);
    else if (IsEqualIID(riid, IID_IEnumVARIANT))
        *object = static_cast<IEnumVARIANT*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG AccessibilityProxy::AddRef() { return ++references_; }

ULONG AccessibilityProxy::Release() {
    ULONG left = --references_;
    // The return value comes from the local copy, so nothing of the deleted object is read.
    if (left == 0) delete this;
    return left;
}

// Type information and late binding are not offered; outputs are still cleared so that callers
// never read leftover values.
HRESULT AccessibilityProxy::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT AccessibilityProxy::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// Depth-first in child order. An invisible child is skipped with its whole subtree, and an
// accessible child is taken without looking inside it. Example: A holds a plain container C with
// buttons b1 and b2, then button b3; the result is b1, b2, b3.
std::vector<Element*> AccessibilityProxy::AccessibleChildrenOf(Element* element) {
    std::vector<Element*> found;
    auto walk = [&](auto& self, Element* parent) -> void {
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            Element* child = parent->GetChild(i);
            if (!child || !child->IsEffectivelyVisible()) continue;
            if (child->IsAccessibleObject())
                found.push_back(child);
            else
                self(self, child);  // a plain container: its children stand in its place
        }
    };
    walk(walk, element);
    return found;
}

// Answers S_OK with null for this element itself and S_OK with a referenced IAccessible for
// another element found by serial number. It answers S_FALSE when no element or proxy is found,
// and E_INVALIDARG for a child id that is not an integer.
HRESULT AccessibilityProxy::ResolveChild(const VARIANT& child, IAccessible** other) {
    *other = nullptr;
    if (!element_) return E_UNEXPECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return S_OK;
    Element* found = element_->FindElementBySerialNumber(child.lVal);
    if (!found) return S_FALSE;
    AccessibilityProxy* proxy = nullptr;
    found->GetAccessibleObject(&proxy);
    if (!proxy) return S_FALSE;
    HRESULT hr = proxy->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(other));
    // The proxy's own reference is dropped once QueryInterface has added the one handed to the
    // caller.
    proxy->Release();
    return hr;
}

// A method with a child VARIANT: resolved first; another element's proxy answers for itself.
#define SUI_FORWARD_CHILD(child, call)                      \
    do {                                                    \
        IAccessible* other_ = nullptr;                      \
        HRESULT resolved_ = ResolveChild(child, &other_);   \
        if (resolved_ != S_OK) return resolved_;            \
        if (other_) {                                       \
            VARIANT self_ = AccessibleSelfChild();          \
            (void)self_;                                    \
            HRESULT forwarded_ = other_->call;              \
            other_->Release();                              \
            return forwarded_;                              \
        }                                                   \
    } while (0)

// The parent is the proxy of the nearest accessible ancestor. At the top of the tree it is the
// system's window object for the root window's HWND, which links the element tree into the native
// window hierarchy.
HRESULT AccessibilityProxy::get_accParent(IDispatch** parent) {
    if (!parent) return E_INVALIDARG;
    *parent = nullptr;
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    if (Element* up = AccessibleAncestor(element_)) {
        AccessibilityProxy* proxy = nullptr;
        up->GetAccessibleObject(&proxy);
        // As in ResolveChild, the proxy arrives with a reference, which here passes to the caller
        // rather than being released. A null proxy is reported as out of memory.
        if (!proxy) return E_OUTOFMEMORY;
        *parent = static_cast<IAccessible*>(proxy);
        return S_OK;
    }
    WindowBase* window = element_->GetRootWindow();
    HWND hwnd = window ? window->GetHwnd() : nullptr;
    if (!hwnd) return S_FALSE;
    return AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
}

HRESULT AccessibilityProxy::get_accChildCount(LONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    *count = static_cast<LONG>(AccessibleChildrenOf(element_).size());
    return S_OK;
}

// CHILDID_SELF gives this proxy with a new reference. Another child gives its own proxy, and the
// reference from ResolveChild passes to the caller. An unknown serial number gives S_FALSE with
// null.
HRESULT AccessibilityProxy::get_accChild(VARIANT child, IDispatch** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    IAccessible* other = nullptr;
    HRESULT hr = ResolveChild(child, &other);
    if (hr != S_OK) return hr;
    if (!other) {
        AddRef();
        *object = static_cast<IAccessible*>(this);
        return S_OK;
    }
    *object = other;
    return S_OK;
}

HRESULT AccessibilityProxy::get_accName(VARIANT child, BSTR* name) {
    if (!name) return E_INVALIDARG;
    *name = nullptr;
    // For another element the macro returns that proxy's answer for CHILDID_SELF; only for this
    // element does execution go on below.
    SUI_FORWARD_CHILD(child, get_accName(self_, name));
    CheckThread();
    SuiString text;
    element_->GetAccessibleName(text);
    return TextOut(text, name);
}

HRESULT AccessibilityProxy::get_accValue(VARIANT child, BSTR* value) {
    if (!value) return E_INVALIDARG;
    *value = nullptr;
    SUI_FORWARD_CHILD(child, get_accValue(self_, value));
    CheckThread();
    SuiString text;
    element_->GetAccessibleValue(text);
    return TextOut(text, value);
}

HRESULT AccessibilityProxy::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_INVALIDARG;
    // Presetting the role leaves a typed VARIANT even when the call fails; the element's role then
    // replaces only the number.
    SetI4(role, ROLE_SYSTEM_CLIENT);
    SUI_FORWARD_CHILD(child, get_accRole(self_, role));
    CheckThread();
    role->lVal = element_->GetAccessibleRole();
    return S_OK;
}

HRESULT AccessibilityProxy::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_INVALIDARG;
    // Same preset as the role: a failure leaves VT_I4 with a state of 0.
    SetI4(state, 0);
    SUI_FORWARD_CHILD(child, get_accState(self_, state));
    CheckThread();
    state->lVal = element_->GetAccessibleState();
    return S_OK;
}

HRESULT AccessibilityProxy::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (!shortcut) return E_INVALIDARG;
    *shortcut = nullptr;
    SUI_FORWARD_CHILD(child, get_accKeyboardShortcut(self_, shortcut));
    CheckThread();
    WCHAR key = element_->GetMnemonic();
    if (!key) return S_FALSE;
    // Example: a mnemonic of F gives the text Alt+F; without a mnemonic the answer is S_FALSE with
    // null.
    const WCHAR text[] = {u'A', u'l', u't', u'+', key, 0};
    *shortcut = SysAllocString(text);
    return *shortcut ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibilityProxy::get_accFocus(VARIANT* focus) {
    if (!focus) return E_INVALIDARG;
    VariantInit(focus);
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    // The focused element may be anywhere in the application; only one inside this element's
    // subtree is reported.
    Element* focused = GetFocusedElement();
    if (!focused) return S_FALSE;
    if (focused == element_) {
        SetI4(focus, CHILDID_SELF);
        return S_OK;
    }
    Element* remembered = nullptr;
    // Walking up from the focus, the first accessible element met is kept, possibly the focused
    // one itself. Example: focus on a plain container inside accessible list L inside this window
    // gives L's serial number.
    for (Element* e = focused; e; e = e->GetParent()) {
        if (e == element_) {
            // With no accessible element between, the answer is S_OK with a VT_EMPTY VARIANT.
            if (remembered) SetI4(focus, remembered->GetSerialNumber());
            return S_OK;
        }
        if (!remembered && e->IsAccessibleObject()) remembered = e;
    }
    // The focus lies outside this element's subtree.
    return S_FALSE;
}

HRESULT AccessibilityProxy::accSelect(LONG flags, VARIANT child) {
    SUI_FORWARD_CHILD(child, accSelect(flags, self_));
    CheckThread();
    // Only taking the focus is supported, and only for an element that can interact. Any other
    // flag value, including focus combined with selection flags, is E_INVALIDARG.
    if (flags != SELFLAG_TAKEFOCUS || !element_->CanInteract()) return E_INVALIDARG;
    element_->SetFocus();
    return S_OK;
}

HRESULT AccessibilityProxy::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
    if (!left || !top || !width || !height) return E_INVALIDARG;
    *left = *top = *width = *height = 0;
    SUI_FORWARD_CHILD(child, accLocation(left, top, width, height, self_));
    CheckThread();
    Rect r = element_->GetScreenBorderRect();
    // A window's border rectangle is already in its parent's (the screen's) coordinates, so the
    // element mapping would move it twice: its place is its HWND's rectangle.
    RECT windowRect{};
    // A window element replaces the mapped rectangle with its HWND's screen rectangle. Other
    // elements keep their screen border rectangle.
    WindowBase* window = element_->As<WindowBase>();
    if (window && window->GetHwnd() && GetWindowRect(window->GetHwnd(), &windowRect))
        r = Rect{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom};
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

HRESULT AccessibilityProxy::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (!end) return E_INVALIDARG;
    VariantInit(end);
    SUI_FORWARD_CHILD(start, accNavigate(direction, self_, end));
    CheckThread();
    switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_PREVIOUS: {
            // Siblings are the flattened accessible children of the nearest accessible ancestor,
            // so neighbours may sit in different plain containers.
            Element* parent = AccessibleAncestor(element_);
            if (!parent) return S_FALSE;
            std::vector<Element*> siblings = AccessibleChildrenOf(parent);
            long at = -1;
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i] == element_) at = static_cast<long>(i);
            // Example: siblings a, b, c with this element as b: NEXT gives c and PREVIOUS gives a;
            // NEXT from c is S_FALSE. An element absent from the list (at of -1) is S_FALSE too.
            long target = direction == NAVDIR_NEXT ? at + 1 : at - 1;
            if (at < 0 || target < 0 || target >= static_cast<long>(siblings.size())) return S_FALSE;
            SetI4(end, siblings[static_cast<size_t>(target)]->GetSerialNumber());
            return S_OK;
        }
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD: {
            std::vector<Element*> children = AccessibleChildrenOf(element_);
            if (children.empty()) return S_FALSE;
            SetI4(end, (direction == NAVDIR_FIRSTCHILD ? children.front() : children.back())->GetSerialNumber());
            return S_OK;
        }
        // Spatial directions such as up, down, left and right are not offered.
        default: return E_NOTIMPL;
    }
}

HRESULT AccessibilityProxy::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) return E_INVALIDARG;
    VariantInit(child);
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    // Only a window element with an HWND hit-tests; any other element answers S_FALSE.
    WindowBase* window = element_->As<WindowBase>();
    HWND hwnd = window ? window->GetHwnd() : nullptr;
    if (!hwnd) return S_FALSE;
    POINT point{x, y};
    // The screen point is mapped into the client coordinates of the HWND's parent window, and that
    // point is what HitTest receives.
    MapWindowPoints(nullptr, GetParentWindow(hwnd), &point, 1);
    Element* hit = window->HitTest(point);
    if (!hit) return S_FALSE;
    if (hit == element_) {
        SetI4(child, CHILDID_SELF);
        return S_OK;
    }
    Element* remembered = nullptr;
    // The walk stops at this element, keeping the accessible element nearest the hit one. A hit on
    // a plain container directly inside gives S_OK with VT_EMPTY.
    for (Element* e = hit; e && e != element_; e = e->GetParent())
        if (!remembered && e->IsAccessibleObject()) remembered = e;
    if (remembered) SetI4(child, remembered->GetSerialNumber());
    return S_OK;
}

// The element proxy offers no description, help, selection or default action, and no setting of
// name or value; outputs are still cleared.
HRESULT AccessibilityProxy::get_accDescription(VARIANT, BSTR* text) {
    if (text) *text = nullptr;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::get_accHelp(VARIANT, BSTR* text) {
    if (text) *text = nullptr;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::get_accSelection(VARIANT* selection) {
    if (selection) VariantInit(selection);
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::get_accDefaultAction(VARIANT, BSTR* action) {
    if (action) *action = nullptr;
    return E_NOTIMPL;
}
HRESULT AccessibilityProxy::accDoDefaultAction(VARIANT) { return E_NOTIMPL; }
HRESULT AccessibilityProxy::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT AccessibilityProxy::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT AccessibilityProxy::GetWindow(HWND* window) {
    if (!window) return E_INVALIDARG;
    *window = nullptr;
    if (!element_) return E_UNEXPECTED;
    // The answer is the root window's HWND, not a window of the element itself; without one it is
    // S_FALSE with null.
    WindowBase* root = element_->GetRootWindow();
    *window = root ? root->GetHwnd() : nullptr;
    return *window ? S_OK : S_FALSE;
}

HRESULT AccessibilityProxy::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT AccessibilityProxy::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!items) return E_INVALIDARG;
    // Every slot is initialised before the count check, so no caller sees stale contents.
    for (ULONG i = 0; i < count; ++i) VariantInit(&items[i]);
    if (count == 0) return E_INVALIDARG;
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    // The children are recomputed on each call and indexed by position_, so a tree that changes
    // between calls shifts what comes next. Example: 5 children at position 3 with a count of 4
    // give 2 items and S_FALSE.
    std::vector<Element*> children = AccessibleChildrenOf(element_);
    ULONG got = 0;
    while (got < count && position_ < children.size()) {
        SetI4(&items[got], children[position_]->GetSerialNumber());
        ++got;
        ++position_;
    }
    if (fetched) *fetched = got;
    return got == count ? S_OK : S_FALSE;
}

HRESULT AccessibilityProxy::Skip(ULONG count) {
    if (!element_) return E_UNEXPECTED;
    CheckThread();
    ULONG total = static_cast<ULONG>(AccessibleChildrenOf(element_).size());
    // Landing exactly on the end skipped every child asked for: only a short skip is S_FALSE.
    bool whole = position_ <= total && count <= total - position_;
    // Example: 5 children at position 3: Skip(2) lands on 5 with S_OK, while Skip(3) also stops at
    // 5 but gives S_FALSE. position_ <= total keeps the subtraction from wrapping if children have
    // gone.
    position_ = whole ? position_ + count : total;
    return whole ? S_OK : S_FALSE;
}

HRESULT AccessibilityProxy::Reset() {
    position_ = 0;
    return S_OK;
}

// Copies of the enumeration are not offered.
HRESULT AccessibilityProxy::Clone(IEnumVARIANT** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

// ---- SystemControlAccessibilityProxy -----------------------------------------------------------

SystemControlAccessibilityProxy::SystemControlAccessibilityProxy(Element* element) : AccessibilityProxy(element) {}

SystemControlAccessibilityProxy::~SystemControlAccessibilityProxy() {
    if (standard_) standard_->Release();
    // CoUninitialize runs only when this proxy's own CoInitializeEx succeeded, keeping the
    // thread's COM count balanced.
    if (initializedCom_) CoUninitialize();
}

bool SystemControlAccessibilityProxy::EnsureStandardObject() {
    HWND hwnd = GetElement() ? GetElement()->GetHwnd() : nullptr;
    // The cached object is reused only while the HWND is unchanged. A failure clears control_, so
    // a failed creation is tried again on the next call.
    if (hwnd && hwnd == control_) return standard_ != nullptr;
    control_ = hwnd;
    if (hwnd && !initializedCom_) {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE (COM already initialised on this thread) also needs a matching CoUninitialize,
        // so both results count as success.
        initializedCom_ = hr == S_OK || hr == S_FALSE;
    }
    IAccessible* made = nullptr;
    // A null HWND leaves made null, so the object of an earlier control is released and nothing
    // replaces it.
    if (hwnd && FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&made))))
        made = nullptr;
    if (standard_) standard_->Release();
    standard_ = made;
    if (!made) control_ = nullptr;
    return made != nullptr;
}

HRESULT SystemControlAccessibilityProxy::QueryInterface(REFIID riid, void** object) {
    // IEnumVARIANT is refused for a native control; every other interface comes from the base.
    if (object && IsEqualIID(riid, IID_IEnumVARIANT)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return AccessibilityProxy::QueryInterface(riid, object);
}

// Each passes the question on unchanged, after the outputs are set as the proxy sets them.
#define SUI_PASS_TO_STANDARD(call) \
    do {                           \
        if (!EnsureStandardObject()) return E_UNEXPECTED; \
        return standard_->call;    \
    } while (0)

HRESULT SystemControlAccessibilityProxy::get_accChildCount(LONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    // Outputs are cleared before passing on, so an E_UNEXPECTED for a missing standard object
    // still leaves them defined.
    SUI_PASS_TO_STANDARD(get_accChildCount(count));
}
HRESULT SystemControlAccessibilityProxy::get_accChild(VARIANT child, IDispatch** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    SUI_PASS_TO_STANDARD(get_accChild(child, object));
}
HRESULT SystemControlAccessibilityProxy::get_accName(VARIANT child, BSTR* name) {
    if (!name) return E_INVALIDARG;
    *name = nullptr;
    if (!EnsureStandardObject()) return E_UNEXPECTED;
    HRESULT hr = standard_->get_accName(child, name);
    // Only CHILDID_SELF falls back to the element's name, and only when the standard object
    // answered S_FALSE without a name; any other result is returned as it is.
    if (hr != S_FALSE || *name || child.vt != VT_I4 || child.lVal != CHILDID_SELF || !GetElement()) return hr;
    // A control without a name of its own (an edit) is named by the element, as the system names
    // it by its label.
    SuiString own;
    GetElement()->GetAccessibleName(own);
    if (own.IsEmpty()) return S_FALSE;
    *name = SysAllocString(own.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
}
HRESULT SystemControlAccessibilityProxy::get_accValue(VARIANT child, BSTR* value) {
    if (!value) return E_INVALIDARG;
    *value = nullptr;
    SUI_PASS_TO_STANDARD(get_accValue(child, value));
}
HRESULT SystemControlAccessibilityProxy::get_accDescription(VARIANT child, BSTR* text) {
    if (!text) return E_INVALIDARG;
    *text = nullptr;
    SUI_PASS_TO_STANDARD(get_accDescription(child, text));
}
HRESULT SystemControlAccessibilityProxy::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_INVALIDARG;
    // The role is preset as in the base, so a missing standard object leaves a typed VARIANT.
    SetI4(role, ROLE_SYSTEM_CLIENT);
    SUI_PASS_TO_STANDARD(get_accRole(child, role));
}
HRESULT SystemControlAccessibilityProxy::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_INVALIDARG;
    SetI4(state, 0);
    SUI_PASS_TO_STANDARD(get_accState(child, state));
}
HRESULT SystemControlAccessibilityProxy::get_accHelp(VARIANT child, BSTR* text) {
    if (!text) return E_INVALIDARG;
    *text = nullptr;
    SUI_PASS_TO_STANDARD(get_accHelp(child, text));
}
HRESULT SystemControlAccessibilityProxy::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
    if (!file || !topic) return E_INVALIDARG;
    *file = nullptr;
    *topic = 0;
    SUI_PASS_TO_STANDARD(get_accHelpTopic(file, child, topic));
}
HRESULT SystemControlAccessibilityProxy::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (!shortcut) return E_INVALIDARG;
    *shortcut = nullptr;
    SUI_PASS_TO_STANDARD(get_accKeyboardShortcut(child, shortcut));
}
HRESULT SystemControlAccessibilityProxy::get_accFocus(VARIANT* focus) {
    if (!focus) return E_INVALIDARG;
    VariantInit(focus);
    SUI_PASS_TO_STANDARD(get_accFocus(focus));
}
HRESULT SystemControlAccessibilityProxy::get_accSelection(VARIANT* selection) {
    if (!selection) return E_INVALIDARG;
    VariantInit(selection);
    SUI_PASS_TO_STANDARD(get_accSelection(selection));
}
HRESULT SystemControlAccessibilityProxy::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (!action) return E_INVALIDARG;
    *action = nullptr;
    SUI_PASS_TO_STANDARD(get_accDefaultAction(child, action));
}
HRESULT SystemControlAccessibilityProxy::accSelect(LONG flags, VARIANT child) {
    SUI_PASS_TO_STANDARD(accSelect(flags, child));
}
HRESULT SystemControlAccessibilityProxy::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                                     VARIANT child) {
    if (!left || !top || !width || !height) return E_INVALIDARG;
    *left = *top = *width = *height = 0;
    SUI_PASS_TO_STANDARD(accLocation(left, top, width, height, child));
}
HRESULT SystemControlAccessibilityProxy::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    // Next and previous stay in the element tree among framework siblings, while first and last
    // child come from the native control's own children.
    if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)
        return AccessibilityProxy::accNavigate(direction, start, end);
    if (!end) return E_INVALIDARG;
    VariantInit(end);
    SUI_PASS_TO_STANDARD(accNavigate(direction, start, end));
}
HRESULT SystemControlAccessibilityProxy::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) return E_INVALIDARG;
    VariantInit(child);
    SUI_PASS_TO_STANDARD(accHitTest(x, y, child));
}
HRESULT SystemControlAccessibilityProxy::accDoDefaultAction(VARIANT child) {
    SUI_PASS_TO_STANDARD(accDoDefaultAction(child));
}
HRESULT SystemControlAccessibilityProxy::put_accName(VARIANT child, BSTR name) {
    SUI_PASS_TO_STANDARD(put_accName(child, name));
}
HRESULT SystemControlAccessibilityProxy::put_accValue(VARIANT child, BSTR value) {
    SUI_PASS_TO_STANDARD(put_accValue(child, value));
}

HRESULT SystemControlAccessibilityProxy::GetWindow(HWND* window) {
    if (!window) return E_INVALIDARG;
    // The control's own HWND, refreshed first; the base proxy answers with the root window's
    // instead. Without a control the answer is S_FALSE with null.
    EnsureStandardObject();
    *window = control_;
    return control_ ? S_OK : S_FALSE;
}

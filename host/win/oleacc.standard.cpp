// The standard accessible object the system makes for any window: what it can tell from the
// window table (class, style, text, visibility, enabled state, focus, rectangle).
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "host/win/oleacc.apartment.h"
#include "host/win/oleacc.standard.h"
#include "host/win/sync.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// The length-counted allocation copies exactly text.size() characters. A null result, meaning the
// allocation failed, is what Text turns into E_OUTOFMEMORY.
BSTR MakeBstr(const std::u16string& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// Class names are read into a 64-character buffer. A failed read yields an empty string, and only
// ASCII capitals are folded, so "Button" and "BUTTON" both compare equal to u"button" in Role and
// IsEdit.
std::u16string ClassOf(HWND window) {
    WCHAR name[64] = {};
    int length = GetClassNameW(window, name, 64);
    std::u16string text(name, static_cast<size_t>(length > 0 ? length : 0));
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

bool IsEdit(HWND window) { return ClassOf(window) == u"edit"; }
// A password edit is an edit-class window with the ES_PASSWORD style bit set. It makes the value
// refuse access and the state carry STATE_SYSTEM_PROTECTED.
bool IsPasswordEdit(HWND window) { return IsEdit(window) && (StyleOf(window) & ES_PASSWORD); }

// The visible child windows, top of the z-order first.
std::vector<HWND> VisibleChildren(HWND window) {
    std::vector<HWND> children;
    // Only direct children are walked, from GW_CHILD along GW_HWNDNEXT. Hidden ones are dropped,
    // so child id n always means the nth visible child as of this call.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) children.push_back(child);
    return children;
}

void SetI4(VARIANT* value, LONG number) {
    value->vt = VT_I4;
    value->lVal = number;
}

// One heap object serves all three interfaces and shares one reference count. It holds only the
// window handle, the object id and the owning thread, and re-reads everything else from the window
// on each call.
class StandardAccessible final : public IAccessible, public IEnumVARIANT, public IOleWindow {
public:
    // The owning thread is captured once here, and later calls that need thread-bound state (text,
    // focus) are routed to it.
    StandardAccessible(HWND window, LONG objectId)
        : window_(window), objectId_(objectId), thread_(GetWindowThreadProcessId(window, nullptr)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown and IDispatch both answer the IAccessible subobject, so every query for
        // IUnknown yields the same pointer, as COM identity comparisons require.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(riid, IID_IEnumVARIANT))
            *object = static_cast<IEnumVARIANT*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow))
            *object = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count is atomic because references may be held and released on any thread; the
    // destructor is private, so Release at zero is the only way the object is deleted.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // No type information or late binding is offered; clients must call the IAccessible methods
    // through the vtable.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // The client object's parent is the same window's window object. The window object's parent is
    // the client object of the parent window, and a top-level window answers S_FALSE with a null
    // parent.
    HRESULT get_accParent(IDispatch** parent) override {
        if (!parent) return E_INVALIDARG;
        *parent = nullptr;
        if (!IsWindow(window_)) return E_UNEXPECTED;
        if (objectId_ == OBJID_CLIENT)
            return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                              reinterpret_cast<void**>(parent));
        HWND up = GetAncestor(window_, 1 /* GA_PARENT */);
        if (!up || up == GetDesktopWindow()) return S_FALSE;
        return AccessibleObjectFromWindow(up, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT get_accChildCount(LONG* count) override {
        if (!count) return E_INVALIDARG;
        *count = 0;
        if (!IsWindow(window_)) return E_UNEXPECTED;
        *count = static_cast<LONG>(Children().size());
        return S_OK;
    }
    // Child ids are 1-based over Children(), which is re-read each call: with three visible
    // children, ids 1 to 3 are valid, and id 4 gives E_INVALIDARG. If a sibling is hidden between
    // calls, an id may name a different window.
    HRESULT get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (!IsWindow(window_)) return E_UNEXPECTED;
        if (child.lVal == CHILDID_SELF) {
            AddRef();
            *object = this;
            return S_OK;
        }
        std::vector<HWND> children = Children();
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(children.size())) return E_INVALIDARG;
        return ObjectOf(children[static_cast<size_t>(child.lVal - 1)], object);
    }
    // Only the window object of an edit reports its text as a name; the client object of an edit
    // has none. Empty text answers S_FALSE with a null BSTR.
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [this](std::u16string& text) -> HRESULT {
            // An edit's text is what was typed into it, never its name.
            if (objectId_ == OBJID_CLIENT && IsEdit(window_)) return S_FALSE;
            text = WindowText();
            return text.empty() ? S_FALSE : S_OK;
        });
    }
    // Only the client object of an edit has a value. A password edit is refused before its text is
    // read, and empty text still answers S_OK with an empty BSTR.
    HRESULT get_accValue(VARIANT child, BSTR* value) override {
        return Text(child, value, [this](std::u16string& text) -> HRESULT {
            if (objectId_ != OBJID_CLIENT || !IsEdit(window_)) return S_FALSE;
            if (IsPasswordEdit(window_)) return E_ACCESSDENIED;
            text = WindowText();
            return S_OK;
        });
    }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_INVALIDARG;
        VariantInit(role);
        if (HRESULT hr = CheckSelf(child); hr != S_OK) return hr;
        SetI4(role, Role());
        return S_OK;
    }
    // Focusable requires a child-style window that is both visible and enabled. A visible but
    // disabled WS_CHILD button gets UNAVAILABLE and not FOCUSABLE.
    HRESULT get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_INVALIDARG;
        VariantInit(state);
        if (HRESULT hr = CheckSelf(child); hr != S_OK) return hr;
        LONG bits = 0;
        if (!IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(window_)) bits |= STATE_SYSTEM_UNAVAILABLE;
        if ((StyleOf(window_) & WS_CHILD) && !(bits & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)))
            bits |= STATE_SYSTEM_FOCUSABLE;
        if (IsPasswordEdit(window_)) bits |= STATE_SYSTEM_PROTECTED;
        HWND focus = FocusOfThread();
        if (focus == window_) bits |= STATE_SYSTEM_FOCUSED;
        SetI4(state, bits);
        return S_OK;
    }
    // The first single '&' marks the shortcut, and "&&" is a literal ampersand that is skipped.
    // For "Save && E&xit", the pair at 5-6 is skipped and the '&' at 9 gives "Alt+x". A trailing
    // '&' is never read, and the letter keeps its case.
    HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Text(child, shortcut, [this](std::u16string& text) -> HRESULT {
            std::u16string title = WindowText();
            for (size_t i = 0; i + 1 < title.size(); ++i) {
                if (title[i] != u'&') continue;
                if (title[i + 1] == u'&') {
                    ++i;
                    continue;
                }
                text = u"Alt+" + title.substr(i + 1, 1);
                return S_OK;
            }
            return S_FALSE;
        });
    }
    // Focus on the window answers CHILDID_SELF. Focus anywhere inside a child's subtree answers
    // that child's object, and focus elsewhere answers S_FALSE.
    HRESULT get_accFocus(VARIANT* focus) override {
        if (!focus) return E_INVALIDARG;
        VariantInit(focus);
        if (!IsWindow(window_)) return E_UNEXPECTED;
        HWND focused = FocusOfThread();
        if (!focused) return S_FALSE;
        if (focused == window_) {
            SetI4(focus, CHILDID_SELF);
            return S_OK;
        }
        for (HWND child : Children()) {
            if (child != focused && !IsChild(child, focused)) continue;
            return ObjectOf(child, focus);
        }
        return S_FALSE;
    }
    // Only SELFLAG_TAKEFOCUS alone is accepted. SetFocus must run on the owning thread because
    // focus is per thread, and success is judged by reading the focus back there.
    HRESULT accSelect(LONG flags, VARIANT child) override {
        if (HRESULT hr = CheckSelf(child); hr != S_OK) return hr;
        if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
        if (!IsWindowVisible(window_) || !IsWindowEnabled(window_)) return E_FAIL;
        return RunOnWindowThread(thread_, window_, [this]() -> HRESULT {
            SetFocus(window_);
            return GetFocus() == window_ ? S_OK : E_FAIL;
        });
    }
    // The result is the window rectangle in screen coordinates, with width and height derived from
    // it: a rect of (10,20)-(110,70) gives 10, 20, 100, 50.
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_INVALIDARG;
        *left = *top = *width = *height = 0;
        if (HRESULT hr = CheckSelf(child); hr != S_OK) return hr;
        RECT rect{};
        if (!GetWindowRect(window_, &rect)) return E_UNEXPECTED;
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    // Only the first and last child are served, front being the top of the z-order; other
    // directions answer E_NOTIMPL.
    HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_INVALIDARG;
        VariantInit(end);
        if (HRESULT hr = CheckSelf(start); hr != S_OK) return hr;
        if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) return E_NOTIMPL;
        std::vector<HWND> children = Children();
        if (children.empty()) return S_FALSE;
        return ObjectOf(direction == NAVDIR_FIRSTCHILD ? children.front() : children.back(), end);
    }
    // Rectangles are half-open, so a point on the right or bottom edge is outside. The first child
    // in z-order containing the point is answered as an object; otherwise the point belongs to the
    // object itself.
    HRESULT accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_INVALIDARG;
        VariantInit(child);
        RECT rect{};
        if (!GetWindowRect(window_, &rect)) return E_UNEXPECTED;
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return S_FALSE;
        for (HWND inner : Children()) {
            RECT r{};
            if (!GetWindowRect(inner, &r) || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
            return ObjectOf(inner, child);
        }
        SetI4(child, CHILDID_SELF);
        return S_OK;
    }
    HRESULT get_accDescription(VARIANT, BSTR* text) override { return NoText(text); }
    HRESULT get_accHelp(VARIANT, BSTR* text) override { return NoText(text); }
    HRESULT get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (topic) *topic = 0;
        return NoText(file);
    }
    HRESULT get_accSelection(VARIANT* selection) override {
        if (selection) VariantInit(selection);
        return E_NOTIMPL;
    }
    HRESULT get_accDefaultAction(VARIANT, BSTR* text) override { return NoText(text); }
    HRESULT accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
    HRESULT put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // The children as objects, from the enumeration position on.
    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        if (!items || count == 0) return E_INVALIDARG;
        for (ULONG i = 0; i < count; ++i) VariantInit(&items[i]);
        if (!IsWindow(window_)) return E_UNEXPECTED;
        std::vector<HWND> children = Children();
        ULONG got = 0;
        // The position advances even when a child's object cannot be made, so that child is
        // skipped and never retried. Unfilled slots stay VT_EMPTY, and fetched reports how many
        // were filled.
        while (got < count && position_ < children.size()) {
            IDispatch* object = nullptr;
            if (FAILED(ObjectOf(children[position_++], &object)) || !object) continue;
            items[got].vt = VT_DISPATCH;
            items[got].pdispVal = object;
            ++got;
        }
        if (fetched) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    // Skipping past the end clamps: with 3 children at position 2, Skip(5) targets 7, leaves the
    // position at 3 and answers S_FALSE.
    HRESULT Skip(ULONG count) override {
        size_t total = Children().size();
        size_t target = position_ + count;
        position_ = target > total ? total : target;
        return target <= total ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

    // Once the window is destroyed, this answers a null handle and S_FALSE rather than the stale
    // handle.
    HRESULT GetWindow(HWND* window) override {
        if (!window) return E_INVALIDARG;
        *window = IsWindow(window_) ? window_ : nullptr;
        return *window ? S_OK : S_FALSE;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    ~StandardAccessible() = default;

    // The window object's one child is its client object; the client's are the child windows.
    std::vector<HWND> Children() const {
        if (objectId_ == OBJID_WINDOW) return {window_};
        return VisibleChildren(window_);
    }
    // Levels alternate: the window object's one child is the client object, and the client's
    // children are the child windows' window objects. Going through AccessibleObjectFromWindow
    // lets a child answer WM_GETOBJECT with its own object.
    HRESULT ObjectOf(HWND child, IDispatch** object) const {
        DWORD id = static_cast<DWORD>(objectId_ == OBJID_WINDOW ? OBJID_CLIENT : OBJID_WINDOW);
        return AccessibleObjectFromWindow(child, id, IID_IDispatch, reinterpret_cast<void**>(object));
    }
    // The same object as a VARIANT answer (VT_DISPATCH); the VARIANT stays empty on failure.
    HRESULT ObjectOf(HWND child, VARIANT* answer) const {
        IDispatch* object = nullptr;
        HRESULT hr = ObjectOf(child, &object);
        if (FAILED(hr)) return hr;
        answer->vt = VT_DISPATCH;
        answer->pdispVal = object;
        return S_OK;
    }

    // The window object is always ROLE_SYSTEM_WINDOW. For a button, the low four style bits pick
    // the role: style 0x50010003 masks to 3, a check button. Unlisted types fall to push button,
    // and unknown classes to client.
    LONG Role() const {
        if (objectId_ == OBJID_WINDOW) return ROLE_SYSTEM_WINDOW;
        std::u16string name = ClassOf(window_);
        if (name == u"edit") return ROLE_SYSTEM_TEXT;
        if (name == u"static") return ROLE_SYSTEM_STATICTEXT;
        if (name != u"button") return ROLE_SYSTEM_CLIENT;
        switch (StyleOf(window_) & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE: return ROLE_SYSTEM_CHECKBUTTON;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: return ROLE_SYSTEM_RADIOBUTTON;
            case BS_GROUPBOX: return ROLE_SYSTEM_GROUPING;
            default: return ROLE_SYSTEM_PUSHBUTTON;
        }
    }

    // The window text, read on the window's thread (its procedure answers WM_GETTEXT).
    std::u16string WindowText() const {
        std::u16string text;
        RunOnWindowThread(thread_, window_, [&]() -> HRESULT {
            int length = GetWindowTextLengthW(window_);
            if (length <= 0) return S_OK;
            // The buffer is one longer for the terminator, then trimmed to the count actually
            // copied, since the text may change between the two reads. If the owning thread is
            // gone, the result stays empty.
            text.resize(static_cast<size_t>(length) + 1);
            int got = GetWindowTextW(window_, text.data(), length + 1);
            text.resize(static_cast<size_t>(got > 0 ? got : 0));
            return S_OK;
        });
        return text;
    }
    // The focus window of the window's thread.
    HWND FocusOfThread() const {
        HWND focus = nullptr;
        RunOnWindowThread(thread_, window_, [&]() -> HRESULT {
            focus = GetFocus();
            return S_OK;
        });
        return focus;
    }

    // Per-element properties accept only VT_I4 CHILDID_SELF, since children are exposed as objects
    // rather than simple ids. A destroyed window gives E_UNEXPECTED.
    HRESULT CheckSelf(const VARIANT& child) const {
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
        return IsWindow(window_) ? S_OK : E_UNEXPECTED;
    }
    template <class Read>
    HRESULT Text(const VARIANT& child, BSTR* out, Read read) const {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (HRESULT hr = CheckSelf(child); hr != S_OK) return hr;
        std::u16string text;
        HRESULT hr = read(text);
        if (hr != S_OK) return hr;
        *out = MakeBstr(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT NoText(BSTR* out) {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    // The count starts at one, for the reference NewStandardAccessible hands to its caller.
    std::atomic<ULONG> refs_{1};
    HWND window_;
    LONG objectId_;
    DWORD thread_;
    // The enumeration cursor indexes into Children() as re-read on each call. It is one cursor for
    // every holder of this object, since Clone is not offered.
    size_t position_ = 0;
};

}  // namespace

IUnknown* NewStandardAccessible(HWND window, LONG objectId) {
    // The cast goes through IAccessible because three bases each derive from IUnknown, which makes
    // a direct conversion ambiguous. A failed nothrow allocation returns null.
    return static_cast<IAccessible*>(new (std::nothrow) StandardAccessible(window, objectId));
}

}  // namespace hostwin

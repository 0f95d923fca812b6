#pragma once
// Active Accessibility of the Windows stand-in: the IAccessible family of interfaces, the
// references a window hands out on WM_GETOBJECT, the standard accessible object of any window,
// and the lookups clients start from.
//
// Kept from the platform:
// - LresultFromObject keeps a counted reference in a table and answers its positive cookie;
//   ObjectFromLresult claims it once (a second claim fails with E_INVALIDARG). References never
//   claimed are released when the window they were made for (the one WM_GETOBJECT was sent to)
//   is destroyed.
// - AccessibleObjectFromWindow sends WM_GETOBJECT first and takes the window's own object; a
//   window that answers 0 gets the standard object for OBJID_CLIENT and OBJID_WINDOW.
// - The standard object: name = window text (none for an edit, whose text is its value), role
//   from the class and style, state from visibility, enabled state and focus, location = the
//   window rectangle; a password edit is protected and refuses its value. The client object's
//   children are the visible child windows; the window object's one child is the client object.
// - Accessible objects live in their window's thread (the apartment rule): a caller on another
//   thread gets a stand-in object whose every call is handed to that thread through its queue
//   (a posted thread message, run by whatever loop the thread is pumping) while the caller waits.
//   A call whose thread is gone answers RPC_E_DISCONNECTED.
//
// Not kept: marshalling between processes, WinEvent hooks, the non-client children (title bar,
// scroll bars) of the window object, IDispatch's type information.
// Failure switches: "CreateStdAccessibleObject", "LresultFromObject".
#include "host/win/com.h"
#include "host/win/types.h"
#include "host/win/user.edit.h"   // ES_PASSWORD
#include "host/win/user.input.h"  // OBJID_CLIENT, CHILDID_SELF
#include "host/win/variant.h"

struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
using DISPID = LONG;

extern const IID IID_IDispatch;
extern const IID IID_IAccessible;
extern const IID IID_IEnumVARIANT;
extern const IID IID_IOleWindow;

constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010Eu);

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;
};

struct IAccessible : IDispatch {
    virtual HRESULT get_accParent(IDispatch** parent) = 0;
    virtual HRESULT get_accChildCount(LONG* count) = 0;
    virtual HRESULT get_accChild(VARIANT child, IDispatch** object) = 0;
    virtual HRESULT get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, BSTR* value) = 0;
    virtual HRESULT get_accDescription(VARIANT child, BSTR* description) = 0;
    virtual HRESULT get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT get_accHelp(VARIANT child, BSTR* help) = 0;
    virtual HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) = 0;
    virtual HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) = 0;
    virtual HRESULT get_accFocus(VARIANT* focus) = 0;
    virtual HRESULT get_accSelection(VARIANT* selection) = 0;
    virtual HRESULT get_accDefaultAction(VARIANT child, BSTR* action) = 0;
    virtual HRESULT accSelect(LONG flags, VARIANT child) = 0;
    virtual HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) = 0;
    virtual HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) = 0;
    virtual HRESULT accHitTest(LONG x, LONG y, VARIANT* child) = 0;
    virtual HRESULT accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT put_accName(VARIANT child, BSTR name) = 0;
    virtual HRESULT put_accValue(VARIANT child, BSTR value) = 0;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

struct IEnumVARIANT : IUnknown {
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

// Object ids of WM_GETOBJECT's lParam besides OBJID_CLIENT.
constexpr LONG OBJID_WINDOW = 0;

constexpr LONG ROLE_SYSTEM_TITLEBAR = 1;
constexpr LONG ROLE_SYSTEM_WINDOW = 9;
constexpr LONG ROLE_SYSTEM_CLIENT = 10;
constexpr LONG ROLE_SYSTEM_TOOLTIP = 13;
constexpr LONG ROLE_SYSTEM_DIALOG = 18;
constexpr LONG ROLE_SYSTEM_GROUPING = 20;
constexpr LONG ROLE_SYSTEM_LINK = 30;
constexpr LONG ROLE_SYSTEM_LIST = 33;
constexpr LONG ROLE_SYSTEM_LISTITEM = 34;
constexpr LONG ROLE_SYSTEM_STATICTEXT = 41;
constexpr LONG ROLE_SYSTEM_TEXT = 42;
constexpr LONG ROLE_SYSTEM_PUSHBUTTON = 43;
constexpr LONG ROLE_SYSTEM_CHECKBUTTON = 44;
constexpr LONG ROLE_SYSTEM_RADIOBUTTON = 45;
constexpr LONG ROLE_SYSTEM_COMBOBOX = 46;

constexpr LONG STATE_SYSTEM_UNAVAILABLE = 0x1;
constexpr LONG STATE_SYSTEM_FOCUSED = 0x4;
constexpr LONG STATE_SYSTEM_PRESSED = 0x8;
constexpr LONG STATE_SYSTEM_CHECKED = 0x10;
constexpr LONG STATE_SYSTEM_DEFAULT = 0x100;
constexpr LONG STATE_SYSTEM_INVISIBLE = 0x8000;
constexpr LONG STATE_SYSTEM_FOCUSABLE = 0x100000;
constexpr LONG STATE_SYSTEM_PROTECTED = 0x20000000;

constexpr LONG SELFLAG_TAKEFOCUS = 0x1;

constexpr LONG NAVDIR_UP = 1;
constexpr LONG NAVDIR_DOWN = 2;
constexpr LONG NAVDIR_LEFT = 3;
constexpr LONG NAVDIR_RIGHT = 4;
constexpr LONG NAVDIR_NEXT = 5;
constexpr LONG NAVDIR_PREVIOUS = 6;
constexpr LONG NAVDIR_FIRSTCHILD = 7;
constexpr LONG NAVDIR_LASTCHILD = 8;

// Button styles the standard object reads (the edit's are in host/win/user.edit.h).
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;

// A cookie (positive) for a new counted reference to the object's riid interface; an error
// HRESULT (negative) when the object lacks it or the table is full.
LRESULT LresultFromObject(REFIID riid, WPARAM wParam, IUnknown* object);
// Claims the reference of a cookie: E_INVALIDARG for a cookie that is not (or no longer) there.
HRESULT ObjectFromLresult(LRESULT result, REFIID riid, WPARAM wParam, void** object);
HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID riid, void** object);
// E_INVALIDARG for a window that does not exist; OBJID_CLIENT and OBJID_WINDOW only.
HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID riid, void** object);
// The deepest accessible object under a screen point, with the child id it answered (VT_I4).
HRESULT AccessibleObjectFromPoint(POINT point, IAccessible** object, VARIANT* child);
// Children from `start` on: objects as VT_DISPATCH, simple children as VT_I4 ids.
HRESULT AccessibleChildren(IAccessible* container, LONG start, LONG count, VARIANT* children, LONG* obtained);

namespace hostwin {

// Releases the references LresultFromObject made for a window that were never claimed (called
// as the window is destroyed).
void ReleaseUnclaimedAccessibleObjects(HWND window);
// References waiting in the table, for tests.
size_t UnclaimedAccessibleObjects();

}  // namespace hostwin

#pragma once
// The accessible objects of the framework's windowless elements: an AccessibilityProxy speaks for
// one element through IAccessible, IOleWindow and IEnumVARIANT, answering from the element's
// accessibility operations; its children are the nearest accessible elements below it, named by
// their serial numbers. A SystemControlAccessibilityProxy stands for an element that owns a
// native control and passes most questions to the system's standard object of that control.
//
// UI thread only: clients on other threads reach a proxy through the platform's apartment rule,
// so the count is a plain counter. Once its element is gone (Detach) every question that needs
// the element answers E_UNEXPECTED.
#include <atomic>
#include <vector>

#include "host/win/oleacc.h"

class Element;

class AccessibilityProxy : public IAccessible, public IOleWindow, public IEnumVARIANT {
public:
    // Bound to its element, with one reference (the element's).
    explicit AccessibilityProxy(Element* element);
    virtual ~AccessibilityProxy();
    AccessibilityProxy(const AccessibilityProxy&) = delete;
    AccessibilityProxy& operator=(const AccessibilityProxy&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(LONG* count) override;
    HRESULT get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT get_accName(VARIANT child, BSTR* name) override;
    HRESULT get_accValue(VARIANT child, BSTR* value) override;
    HRESULT get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT get_accState(VARIANT child, VARIANT* state) override;
    HRESULT get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) override;
    HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT get_accFocus(VARIANT* focus) override;
    HRESULT get_accSelection(VARIANT* selection) override;
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT accSelect(LONG flags, VARIANT child) override;
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT accDoDefaultAction(VARIANT child) override;
    HRESULT put_accName(VARIANT child, BSTR name) override;
    HRESULT put_accValue(VARIANT child, BSTR value) override;

    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** copy) override;

    Element* GetElement() const { return element_; }
    // The element is going: from now on the proxy answers without it.
    virtual void Detach() { element_ = nullptr; }

    // Proxies alive in the process.
    static long LiveCount();

protected:
    // S_OK with null `other` for the self child; S_OK with the child's proxy (a new reference);
    // S_FALSE for an id that names no accessible element; E_INVALIDARG for a VARIANT not VT_I4;
    // E_UNEXPECTED without an element.
    HRESULT ResolveChild(const VARIANT& child, IAccessible** other);
    // The accessible children of an element, in document order.
    static std::vector<Element*> AccessibleChildrenOf(Element* element);
    // Checks (debug builds) that the proxy is used on its window's thread.
    void CheckThread() const;

private:
    // Released from the window's thread and, once the window is gone, from a client's.
    std::atomic<ULONG> references_{1};
    Element* element_;
    ULONG position_ = 0;
};

// An element that owns a native control window: the control's standard object answers most.
class SystemControlAccessibilityProxy : public AccessibilityProxy {
public:
    explicit SystemControlAccessibilityProxy(Element* element);
    ~SystemControlAccessibilityProxy() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT get_accChildCount(LONG* count) override;
    HRESULT get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT get_accName(VARIANT child, BSTR* name) override;
    HRESULT get_accValue(VARIANT child, BSTR* value) override;
    HRESULT get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT get_accState(VARIANT child, VARIANT* state) override;
    HRESULT get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) override;
    HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT get_accFocus(VARIANT* focus) override;
    HRESULT get_accSelection(VARIANT* selection) override;
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT accSelect(LONG flags, VARIANT child) override;
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT accDoDefaultAction(VARIANT child) override;
    HRESULT put_accName(VARIANT child, BSTR name) override;
    HRESULT put_accValue(VARIANT child, BSTR value) override;
    HRESULT GetWindow(HWND* window) override;

private:
    // Makes (or keeps) the standard object of the element's control; false when there is none.
    bool EnsureStandardObject();

    HWND control_ = nullptr;
    IAccessible* standard_ = nullptr;
    bool initializedCom_ = false;
};

// The "self" child (VT_I4 CHILDID_SELF), made once and kept until the framework shuts down.
const VARIANT& AccessibleSelfChild();

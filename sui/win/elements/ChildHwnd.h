#pragma once
// The only way a native window lives in an element tree: a pair of windows, a wrapper (a child of
// the element's host window that covers only the visible part of the element, so that scrolled or
// clipped panels cut the control off) and the native control inside it (at a negative offset when
// the element is partly scrolled out). The native control is subclassed: its focus, mouse and
// capture messages reach the host window first, so that the framework's focus, hover, cursor and
// tab order stay coherent with it; its WM_COMMAND and WM_NOTIFY arrive at the wrapper and go to
// the owner. The drop target registered on the control hands drags to the host window.
#include "host/win/windows.h"
#include "host/win/user.treeview.h"
#include "sui/core/SuiString.h"
#include "sui/win/elements/FontCache.h"

class Element;
class ChildHwndDropTargetProxy;

// Hands the wheel to a native window as the system does: WM_MOUSEWHEEL with the delta in wParam's
// high word and the key state in its low word (MK_CONTROL and MK_SHIFT from the modifier keys,
// MK_LBUTTON, MK_RBUTTON and MK_MBUTTON from the held buttons), the screen point in lParam, each
// coordinate cut to 16 bits.
void SendMouseWheel(HWND target, int delta, POINT screenPoint);

class ChildHwnd {
public:
    explicit ChildHwnd(const WCHAR* className);
    ChildHwnd(const ChildHwnd&) = delete;
    ChildHwnd& operator=(const ChildHwnd&) = delete;
    virtual ~ChildHwnd();

    // ---- What owners change ----
    virtual Element* GetElement() = 0;
    // WM_COMMAND and WM_NOTIFY from the native control; `handled` false lets the wrapper's default
    // processing answer.
    virtual LRESULT OnNativeCommand(UINT code, bool& handled);
    virtual LRESULT OnNativeNotify(NMHDR* header, bool& handled);
    // Every message of the native control, before the control's own procedure.
    virtual LRESULT HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT WrapperWindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Once, right after the control was made and subclassed: enabled state, visibility and font.
    virtual void ApplyInitialState();
    virtual DWORD GetNativeStyle() { return 0; }
    // The control, a child (id 1) of the wrapper; null when it cannot be made.
    virtual HWND CreateNativeWindow(HWND parent);
    // Called with whatever handle there was, also null (a control that was never made).
    virtual void DestroyNativeWindow(HWND native);
    // Moves the control to the rectangle (in the wrapper's client coordinates) when it differs;
    // whether it did.
    virtual bool SetNativeBounds(HWND native, const RECT& rect);

    // ---- Operations ----
    // Makes the pair in the element's host window (a framework window that allows child windows),
    // replacing an existing one; false, with no windows left, otherwise.
    bool CreateWindows();
    // Takes both handles out first (so that the destruction coming back through the subclass or
    // the wrapper finds nothing to do), restores the control's procedure, then destroys the control
    // and the wrapper.
    void DestroyWindows();
    // `rect`: the control's area in the host window's client coordinates; `nativeSize` overrides
    // the control's size. Whether any window moved.
    bool PositionWindows(const RECT& rect, const SIZE* nativeSize);
    void UpdateVisibility();
    void UpdateEnabled();
    void UpdateFont();
    void InvalidateNative();
    LRESULT CallOriginalProc(UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetNativeHwnd() const { return native_; }
    HWND GetWrapperHwnd() const { return wrapper_; }
    bool IsMouseOver() const;
    const SuiString& GetClassName() const { return className_; }

    // The error of the last CreateWindows that failed (0 after a success).
    DWORD GetLastCreateError() const { return lastCreateError_; }

    // The window class of the wrappers (registered on first use, unregistered at shutdown).
    static ATOM WrapperClass();

private:
    static LRESULT WrapperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam);
    void RegisterDropTarget();
    void RevokeDropTarget();

    HWND wrapper_ = nullptr;
    HWND native_ = nullptr;
    WNDPROC originalProc_ = nullptr;
    WORD controlId_;
    bool tracking_ = false;
    SuiString className_;
    FontRef font_;
    ChildHwndDropTargetProxy* dropTarget_ = nullptr;
    DWORD lastCreateError_ = 0;
};

#pragma once
// The element that owns a native window and hosts an element tree in it (its one child is the
// content): window messages become element events (mouse, keys, focus, capture, hover, cursor),
// layout requests are coalesced into one posted pass, painting goes through one off-screen buffer,
// and keyboard navigation between elements (Tab, F6, Enter, Escape, access keys, the wheel) runs
// in the message loop through SuiIsDialogMessage. Every window made while the framework runs is on
// one list of live windows. All of it runs on the UI thread.
#include "host/win/messages.h"
#include "sui/win/core/BackBuffer.h"
#include "sui/win/core/Panels.h"
#include "host/win/user.input.h"
#include "sui/win/core/WindowHelpers.h"

class DragDropProxy;

class WindowBase : public SingleChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    WindowBase();
    ~WindowBase() override;

    // ---- Virtual operations of the window host ----
    // Whether native child windows may be created in this window.
    virtual bool AllowsChildWindows() { return true; }
    // The window's layout pass; each ends in ArrangeContent.
    virtual void UpdateLayout() = 0;
    // Once the window handle is attached.
    virtual void OnWindowCreated() {}
    // When the message posted at attachment arrives.
    virtual void OnAfterInitialized() {}
    // Once per native window, from the message loop, after its first layout pass has placed the
    // content: the moment a window may start work that shows on it.
    virtual void OnWindowShown() {}
    // The window procedure's body; `handled` false lets DefWindowProcW run.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // System settings changed: fonts are resolved again, the window lays out and repaints.
    virtual void OnSystemSettingsChanged();
    // Asks for one deferred layout pass (any number of requests before it runs make one).
    virtual void ScheduleLayout();

    // ---- Element overrides ----
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    // A window is never a child: refused with its registered result code.
    int SetParent(Element* parent) override;
    HWND GetHwnd() override { return handle_.Get(); }
    // A window is the accessible client object of its HWND (WM_GETOBJECT).
    bool IsAccessibleObject() override { return true; }
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    // Repaints a client rectangle of the window (null: all of it).
    void Invalidate(const Rect* rect) override;
    Element* HitTest(POINT point) override;
    // A window's children are in its client coordinates; a point moves to the parent's (the screen).
    void MapPointFromChild(POINT& point) override;
    void OnHostWindowChanged() override;
    bool CanChangeVisible(bool visible) override { return visible; }
    bool CanChangeCollapsed(bool collapsed) override { return !collapsed; }

    // ---- Operations ----
    bool IsHidden();
    void SetWindowHidden(bool hidden);
    void SendCommand(UINT id);
    void PostCommand(UINT id);
    // Moves the native focus and makes the element the framework's focused element (null: none).
    void SetFocusedElement(Element* element);
    void RequestDragDetection(Element* element, MouseButtons button);
    // Makes the window evaluate hover and cursor again as if the mouse had moved.
    void PostFakeMouseMove();
    void SetCaptureGuarded();
    void ReleaseCaptureGuarded();
    // The resulting drop effect; 0 while the window has no drop target.
    DWORD DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects);
    DWORD DragOverAt(IUnknown* data, DWORD allowedEffects, MouseButtons buttons, ModifierKeys modifiers, POINT screenPoint);
    void DragLeaveAll();
    // Registers the window's drop target once (its proxy, also the source of its drags); a failed
    // registration leaves the window without one. Revoking unbinds and lets the proxy go.
    void RegisterDropTarget();
    void RevokeDropTarget();
    DragDropProxy* GetDropTarget() const { return dropTarget_; }
    DWORD DropAt(IUnknown* data, MouseButtons buttons, ModifierKeys modifiers, DWORD effect, POINT screenPoint);
    Element* GetMouseTarget(POINT clientPoint);
    Element* HitTestContent(POINT clientPoint);
    // Converts a point from the window's client area to the screen.
    void ClientToScreen(POINT& point);
    // A native child control of the window took the focus.
    void OnChildFocus(Element* element);
    void ShowKeyboardCues();
    // For a key-down message: navigation, accelerators and the element's own filter; true when handled.
    bool PreTranslateMessage(const MSG* message) override;
    bool MoveFocus(bool backwards);
    bool SwitchTab(bool backwards);
    bool PressDefaultButton();
    void PressCancelButton();
    bool ActivateMnemonic(WCHAR character);
    void HandleMouseWheel(int delta, POINT screenPoint);
    // Measures the content with the client size and places it at (0, 0); then repaints all.
    void ArrangeContent();

    // By-Id helpers (nothing when the element is missing or of another class).
    void SetTextColorById(const WCHAR* id, Color color);
    void FocusElementById(const WCHAR* id) { SetFocusById(id); }
    // The text of a Text, else of a RichTextRange; the ImageId of an Image. Empty when missing.
    void GetTextById(const WCHAR* id, SuiString& text);
    void GetImageIdById(const WCHAR* id, SuiString& imageId);
    // A ProgressBar's Progress, and its ProgressRange when `range` is not negative; 0 when missing.
    void SetProgressById(const WCHAR* id, int32_t progress, int32_t range);
    int32_t GetProgressById(const WCHAR* id);

    int32_t GetOverrideCursor() const { return overrideCursor_; }
    int SetOverrideCursor(int32_t cursor) {
        overrideCursor_ = cursor;
        return kSuiOk;
    }
    const WCHAR* GetAcceleratorTableId() const { return acceleratorTableId_.c_str(); }
    int SetAcceleratorTableId(const WCHAR* id);
    int32_t GetEscapeKeyAction() const { return escapeKeyAction_; }
    int SetEscapeKeyAction(int32_t action) {
        escapeKeyAction_ = action;
        return kSuiOk;
    }
    bool IsLayoutPending() const { return layoutPending_; }
    const BackBuffer& GetBackBuffer() const { return backBuffer_; }

    // Calls `visit` for every live window, in the order they were made (windows made or destroyed
    // meanwhile are not visited).
    static void ForEachLiveWindow(void (*visit)(WindowBase& window));
    static int GetLiveWindowCount();

    // The result code of the message "'WindowBase' elements cannot be children of other elements.".
    static int NotAChildResult();

    // The framework's registered window messages (registered once, kept).
    static UINT LayoutMessage();
    static UINT AfterInitializedMessage();
    static UINT DetectDragMessage();
    static UINT FakeMouseMoveMessage();
    static UINT ActivateAsyncWindowMessage();
    static UINT WindowShownMessage();

protected:
    WindowHandle& Handle() { return handle_; }
    // Whether the window is moving or sizing its own window right now.
    bool InArrange() const { return arrangeDepth_ != 0; }

private:
    // The cursor position recorded with the message being handled.
    static POINT MessagePoint();
    void PaintWindow();
    void PaintRect(HDC paintDc, const RECT& rect);
    void HandleMouseMove(POINT screenPoint);
    void HandleMouseLeave();
    void HandleMouseButton(int kind, MouseButtons button, POINT screenPoint);
    bool UpdateCursor(POINT screenPoint);
    void RefreshMouseState();
    void DetectDrag(MouseButtons button, Element* element);
    void RestoreFocus();
    LRESULT HandleCommand(WPARAM wParam, LPARAM lParam, bool& handled);
    void RealizePalette();
    void LoadAcceleratorTable();

    WindowHandle handle_;
    int32_t overrideCursor_ = 0;
    SuiString acceleratorTableId_;
    int32_t escapeKeyAction_ = 2;
    HACCEL acceleratorTable_ = nullptr;
    BackBuffer backBuffer_{24};
    int32_t arrangeDepth_ = 0;
    bool layoutPending_ = false;
    bool windowShownPending_ = false;  // OnWindowShown is still due after the next layout pass
    int32_t captureGuard_ = 0;
    int32_t focusGuard_ = 0;
    int32_t wheelDepth_ = 0;
    uint32_t savedFocusId_ = 0;
    bool leaveTracking_ = false;
    DragDropProxy* dropTarget_ = nullptr;  // counted
};

// The window object bound to the window answers; false when none is bound.
bool WindowAllowsChildWindows(HWND window);

// The message loop's filter for keyboard navigation; true when it handled (and, where needed,
// translated and dispatched) the message.
bool SuiIsDialogMessage(HWND foreground, MSG* message);

// What the window host asks of buttons and tab containers, whose classes live with the elements.
// Until those install theirs, nothing is a button and nothing switches tabs.
struct ButtonServices {
    // The element is a button (or a class derived from one).
    bool (*isButton)(Element* element) = nullptr;
    // Clicks it as a user would (a disabled button does nothing).
    void (*click)(Element* button) = nullptr;
    // Its KnownButton (0 none, 1 Ok, 2 Cancel, 6 Yes, 7 No, 50 Next, 51 Back).
    int (*knownButton)(Element* button) = nullptr;
    // It currently draws and acts as its window's default button.
    bool (*isCurrentDefault)(Element* button) = nullptr;
    // The tab container that is the element or its nearest ancestor selects its next (previous)
    // tab; the container, or null when there is none or it has no tabs.
    Element* (*switchTab)(Element* focused, bool backwards) = nullptr;
};
void SetButtonServices(const ButtonServices& services);
const ButtonServices& GetButtonServices();
bool IsButtonElement(Element* element);

#pragma once
// The element that owns a native window and hosts an element tree in it: here with only what the
// elements call of their window (layout requests, repainting, focus, capture, mouse refresh, drag
// detection, client-to-screen conversion, its handle) and what the framework tells every window
// (a change of system settings). The window host fills these in over a real window; TestWindow
// records them without one. Every window made while the framework runs is on one list of live
// windows.
#include "host/win/messages.h"
#include "sui/win/core/Panels.h"

class WindowBase : public SingleChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    WindowBase();
    ~WindowBase() override;

    // A window is never a child: refused with its registered result code.
    int SetParent(Element* parent) override;
    HWND GetHwnd() override { return hwnd_; }
    // Repaints a client rectangle of the window (null: all of it).
    void Invalidate(const Rect* rect) override;
    // A window's children are in its client coordinates; a point moves to the screen.
    void MapPointFromChild(POINT& point) override { ClientToScreen(point); }

    // Asks for one deferred layout pass (any number of requests make one).
    virtual void ScheduleLayout() = 0;
    virtual void InvalidateClientRect(const Rect* rect) = 0;
    // Moves the native focus and makes the element the framework's focused element (null: none).
    virtual void SetFocusedElement(Element* element) = 0;
    virtual void SetCaptureGuarded() = 0;
    virtual void ReleaseCaptureGuarded() = 0;
    // Makes the window evaluate hover and cursor again as if the mouse had moved.
    virtual void PostFakeMouseMove() = 0;
    virtual void RequestDragDetection(Element* element, MouseButtons button) = 0;
    // The resulting drop effect; 0 without a data object.
    virtual DWORD DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects) = 0;
    // Converts a point from the window's client area to the screen.
    virtual void ClientToScreen(POINT& point) = 0;
    // The window's layout pass; until the window host does it at once, a scheduled one.
    virtual void UpdateLayout() { ScheduleLayout(); }
    // System settings changed: fonts are resolved again, the window lays out and repaints.
    virtual void OnSystemSettingsChanged();

    // Calls `visit` for every live window, in the order they were made (windows made or destroyed
    // meanwhile are not visited).
    static void ForEachLiveWindow(void (*visit)(WindowBase& window));

    // The result code of the message "'WindowBase' elements cannot be children of other elements.".
    static int NotAChildResult();

protected:
    void SetHwnd(HWND hwnd) { hwnd_ = hwnd; }

private:
    HWND hwnd_ = nullptr;
};

// The message loop's filter for keyboard navigation; true when it handled the message. Until the
// window host exists no message is handled: the loop translates and dispatches every one itself.
bool SuiIsDialogMessage(HWND foreground, MSG* message);

#pragma once
// How every framework window is registered, created, bound to its object and measured. A null
// window makes each helper do nothing or answer the neutral value.
#include "host/win/gdi.draw.h"
#include "host/win/windows.h"
#include "sui/win/core/Geometry.h"

class Element;

// Registers a window class named `name` + "_0x" + the framework module's base address in (at
// least) eight lower-case hexadecimal digits, with the arrow cursor and the system window colour
// as background; the atom, or 0 (also for an empty name or no procedure).
ATOM RegisterUiWindowClass(const WCHAR* name, WNDPROC procedure, UINT classStyle);
void UnregisterUiWindowClass(const WCHAR* name);
void UnregisterClassAtom(ATOM atom);

// One window the framework owns, destroyed with the holder. A process-wide count tells how many
// windows are held through window handles.
class WindowHandle {
public:
    WindowHandle() = default;
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;
    ~WindowHandle() { Destroy(); }

    // Destroys a held window, then creates one of the class at (0, 0), size 0; false when it fails.
    bool Create(ATOM classAtom, const WCHAR* title, HWND parent, HMENU menu, DWORD style, DWORD exStyle,
                void* createParameter);
    // DestroyWindow while the handle is still a window; forgets it either way.
    void Destroy();
    // Takes over a window (destroying the one held before) / gives it up without destroying it.
    void Attach(HWND window);
    HWND Detach();
    HWND Get() const { return hwnd_; }

    static int GetLiveCount();

    DWORD GetStyle() const;
    bool IsVisible() const;
    bool IsDisabled() const;
    Size GetFrameSize() const;
    Size GetClientSize() const;
    Size GetWindowSize() const;
    Rect GetWindowRect() const;
    Rect GetRectInParent() const;
    bool UpdateLayered(HDC screen, POINT* position, SIZE* size, HDC source, POINT* sourcePosition, COLORREF key,
                       BLENDFUNCTION* blend, DWORD flags) const;

private:
    HWND hwnd_ = nullptr;
};

// The framework object bound to a window (its GWLP_USERDATA).
void* GetObjectFromHwnd(HWND window);
void SetObjectForHwnd(HWND window, void* object);
// The element that owns a window of the calling thread (its "LayoutMagicOwningElement" property);
// windows of other threads answer null and are not changed. Null removes the property.
Element* GetOwningElement(HWND window);
void SetOwningElement(HWND window, Element* element);
// At WM_CREATE of a window made for an element (the element is the creation parameter): binds the
// window to it and marks it as its owner; the element, or null when none was given.
Element* BindCreatedWindow(HWND window, LPARAM createParameter);
// Window properties; nothing for an empty name.
HANDLE GetWindowProperty(HWND window, const WCHAR* name);
bool SetWindowProperty(HWND window, const WCHAR* name, HANDLE value);
HANDLE RemoveWindowProperty(HWND window, const WCHAR* name);

// Sets or clears style bits (nothing for mask 0).
void SetStyleBits(HWND window, DWORD mask, bool on);
void SetExStyleBits(HWND window, DWORD mask, bool on);
bool IsWindowShown(HWND window);
// Shows or hides without activating, moving, sizing or reordering.
void ShowWindowNoActivate(HWND window, bool show);
bool IsWindowDisabled(HWND window);
void SetWindowDisabled(HWND window, bool disabled);
bool IsChildWindow(HWND window);
// A child window's parent; null for a top-level window (its owner is never answered).
HWND GetParentWindow(HWND window);
// What the frame adds to the client area (a menu counted for a top-level window that has one).
Size GetFrameSize(HWND window);
Size GetClientSize(HWND window);
Size GetWindowSize(HWND window);
// The window rectangle in its parent's client coordinates (on the screen for a top-level window).
Rect GetWindowRectInParent(HWND window);
Rect GetWindowRectOnScreen(HWND window);
// The rectangle a minimised or maximised window returns to, on the screen; the window rectangle
// otherwise; empty for a child window.
Rect GetRestoredWindowRect(HWND window);

// Layered windows are used only on systems older than major version 6, where the two functions
// are looked up in user32.dll once.
bool LayeredWindowsAvailable();
bool CallUpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                             COLORREF key, BLENDFUNCTION* blend, DWORD flags);
bool CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);

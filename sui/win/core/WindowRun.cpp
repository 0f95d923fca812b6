// Creating, running and closing top-level windows; the framework's window classes and the common
// window procedure.
#include <algorithm>
#include <new>
#include <vector>

#include "host/win/library.h"
#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SystemHelpers.h"
#include "sui/win/core/Window.h"

namespace {

// The default class's atom, registered on first need by ObtainWindowClass and shared by every
// window whose class name is empty or starts with "__Sui_"; the shutdown callback is handed its
// address.
ATOM g_defaultClass = 0;

// Window classes of their own names, registered once per name while the framework runs.
struct NamedClasses {
    struct Entry {
        SuiString name;
        ATOM atom;
    };
    // Each name is listed with its atom after a successful registration, so a later window of the
    // same name reuses the atom instead of registering again.
    std::vector<Entry> entries;
    ~NamedClasses() {
        // Unregisters by name with the process module, the same instance ObtainWindowClass
        // registers with.
        for (const Entry& entry : entries) UnregisterClassW(entry.name.c_str(), GetModuleHandleW(nullptr));
    }
};
NamedClasses* g_namedClasses = nullptr;

// Finds the object stored by SetObjectForHwnd at WM_CREATE; null for a window never bound or whose
// element is not a Window.
Window* BoundWindow(HWND hwnd) {
    auto* element = static_cast<Element*>(GetObjectFromHwnd(hwnd));
    return element ? element->As<Window>() : nullptr;
}

}  // namespace

ATOM Window::ObtainWindowClass() {
    const WCHAR* name = windowClassName_.c_str();
    // Example: "MyApp" gets a class of its own, registered once; "" or "__Sui_Tool" both fall back
    // to the shared default class.
    bool own = !windowClassName_.IsEmpty() && !SuiString(name).StartsWith(u"__Sui_");
    if (!own) {
        if (!g_defaultClass) {
            g_defaultClass = RegisterUiWindowClass(u"__Sui_WndClass_DefaultWindowWndClass", &SuiWindowProc, CS_DBLCLKS);
            if (g_defaultClass) SuiAddShutdownCallback(&UnregisterClassAtShutdown, &g_defaultClass);
        }
        return g_defaultClass;
    }
    NamedClasses* classes = ObtainFrameworkSingleton(g_namedClasses);
    if (!classes) return 0;
    for (const auto& entry : classes->entries)
        if (entry.name.Equals(name)) return entry.atom;
    // The class gets the arrow cursor and the system window colour, but unlike
    // RegisterUiWindowClass the name is used exactly as given, with no module suffix.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &SuiWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = name;
    ATOM atom = RegisterClassExW(&windowClass);
    if (atom) {
        try {
            classes->entries.push_back({windowClassName_, atom});
        } catch (const std::bad_alloc&) {
            // Unregistered at exit instead of at shutdown.
        }
    }
    return atom;
}

// ---- Creating and running ---------------------------------------------------------------------

void Window::Create(HWND owner, bool modal, bool show) {
    // The desktop counts as no owner, and a child window is replaced by its top-level ancestor, so
    // the owner handed to CreateWindowExW and disabled for a modal run is a top-level window.
    if (owner == GetDesktopWindow()) owner = nullptr;
    while (owner && IsChildWindow(owner)) owner = GetParentWindow(owner);
    // A window that already exists is not made again.
    if (GetHwnd()) return;
    // runMode_ is 1 for a modal run, 2 for a modeless one and 0 when not running; Close reads it
    // to choose between ending the loop and destroying the window.
    runMode_ = modal ? 1 : 2;
    dialogResult_ = 1;
    DWORD style = WS_CLIPCHILDREN;
    // A modal window is created hidden and shown by SetWindowPos after creation; a modeless one is
    // visible at creation only when show is true.
    if (!modal && show) style |= WS_VISIBLE;
    style |= titleBarStyle_ == 0 ? WS_POPUP : WS_CAPTION;
    ATOM atom = ObtainWindowClass();
    // The element is the creation parameter, so SuiWindowProc's WM_CREATE binds, attaches and lays
    // out the window before CreateWindowExW returns.
    HWND hwnd = atom ? CreateWindowExW(0, MAKEINTATOM(atom), u"", style, 0, 0, 0, 0, owner, nullptr,
                                       GetModuleHandleW(nullptr), static_cast<Element*>(this))
                     : nullptr;
    // Going on only when GetHwnd() answers the new window confirms WM_CREATE attached it to this
    // object.
    if (hwnd && GetHwnd() == hwnd) {
        if (!modal) {
            Element* initial = FindInitialFocusElement();
            (initial ? initial : this)->SetFocus();
        } else {
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            // The owner is disabled only when it was enabled, so the later EnableWindow restores
            // its own state and never enables an owner that was already disabled.
            bool disabledOwner = owner && IsWindowEnabled(owner);
            if (disabledOwner) EnableWindow(owner, FALSE);
            Element* initial = FindInitialFocusElement();
            (initial ? initial : this)->SetFocus();
            // Returns once Close sets endModal_, once the window is gone, or on WM_QUIT.
            RunModalLoop();
            // The owner is enabled before the dialog is hidden: hiding hands the activation to an
            // enabled window, and a still disabled owner would leave no window active at all.
            if (disabledOwner) EnableWindow(owner, TRUE);
            // The window may have been destroyed during the loop, so each step after it checks
            // again.
            if (GetHwnd())
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
            if (owner && GetActiveWindow() == hwnd) SetActiveWindow(owner);
            if (GetHwnd()) DestroyWindow(hwnd);
        }
    }
    // A failed creation or a finished modal run leaves runMode_ at 0.
    if (!GetHwnd()) runMode_ = 0;
}

// The result Close recorded, or 1 when the run ended without Close setting another.
int Window::RunModal(HWND owner) {
    Create(owner, true, true);
    runMode_ = 0;
    return dialogResult_;
}

void Window::RunModalLoop() {
    bool quit = false;
    int exitCode = 0;
    // A window destroyed from outside the loop would leave it waiting for ever.
    while (!endModal_ && GetHwnd()) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                exitCode = static_cast<int>(message.wParam);
                break;
            }
            // Messages SuiIsDialogMessage consumes for the active window are neither translated
            // nor dispatched.
            if (!SuiIsDialogMessage(GetActiveWindow(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else if (!endModal_) {
            WaitMessage();
        }
    }
    // WM_QUIT is put back with its exit code, so the outer message loop ends too.
    if (quit) PostQuitMessage(exitCode);
    // Cleared so a later modal run of the same window waits again.
    endModal_ = false;
}

// ---- Closing ----------------------------------------------------------------------------------

void Window::EndWithResult(int result) {
    // Only these four results close the window, and without QueryClose; any other value is
    // ignored.
    if (result == 1 || result == 2 || result == 6 || result == 7) Close(result, false);
}

bool Window::Close(int result, bool asked) {
    // The checks run in this order and any false keeps the window open: canClose_, QueryClose only
    // when asked, then OnClosing.
    if (!canClose_) return false;
    if (asked && !QueryClose(result)) return false;
    if (!OnClosing(result)) return false;
    // Saved while the window still exists, since SavePosition reads its restored rectangle.
    SavePosition();
    dialogResult_ = result;
    int mode = runMode_;
    runMode_ = 0;
    HWND hwnd = GetHwnd();
    // The owning-element property goes before destruction, so GetOwningElement answers null for
    // this window from now on.
    if (hwnd) SetOwningElement(hwnd, nullptr);
    // Mode 1 only ends the loop and Create destroys the window after it; mode 2 destroys it now;
    // mode 0 records the result only.
    if (mode == 1) {
        endModal_ = true;
    } else if (mode == 2 && hwnd) {
        DestroyWindow(hwnd);
    }
    return true;
}

// ---- The common window procedure --------------------------------------------------------------

LRESULT CALLBACK SuiWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* element = create ? static_cast<Element*>(create->lpCreateParams) : nullptr;
        Window* window = element ? element->As<Window>() : nullptr;
        // A creation parameter that is not a Window leaves the window unbound, so BoundWindow
        // finds nothing and all later messages go to DefWindowProcW.
        if (!window) return 0;
        SetObjectForHwnd(hwnd, element);
        SetOwningElement(hwnd, element);
        // Title bar styles 0 and 2 make a tool window.
        if (window->titleBarStyle_ == 0 || window->titleBarStyle_ == 2) SetExStyleBits(hwnd, WS_EX_TOOLWINDOW, true);
        window->Handle().Attach(hwnd);
        window->dialogResult_ = 1;
        window->SetHostWindow(hwnd);
        // Laying out here sizes and places the window, including any position restored from the
        // registry, before CreateWindowExW returns.
        window->UpdateLayout();
        return 0;
    }
    Window* window = BoundWindow(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_COMMAND) {
        WORD id = LOWORD(wParam);
        // Unlike EndWithResult, these command ids close with asked true, so QueryClose can keep
        // the window open.
        if (id == 1 || id == 2 || id == 6 || id == 7) {
            window->Close(id, true);
            return 0;
        }
    }
    bool handled = false;
    LRESULT result = window->HandleMessage(message, wParam, lParam, handled);
    // HandleMessage reports through handled whether its result stands; otherwise the default
    // procedure answers.
    return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
}

/*
 * Binds the theme library's functions at run time and wraps them so that a missing library or
 * function answers E_NOTIMPL instead of stopping the program from loading. The bound library lives
 * in a framework singleton made by the first call of Library and freed when the framework shuts
 * down; without a running framework every call sees an empty function table. ThemeHandle owns one
 * theme handle and sends each query through that same table. The keyboard-cue helpers ask the
 * window for its UI state.
 */
#include "sui/win/core/Theme.h"

#include "host/win/library.h"
#include "host/win/user.focus.h"
#include "host/win/user.paint.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

// The entries of the theme library; null where the library or the function is missing.
struct ThemeFunctions {
    decltype(&IsAppThemed) isAppThemed = nullptr;
    decltype(&OpenThemeData) openThemeData = nullptr;
    decltype(&CloseThemeData) closeThemeData = nullptr;
    decltype(&DrawThemeBackground) drawThemeBackground = nullptr;
    decltype(&DrawThemeParentBackground) drawThemeParentBackground = nullptr;
    decltype(&GetThemePartSize) getThemePartSize = nullptr;
    decltype(&GetThemeInt) getThemeInt = nullptr;
    decltype(&GetThemeMargins) getThemeMargins = nullptr;
    decltype(&GetThemeColor) getThemeColor = nullptr;
};

// The bound library, which stays loaded until the framework shuts down.
struct ThemeLibrary : ThemeFunctions {
    HMODULE module = nullptr;

    // A function missing from the library stays null, and a missing library leaves all of them
    // null.
    ThemeLibrary() {
        module = LoadLibraryW(u"uxtheme.dll");
        if (!module) return;
        Bind(isAppThemed, "IsAppThemed");
        Bind(openThemeData, "OpenThemeData");
        Bind(closeThemeData, "CloseThemeData");
        Bind(drawThemeBackground, "DrawThemeBackground");
        Bind(drawThemeParentBackground, "DrawThemeParentBackground");
        Bind(getThemePartSize, "GetThemePartSize");
        Bind(getThemeInt, "GetThemeInt");
        Bind(getThemeMargins, "GetThemeMargins");
        Bind(getThemeColor, "GetThemeColor");
    }
    ~ThemeLibrary() {
        if (module) FreeLibrary(module);
    }
    ThemeLibrary(const ThemeLibrary&) = delete;
    ThemeLibrary& operator=(const ThemeLibrary&) = delete;

    template <class F>
    void Bind(F*& function, const char* name) {
        function = ProcAs<F>(GetProcAddress(module, name));
    }
};

ThemeLibrary* g_theme = nullptr;

// The bound functions; none without a running framework.
const ThemeFunctions& Library() {
    // This shared empty table is returned when no framework runs, so callers need no null check.
    static const ThemeFunctions kNone{};
    ThemeLibrary* library = ObtainFrameworkSingleton(g_theme);
    return library ? *library : kNone;
}

// Calls a bound function, or answers E_NOTIMPL when it is missing.
template <class F, class... Args>
HRESULT CallTheme(F* function, Args... args) {
    // A failure HRESULT from the real function is passed back unchanged.
    return function ? function(args...) : E_NOTIMPL;
}

bool CueShown(HWND window, WORD hiddenFlag) {
    // Before Windows 2000 there is no keyboard-cue state, so the cues always show.
    if (!IsWin2000OrLater()) return true;
    LRESULT state = SendMessageW(window, WM_QUERYUISTATE, 0, 0);
    // The low word of the WM_QUERYUISTATE answer holds the UISF flags; when the given hidden flag
    // is set, the cue is hidden.
    return (static_cast<WORD>(state) & hiddenFlag) == 0;
}

}  // namespace

void LoadThemeLibrary() { Library(); }

bool AreThemesActive() {
    const ThemeFunctions& library = Library();
    // A library without IsAppThemed counts as not themed.
    return library.isAppThemed && library.isAppThemed();
}

HRESULT DrawThemeParentBackgroundSafe(HWND window, HDC dc, const RECT* rect) {
    return CallTheme(Library().drawThemeParentBackground, window, dc, rect);
}

bool ThemeHandle::Open(HWND window, LPCWSTR classList) {
    // The old handle is closed even when the new open fails, which leaves no handle.
    Close();
    const ThemeFunctions& library = Library();
    // Without OpenThemeData, theme_ stays null after Close and the result is false.
    if (library.openThemeData) theme_ = library.openThemeData(window, classList);
    return theme_ != nullptr;
}

void ThemeHandle::Close() {
    if (!theme_) return;
    // The handle is cleared even when CloseThemeData is missing, so it is given up only once.
    CallTheme(Library().closeThemeData, theme_);
    theme_ = nullptr;
}

HRESULT ThemeHandle::DrawBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) const {
    return CallTheme(Library().drawThemeBackground, theme_, dc, part, state, rect, clip);
}

HRESULT ThemeHandle::GetPartSize(HDC dc, int part, int state, const RECT* rect, THEMESIZE kind, SIZE* size) const {
    return CallTheme(Library().getThemePartSize, theme_, dc, part, state, rect, kind, size);
}

HRESULT ThemeHandle::GetInt(int part, int state, int property, int* value) const {
    return CallTheme(Library().getThemeInt, theme_, part, state, property, value);
}

HRESULT ThemeHandle::GetMargins(HDC dc, int part, int state, int property, const RECT* rect, MARGINS* margins) const {
    return CallTheme(Library().getThemeMargins, theme_, dc, part, state, property, rect, margins);
}

HRESULT ThemeHandle::GetColor(int part, int state, int property, COLORREF* colour) const {
    return CallTheme(Library().getThemeColor, theme_, part, state, property, colour);
}

bool ShouldShowAccelerators(HWND window) { return CueShown(window, UISF_HIDEACCEL); }

bool ShouldShowFocusRects(HWND window) { return CueShown(window, UISF_HIDEFOCUS); }

// TRUE also erases the background before the repaint.
void InvalidateWindowRect(HWND window, const RECT* rect) { InvalidateRect(window, rect, TRUE); }

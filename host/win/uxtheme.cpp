// Visual styles of the Windows stand-in: one themed part (the status bar's gripper) and the
// answers that send every other caller to classic drawing.
#include "host/win/uxtheme.h"

#include <map>
#include <mutex>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/user.position.h"

namespace {

struct Themes {
    std::mutex mutex;
    std::map<uintptr_t, bool> open;
    uintptr_t next = 0x0ED00010;
};

Themes& TheThemes() { return sim::Machine::Current().State<Themes>(); }

bool Known(HTHEME theme) {
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    return themes.open.count(reinterpret_cast<uintptr_t>(theme)) != 0;
}

bool NamesStatus(LPCWSTR list) {
    // A semicolon-separated list of class names; the first one the theme has wins.
    std::u16string_view rest(list);
    while (!rest.empty()) {
        size_t end = rest.find(u';');
        std::u16string_view name = rest.substr(0, end);
        std::u16string upper(name);
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        if (upper == u"STATUS") return true;
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    return false;
}

}  // namespace

BOOL IsAppThemed() { return sim::Machine::Current().State<sim::Display>().Settings().visualStyles ? TRUE : FALSE; }
BOOL IsThemeActive() { return IsAppThemed(); }

HTHEME OpenThemeData(HWND, LPCWSTR classList) {
    if (!IsAppThemed() || !classList || !NamesStatus(classList)) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    auto handle = reinterpret_cast<HTHEME>(themes.next);
    themes.next += 4;
    themes.open[reinterpret_cast<uintptr_t>(handle)] = true;
    return handle;
}

HRESULT CloseThemeData(HTHEME theme) {
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    return themes.open.erase(reinterpret_cast<uintptr_t>(theme)) ? S_OK : E_HANDLE;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT*) {
    if (!Known(theme)) return E_HANDLE;
    if (part != SP_GRIPPER || !rect) return E_INVALIDARG;
    // Three rows of dots rising to the bottom-right corner, each dot a shadow with a highlight.
    HBRUSH shadow = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1));
    HBRUSH light = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNHIGHLIGHT + 1));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column <= row; ++column) {
            int x = rect->right - 4 - 4 * column, y = rect->bottom - 4 - 4 * (2 - row);
            RECT dot{x, y, x + 2, y + 2};
            RECT under{x + 1, y + 1, x + 3, y + 3};
            FillRect(dc, &under, light);
            FillRect(dc, &dot, shadow);
        }
    return S_OK;
}

HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT*) {
    HWND parent = GetParent(window);
    if (!parent || !dc) return E_INVALIDARG;
    POINT offset{0, 0};
    MapWindowPoints(window, parent, &offset, 1);
    POINT previous{};
    OffsetViewportOrgEx(dc, -offset.x, -offset.y, &previous);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int, LPCRECT, THEMESIZE, SIZE* size) {
    if (!Known(theme)) return E_HANDLE;
    if (part != SP_GRIPPER || !size) return E_INVALIDARG;
    *size = SIZE{13, 13};
    return S_OK;
}

HRESULT GetThemeInt(HTHEME theme, int, int, int, int*) { return Known(theme) ? E_INVALIDARG : E_HANDLE; }

HRESULT GetThemeMargins(HTHEME theme, HDC, int, int, int, LPCRECT, MARGINS*) {
    return Known(theme) ? E_INVALIDARG : E_HANDLE;
}

HRESULT GetThemeColor(HTHEME theme, int, int, int, COLORREF*) { return Known(theme) ? E_INVALIDARG : E_HANDLE; }

// Visual styles of the Windows stand-in: theme handles over the table of themed parts
// (uxtheme.parts.cpp), and the answers that send every other caller to classic drawing.
#include "host/win/uxtheme.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.position.h"
#include "host/win/uxtheme.internal.h"

namespace {

using hostwin::theme::PartRow;

// Maps each open handle to the table class it was opened for. next only grows, so a closed
// handle's value is never handed out again.
struct Themes {
    std::mutex mutex;
    std::map<uintptr_t, std::u16string> open;  // handle -> its class, upper case
    uintptr_t next = 0x0ED00010;
};

Themes& TheThemes() { return sim::Machine::Current().State<Themes>(); }

// Only ASCII a to z are raised, which is enough to match the upper-case class names of the table.
std::u16string UxthemeUpper(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return upper;
}

bool TableHasClass(const std::u16string& name) {
    for (const PartRow& row : hostwin::theme::PartRows())
        if (name == row.themeClass) return true;
    return false;
}

// The first class of a semicolon-separated list that the table has.
std::optional<std::u16string> FirstKnownClass(LPCWSTR list) {
    // Example: "Foo;button" tries "FOO", which no row has, then "BUTTON", which wins. Empty
    // pieces, as in ";;", match nothing.
    std::u16string_view rest(list);
    while (!rest.empty()) {
        size_t end = rest.find(u';');
        std::u16string name = UxthemeUpper(rest.substr(0, end));
        if (TableHasClass(name)) return name;
        // With no ';' left, find gives npos, so the piece is the whole rest and the loop ends.
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    return std::nullopt;
}

// The class of an open theme handle.
std::optional<std::u16string> UxthemeClassOf(HTHEME theme) {
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    auto it = themes.open.find(reinterpret_cast<uintptr_t>(theme));
    if (it == themes.open.end()) return std::nullopt;
    return it->second;
}

// The row of a part and state that has what `wanted` asks for; null when none has.
template <class Wanted>
const PartRow* UxthemeFindRow(const std::u16string& themeClass, int part, int state, Wanted wanted) {
    // Rows are tried in table order and the first match wins. A kAnyState row matches every state,
    // and wanted skips rows of the part that lack what the caller needs: a drawing, a size or a
    // colour.
    for (const PartRow& row : hostwin::theme::PartRows())
        if (themeClass == row.themeClass && row.part == part &&
            (row.state == hostwin::theme::kAnyState || row.state == state) && wanted(row))
            return &row;
    return nullptr;
}

}  // namespace

BOOL IsAppThemed() { return sim::Machine::Current().State<sim::Display>().Settings().visualStyles ? TRUE : FALSE; }
BOOL IsThemeActive() { return IsAppThemed(); }

HTHEME OpenThemeData(HWND, LPCWSTR classList) {
    // Styles off or a null list end in ERROR_NOT_FOUND without a lookup; the window plays no part.
    std::optional<std::u16string> themeClass = IsAppThemed() && classList ? FirstKnownClass(classList) : std::nullopt;
    if (!themeClass) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    // The handle is a counter value, not an address. Each open gets a new one, even for a class
    // already open.
    auto handle = reinterpret_cast<HTHEME>(themes.next);
    themes.next += 4;
    themes.open[reinterpret_cast<uintptr_t>(handle)] = *themeClass;
    return handle;
}

HRESULT CloseThemeData(HTHEME theme) {
    Themes& themes = TheThemes();
    std::lock_guard lock(themes.mutex);
    return themes.open.erase(reinterpret_cast<uintptr_t>(theme)) ? S_OK : E_HANDLE;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    // There is no IsAppThemed check, so a handle opened while styles were on keeps drawing after
    // they are switched off.
    std::optional<std::u16string> themeClass = UxthemeClassOf(theme);
    if (!themeClass) return E_HANDLE;
    const PartRow* row = UxthemeFindRow(*themeClass, part, state, [](const PartRow& r) { return r.draw != nullptr; });
    if (!row || !rect) return E_INVALIDARG;
    // The clip is intersected inside a saved DC state, so the caller's clipping is back after
    // RestoreDC.
    int saved = SaveDC(dc);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    row->draw(dc, *rect);
    RestoreDC(dc, saved);
    return S_OK;
}

HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT*) {
    HWND parent = GetParent(window);
    if (!parent || !dc) return E_INVALIDARG;
    POINT offset{0, 0};
    // Example: a child at (10, 20) in its parent shifts the viewport by (-10, -20), so the
    // parent's erase of its pixel (10, 20) lands on the child's (0, 0). The rect argument is
    // ignored.
    MapWindowPoints(window, parent, &offset, 1);
    POINT previous{};
    OffsetViewportOrgEx(dc, -offset.x, -offset.y, &previous);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int state, LPCRECT, THEMESIZE, SIZE* size) {
    std::optional<std::u16string> themeClass = UxthemeClassOf(theme);
    if (!themeClass) return E_HANDLE;
    // Rect and size kind are ignored. Rows of zero width, such as the push button's, give
    // E_INVALIDARG.
    const PartRow* row = UxthemeFindRow(*themeClass, part, state, [](const PartRow& r) { return r.size.cx > 0; });
    if (!row || !size) return E_INVALIDARG;
    *size = row->size;
    return S_OK;
}

// A valid handle always gets E_INVALIDARG, since the table holds no integers or margins, so
// callers use their classic values.
HRESULT GetThemeInt(HTHEME theme, int, int, int, int*) { return UxthemeClassOf(theme) ? E_INVALIDARG : E_HANDLE; }

HRESULT GetThemeMargins(HTHEME theme, HDC, int, int, int, LPCRECT, MARGINS*) {
    return UxthemeClassOf(theme) ? E_INVALIDARG : E_HANDLE;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) {
    std::optional<std::u16string> themeClass = UxthemeClassOf(theme);
    if (!themeClass) return E_HANDLE;
    const PartRow* row =
        UxthemeFindRow(*themeClass, part, state, [property](const PartRow& r) { return property != 0 && r.colourProperty == property; });
    if (!row || !colour) return E_INVALIDARG;
    *colour = row->colour;
    return S_OK;
}

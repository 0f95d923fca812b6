#pragma once
// Visual styles and keyboard cues. The theme library is bound at run time ("uxtheme.dll"), once
// while the framework runs; without it, or without one of its functions, every themed call answers
// E_NOTIMPL and AreThemesActive is false, so callers paint classic controls.
#include "host/win/gdi.h"
#include "host/win/uxtheme.h"

// Binds the library on the first call; later calls do nothing.
void LoadThemeLibrary();
// IsAppThemed is there and answers true.
bool AreThemesActive();
// DrawThemeParentBackground, E_NOTIMPL when it is missing.
HRESULT DrawThemeParentBackgroundSafe(HWND window, HDC dc, const RECT* rect);

// One theme handle (none at first), closed when it goes.
class ThemeHandle {
public:
    ThemeHandle() = default;
    ThemeHandle(const ThemeHandle&) = delete;
    ThemeHandle& operator=(const ThemeHandle&) = delete;
    ~ThemeHandle() { Close(); }

    // Closes a held handle, then opens the class list's theme data (none when it is not available).
    bool Open(HWND window, LPCWSTR classList);
    void Close();
    HTHEME Get() const { return theme_; }

    HRESULT DrawBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) const;
    HRESULT GetPartSize(HDC dc, int part, int state, const RECT* rect, THEMESIZE kind, SIZE* size) const;
    HRESULT GetInt(int part, int state, int property, int* value) const;
    HRESULT GetMargins(HDC dc, int part, int state, int property, const RECT* rect, MARGINS* margins) const;
    HRESULT GetColor(int part, int state, int property, COLORREF* colour) const;

private:
    HTHEME theme_ = nullptr;
};

// Whether the window shows mnemonic underlines / focus rectangles: its keyboard-cue state on
// Windows 2000 and later, always before.
bool ShouldShowAccelerators(HWND window);
bool ShouldShowFocusRects(HWND window);
// Repaints a rectangle of the window (null: all of it), background included.
void InvalidateWindowRect(HWND window, const RECT* rect);

#include "host/win/syscolor.h"

#include "host/win/gdi.internal.h"

#include <iterator>

namespace {

constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// The default scheme, by element index (25 is not an element and stays 0).
constexpr COLORREF kDefaultColors[] = {
    Rgb(200, 200, 200),  // COLOR_SCROLLBAR
    Rgb(0, 0, 0),        // COLOR_BACKGROUND
    Rgb(153, 180, 209),  // COLOR_ACTIVECAPTION
    Rgb(191, 205, 219),  // COLOR_INACTIVECAPTION
    Rgb(240, 240, 240),  // COLOR_MENU
    Rgb(255, 255, 255),  // COLOR_WINDOW
    Rgb(100, 100, 100),  // COLOR_WINDOWFRAME
    Rgb(0, 0, 0),        // COLOR_MENUTEXT
    Rgb(0, 0, 0),        // COLOR_WINDOWTEXT
    Rgb(0, 0, 0),        // COLOR_CAPTIONTEXT
    Rgb(180, 180, 180),  // COLOR_ACTIVEBORDER
    Rgb(244, 247, 252),  // COLOR_INACTIVEBORDER
    Rgb(171, 171, 171),  // COLOR_APPWORKSPACE
    Rgb(51, 153, 255),   // COLOR_HIGHLIGHT
    Rgb(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    Rgb(240, 240, 240),  // COLOR_BTNFACE
    Rgb(160, 160, 160),  // COLOR_BTNSHADOW
    Rgb(109, 109, 109),  // COLOR_GRAYTEXT
    Rgb(0, 0, 0),        // COLOR_BTNTEXT
    Rgb(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
    Rgb(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    Rgb(105, 105, 105),  // COLOR_3DDKSHADOW
    Rgb(227, 227, 227),  // COLOR_3DLIGHT
    Rgb(0, 0, 0),        // COLOR_INFOTEXT
    Rgb(255, 255, 225),  // COLOR_INFOBK
    0,                   // (no element)
    Rgb(0, 102, 204),    // COLOR_HOTLIGHT
    Rgb(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    Rgb(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    Rgb(51, 153, 255),   // COLOR_MENUHILIGHT
    Rgb(240, 240, 240),  // COLOR_MENUBAR
};

}  // namespace

namespace hostwin {

COLORREF DefaultSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kDefaultColors))) return 0;
    return kDefaultColors[index];
}

}  // namespace hostwin

// The simulated display's colour settings win over the default scheme (host/win/gdi.internal.h).
DWORD GetSysColor(int index) { return hostwin::SystemColour(index); }

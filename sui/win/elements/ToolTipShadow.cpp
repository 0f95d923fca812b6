#include "sui/win/elements/ToolTipShadow.h"

#include <algorithm>
#include <cstring>

#include "host/win/library.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SystemHelpers.h"
#include "sui/win/elements/DibSection.h"

namespace {

constexpr int kShadowDepth = 5;

// Alpha from the tip's edge outwards, for the five rows at each end of the right shadow.
constexpr uint8_t kRightShadowEnds[kShadowDepth][kShadowDepth] = {
    {13, 9, 5, 2, 1}, {38, 28, 14, 5, 1}, {75, 56, 28, 9, 2}, {100, 75, 38, 13, 2}, {113, 84, 43, 14, 3}};
constexpr uint8_t kRightShadowMiddle[kShadowDepth] = {113, 84, 43, 14, 3};
// Alpha of the first five pixels of each row of the bottom shadow, from the tip's edge down, and
// of the rest of the row.
constexpr uint8_t kBottomShadowStart[kShadowDepth][kShadowDepth] = {
    {3, 14, 43, 84, 113}, {2, 13, 38, 75, 100}, {2, 9, 28, 56, 75}, {1, 5, 14, 28, 38}, {1, 2, 5, 9, 13}};
constexpr uint8_t kBottomShadowRest[kShadowDepth] = {113, 100, 75, 38, 13};

void SetShadowAlpha(uint8_t* pixels, int width, int height, int x, int y, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    p[0] = p[1] = p[2] = 0;  // black, premultiplied
    p[3] = alpha;
}

ATOM g_shadowClass = 0;

LRESULT CALLBACK ShadowWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // Its pixels come from UpdateLayeredWindow: the paint only marks the window as painted.
        PAINTSTRUCT paint{};
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return 0;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ACTIVATE:
        // A shadow never keeps the activation: it goes back to the window that lost it.
        if (LOWORD(wParam) != WA_INACTIVE && lParam) SetActiveWindow(reinterpret_cast<HWND>(lParam));
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

ATOM ShadowClass() {
    if (!g_shadowClass) {
        g_shadowClass = RegisterUiWindowClass(u"__Sui_WndClass_ToolTipWindowDropShadowWndClass", &ShadowWindowProc, 0);
        if (g_shadowClass) SuiAddShutdownCallback(&UnregisterClassAtShutdown, &g_shadowClass);
    }
    return g_shadowClass;
}

using UpdateLayeredFunction = BOOL(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// The function looked up once while the framework runs (the module stays loaded with it).
struct LayeredBinding {
    HMODULE user32 = nullptr;
    UpdateLayeredFunction* update = nullptr;
    LayeredBinding() {
        user32 = LoadLibraryW(u"user32.dll");
        if (user32) update = ProcAs<UpdateLayeredFunction>(GetProcAddress(user32, "UpdateLayeredWindow"));
    }
    ~LayeredBinding() {
        if (user32) FreeLibrary(user32);
    }
    LayeredBinding(const LayeredBinding&) = delete;
    LayeredBinding& operator=(const LayeredBinding&) = delete;
};
LayeredBinding* g_layeredBinding = nullptr;

}  // namespace

bool LayeredWindowFunctionPresent() {
    const LayeredBinding* binding = ObtainFrameworkSingleton(g_layeredBinding);
    return binding && binding->update;
}

bool UpdateLayeredWindowAtRunTime(HWND window, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                                  BLENDFUNCTION* blend, DWORD flags) {
    const LayeredBinding* binding = ObtainFrameworkSingleton(g_layeredBinding);
    return binding && binding->update &&
           binding->update(window, nullptr, position, size, source, sourcePosition, 0, blend, flags) != FALSE;
}

void FillToolTipShadowPixels(uint8_t* pixels, int width, int height, bool bottom) {
    if (!pixels || width <= 0 || height <= 0) return;
    std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int row = 0; row < kShadowDepth; ++row) {
        if (bottom) {
            for (int x = 0; x < width; ++x)
                SetShadowAlpha(pixels, width, height, x, row, x < kShadowDepth ? kBottomShadowStart[row][x] : kBottomShadowRest[row]);
            continue;
        }
        for (int y = 0; y < height; ++y) SetShadowAlpha(pixels, width, height, row, y, kRightShadowMiddle[row]);
    }
    if (bottom) return;
    // The rounded ends: the last five rows mirrored bottom up, then the first five top down, which
    // win where a short shadow has them overlap.
    for (int i = 0; i < kShadowDepth; ++i)
        for (int column = 0; column < kShadowDepth; ++column)
            SetShadowAlpha(pixels, width, height, column, height - 1 - i, kRightShadowEnds[i][column]);
    for (int i = 0; i < kShadowDepth; ++i)
        for (int column = 0; column < kShadowDepth; ++column)
            SetShadowAlpha(pixels, width, height, column, i, kRightShadowEnds[i][column]);
}

bool ToolTipShadow::Enabled() {
    BOOL on = FALSE;
    return IsXpOrLater() && LayeredWindowFunctionPresent() && SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &on, 0) && on;
}

bool ToolTipShadow::Ensure(HWND owner) {
    const ATOM atom = ShadowClass();
    if (!atom) return false;
    const DWORD style = WS_POPUP | WS_DISABLED;
    const DWORD exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    if (!right_.Get() && !right_.Create(atom, u"", owner, nullptr, style, exStyle, nullptr)) return false;
    if (!bottom_.Get() && !bottom_.Create(atom, u"", owner, nullptr, style, exStyle, nullptr)) {
        right_.Destroy();
        return false;
    }
    return true;
}

void ToolTipShadow::Destroy() {
    right_.Destroy();
    bottom_.Destroy();
    rightSize_ = bottomSize_ = Size{};
}

void ToolTipShadow::Update(HWND owner, const Rect& tip, uint8_t alpha, bool force) {
    if (alpha == 0 || !Enabled()) {
        Destroy();
        alpha_ = alpha;
        return;
    }
    if (!Ensure(owner)) return;
    const bool repaint = force || alpha != alpha_;
    alpha_ = alpha;
    // Even a tip of no size casts the right shadow's 5 x 5 end; the bottom one is then empty.
    const Rect right{tip.right, tip.top + kShadowDepth, tip.right + kShadowDepth, tip.bottom + kShadowDepth};
    const Rect bottom{tip.left + kShadowDepth, tip.bottom, tip.right, tip.bottom + kShadowDepth};
    Place(right_, rightSize_, right, false, repaint);
    Place(bottom_, bottomSize_, bottom, true, repaint);
}

void ToolTipShadow::Place(WindowHandle& window, Size& made, const Rect& rect, bool bottom, bool repaint) {
    HWND hwnd = window.Get();
    if (rect.IsEmpty()) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    const Size size{rect.Width(), rect.Height()};
    // Made top-most, they stay where the z-order has them: placing them never raises them.
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, size.width, size.height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    POINT position{rect.left, rect.top};
    SIZE extent{size.width, size.height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha_, AC_SRC_ALPHA};
    if (!(made == size) || repaint) {
        MemoryDC memory;
        DibSection pixels(32);
        if (!memory.Create() || !pixels.Create(memory.Get(), size.width, size.height)) return;
        FillToolTipShadowPixels(static_cast<uint8_t*>(pixels.GetBits()), size.width, size.height, bottom);
        SelectObjectScope selected(memory.Get(), pixels.Get());
        POINT origin{0, 0};
        if (UpdateLayeredWindowAtRunTime(hwnd, &position, &extent, memory.Get(), &origin, &blend, ULW_ALPHA)) made = size;
        return;
    }
    UpdateLayeredWindowAtRunTime(hwnd, &position, &extent, nullptr, nullptr, &blend, ULW_ALPHA);
}

// Default processing of mouse and keyboard messages: cursors, activation by click, the frame's
// buttons, moving and sizing a window with the mouse, Alt+F4.
#include <algorithm>

#include "host/win/cursors.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.internal.h"
#include "host/win/user.menus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Only child windows answer with a parent. An owned or top-level window gives null, so the
// messages below that bubble up stop at the top-level window.
HWND ParentOf(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    return record && record->Child() ? record->parent : nullptr;
}

HCURSOR ClassCursor(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    return record ? record->windowClass->info.hCursor : nullptr;
}

// GET_X_LPARAM and GET_Y_LPARAM sign-extend the words, so points left of or above the origin keep
// their negative values.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))};
}

// wParam is the window under the cursor and lParam holds the hit-test code in its low word. A TRUE
// answer from any handler stops the search.
LRESULT SetFrameCursor(HWND window, WPARAM over, LPARAM lParam) {
    // The parent decides first (a dialog may set the cursor for all its children).
    if (HWND parent = ParentOf(window))
        if (SendMessageW(parent, WM_SETCURSOR, over, lParam)) return TRUE;
    // The cursor is over a child. FALSE lets the child's own default processing choose the cursor.
    if (reinterpret_cast<HWND>(over) != window) return FALSE;
    // The low word is read as a signed SHORT so that HTERROR (-2) compares equal.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    LPCWSTR shape = IDC_ARROW;
    switch (hit) {
    case HTCLIENT: {
        HCURSOR own = ClassCursor(window);
        if (!own) return FALSE;  // the window sets its own
        SetCursor(own);
        return TRUE;
    }
    case HTERROR:
    case HTNOWHERE: return FALSE;
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    // The caption, the buttons and the other frame parts keep the arrow.
    default: break;
    }
    SetCursor(LoadCursorW(nullptr, shape));
    return TRUE;
}

// What a capture loop does with a message.
enum class Step { Dispatch, Swallow, Done };

// A message loop that runs while the mouse is captured for the frame. `handle` sees each message
// first: the mouse and keys it takes are not dispatched. WM_QUIT ends it and is posted again for
// the outer loop; losing the capture ends it too.
template <class Handle>
void CaptureLoop(HWND window, Handle handle) {
    SetCapture(window);
    MSG message{};
    while (GetCapture() == window) {
        // GetMessageW returns 0 for WM_QUIT. Reposting it with the same exit code lets the outer
        // loop end as it would have.
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // A return of -1 ends the loop, and so does the window being destroyed inside a dispatched
        // message.
        if (got < 0 || !IsWindow(window)) break;
        Step step = handle(message);
        if (step == Step::Done) break;
        if (step == Step::Swallow) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The capture is released only if it is still this window's, so a capture taken by other code
    // during the loop is not taken away.
    if (GetCapture() == window) ReleaseCapture();
}

// A press on a frame button counts when the button goes up over the same part of the frame.
void TrackFrameButton(HWND window, LRESULT hit) {
    bool released = false;
    POINT at{};
    CaptureLoop(window, [&](const MSG& message) {
        switch (message.message) {
        case WM_LBUTTONUP:
            released = true;
            at = message.pt;
            return Step::Done;
        // Escape cancels the press. Mouse moves and key releases are dropped. Everything else,
        // such as paint and timer messages, is still dispatched.
        case WM_KEYDOWN: return message.wParam == VK_ESCAPE ? Step::Done : Step::Swallow;
        case WM_MOUSEMOVE:
        case WM_KEYUP: return Step::Swallow;
        default: return Step::Dispatch;
        }
    });
    if (!released || !IsWindow(window)) return;
    // The release point goes through hit-testing again in screen coordinates. Letting go over a
    // different part, such as over the caption after pressing the close button, does nothing.
    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y))) != hit) return;
    const LPARAM where = MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    switch (hit) {
    case HTCLOSE:
        if (CloseAllowed(window)) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, where);
        break;
    case HTMINBUTTON: SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, where); break;
    // The maximise button toggles: SC_RESTORE for a maximised window, SC_MAXIMIZE otherwise.
    case HTMAXBUTTON: SendMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, where); break;
    default: break;
    }
}

// Moves (edge 0) or sizes (a WMSZ_ edge) a window with the mouse until the button goes up.
void MoveSizeLoop(HWND window, WPARAM edge) {
    // Only a top-level window in its normal state can be moved or sized this way.
    if (ParentOf(window) || IsZoomed(window) || IsIconic(window)) return;
    RECT start{};
    if (!GetWindowRect(window, &start)) return;
    POINT anchor{};
    GetCursorPos(&anchor);
    MINMAXINFO limits{};
    // These system-metric limits are the defaults. Only sizing asks the window to change them
    // through WM_GETMINMAXINFO.
    limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    limits.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (edge) SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const LONG minW = limits.ptMinTrackSize.x, minH = limits.ptMinTrackSize.y;
    // Raising the maximum to at least the minimum keeps each std::clamp range below valid, since
    // std::clamp needs its low bound not above its high bound.
    const LONG maxW = std::max(minW, limits.ptMaxTrackSize.x), maxH = std::max(minH, limits.ptMaxTrackSize.y);

    auto place = [&](POINT at) {
        // Every placement is measured from the rectangle and cursor at the start, not from the
        // last step, so rounding never builds up.
        const LONG dx = at.x - anchor.x, dy = at.y - anchor.y;
        RECT r = start;
        if (!edge) {
            OffsetRect(&r, dx, dy);
            // WM_MOVING lets the window change the rectangle before it is applied.
            SendMessageW(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        } else {
            const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
            const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
            const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
            const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
            // The moving edges follow the pointer within the tracking sizes.
            if (left) r.left = std::clamp(start.left + dx, start.right - maxW, start.right - minW);
            if (right) r.right = std::clamp(start.right + dx, start.left + minW, start.left + maxW);
            if (top) r.top = std::clamp(start.top + dy, start.bottom - maxH, start.bottom - minH);
            if (bottom) r.bottom = std::clamp(start.bottom + dy, start.top + minH, start.top + maxH);
            // WM_SIZING gets the WMSZ_ edge and may change the already clamped rectangle.
            SendMessageW(window, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
        }
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (edge ? 0 : SWP_NOSIZE));
    };

    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    bool cancelled = false;
    CaptureLoop(window, [&](const MSG& message) {
        switch (message.message) {
        case WM_MOUSEMOVE: place(message.pt); return Step::Swallow;
        // The button's release places the window a last time at that point and ends the loop.
        case WM_LBUTTONUP: place(message.pt); return Step::Done;
        case WM_KEYDOWN:
            if (message.wParam == VK_ESCAPE) cancelled = true;
            // Return keeps the last placement made by the mouse moves. Escape, like a right click,
            // restores the rectangle from the start.
            return message.wParam == VK_ESCAPE || message.wParam == VK_RETURN ? Step::Done : Step::Swallow;
        case WM_KEYUP: return Step::Swallow;
        case WM_RBUTTONDOWN: cancelled = true; return Step::Done;
        default: return Step::Dispatch;
        }
    });
    if (cancelled && IsWindow(window))
        SetWindowPos(window, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_EXITSIZEMOVE follows WM_ENTERSIZEMOVE even when the move or size was cancelled, provided
    // the window still exists.
    if (IsWindow(window)) SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

// Returns nullopt for messages this function leaves to the rest of default processing. Otherwise
// it returns the message's result.
std::optional<LRESULT> DefInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR: return SetFrameCursor(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // The parent's non-zero answer, such as MA_NOACTIVATE, decides. Zero falls back to
        // MA_ACTIVATE.
        if (HWND parent = ParentOf(window))
            if (LRESULT answer = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // The wheel and context-menu requests bubble up the chain of parents. A top-level window
        // answers 0.
        if (HWND parent = ParentOf(window)) return SendMessageW(parent, message, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT at = PointOf(lParam);
        // WM_RBUTTONUP carries client coordinates, but WM_CONTEXTMENU needs screen coordinates.
        ClientToScreen(window, &at);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                     MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is the context code, set while Alt is held. The close goes to the root
        // window even when a child has the focus.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND top = GetAncestor(window, GA_ROOT);
            if (top && CloseAllowed(top)) SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = static_cast<LRESULT>(wParam);
        if (hit == HTCAPTION) {
            // SC_MOVE carries HTCAPTION in its low four bits. The 0xFFF0 mask below strips them
            // again.
            SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            // The HTLEFT..HTBOTTOMRIGHT codes and the WMSZ_LEFT..WMSZ_BOTTOMRIGHT values run in
            // the same order. HTTOPLEFT (13) therefore becomes 13 - 10 + 1 = 4, which is
            // WMSZ_TOPLEFT, and the edge rides in the low four bits of SC_SIZE.
            SendMessageW(window, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), lParam);
        } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
            TrackFrameButton(window, hit);
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption toggles maximise only for windows that have a maximise
        // box.
        if (wParam == HTCAPTION && (GetWindowLongW(window, GWL_STYLE) & WS_MAXIMIZEBOX))
            SendMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MOVE: MoveSizeLoop(window, 0); return 0;
        // The low four bits carry the WMSZ_ edge put there at the press.
        case SC_SIZE: MoveSizeLoop(window, wParam & 0xF); return 0;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

}  // namespace hostwin

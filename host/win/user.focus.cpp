// Activation, focus, capture, enabling and keyboard cues of the Windows stand-in.
#include "host/win/user.focus.h"

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/user.internal.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Looks up the calling thread's entry in data.threads through operator[]. Callers already hold
// data->mutex, which the suffix marks.
ThreadInput& InputLocked(WindowData& data) { return data.threads[ThreadId()]; }

// Answers false for a null or unknown handle, so Activate can pass a null old or new window
// without checking first.
bool Minimised(WindowData& data, HWND window) {
    WindowRecord* record = data.Find(window);
    return record && (record->style & WS_MINIMIZE);
}

bool CuesShownByDefault() { return sim::Machine::Current().State<sim::Display>().Flag("keyboardCues"); }

// The state UIS_INITIALIZE gives.
WORD InitializedState(WindowData& data) {
    // Because || binds tighter than ?:, both cues are shown (0) when either the last input came
    // from the keyboard or the display flag is on. Otherwise both hide bits are set.
    return data.keyboardCues || CuesShownByDefault() ? 0 : (UISF_HIDEFOCUS | UISF_HIDEACCEL);
}

}  // namespace

// Same rule as InitializedState but without the last-input term, so it depends only on the
// display's flag.
WORD InitialUiState() { return CuesShownByDefault() ? 0 : (UISF_HIDEFOCUS | UISF_HIDEACCEL); }

void SetLastInputFromKeyboard(bool keyboard) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    // Read by InitializedState under the same mutex, so UIS_INITIALIZE reflects the most recent
    // routed input.
    data->keyboardCues = keyboard;
}

// Works in three locked phases and sends every message with the mutex released. Window procedures
// run by SendMessageW can then call back into functions that take data->mutex.
HWND Activate(HWND window, WORD how) {
    auto data = Data();
    HWND old = nullptr;
    bool oldMinimised = false, newMinimised = false;
    {
        std::lock_guard lock(data->mutex);
        // Activation always lands on a top-level window: a child handle is mapped up to it, and
        // null means deactivate.
        window = window ? data->TopLevelOf(window) : nullptr;
        WindowRecord* record = window ? data->Find(window) : nullptr;
        // Unknown, disabled and message-only windows refuse activation and get null back, with
        // nothing changed or sent.
        if (window && (!record || (record->style & WS_DISABLED) || record->messageOnly)) return nullptr;
        ThreadInput& input = InputLocked(*data);
        old = input.active;
        // Asking for the window that is already active sends nothing and answers it.
        if (old == window) return old;
        // The minimised states are taken now for the high word of WM_ACTIVATE, before any handler
        // can change them.
        oldMinimised = Minimised(*data, old);
        newMinimised = Minimised(*data, window);
    }
    // The old window is told first, while it is still active and still holds the focus. IsWindow
    // skips it if it is already gone.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, oldMinimised ? 1 : 0), reinterpret_cast<LPARAM>(window));
    }
    {
        std::lock_guard lock(data->mutex);
        // Find is asked again because the old window's handlers may have destroyed the new one;
        // the thread then has no active window.
        InputLocked(*data).active = window && data->Find(window) ? window : nullptr;
        if (window && data->Find(window)) {
            data->foreground = window;
            RaiseLocked(*data, window);
        } else if (data->foreground == old) {
            data->foreground = nullptr;
        }
    }
    if (window && IsWindow(window)) {
        SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
        // The default handling of this WM_ACTIVATE in DefFocusMessage is what focuses the window,
        // unless the high word says it is minimised.
        SendMessageW(window, WM_ACTIVATE, MAKELONG(how, newMinimised ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
    // The focus belongs to the active window or to nobody.
    HWND focus = nullptr;
    {
        std::lock_guard lock(data->mutex);
        focus = InputLocked(*data).focus;
        // A focus inside the active top-level window is kept. A focus elsewhere is cleared.
        // Example: Activate(nullptr) with the focus in the old window gives TopLevelOf(focus) =
        // old ≠ null, so SetFocus(nullptr) follows.
        if (focus && data->TopLevelOf(focus) == InputLocked(*data).active) focus = nullptr;
    }
    if (focus) SetFocus(nullptr);
    return old;
}

// Collects under the lock what the window and its descendants hold (focus, capture, activation),
// then releases each through the public calls so the usual messages go out.
void LoseActivationAndFocus(HWND window) {
    auto data = Data();
    HWND focus = nullptr, capture = nullptr, next = nullptr;
    bool wasActive = false;
    {
        std::lock_guard lock(data->mutex);
        ThreadInput& input = InputLocked(*data);
        auto inside = [&](HWND w) {
            // Walks from w up through parents only while the record is a child, so the walk stops
            // at the top-level window. It answers true when window is w itself or one of its
            // ancestors.
            for (WindowRecord* r = data->Find(w); r; r = r->Child() ? data->Find(r->parent) : nullptr)
                if (r->handle == window) return true;
            return false;
        };
        if (input.focus && inside(input.focus)) focus = input.focus;
        if (data->capture && inside(data->capture)) capture = data->capture;
        wasActive = input.active == window;
        if (wasActive) {
            // The next window to take the activation: the topmost visible, enabled top-level window
            // of the thread that is not minimised (the owner first).
            WindowRecord* record = data->Find(window);
            HWND owner = record ? record->owner : nullptr;
            auto usable = [&](HWND w) {
                WindowRecord* r = data->Find(w);
                // A candidate must belong to the calling thread, be visible, and be neither
                // disabled nor minimised. It can never be the window that is losing activation.
                return r && w != window && r->thread == ThreadId() && r->Visible() && !(r->style & (WS_DISABLED | WS_MINIMIZE));
            };
            if (owner && usable(owner)) next = owner;
            // The first usable window in zOrder is taken only when the owner was not usable.
            for (HWND w : data->zOrder)
                if (!next && usable(w)) next = w;
        }
    }
    if (capture) ReleaseCapture();
    // Called even when next is null, which deactivates the thread.
    if (wasActive) Activate(next);
    // GetFocus is asked again because Activate may already have moved or cleared the focus.
    if (focus && GetFocus() == focus) SetFocus(nullptr);
}

// Takes WindowData directly, so the caller holds the lock. It only clears references in every
// thread and the machine-wide fields, and sends no messages.
void ForgetWindowInput(WindowData& data, HWND window) {
    for (auto& [thread, input] : data.threads) {
        if (input.active == window) input.active = nullptr;
        if (input.focus == window) input.focus = nullptr;
    }
    if (data.capture == window) data.capture = nullptr;
    if (data.foreground == window) data.foreground = nullptr;
}

// Answers nullopt for messages it does not handle, so the caller can fall back to other default
// processing.
std::optional<LRESULT> DefFocusMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ACTIVATE:
        // A non-zero high word means minimised, so a minimised window is not focused.
        // WA_CLICKACTIVE focuses like WA_ACTIVE.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
        return 0;
    case WM_NCACTIVATE: {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        if (WindowRecord* record = data->Find(window)) {
            record->activeFrame = wParam != FALSE;
            record->frame = true;
        }
        return TRUE;
    }
    case WM_CHANGEUISTATE: {
        HWND parent = nullptr;
        WORD state = 0, updated = 0;
        {
            auto data = Data();
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            if (!record) return 0;
            // Child windows only forward the request to their parent. The recursion ends at the
            // top-level window, whose answer is passed back down.
            if (record->Child()) {
                parent = record->parent;
            } else {
                // Only the two hide flags can be changed here; UISF_ACTIVE is masked out, and an
                // unknown action leaves the state as it is.
                WORD action = LOWORD(wParam), flags = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
                state = record->uiState;
                // Example: state 3 (both hidden) with UIS_CLEAR and UISF_HIDEFOCUS gives updated
                // 2.
                updated = action == UIS_SET ? state | flags : action == UIS_CLEAR ? state & ~flags
                          : action == UIS_INITIALIZE ? InitializedState(*data) : state;
            }
        }
        if (parent) return SendMessageW(parent, WM_CHANGEUISTATE, wParam, 0);
        // The stored state is not written here. It changes only when the WM_UPDATEUISTATE sent
        // below reaches default handling, and nothing is sent when nothing changed.
        if (updated == state) return 0;
        // Tell the window and its descendants what to set and clear.
        WORD set = updated & ~state, cleared = state & ~updated;
        if (set) SendMessageW(window, WM_UPDATEUISTATE, MAKELONG(UIS_SET, set), 0);
        if (cleared) SendMessageW(window, WM_UPDATEUISTATE, MAKELONG(UIS_CLEAR, cleared), 0);
        return 0;
    }
    case WM_UPDATEUISTATE: {
        std::vector<HWND> children;
        {
            auto data = Data();
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            if (!record) return 0;
            // Unlike WM_CHANGEUISTATE, this handler also accepts UISF_ACTIVE.
            WORD action = LOWORD(wParam), flags = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
            if (action == UIS_SET) record->uiState |= flags;
            if (action == UIS_CLEAR) record->uiState &= ~flags;
            if (action == UIS_INITIALIZE) record->uiState = InitializedState(*data);
            // The children are copied under the lock and told after it is released. Each passes
            // the same wParam on from its own default handling, and for UIS_INITIALIZE each
            // computes InitializedState itself.
            children = record->children;
        }
        for (HWND child : children) SendMessageW(child, WM_UPDATEUISTATE, wParam, 0);
        return 0;
    }
    case WM_QUERYUISTATE: {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        return record ? record->uiState : 0;
    }
    // These messages are accepted with 0 and have no default effect here.
    case WM_ENABLE:
    case WM_CANCELMODE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
    case WM_ACTIVATEAPP:
        return 0;
    default:
        return std::nullopt;
    }
}

}  // namespace hostwin

using namespace hostwin;

HWND SetActiveWindow(HWND window) {
    // Null is allowed and deactivates the thread. The answer is the previously active window, or
    // null when Activate refused.
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return Activate(window);
}

HWND GetActiveWindow() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return InputLocked(*data).active;
}

BOOL SetForegroundWindow(HWND window) {
    // Answers TRUE for any existing window, even when Activate refuses it, for example because it
    // is disabled.
    if (!IsWindow(window)) return FALSE;
    Activate(window);
    return TRUE;
}

HWND GetForegroundWindow() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return data->foreground;
}

// Only windows of the calling thread can take the focus. Focusing a window inside an inactive
// top-level window activates that first.
HWND SetFocus(HWND window) {
    auto data = Data();
    HWND old = nullptr, top = nullptr, active = nullptr;
    {
        std::lock_guard lock(data->mutex);
        if (window) {
            WindowRecord* record = data->FindOrFail(window);
            if (!record) return nullptr;
            if (record->thread != ThreadId()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            top = data->TopLevelOf(window);
        }
        old = InputLocked(*data).focus;
        active = InputLocked(*data).active;
    }
    // The answer is the focus before the call, even when activating the window moved it.
    const HWND before = old;
    // Activation usually focuses the top-level window through WM_ACTIVATE's default handling, so
    // old is read again. Example: focus on A, then SetFocus(C) in inactive W2 sends WM_KILLFOCUS
    // to W2 and WM_SETFOCUS(C, W2), yet answers A.
    if (window && top != active) {
        Activate(top);
        std::lock_guard lock(data->mutex);
        old = InputLocked(*data).focus;
    }
    if (old == window) return before;
    // The focus field still names old while WM_KILLFOCUS runs, so GetFocus inside that handler
    // answers the old window.
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    {
        std::lock_guard lock(data->mutex);
        // Find is asked again because the WM_KILLFOCUS handler may have destroyed the target,
        // leaving nobody focused.
        InputLocked(*data).focus = window && data->Find(window) ? window : nullptr;
    }
    if (window && IsWindow(window)) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return before;
}

HWND GetFocus() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return InputLocked(*data).focus;
}

// No thread check is made; any existing window can take the single machine-wide capture. Null or
// unknown handles fail.
HWND SetCapture(HWND window) {
    auto data = Data();
    HWND old = nullptr;
    {
        std::lock_guard lock(data->mutex);
        if (!data->Find(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = std::exchange(data->capture, window);
    }
    // Setting the capture that is already held sends no WM_CAPTURECHANGED.
    if (old && old != window) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture() {
    auto data = Data();
    HWND old = nullptr;
    {
        std::lock_guard lock(data->mutex);
        old = std::exchange(data->capture, nullptr);
    }
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    // Always succeeds. WM_CAPTURECHANGED, with lParam 0, goes only to a window that actually held
    // the capture.
    return TRUE;
}

HWND GetCapture() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(data->capture);
    // The capture is machine-wide, but each thread only sees it when the capturing window is its
    // own.
    return record && record->thread == ThreadId() ? data->capture : nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    auto data = Data();
    bool wasDisabled = false;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        wasDisabled = record->style & WS_DISABLED;
        // No change means no WM_ENABLE. Example: enabling an enabled window has wasDisabled false
        // and !enable false, so FALSE is answered at once.
        if (wasDisabled == !enable) return wasDisabled;
        // Enabling clears the flag at once. Disabling sets it only after WM_CANCELMODE, so the
        // window still counts as enabled while it cancels its mode.
        if (enable) record->style &= ~WS_DISABLED;
    }
    if (!enable) {
        HWND capture = nullptr;
        {
            std::lock_guard lock(data->mutex);
            capture = data->capture;
        }
        if (capture == window) SendMessageW(window, WM_CANCELMODE, 0, 0);
        {
            std::lock_guard lock(data->mutex);
            if (WindowRecord* record = data->Find(window)) record->style |= WS_DISABLED;
        }
        HWND focus = GetFocus();
        // A focus on the window or any descendant is taken away once it is disabled.
        if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
        if (capture == window) ReleaseCapture();
    }
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    // Unknown handles answer FALSE.
    return record && !(record->style & WS_DISABLED);
}

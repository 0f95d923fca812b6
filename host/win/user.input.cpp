// Routing of the machine's input stream to windows, the pointer and the key state.
#include "host/win/user.input.h"

#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/recordlog.h"
#include "host/win/user.focus.h"
#include "host/win/user.internal.h"
#include "host/win/user.keys.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Keyboard and input-stream state are per simulated machine, fetched from the current machine on
// every call.
sim::Keyboard& Keys() { return sim::Machine::Current().State<sim::Keyboard>(); }
sim::InputStream& Stream() { return sim::Machine::Current().State<sim::InputStream>(); }

// What routing remembers between events, per machine.
struct PointerState {
    std::mutex mutex;
    bool routing = false;  // one event at a time, and no routing from inside routing
    // The last press, for double clicks.
    struct Press {
        // False when there is no press to pair with, including right after a double click.
        bool valid = false;
        int button = 0;
        uint64_t time = 0;
        POINT point{};
        HWND window = nullptr;
        // Whether the press was in the client area; a client press and a non-client press never
        // pair.
        bool client = false;
    } last;
    // TrackMouseEvent(TME_LEAVE).
    HWND tracked = nullptr;
    bool trackedNonClient = false;
};

PointerState& Pointer() { return sim::Machine::Current().State<PointerState>(); }

struct PresentHookState {
    std::mutex mutex;
    std::function<void()> hook;
};

// Returns a copy so the hook runs without this mutex held.
std::function<void()> PresentHook() {
    auto& state = sim::Machine::Current().State<PresentHookState>();
    std::lock_guard lock(state.mutex);
    return state.hook;
}

int ButtonKey(sim::MouseButton button) {
    switch (button) {
    case sim::MouseButton::Right: return VK_RBUTTON;
    case sim::MouseButton::Middle: return VK_MBUTTON;
    // Any button other than right and middle counts as the left one.
    default: return VK_LBUTTON;
    }
}

// WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN; up is +1, double click +2.
UINT ClientDown(sim::MouseButton button) {
    switch (button) {
    case sim::MouseButton::Right: return WM_RBUTTONDOWN;
    case sim::MouseButton::Middle: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
    }
}
UINT NonClientDown(sim::MouseButton button) {
    switch (button) {
    case sim::MouseButton::Right: return WM_NCRBUTTONDOWN;
    case sim::MouseButton::Middle: return WM_NCMBUTTONDOWN;
    default: return WM_NCLBUTTONDOWN;
    }
}

// Buttons come from the simulated key state, which RouteMouse updates before it builds any
// message.
WPARAM MouseKeyFlags() {
    sim::Keyboard& keys = Keys();
    WPARAM flags = 0;
    if (keys.IsDown(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (keys.IsDown(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (keys.IsDown(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (keys.IsDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (keys.IsDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

LPARAM PointParam(POINT point) {
    // Each coordinate is truncated to 16 bits. Example: (-1, 5) packs as low word 0xFFFF and high
    // word 5.
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

// The rectangle is the window's size placed at its screen origin. A shape, if present, is tested
// in window-relative coordinates: origin (100,50), point (150,60) asks the shape about (50,10).
bool ContainsLocked(WindowData& data, HWND window, const WindowRecord& record, POINT point) {
    POINT origin = data.WindowOrigin(window);
    RECT r{origin.x, origin.y, origin.x + (record.rect.right - record.rect.left),
           origin.y + (record.rect.bottom - record.rect.top)};
    if (!PtInRect(&r, point)) return false;
    return !record.shape || record.shape->Contains(point.x - origin.x, point.y - origin.y);
}

// The windows of a top-level window that may take the pointer at a point, in the order they are
// asked: visible, enabled children (in z-order, their own children first) before their parent.
void CandidatesLocked(WindowData& data, HWND window, POINT point, std::vector<HWND>& out) {
    WindowRecord* record = data.Find(window);
    if (!record) return;
    POINT client = data.ClientOrigin(window);
    RECT area = data.ClientRect(*record);
    // Children are searched only when the point is in the parent's client area.
    if (PtInRect(&area, POINT{point.x - client.x, point.y - client.y})) {
        for (HWND child : record->children) {
            WindowRecord* c = data.Find(child);
            if (c && c->Visible() && !(c->style & WS_DISABLED) && ContainsLocked(data, child, *c, point))
                CandidatesLocked(data, child, point, out);
        }
    }
    // The window itself always comes after its descendants. Example: top T, child A, grandchild B
    // all under the point give [B, A, T].
    out.push_back(window);
}

struct Candidate {
    HWND window;
    bool disabled;  // a disabled top-level window: it only hears of the pointer
};

// Follows zOrder, listing all candidates of one top-level window before the next. Layered
// transparent windows are skipped entirely, and a disabled top-level window appears once, flagged,
// without its descendants.
std::vector<Candidate> CandidatesAt(POINT point) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    std::vector<Candidate> result;
    for (HWND top : data->zOrder) {
        WindowRecord* record = data->Find(top);
        if (!record || !record->Visible() || record->destroying || !ContainsLocked(*data, top, *record, point)) continue;
        if ((record->exStyle & WS_EX_LAYERED) && (record->exStyle & WS_EX_TRANSPARENT)) continue;
        if (record->style & WS_DISABLED) {
            result.push_back({top, true});
            continue;
        }
        std::vector<HWND> windows;
        CandidatesLocked(*data, top, point, windows);
        for (HWND w : windows) result.push_back({w, false});
    }
    return result;
}

DWORD ThreadOf(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    // 0 for an unknown window, which OwnerOf treats as no particular thread.
    return record ? record->thread : 0;
}

HWND CaptureWindow() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    // A capture handle whose window is gone counts as no capture.
    return data->Find(data->capture) ? data->capture : nullptr;
}

// The focus window of the foreground window's thread, and that foreground window.
std::pair<HWND, HWND> KeyboardTarget() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* foreground = data->Find(data->foreground);
    // Both answers are null when there is no live foreground window. The focus alone is null when
    // that thread has no entry or its focus window is gone.
    if (!foreground) return {nullptr, nullptr};
    auto it = data->threads.find(foreground->thread);
    HWND focus = it != data->threads.end() && data->Find(it->second.focus) ? it->second.focus : nullptr;
    return {focus, data->foreground};
}

// Unlike CandidatesAt, it does not skip disabled or layered transparent windows.
HWND TopVisibleAt(POINT point) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    for (HWND top : data->zOrder) {
        WindowRecord* record = data->Find(top);
        if (record && record->Visible() && !record->destroying && ContainsLocked(*data, top, *record, point)) return top;
    }
    return nullptr;
}

POINT CursorPoint() {
    sim::CursorPoint at = Stream().Cursor();
    return POINT{at.x, at.y};
}

// The thread an event is for (0: none in particular), judged before it is routed.
DWORD OwnerOf(const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    switch (event.kind) {
    case Kind::Move:
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
        if (HWND capture = CaptureWindow()) return ThreadOf(capture);
        // A move is judged at its own point because the cursor has not moved yet; button events
        // use the current cursor.
        POINT at = event.kind == Kind::Move ? POINT{event.x, event.y} : CursorPoint();
        HWND top = TopVisibleAt(at);
        return top ? ThreadOf(top) : 0;
    }
    case Kind::Wheel: {
        auto [focus, foreground] = KeyboardTarget();
        if (focus) return ThreadOf(focus);
        HWND top = TopVisibleAt(CursorPoint());
        return top ? ThreadOf(top) : 0;
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Text: {
        auto [focus, foreground] = KeyboardTarget();
        return foreground ? ThreadOf(foreground) : 0;
    }
    case Kind::Wait: return 0;
    }
    return 0;
}

// Only a thread with a message queue can route its own events; others are routed by whichever
// thread calls RouteInput.
bool ThreadHasQueue(DWORD thread) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    return domain->queues.count(thread) != 0;
}

DWORD UserInputNow() { return static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs()); }

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point) {
    DWORD thread = ThreadOf(window);
    // Dropped silently when the window is unknown (thread 0). The message time comes from the
    // machine clock, truncated to a DWORD.
    if (thread) PostInputMessage(thread, MSG{window, message, wParam, lParam, UserInputNow(), point});
}

// The pointer left the tracked window (or its client area): WM_MOUSELEAVE, once.
void CheckLeave(HWND target, LRESULT hit) {
    PointerState& pointer = Pointer();
    HWND tracked = nullptr;
    bool nonClient = false;
    {
        std::lock_guard lock(pointer.mutex);
        if (!pointer.tracked) return;
        // Still inside means the same window with a hit of the tracked kind: client for plain
        // tracking, anything else for non-client.
        const bool inside = target == pointer.tracked && (pointer.trackedNonClient ? hit != HTCLIENT : hit == HTCLIENT);
        if (inside) return;
        // Tracking is cleared before the message is posted, so each request gives at most one
        // leave message.
        tracked = std::exchange(pointer.tracked, nullptr);
        nonClient = pointer.trackedNonClient;
    }
    Post(tracked, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, CursorPoint());
}

// Where the pointer is: the window that takes it and the hit code.
struct UserInputTarget {
    HWND window = nullptr;
    LRESULT hit = HTNOWHERE;
    bool captured = false;
};

UserInputTarget FindTarget(POINT point) {
    // The capture takes everything as client input, with no hit test.
    if (HWND capture = CaptureWindow()) return {capture, HTCLIENT, true};
    for (const Candidate& candidate : CandidatesAt(point)) {
        // A disabled top-level window takes the pointer with HTERROR and is not asked
        // WM_NCHITTEST.
        if (candidate.disabled) return {candidate.window, HTERROR, false};
        LRESULT hit = SendMessageW(candidate.window, WM_NCHITTEST, 0, PointParam(point));
        // HTTRANSPARENT passes the point on to the next candidate. No candidate leaves a null
        // window with HTNOWHERE.
        if (hit != HTTRANSPARENT) return {candidate.window, hit, false};
    }
    return {};
}

bool IsDoubleClick(PointerState::Press& last, int button, HWND window, bool client, POINT point, uint64_t now) {
    if (!last.valid || last.button != button || last.window != window || last.client != client) return false;
    // Presses more than GetDoubleClickTime (500 ms) apart never pair.
    if (now - last.time > GetDoubleClickTime()) return false;
    // The second press must fall within half the double-click box on each axis around the first.
    const int halfX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, halfY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return std::abs(point.x - last.point.x) <= halfX && std::abs(point.y - last.point.y) <= halfY;
}

bool ClassHasDoubleClicks(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    // Only client-area presses need CS_DBLCLKS; RouteMouse skips this check for non-client
    // presses.
    return record && (record->windowClass->info.style & CS_DBLCLKS);
}

// A press over an inactive top-level window activates it unless the window declines; true when
// the press itself is swallowed.
bool ActivateOnPress(const UserInputTarget& target, UINT message) {
    HWND top = nullptr;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        top = data->TopLevelOf(target.window);
        WindowRecord* record = data->Find(top);
        // No WM_MOUSEACTIVATE is sent for a disabled or WS_EX_NOACTIVATE top-level window, or for
        // one already both active on its thread and foreground.
        if (!record || (record->style & WS_DISABLED) || (record->exStyle & WS_EX_NOACTIVATE)) return false;
        auto input = data->threads.find(record->thread);
        if (input != data->threads.end() && input->second.active == top && data->foreground == top) return false;
    }
    LRESULT answer = SendMessageW(target.window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(target.hit), static_cast<WORD>(message))));
    // An answer of 0 counts as MA_ACTIVATE.
    if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0) {
        if (IsWindow(top)) Activate(top, WA_CLICKACTIVE);
    }
    // Either eat answer swallows the press, including MA_NOACTIVATEANDEAT, which does not
    // activate.
    return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

void RouteMouse(const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    // The cursor and button state change before the target is found, so hit tests and
    // MouseKeyFlags already see this event.
    SetLastInputFromKeyboard(false);
    if (event.kind == Kind::Move) Stream().SetCursor({event.x, event.y});
    const int button = ButtonKey(event.button);
    if (event.kind == Kind::ButtonDown) Keys().SetDown(button, true);
    if (event.kind == Kind::ButtonUp) Keys().SetDown(button, false);
    const POINT point = CursorPoint();

    UserInputTarget target = FindTarget(point);
    // Checked before the null-target return, so moving over empty space still ends tracking.
    CheckLeave(target.window, target.hit);
    if (!target.window) return;
    // A captured window always gets client messages.
    const bool client = target.captured || target.hit == HTCLIENT;
    UINT message = 0;
    switch (event.kind) {
    case Kind::Move: message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE; break;
    case Kind::ButtonDown: message = client ? ClientDown(event.button) : NonClientDown(event.button); break;
    // Any other kind reaching here is ButtonUp: the down message plus 1.
    default: message = (client ? ClientDown(event.button) : NonClientDown(event.button)) + 1; break;
    }
    if (!target.captured)
        SendMessageW(target.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(target.window),
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(target.hit), static_cast<WORD>(message))));
    // A disabled window hears only WM_SETCURSOR.
    if (target.hit == HTERROR || !IsWindow(target.window)) return;
    if (event.kind == Kind::ButtonDown) {
        // Handlers run during activation may have destroyed the target.
        if (ActivateOnPress(target, message) || !IsWindow(target.window)) return;
        // Activation may have moved things: the press goes where the capture now is, if anywhere.
        if (HWND capture = CaptureWindow(); capture && capture != target.window) {
            target = UserInputTarget{capture, HTCLIENT, true};
            message = ClientDown(event.button);
        }
        PointerState& pointer = Pointer();
        const uint64_t now = sim::Machine::Current().clock().TickCountMs();
        const bool clientPress = target.captured || target.hit == HTCLIENT;
        std::lock_guard lock(pointer.mutex);
        if (IsDoubleClick(pointer.last, button, target.window, clientPress, point, now) &&
            (!clientPress || ClassHasDoubleClicks(target.window))) {
            // Adding 2 turns a down message into its double-click message, client or non-client
            // alike.
            message += 2;
            pointer.last.valid = false;  // a third press starts over
        } else {
            // The new press remembers window and area, so a press anywhere else starts afresh.
            pointer.last = PointerState::Press{true, button, now, point, target.window, clientPress};
        }
    }
    // Client messages carry client coordinates and the key flags. Non-client ones carry the hit
    // code and screen coordinates.
    if (client) {
        POINT inClient = point;
        ScreenToClient(target.window, &inClient);
        Post(target.window, message, MouseKeyFlags(), PointParam(inClient), point);
    } else {
        Post(target.window, message, static_cast<WPARAM>(target.hit), PointParam(point), point);
    }
}

void RouteWheel(const sim::InputEvent& event) {
    SetLastInputFromKeyboard(false);
    const POINT point = CursorPoint();
    // The wheel goes to the focus window first, otherwise to the window under the pointer or the
    // capture.
    HWND window = KeyboardTarget().first;
    if (!window) window = FindTarget(point).window;
    if (!window) return;
    // The high word holds the delta truncated to 16 bits. Example: -120 becomes 0xFF88.
    WPARAM wParam = MAKELONG(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(event.wheelDelta)));
    Post(window, WM_MOUSEWHEEL, wParam, PointParam(point), point);
}

void RouteKey(const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    SetLastInputFromKeyboard(true);
    sim::Keyboard& keys = Keys();
    // A text event goes out as VK_PACKET with its code unit in wParam's high word, posted as down
    // then up, and leaves the key state unchanged.
    const bool text = event.kind == Kind::Text;
    // The keypad's twin of a key (kKeypadEnterKey) is the same virtual key with the extended bit.
    const int scanKey = text ? VK_PACKET : event.key;
    // The low byte is the virtual key. scanKey, including any higher bits, is passed whole to
    // KeyParam.
    const int key = scanKey & 0xFF;
    const std::pair<HWND, HWND> target = KeyboardTarget();
    const HWND focus = target.first;
    const HWND window = focus ? focus : target.second;
    const POINT point = CursorPoint();
    auto post = [&](bool down) {
        // The state before this event, passed to KeyParam.
        const bool wasDown = keys.IsDown(key);
        if (!text) {
            keys.SetDown(key, down);
            // The left and right keys are also the generic one.
            if (key == VK_LSHIFT || key == VK_RSHIFT) keys.SetDown(VK_SHIFT, down);
            if (key == VK_LCONTROL || key == VK_RCONTROL) keys.SetDown(VK_CONTROL, down);
            if (key == VK_LMENU || key == VK_RMENU) keys.SetDown(VK_MENU, down);
        }
        // The key state is updated even when there is no window to tell.
        if (!window) return;
        const bool alt = keys.IsDown(VK_MENU) || key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
        // Example: Alt+F4 with a focus gives WM_SYSKEYDOWN; Ctrl+Alt+X gives WM_KEYDOWN. Without
        // any focus the foreground window gets only system messages.
        const bool system = (alt && !keys.IsDown(VK_CONTROL)) || key == VK_F10 || !focus;
        UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        WPARAM wParam = text ? (static_cast<WPARAM>(VK_PACKET) | (static_cast<WPARAM>(event.unit) << 16))
                             : static_cast<WPARAM>(key);
        Post(window, message, wParam, KeyParam(scanKey, down, wasDown, alt), point);
    };
    if (text) {
        post(true);
        post(false);
    } else {
        post(event.kind == Kind::KeyDown);
    }
}

// Routes one event; the caller has taken it from the stream.
void RouteEvent(const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    switch (event.kind) {
    case Kind::Move:
    case Kind::ButtonDown:
    case Kind::ButtonUp: RouteMouse(event); break;
    case Kind::Wheel: RouteWheel(event); break;
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Text: RouteKey(event); break;
    // A wait event makes no message.
    case Kind::Wait: break;
    }
}

}  // namespace

void SetPresentHook(std::function<void()> hook) {
    auto& state = sim::Machine::Current().State<PresentHookState>();
    std::lock_guard lock(state.mutex);
    // An empty function disables the hook, because RouteInput tests it before calling.
    state.hook = std::move(hook);
}

// Runs the present hook on every call, then routes at most 64 events. It answers true when an
// event was routed or time advanced.
bool RouteInput() {
    if (auto present = PresentHook()) present();
    sim::InputStream& stream = Stream();
    if (!stream.Front()) return false;
    PointerState& pointer = Pointer();
    {
        std::lock_guard lock(pointer.mutex);
        // Nested or concurrent routing gives up at once with false.
        if (pointer.routing) return false;
        pointer.routing = true;
    }
    struct Done {
        PointerState& pointer;
        // Clears the flag on every way out of the block, including the return after a pause.
        ~Done() {
            std::lock_guard lock(pointer.mutex);
            pointer.routing = false;
        }
    };
    bool progressed = false;
    DWORD handOver = 0;  // the thread whose window the next event is for
    {
        Done done{pointer};
        // Events that make no message are routed one after another; one that does waits for its
        // messages to be taken before the next.
        for (int step = 0; step < 64; ++step) {
            if (InputOutstanding()) break;
            std::optional<sim::InputEvent> front = stream.Front();
            if (!front) break;
            // The pause is spent and the clock advanced without routing. The event itself is
            // routed on a later call.
            if (front->pauseMs > 0) {
                // Time passes first; the event comes at the next look, after what fell due meanwhile.
                stream.SpendFrontPause();
                sim::Machine::Current().clock().Advance(front->pauseMs);
                return true;
            }
            DWORD owner = OwnerOf(*front);
            // An event for another thread with a queue stays at the front. Events for thread 0 or
            // a queueless thread are routed here.
            if (owner && owner != ThreadId() && ThreadHasQueue(owner)) {
                handOver = owner;  // its own thread routes it
                break;
            }
            if (!stream.TakeFront()) break;
            RouteEvent(*front);
            progressed = true;
        }
    }
    // Told only once routing is free again: told while this thread still routed, it could find
    // routing taken, give up and sleep, with nobody left to tell it again.
    if (handOver) WakeThreadForInput(handOver);
    return progressed;
}

}  // namespace hostwin

using namespace hostwin;

SHORT GetKeyState(int key) {
    sim::Keyboard& keys = Keys();
    // Example: a key both down and toggled gives 0x8001, a negative SHORT.
    int state = (keys.IsDown(key) ? 0x8000 : 0) | (keys.IsToggled(key) ? 1 : 0);
    return static_cast<SHORT>(static_cast<uint16_t>(state));
}

SHORT GetAsyncKeyState(int key) { return static_cast<SHORT>(static_cast<uint16_t>(Keys().IsDown(key) ? 0x8000 : 0)); }

BOOL GetCursorPos(LPPOINT point) {
    // A null pointer fails with ERROR_INVALID_PARAMETER.
    if (!point) return FailUser(ERROR_INVALID_PARAMETER);
    *point = CursorPoint();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Only the stream's cursor moves; no mouse message is posted from here.
    Stream().SetCursor({x, y});
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FailUser(ERROR_INVALID_PARAMETER);
    PointerState& pointer = Pointer();
    // A query fills in the single machine-wide tracking request, or zero flags and a null window
    // when none is pending.
    if (track->dwFlags & TME_QUERY) {
        std::lock_guard lock(pointer.mutex);
        track->dwFlags = pointer.tracked ? (TME_LEAVE | (pointer.trackedNonClient ? TME_NONCLIENT : 0)) : 0;
        track->hwndTrack = pointer.tracked;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    // Without TME_LEAVE the request succeeds and changes nothing.
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    if (track->dwFlags & TME_CANCEL) {
        std::lock_guard lock(pointer.mutex);
        // A cancel clears tracking only when both the window and the area kind match.
        if (pointer.tracked == track->hwndTrack && pointer.trackedNonClient == nonClient) pointer.tracked = nullptr;
        return TRUE;
    }
    // Asked while the pointer is already elsewhere: the leave comes at once.
    const POINT point = CursorPoint();
    HWND under = WindowFromPoint(point);
    bool inside = under == track->hwndTrack;
    if (inside) {
        LRESULT hit = SendMessageW(track->hwndTrack, WM_NCHITTEST, 0, PointParam(point));
        inside = nonClient ? hit != HTCLIENT : hit == HTCLIENT;
    }
    // The window holding the capture always counts as inside.
    if (HWND capture = CaptureWindow(); capture == track->hwndTrack) inside = true;
    if (!inside) {
        Post(track->hwndTrack, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, point);
        return TRUE;
    }
    std::lock_guard lock(pointer.mutex);
    // A new request replaces any earlier one, for whatever window.
    pointer.tracked = track->hwndTrack;
    pointer.trackedNonClient = nonClient;
    return TRUE;
}

bool hostwin::PumpInput() { return PumpInputFiltered(nullptr, nullptr); }

bool hostwin::PumpInputFiltered(bool (*filter)(MSG& message, void* context), void* context) {
    MSG message{};
    while (true) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted again so an outer loop still sees it, and the pump answers false.
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            // A filter answering true swallows the message, which is then neither translated nor
            // dispatched.
            if (filter && filter(message, context)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        // Nothing in the queue: done unless the stream still has something this thread can route.
        if (!RouteInput()) return true;
    }
}

void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId) {
    // Only appends to the current record log; WinEvents reads it back.
    hostwin::RecordLog<hostwin::WinEventRecord>::Current().Add({event, window, objectId, childId});
}

std::vector<hostwin::WinEventRecord> hostwin::WinEvents() {
    return RecordLog<WinEventRecord>::Current().All();
}

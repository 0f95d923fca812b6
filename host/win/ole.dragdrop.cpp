// Drop-target registration and the modal loop of OLE drag and drop.
#include "host/win/ole.dragdrop.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/messages.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

namespace {

// Codes with the top bit set are already HRESULTs and pass through unchanged. Other codes are
// Win32 errors and get wrapped, so 5 becomes 0x80070005.
HRESULT OleDragdropAsHresult(uint32_t code) {
    return static_cast<int32_t>(code) < 0 ? static_cast<HRESULT>(code) : HRESULT_FROM_WIN32(code);
}

struct Registration {
    // Holds one reference from RegisterDragDrop, which RevokeDragDrop or the state's destructor
    // gives back.
    IDropTarget* target = nullptr;  // counted
    DWORD thread = 0;               // the thread that registered it, which runs its calls
};

// The machine's drop targets and its running drag.
struct DragDropState {
    // Guards the three members below. The code drops the lock before it runs DragEnter, DragOver,
    // Drop or DragLeave.
    std::mutex mutex;
    std::map<HWND, Registration> targets;
    // Each entry is a message-only window owned by the registering thread. A posted call reaches
    // that thread through its queue.
    std::map<DWORD, HWND> callWindows;  // per registering thread: where calls from other threads go
    // Allows only one DoDragDrop per machine at a time; a second call while it is set gets
    // E_UNEXPECTED.
    bool dragging = false;

    // Registrations that were never revoked give back their references when the machine state goes
    // away.
    ~DragDropState() {
        for (auto& [window, registration] : targets) registration.target->Release();
    }
};

// Each simulated machine has its own registrations, call windows and drag flag.
DragDropState& OleDragdropState() { return sim::Machine::Current().State<DragDropState>(); }

// ---- Calls on another thread ------------------------------------------------------------------

constexpr UINT kRunCallMessage = WM_USER + 0x1D0;
const WCHAR kCallWindowClass[] = u"HostOleCallWindow";
const WCHAR kTrackerClass[] = u"HostOleDragTracker";

// Lives on the poster's stack. The poster waits until finished is set, so the pointer passed in
// lParam stays valid while the call window uses it.
struct PendingCall {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// Runs the work on the thread whose queue dispatched the message. It sets finished under the
// call's mutex and then notifies, so the waiter cannot miss the wakeup.
LRESULT CallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunCallMessage) {
        auto* call = reinterpret_cast<PendingCall*>(lParam);
        call->work();
        std::lock_guard lock(call->mutex);
        call->finished = true;
        call->done.notify_all();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returns at once if the class exists. A registration that loses a race with another thread still
// counts as success when the class turns out to exist already.
bool EnsureClass(const WCHAR* name, WNDPROC procedure) {
    WNDCLASSEXW info{};
    if (GetClassInfoExW(nullptr, name, &info)) return true;
    info.cbSize = sizeof info;
    info.lpfnWndProc = procedure;
    info.lpszClassName = name;
    return RegisterClassExW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The calling thread's window for calls handed over from other threads (made once per thread).
void EnsureCallWindow(DragDropState& state) {
    // Reuses the thread's window while it still exists and replaces a destroyed one. The lock is
    // not held while the window is created.
    const DWORD thread = hostwin::ThreadId();
    {
        std::lock_guard lock(state.mutex);
        auto it = state.callWindows.find(thread);
        if (it != state.callWindows.end() && IsWindow(it->second)) return;
    }
    if (!EnsureClass(kCallWindowClass, CallWindowProc)) return;
    HWND window = CreateWindowExW(0, kCallWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return;
    std::lock_guard lock(state.mutex);
    state.callWindows[thread] = window;
}

// Runs `work` on `thread`: at once when that is the calling thread, otherwise through the thread's
// call window and its queue, waiting until it ran (nothing runs when the thread has no such window).
void RunOnThread(DWORD thread, const std::function<void()>& work) {
    // Runs directly on the calling thread, because a posted message would wait for the very queue
    // this thread is blocked in.
    if (thread == hostwin::ThreadId()) {
        work();
        return;
    }
    HWND window = nullptr;
    {
        DragDropState& state = OleDragdropState();
        std::lock_guard lock(state.mutex);
        auto it = state.callWindows.find(thread);
        if (it != state.callWindows.end()) window = it->second;
    }
    PendingCall call;
    call.work = work;
    // With no call window, or a failed post, the work never runs and callers keep their defaults.
    // Otherwise the caller blocks until the target thread's queue dispatches the message.
    if (!window || !PostMessageW(window, kRunCallMessage, 0, reinterpret_cast<LPARAM>(&call))) return;
    std::unique_lock lock(call.mutex);
    call.done.wait(lock, [&] { return call.finished; });
}

// ---- The loop ---------------------------------------------------------------------------------

// The loop's hidden window: it holds the capture and is never activated by a press.
LRESULT TrackerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Keeps a press from activating the hidden window while it holds the capture.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The keys a drag watches: the MK_ state and, above it, Escape.
DWORD WatchedKeys();

DWORD KeyStateNow() {
    // A negative GetKeyState means the key is down. The MK_ flags built here go to
    // QueryContinueDrag and to every target call.
    auto down = [](int key) { return GetKeyState(key) < 0; };
    DWORD state = 0;
    if (down(VK_LBUTTON)) state |= MK_LBUTTON;
    if (down(VK_RBUTTON)) state |= MK_RBUTTON;
    if (down(VK_MBUTTON)) state |= MK_MBUTTON;
    if (down(VK_SHIFT)) state |= MK_SHIFT;
    if (down(VK_CONTROL)) state |= MK_CONTROL;
    if (down(VK_MENU)) state |= MK_ALT;
    return state;
}

// Escape uses bit 0x10000, above every MK_ flag, so pressing or releasing Escape alone counts as a
// change of the watched keys.
DWORD WatchedKeys() { return KeyStateNow() | (GetKeyState(VK_ESCAPE) < 0 ? 0x10000u : 0u); }

// The registered target at a screen point: the window there or its nearest registered ancestor.
HWND TargetWindowAt(POINT point) {
    // Walks up from the window under the point and stops at the desktop. The lock is taken for
    // each window and released before GetAncestor.
    DragDropState& state = OleDragdropState();
    for (HWND window = WindowFromPoint(point); window; window = GetAncestor(window, GA_PARENT)) {
        if (window == GetDesktopWindow()) break;
        std::lock_guard lock(state.mutex);
        if (state.targets.count(window)) return window;
    }
    return nullptr;
}

class DragLoop {
public:
    // Keeps raw pointers; DoDragDrop holds references to the data and the source for the whole
    // loop.
    DragLoop(IDataObject* data, IDropSource* source, DWORD allowed) : data_(data), source_(source), allowed_(allowed) {}

    // DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, with the effect.
    HRESULT Run(HWND tracker, DWORD* effect);

private:
    // One change of the mouse or the keys; true while the drag goes on.
    bool Step(bool escape);
    void Leave();
    void Enter(HWND window, DWORD keyState, POINTL point);
    // The current target's thread runs a call to it (the target stays held meanwhile).
    void CallTarget(const std::function<void(IDropTarget*)>& call);

    IDataObject* data_;
    IDropSource* source_;
    DWORD allowed_;
    HWND tracker_ = nullptr;
    HWND targetWindow_ = nullptr;
    // Taken in Enter and released in Leave or after Drop. targetWindow_ and targetThread_ describe
    // the same registration.
    IDropTarget* target_ = nullptr;  // counted while current
    DWORD targetThread_ = 0;
    // The target's latest answer, masked by the allowed effects. A drop happens only when this is
    // not DROPEFFECT_NONE.
    DWORD lastEffect_ = DROPEFFECT_NONE;
    // Starts as a cancel, so every end other than an accepted drop reports DRAGDROP_S_CANCEL with
    // no effect.
    HRESULT result_ = DRAGDROP_S_CANCEL;
    DWORD resultEffect_ = DROPEFFECT_NONE;
};

void DragLoop::CallTarget(const std::function<void(IDropTarget*)>& call) {
    // Copies the pointer so the work sees the target as it was. The call runs synchronously, so
    // the by-reference captures stay alive.
    IDropTarget* target = target_;
    RunOnThread(targetThread_, [&] { call(target); });
}

void DragLoop::Leave() {
    if (!target_) return;
    // The target hears DragLeave before the loop drops its reference and forgets the window.
    CallTarget([](IDropTarget* target) { target->DragLeave(); });
    target_->Release();
    target_ = nullptr;
    targetWindow_ = nullptr;
    lastEffect_ = DROPEFFECT_NONE;
}

void DragLoop::Enter(HWND window, DWORD keyState, POINTL point) {
    DragDropState& state = OleDragdropState();
    {
        std::lock_guard lock(state.mutex);
        auto it = state.targets.find(window);
        // A window that is no longer registered leaves the loop with no target.
        if (it == state.targets.end()) return;
        target_ = it->second.target;
        targetThread_ = it->second.thread;
        // Added under the lock, so a RevokeDragDrop that runs at the same time cannot free the
        // target before the loop holds its own reference.
        target_->AddRef();
    }
    targetWindow_ = window;
    DWORD effect = DROPEFFECT_NONE;  // stays none when the target's thread cannot take the call
    CallTarget([&](IDropTarget* target) {
        // The target starts from the allowed effects, and its answer is masked again afterwards.
        effect = allowed_;
        target->DragEnter(data_, keyState, point, &effect);
    });
    lastEffect_ = effect & allowed_;
}

bool DragLoop::Step(bool escape) {
    const DWORD keyState = KeyStateNow();
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINTL point{cursor.x, cursor.y};
    // S_OK continues the drag and DRAGDROP_S_DROP ends it with a drop. Any other answer cancels.
    const HRESULT answer = source_->QueryContinueDrag(escape ? TRUE : FALSE, keyState);
    // The drag ends: the mouse is free again before the target hears of the drop or the leave.
    if (answer != S_OK && GetCapture() == tracker_) ReleaseCapture();
    if (answer == DRAGDROP_S_DROP) {
        // A drop is delivered only if the last DragEnter or DragOver accepted some effect.
        // Otherwise the target gets DragLeave and the result stays a cancel.
        if (target_ && lastEffect_ != DROPEFFECT_NONE) {
            DWORD effect = DROPEFFECT_NONE;
            CallTarget([&](IDropTarget* target) {
                effect = allowed_;
                target->Drop(data_, keyState, point, &effect);
            });
            // After Drop the reference is released without DragLeave, because the drop ends the
            // target's part.
            target_->Release();
            target_ = nullptr;
            resultEffect_ = effect & allowed_;
            result_ = DRAGDROP_S_DROP;
        } else {
            Leave();
        }
        return false;
    }
    if (answer != S_OK) {
        Leave();
        return false;
    }
    HWND window = TargetWindowAt(cursor);
    // Switches target when the registered window under the cursor changes or the current window
    // was destroyed. The old target hears DragLeave before the new one hears DragEnter.
    if (window != targetWindow_ || (target_ && !IsWindow(targetWindow_))) {
        Leave();
        if (window) Enter(window, keyState, point);
    } else if (target_) {
        DWORD effect = DROPEFFECT_NONE;
        CallTarget([&](IDropTarget* target) {
            effect = allowed_;
            target->DragOver(keyState, point, &effect);
        });
        lastEffect_ = effect & allowed_;
    }
    // Feedback goes to the source after every step that continues, and its answer is not used.
    source_->GiveFeedback(lastEffect_);
    return true;
}

HRESULT DragLoop::Run(HWND tracker, DWORD* effect) {
    tracker_ = tracker;
    SetCapture(tracker);
    // The first step runs before any message arrives, so the target under the cursor gets
    // DragEnter at once.
    bool going = Step(false);
    DWORD keysSeen = WatchedKeys();
    bool quit = false;
    int exitCode = 0;
    while (going) {
        MSG message{};
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Keys routed without a message (no window of ours had the keyboard) still count.
            if (DWORD keys = WatchedKeys(); keys != keysSeen) {
                keysSeen = keys;
                going = Step(GetKeyState(VK_ESCAPE) < 0);
                continue;
            }
            WaitMessage();
            continue;
        }
        // On WM_QUIT the target hears DragLeave and the loop ends. The quit is posted again after
        // the capture is released, so an outer loop still sees it.
        if (message.message == WM_QUIT) {
            quit = true;
            exitCode = static_cast<int>(message.wParam);
            Leave();
            break;
        }
        const UINT m = message.message;
        // Mouse and key messages drive the drag and are never dispatched. Only other messages
        // reach their windows.
        const bool mouse = (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
        const bool key = m >= WM_KEYFIRST && m <= WM_KEYLAST;
        if (mouse || key) {
            keysSeen = WatchedKeys();
            const bool escape = (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && message.wParam == VK_ESCAPE;
            going = Step(escape);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // If a dispatched message left the capture elsewhere, the drag ends as a cancel.
        if (GetCapture() != tracker) {  // someone took the capture away: the drag is over
            Leave();
            break;
        }
    }
    if (GetCapture() == tracker) ReleaseCapture();
    if (quit) PostQuitMessage(exitCode);
    *effect = resultEffect_;
    return result_;
}

}  // namespace

IDropTarget* hostwin::RegisteredDropTarget(HWND window) {
    DragDropState& state = OleDragdropState();
    std::lock_guard lock(state.mutex);
    auto it = state.targets.find(window);
    // Returns the stored pointer without adding a reference.
    return it == state.targets.end() ? nullptr : it->second.target;
}

bool hostwin::DragLoopRunning() {
    DragDropState& state = OleDragdropState();
    std::lock_guard lock(state.mutex);
    return state.dragging;
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
    // Checks run in this order: OLE initialized, target present, window valid, then an injected
    // failure.
    if (hostwin::OleInitCount() == 0) return E_OUTOFMEMORY;
    if (!target) return E_INVALIDARG;
    if (!window || !IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
    if (auto code = hostwin::InjectedCode("RegisterDragDrop")) return OleDragdropAsHresult(*code);
    DragDropState& state = OleDragdropState();
    {
        std::lock_guard lock(state.mutex);
        if (state.targets.count(window)) return DRAGDROP_E_ALREADYREGISTERED;
    }
    // Called outside the lock because it takes the lock itself. The second check covers another
    // thread registering the same window in the meantime.
    EnsureCallWindow(state);
    std::lock_guard lock(state.mutex);
    if (state.targets.count(window)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    // Calls to this target will run on the registering thread.
    state.targets[window] = Registration{target, hostwin::ThreadId()};
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
    if (!window) return DRAGDROP_E_INVALIDHWND;
    DragDropState& state = OleDragdropState();
    IDropTarget* target = nullptr;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.targets.find(window);
        // A window that is not registered is told apart by IsWindow: a live window gives
        // DRAGDROP_E_NOTREGISTERED, a dead one DRAGDROP_E_INVALIDHWND.
        if (it == state.targets.end()) return IsWindow(window) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
        target = it->second.target;
        state.targets.erase(it);
    }
    // Released outside the lock, so the target's own code runs without the mutex held.
    target->Release();
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect) {
    if (!data || !source || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    // The effect is already zeroed for every failure after the argument check.
    if (hostwin::OleInitCount() == 0) return E_OUTOFMEMORY;
    if (auto code = hostwin::InjectedCode("DoDragDrop")) return OleDragdropAsHresult(*code);
    DragDropState& state = OleDragdropState();
    {
        std::lock_guard lock(state.mutex);
        if (state.dragging) return E_UNEXPECTED;
        state.dragging = true;
    }
    // Stays E_OUTOFMEMORY when the tracker window cannot be made.
    HRESULT result = E_OUTOFMEMORY;
    HWND tracker = nullptr;
    if (EnsureClass(kTrackerClass, TrackerProc))
        tracker = CreateWindowExW(0, kTrackerClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (tracker) {
        // References held for the whole loop back the raw pointers in DragLoop.
        data->AddRef();
        source->AddRef();
        result = DragLoop(data, source, allowedEffects).Run(tracker, effect);
        source->Release();
        data->Release();
        DestroyWindow(tracker);
    }
    // The drag flag is cleared on every path once it was set, including when the tracker could not
    // be created.
    std::lock_guard lock(state.mutex);
    state.dragging = false;
    return result;
}

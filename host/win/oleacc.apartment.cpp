// Accessible objects live in their window's thread: calls from elsewhere are posted to that
// thread as a thread message its message loop dispatches (WM_TIMER with a procedure, which
// DispatchMessageW calls for any window handle, also null), and the caller waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/sync.h"
#include "host/win/user.timers.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

struct OleaccApartmentPendingCall {
    std::mutex mutex;
    std::condition_variable done;
    const std::function<HRESULT()>* call = nullptr;  // null once given up by the caller
    HRESULT result = RPC_E_DISCONNECTED;
    bool started = false;
    bool finished = false;
};

// The calls posted and not yet picked up, per machine: a call whose thread never gets to it
// (the thread ended, or the caller gave up) is let go with the machine.
struct PendingCalls {
    std::mutex mutex;
    std::map<UINT_PTR, std::shared_ptr<OleaccApartmentPendingCall>> calls;
    UINT_PTR next = 1;
};

PendingCalls& Pending() { return sim::Machine::Current().State<PendingCalls>(); }

void RunPendingCall(HWND, UINT, UINT_PTR id, DWORD) {
    std::shared_ptr<OleaccApartmentPendingCall> pending;
    {
        PendingCalls& all = Pending();
        std::lock_guard lock(all.mutex);
        auto found = all.calls.find(id);
        if (found == all.calls.end()) return;  // given up by its caller
        pending = std::move(found->second);
        all.calls.erase(found);
    }
    const std::function<HRESULT()>* call;
    {
        std::lock_guard lock(pending->mutex);
        call = pending->call;
        pending->started = call != nullptr;
    }
    if (!call) return;
    HRESULT result = (*call)();
    std::lock_guard lock(pending->mutex);
    pending->result = result;
    pending->finished = true;
    pending->done.notify_all();
}

}  // namespace

HRESULT RunOnWindowThread(DWORD thread, HWND window, const std::function<HRESULT()>& call) {
    if (thread == GetCurrentThreadId()) return call();
    if (!thread || (window && !IsWindow(window))) return RPC_E_DISCONNECTED;
    auto pending = std::make_shared<OleaccApartmentPendingCall>();
    pending->call = &call;
    PendingCalls& all = Pending();
    UINT_PTR id;
    {
        std::lock_guard lock(all.mutex);
        id = all.next++;
        all.calls[id] = pending;
    }
    auto forget = [&] {
        std::lock_guard lock(all.mutex);
        all.calls.erase(id);
    };
    if (!PostThreadMessageW(thread, WM_TIMER, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&RunPendingCall))) {
        forget();
        return RPC_E_DISCONNECTED;
    }
    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        // The thread may end (its windows go with it) or stop pumping before it gets to the call;
        // a call not yet started is then given up. One that started is always waited for.
        if (pending->done.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout &&
            !pending->started && window && !IsWindow(window)) {
            pending->call = nullptr;
            lock.unlock();
            forget();
            return RPC_E_DISCONNECTED;
        }
    }
    return pending->result;
}

namespace {

// The stand-in for an accessible object of another thread. Its own count is atomic; the real
// object is touched only on its thread.
class ThreadBoundAccessible final : public IAccessible, public IEnumVARIANT, public IOleWindow {
public:
    // On the object's thread.
    ThreadBoundAccessible(IAccessible* inner, HWND window, DWORD thread)
        : inner_(inner), window_(window), thread_(thread) {
        void* face = nullptr;
        if (SUCCEEDED(inner_->QueryInterface(IID_IEnumVARIANT, &face))) enum_ = static_cast<IEnumVARIANT*>(face);
        face = nullptr;
        if (SUCCEEDED(inner_->QueryInterface(IID_IOleWindow, &face))) oleWindow_ = static_cast<IOleWindow*>(face);
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(riid, IID_IEnumVARIANT) && enum_)
            *object = static_cast<IEnumVARIANT*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) && oleWindow_)
            *object = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            auto drop = [this] {
                if (enum_) enum_->Release();
                if (oleWindow_) oleWindow_->Release();
                inner_->Release();
                return S_OK;
            };
            // A window that is gone has no thread left to ask: its objects are let go here.
            if (FAILED(RunOnWindowThread(thread_, window_, drop))) drop();
            delete this;
        }
        return left;
    }

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT get_accParent(IDispatch** parent) override {
        return Call([&] { return Object(inner_->get_accParent(parent), parent); });
    }
    HRESULT get_accChildCount(LONG* count) override { return Call([&] { return inner_->get_accChildCount(count); }); }
    HRESULT get_accChild(VARIANT child, IDispatch** object) override {
        return Call([&] { return Object(inner_->get_accChild(child, object), object); });
    }
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        return Call([&] { return inner_->get_accName(child, name); });
    }
    HRESULT get_accValue(VARIANT child, BSTR* value) override {
        return Call([&] { return inner_->get_accValue(child, value); });
    }
    HRESULT get_accDescription(VARIANT child, BSTR* text) override {
        return Call([&] { return inner_->get_accDescription(child, text); });
    }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override {
        return Call([&] { return inner_->get_accRole(child, role); });
    }
    HRESULT get_accState(VARIANT child, VARIANT* state) override {
        return Call([&] { return inner_->get_accState(child, state); });
    }
    HRESULT get_accHelp(VARIANT child, BSTR* help) override {
        return Call([&] { return inner_->get_accHelp(child, help); });
    }
    HRESULT get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return Call([&] { return inner_->get_accHelpTopic(file, child, topic); });
    }
    HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Call([&] { return inner_->get_accKeyboardShortcut(child, shortcut); });
    }
    HRESULT get_accFocus(VARIANT* focus) override {
        return Call([&] { return Variant(inner_->get_accFocus(focus), focus); });
    }
    HRESULT get_accSelection(VARIANT* selection) override {
        return Call([&] { return Variant(inner_->get_accSelection(selection), selection); });
    }
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Call([&] { return inner_->get_accDefaultAction(child, action); });
    }
    HRESULT accSelect(LONG flags, VARIANT child) override { return Call([&] { return inner_->accSelect(flags, child); }); }
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return Call([&] { return inner_->accLocation(left, top, width, height, child); });
    }
    HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return Call([&] { return Variant(inner_->accNavigate(direction, start, end), end); });
    }
    HRESULT accHitTest(LONG x, LONG y, VARIANT* child) override {
        return Call([&] { return Variant(inner_->accHitTest(x, y, child), child); });
    }
    HRESULT accDoDefaultAction(VARIANT child) override { return Call([&] { return inner_->accDoDefaultAction(child); }); }
    HRESULT put_accName(VARIANT child, BSTR name) override { return Call([&] { return inner_->put_accName(child, name); }); }
    HRESULT put_accValue(VARIANT child, BSTR value) override {
        return Call([&] { return inner_->put_accValue(child, value); });
    }

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        return Call([&] {
            HRESULT hr = enum_->Next(count, items, fetched);
            if (SUCCEEDED(hr) && items)
                for (ULONG i = 0; i < count; ++i) Variant(S_OK, &items[i]);
            return hr;
        });
    }
    HRESULT Skip(ULONG count) override { return Call([&] { return enum_->Skip(count); }); }
    HRESULT Reset() override { return Call([&] { return enum_->Reset(); }); }
    HRESULT Clone(IEnumVARIANT** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetWindow(HWND* window) override { return Call([&] { return oleWindow_->GetWindow(window); }); }
    HRESULT ContextSensitiveHelp(BOOL enter) override {
        return Call([&] { return oleWindow_->ContextSensitiveHelp(enter); });
    }

private:
    ~ThreadBoundAccessible() = default;

    template <class F>
    HRESULT Call(F call) {
        std::function<HRESULT()> run = call;
        return RunOnWindowThread(thread_, window_, run);
    }
    // An object that came back is wrapped for the caller too (still on the object's thread).
    HRESULT Object(HRESULT hr, IDispatch** object) {
        if (object && *object) *object = ForCaller(*object, window_, caller_);
        return hr;
    }
    HRESULT Variant(HRESULT hr, VARIANT* value) {
        if (value && value->vt == VT_DISPATCH && value->pdispVal)
            value->pdispVal = ForCaller(value->pdispVal, window_, caller_);
        return hr;
    }

    std::atomic<ULONG> refs_{1};
    IAccessible* inner_;
    IEnumVARIANT* enum_ = nullptr;
    IOleWindow* oleWindow_ = nullptr;
    HWND window_;
    DWORD thread_;
    // Objects handed back are made for whoever calls; the stand-in never goes back to its own thread.
    DWORD caller_ = 0;
};

}  // namespace

IAccessible* ForCaller(IUnknown* object, HWND window, DWORD callerThread) {
    if (!object) return nullptr;
    void* face = nullptr;
    HRESULT hr = object->QueryInterface(IID_IAccessible, &face);
    object->Release();
    if (FAILED(hr)) return nullptr;
    auto* accessible = static_cast<IAccessible*>(face);
    DWORD thread = GetCurrentThreadId();
    if (callerThread == thread) return accessible;
    return new ThreadBoundAccessible(accessible, window, thread);
}

}  // namespace hostwin

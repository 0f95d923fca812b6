// The callback manager's registry, shared by both platforms: the lists of callbacks by kind, the
// rules of registration and the delivery of events. The platform half builds the listeners that a
// kind needs and reports the events (sxi/core/CallbackListeners.h).
#include "sxi/core/CallbackManager.h"

#include <algorithm>
#include <vector>

#include "sxi/core/CallbackListeners.h"
#include "sxi/core/CriticalSection.h"

namespace Sxi {

namespace {

// One list per CallbackKind value, 0 through 4; any kind of 5 or more is refused wherever it is
// passed in.
constexpr uint32_t kKinds = 5;

// The thread that registered the callback; Register and Unregister check it against the calling
// thread.
struct Entry {
    ICallback* callback;
    uint64_t thread;
};

struct ManagerState {
    CriticalSection lock;
    bool initialized = false;
    uint64_t thread = 0;
    bool onDemand = false;
    std::vector<Entry> lists[kKinds];
};

// A function-local static, built on first use and shared by every manager call.
ManagerState& State() {
    static ManagerState state;
    return state;
}

// Decides by dynamic_cast whether the object implements the kind's interface. An unknown kind
// gives false, which also keeps Register and Unregister from indexing past the lists.
bool Implements(ICallback* callback, uint32_t kind) {
    switch (kind) {
    case CallbackKind::kSleep: return dynamic_cast<ISystemSleepCallback*>(callback) != nullptr;
    case CallbackKind::kWake: return dynamic_cast<ISystemWakeCallback*>(callback) != nullptr;
    case CallbackKind::kPowerState: return dynamic_cast<IPowerStateChangedCallback*>(callback) != nullptr;
    case CallbackKind::kDriveInserted: return dynamic_cast<IDriveInsertedCallback*>(callback) != nullptr;
    case CallbackKind::kDriveRemoved: return dynamic_cast<IDriveRemovedCallback*>(callback) != nullptr;
    default: return false;
    }
}

std::vector<Entry>::iterator FindEntry(std::vector<Entry>& list, ICallback* callback) {
    return std::find_if(list.begin(), list.end(), [callback](const Entry& e) { return e.callback == callback; });
}

uint32_t Total(const ManagerState& s) {
    uint32_t total = 0;
    for (const auto& list : s.lists) total += static_cast<uint32_t>(list.size());
    return total;
}

// With onDemand and no callbacks left, every listener is dropped. Otherwise each kind is built
// when it is needed and torn down when it is not; without onDemand, every kind is always needed.
// The loop stops at the first failure and leaves the later kinds as they were.
bool UpdateListeners(ManagerState& s) {
    if (!s.initialized) return false;
    if (s.onDemand && Total(s) == 0) return CallbackListeners::TearDownAll();
    for (uint32_t kind = 0; kind < kKinds; ++kind) {
        bool needed = !s.onDemand || !s.lists[kind].empty();
        if (!(needed ? CallbackListeners::Build(kind) : CallbackListeners::TearDown(kind))) return false;
    }
    return true;
}

bool UnregisterKindLocked(ManagerState& s, uint32_t kind) {
    if (kind >= kKinds || !s.initialized) return false;
    // Taken out first: the callbacks are told after their entries are gone.
    std::vector<Entry> dropped;
    // The swap leaves the kind's list empty before any OnUnregistered runs.
    dropped.swap(s.lists[kind]);
    for (const Entry& entry : dropped) entry.callback->OnUnregistered();
    return UpdateListeners(s);
}

}  // namespace

// Tells each callback of a kind, in registration order, of an event (caller holds the lock). The
// list is walked by index and re-read at every step, so that a callback that breaks the rule and
// changes the list cannot make the walk read freed memory.
void FireCallbacks(uint32_t kind, PowerSource* source, const String* root) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized || kind >= kKinds) return;
    for (size_t i = 0; i < s.lists[kind].size(); ++i) {
        ICallback* callback = s.lists[kind][i].callback;
        switch (kind) {
        case CallbackKind::kSleep:
            if (auto* c = dynamic_cast<ISystemSleepCallback*>(callback)) c->OnSystemSleep();
            break;
        case CallbackKind::kWake:
            if (auto* c = dynamic_cast<ISystemWakeCallback*>(callback)) c->OnSystemWake();
            break;
        case CallbackKind::kPowerState:
            if (auto* c = dynamic_cast<IPowerStateChangedCallback*>(callback)) c->OnPowerStateChanged(source);
            break;
        case CallbackKind::kDriveInserted:
            if (auto* c = dynamic_cast<IDriveInsertedCallback*>(callback)) c->OnDriveInserted(root);
            break;
        case CallbackKind::kDriveRemoved:
            if (auto* c = dynamic_cast<IDriveRemovedCallback*>(callback)) c->OnDriveRemoved(root);
            break;
        }
    }
}

bool CallbackManager::Initialize(bool onDemand) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    s.onDemand = onDemand;
    // This is set before UpdateListeners because that function returns false while the manager is
    // uninitialised. It is then replaced by the real result.
    s.initialized = true;
    s.thread = CallbackListeners::CurrentThread();
    s.initialized = UpdateListeners(s);
    if (!s.initialized) CallbackListeners::TearDownAll();  // nothing half-built stays behind
    return s.initialized;
}

bool CallbackManager::Uninitialize() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized) return true;
    // Only the bound thread may shut down; the manager stays as it was on any other thread.
    if (CallbackListeners::CurrentThread() != s.thread) return false;
    // Every callback gets OnUnregistered before the listeners are torn down.
    UnregisterAll();
    CallbackListeners::TearDownAll();
    s.initialized = false;
    return true;
}

bool CallbackManager::IsInitialized() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    return s.initialized;
}

bool CallbackManager::Register(ICallback* callback, uint32_t kind) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized || !callback || !Implements(callback, kind)) return false;
    uint64_t thread = CallbackListeners::CurrentThread();
    if (thread != s.thread) return false;
    std::vector<Entry>& list = s.lists[kind];
    auto found = FindEntry(list, callback);
    // A repeat registration adds no second entry. It is true only when the entry was made by this
    // thread; an entry made under an earlier binding to another thread gives false.
    if (found != list.end()) return found->thread == thread;
    list.push_back({callback, thread});
    if (UpdateListeners(s)) return true;
    // Not kept: a caller told "not registered" may delete the callback, so it must never be called.
    list.erase(FindEntry(list, callback));
    // This rebuilds or tears down the listeners for the list without the refused callback. Its
    // result is ignored because the call already fails.
    UpdateListeners(s);
    return false;
}

bool CallbackManager::Unregister(ICallback* callback, uint32_t kind) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized || !callback || !Implements(callback, kind)) return false;
    std::vector<Entry>& list = s.lists[kind];
    auto found = FindEntry(list, callback);
    // Only the thread that registered a callback may unregister it.
    if (found == list.end() || found->thread != CallbackListeners::CurrentThread()) return false;
    list.erase(found);
    // The entry is erased before the callback is told, so a callback that deletes itself in
    // OnUnregistered leaves no entry pointing to it.
    callback->OnUnregistered();
    return UpdateListeners(s);
}

bool CallbackManager::UnregisterKind(uint32_t kind) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    return UnregisterKindLocked(s, kind);
}

bool CallbackManager::UnregisterAll() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    bool ok = true;
    // This stops at the first kind that fails, and later kinds keep their callbacks. When the
    // manager is not initialised, the first kind already fails.
    for (uint32_t kind = 0; kind < kKinds && ok; ++kind) ok = UnregisterKindLocked(s, kind);
    // The listeners are updated once more even after a failure, and both results must be true.
    return UpdateListeners(s) && ok;
}

uint32_t CallbackManager::CallbackCount(uint32_t kind) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (kind >= kKinds || !s.initialized) return 0;
    return static_cast<uint32_t>(s.lists[kind].size());
}

uint32_t CallbackManager::TotalCallbackCount() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    return s.initialized ? Total(s) : 0;
}

// Each count takes the lock on its own, so the sum is not one snapshot when another thread changes
// the lists in between.
uint32_t CallbackManager::CountPowerCallbacks() {
    return CallbackCount(CallbackKind::kSleep) + CallbackCount(CallbackKind::kWake) +
           CallbackCount(CallbackKind::kPowerState);
}

// && stops at the first kind that returns false, and the later kinds stay registered. A kind also
// returns false when its callbacks were dropped but the listener update failed.
bool CallbackManager::UnregisterPowerCallbacks() {
    return UnregisterKind(CallbackKind::kSleep) && UnregisterKind(CallbackKind::kWake) &&
           UnregisterKind(CallbackKind::kPowerState);
}

}  // namespace Sxi

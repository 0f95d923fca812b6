// The callback manager: its lists, its listeners (the hidden window, the power-setting
// notification, the drive snapshot) and the delivery of events from the window procedure.
#include "sxi/win/system/CallbackManager.h"

#include <algorithm>
#include <vector>

#include "host/win/drives.h"
#include "host/win/library.h"
#include "host/win/power.h"
#include "host/win/sync.h"
#include "host/win/windows.h"
#include "sxi/core/CriticalSection.h"
#include "sxi/core/Trace.h"
#include "sxi/win/system/System.h"

namespace Sxi {

namespace {

constexpr uint32_t kKinds = 5;
constexpr const char16_t* kClassName = u"SXI Event Listener Window";

struct Entry {
    ICallback* callback;
    DWORD thread;
};

struct ManagerState {
    CriticalSection lock;
    bool initialized = false;
    DWORD thread = 0;
    bool onDemand = false;
    std::vector<Entry> lists[kKinds];
    HWND window = nullptr;
    HMODULE user32 = nullptr;
    HPOWERNOTIFY notification = nullptr;
    bool snapshotTaken = false;
    DWORD knownDrives = 0;
    DWORD currentDrives = 0;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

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

// Tells each callback of a kind, in registration order, of an event (caller holds the lock). The
// list is walked by index and re-read at every step, so that a callback that breaks the rule and
// changes the list cannot make the walk read freed memory.
void Fire(uint32_t kind, PowerSource* source = nullptr, const String* root = nullptr) {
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

String DriveRoot(int bit) { return String::FromCodePoint(static_cast<uint32_t>('A' + bit)) + String(":\\"); }

void HandleDriveNodesChanged() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    // Without a snapshot there is nothing to compare with; a failed query (no drive at all, which a
    // running system never has) would report every drive as removed.
    if (!s.snapshotTaken) return;
    DWORD current = GetLogicalDrives() & 0x03FFFFFFu;
    if (current == 0) return;
    s.currentDrives = current;
    for (DWORD added; (added = current & ~s.knownDrives) != 0;) {
        int bit = __builtin_ctz(added);
        s.knownDrives |= 1u << bit;
        String root = DriveRoot(bit);
        Trace(2, "Sxi::CallbackManager::_HandleDriveNodesChanged - DriveInserted - %1", root);
        Fire(CallbackKind::kDriveInserted, nullptr, &root);
    }
    for (DWORD gone; (gone = s.knownDrives & ~current) != 0;) {
        int bit = __builtin_ctz(gone);
        s.knownDrives &= ~(1u << bit);
        String root = DriveRoot(bit);
        Trace(2, "Sxi::CallbackManager::_HandleDriveNodesChanged - DriveRemoved - %1", root);
        Fire(CallbackKind::kDriveRemoved, nullptr, &root);
    }
}

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND) {
            Fire(CallbackKind::kSleep);
        } else if (wParam == PBT_APMRESUMESUSPEND) {
            Fire(CallbackKind::kWake);
        } else if (wParam == PBT_APMPOWERSTATUSCHANGE || wParam == PBT_POWERSETTINGCHANGE) {
            PowerSource source = PowerSource::Current();
            Fire(CallbackKind::kPowerState, &source);
        }
        break;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVNODES_CHANGED) HandleDriveNodesChanged();
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- Listeners (the caller holds the lock) ----

bool BuildWindow(ManagerState& s) {
    if (s.window) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = &ListenerProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        Trace(0, "Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to RegisterClassEx");
        return false;
    }
    s.window = CreateWindowExW(WS_EX_LEFT, kClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!s.window) Trace(0, "Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to CreateWindowEx");
    return s.window != nullptr;
}

bool TearDownWindow(ManagerState& s) {
    if (!s.window) return true;
    if (DestroyWindow(s.window)) {
        s.window = nullptr;
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    } else {
        Trace(0, "Sxi::CallbackManager::_TearDownListenerProc - CallbackManager failed to DestroyWindow!");
    }
    return s.window == nullptr;
}

bool BuildPowerSettings(ManagerState& s) {
    if (!BuildWindow(s)) return false;
    if (System::OsKind() < System::kOsWindowsVista) return true;  // the window's broadcasts are all there is
    if (!s.user32) s.user32 = LoadLibraryW(u"user32.dll");
    if (s.user32 && !s.notification) {
        auto registerSetting = ProcAs<HPOWERNOTIFY(HANDLE, LPCGUID, DWORD)>(
            GetProcAddress(s.user32, "RegisterPowerSettingNotification"));
        if (registerSetting)
            s.notification = registerSetting(s.window, &GUID_BATTERY_PERCENTAGE_REMAINING, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    return s.notification != nullptr;
}

bool TearDownPowerSettings(ManagerState& s) {
    if (s.notification) {
        auto unregisterSetting = s.user32 ? ProcAs<BOOL(HPOWERNOTIFY)>(
                                                GetProcAddress(s.user32, "UnregisterPowerSettingNotification"))
                                          : nullptr;
        if (unregisterSetting && unregisterSetting(s.notification))
            s.notification = nullptr;
        else
            Trace(0, "Sxi::CallbackManager::_UnregisterPowerSettings - CallbackManager failed to "
                     "UnregisterPowerSettingNotification!");
    }
    if (!s.notification && s.user32) {
        if (FreeLibrary(s.user32))
            s.user32 = nullptr;
        else
            Trace(0, "Sxi::CallbackManager::_UnregisterPowerSettings - CallbackManager failed to FreeLibrary(User32.Dll)!");
    }
    return !s.notification && !s.user32;
}

bool BuildDriveSnapshot(ManagerState& s) {
    if (!BuildWindow(s)) return false;
    if (!s.snapshotTaken) {
        s.knownDrives = s.currentDrives = GetLogicalDrives();
        s.snapshotTaken = true;
    }
    return true;
}

bool TearDownDriveSnapshot(ManagerState& s) {
    if (s.lists[CallbackKind::kDriveInserted].empty() && s.lists[CallbackKind::kDriveRemoved].empty()) {
        s.knownDrives = s.currentDrives = 0;
        s.snapshotTaken = false;
    }
    return true;
}

bool Build(ManagerState& s, uint32_t kind) {
    switch (kind) {
    case CallbackKind::kSleep:
    case CallbackKind::kWake: return BuildWindow(s);
    case CallbackKind::kPowerState: return BuildPowerSettings(s);
    default: return BuildDriveSnapshot(s);
    }
}

bool TearDown(ManagerState& s, uint32_t kind) {
    switch (kind) {
    case CallbackKind::kSleep:
    case CallbackKind::kWake: return true;
    case CallbackKind::kPowerState: return TearDownPowerSettings(s);
    default: return TearDownDriveSnapshot(s);
    }
}

bool TearDownAll(ManagerState& s) {
    bool ok = true;
    for (uint32_t kind = 0; kind < kKinds; ++kind) ok = TearDown(s, kind) && ok;
    return TearDownWindow(s) && ok;
}

bool UpdateListeners(ManagerState& s) {
    if (!s.initialized) return false;
    if (s.onDemand && Total(s) == 0) return TearDownAll(s);
    for (uint32_t kind = 0; kind < kKinds; ++kind) {
        bool needed = !s.onDemand || !s.lists[kind].empty();
        if (!(needed ? Build(s, kind) : TearDown(s, kind))) return false;
    }
    return true;
}

bool UnregisterKindLocked(ManagerState& s, uint32_t kind) {
    if (kind >= kKinds || !s.initialized) return false;
    // Taken out first: the callbacks are told after their entries are gone.
    std::vector<Entry> dropped;
    dropped.swap(s.lists[kind]);
    for (const Entry& entry : dropped) entry.callback->OnUnregistered();
    return UpdateListeners(s);
}

}  // namespace

bool CallbackManager::Initialize(bool onDemand) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    s.onDemand = onDemand;
    s.initialized = true;
    s.thread = GetCurrentThreadId();
    s.initialized = UpdateListeners(s);
    if (!s.initialized) TearDownAll(s);  // nothing half-built stays behind
    return s.initialized;
}

bool CallbackManager::Uninitialize() {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized) return true;
    if (GetCurrentThreadId() != s.thread) return false;
    UnregisterAll();
    TearDownAll(s);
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
    DWORD thread = GetCurrentThreadId();
    if (thread != s.thread) return false;
    std::vector<Entry>& list = s.lists[kind];
    auto found = FindEntry(list, callback);
    if (found != list.end()) return found->thread == thread;
    list.push_back({callback, thread});
    if (UpdateListeners(s)) return true;
    // Not kept: a caller told "not registered" may delete the callback, so it must never be called.
    list.erase(FindEntry(list, callback));
    UpdateListeners(s);
    return false;
}

bool CallbackManager::Unregister(ICallback* callback, uint32_t kind) {
    ManagerState& s = State();
    ScopedLock lock(s.lock);
    if (!s.initialized || !callback || !Implements(callback, kind)) return false;
    std::vector<Entry>& list = s.lists[kind];
    auto found = FindEntry(list, callback);
    if (found == list.end() || found->thread != GetCurrentThreadId()) return false;
    list.erase(found);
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
    for (uint32_t kind = 0; kind < kKinds && ok; ++kind) ok = UnregisterKindLocked(s, kind);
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

uint32_t CallbackManager::CountPowerCallbacks() {
    return CallbackCount(CallbackKind::kSleep) + CallbackCount(CallbackKind::kWake) +
           CallbackCount(CallbackKind::kPowerState);
}

bool CallbackManager::UnregisterPowerCallbacks() {
    return UnregisterKind(CallbackKind::kSleep) && UnregisterKind(CallbackKind::kWake) &&
           UnregisterKind(CallbackKind::kPowerState);
}

}  // namespace Sxi

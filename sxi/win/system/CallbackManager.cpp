// The Windows half of the callback manager: its listeners (the hidden window, the power-setting
// notification, the drive snapshot), which hand the events to the shared registry.
#include "sxi/core/CallbackManager.h"

#include "host/win/drives.h"
#include "host/win/library.h"
#include "host/win/power.h"
#include "host/win/sync.h"
#include "host/win/windows.h"
#include "sxi/core/CallbackListeners.h"
#include "sxi/core/Trace.h"
#include "sxi/core/System.h"

namespace Sxi {

namespace {

// TearDownAll hands every kind below this count to TearDown, whose switch sends each kind other
// than sleep, wake and power state to the drive snapshot.
constexpr uint32_t kKinds = 5;
constexpr const char16_t* kClassName = u"SXI Event Listener Window";

// Touched only on the initialising thread: the registry calls the listener operations from it
// (under the manager's lock), and the listener window's procedure runs on it.
struct ListenerState {
    // One hidden window serves every listener; BuildWindow creates it once, and only TearDownAll
    // destroys it.
    HWND window = nullptr;
    // Stays loaded while the power-setting notification is registered, because the unregister
    // function is looked up through it.
    HMODULE user32 = nullptr;
    HPOWERNOTIFY notification = nullptr;
    // Set by BuildDriveSnapshot and cleared only once no drive-inserted or drive-removed callback
    // remains.
    bool snapshotTaken = false;
    // Drive-letter bitmask as GetLogicalDrives gives it: bit 0 is A:, bit 3 is D:.
    DWORD knownDrives = 0;
    DWORD currentDrives = 0;
};

// A function-local static, so there is a single instance, built on the first call.
ListenerState& State() {
    static ListenerState state;
    return state;
}

// Maps a drive bit to its root, so bit 3 gives "D:\".
String DriveRoot(int bit) { return String::FromCodePoint(static_cast<uint32_t>('A' + bit)) + String(":\\"); }

void HandleDriveNodesChanged() {
    ListenerState& s = State();
    // Without a snapshot there is nothing to compare with; a failed query (no drive at all, which a
    // running system never has) would report every drive as removed.
    if (!s.snapshotTaken) return;
    // The mask keeps the 26 bits for A: to Z:.
    DWORD current = GetLogicalDrives() & 0x03FFFFFFu;
    if (current == 0) return;
    s.currentDrives = current;
    for (DWORD added; (added = current & ~s.knownDrives) != 0;) {
        int bit = __builtin_ctz(added);
        s.knownDrives |= 1u << bit;
        String root = DriveRoot(bit);
        Trace(2, "Sxi::CallbackManager::_HandleDriveNodesChanged - DriveInserted - %1", root);
        FireCallbacks(CallbackKind::kDriveInserted, nullptr, &root);
    }
    // This is the same walk over bits that are known but no longer present, clearing each one as
    // it is reported removed.
    for (DWORD gone; (gone = s.knownDrives & ~current) != 0;) {
        int bit = __builtin_ctz(gone);
        s.knownDrives &= ~(1u << bit);
        String root = DriveRoot(bit);
        Trace(2, "Sxi::CallbackManager::_HandleDriveNodesChanged - DriveRemoved - %1", root);
        FireCallbacks(CallbackKind::kDriveRemoved, nullptr, &root);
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
            FireCallbacks(CallbackKind::kSleep);
        } else if (wParam == PBT_APMRESUMESUSPEND) {
            FireCallbacks(CallbackKind::kWake);
        } else if (wParam == PBT_APMPOWERSTATUSCHANGE || wParam == PBT_POWERSETTINGCHANGE) {
            // The power source is read when the broadcast arrives. PBT_POWERSETTINGCHANGE comes
            // only after BuildPowerSettings has registered the notification.
            PowerSource source = PowerSource::Current();
            FireCallbacks(CallbackKind::kPowerState, &source);
        }
        break;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVNODES_CHANGED) HandleDriveNodesChanged();
        break;
    default:
        break;
    }
    // Every message, handled or not, also reaches the default procedure, whose result is returned.
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- Listeners (the caller holds the lock) ----

bool BuildWindow(ListenerState& s) {
    if (s.window) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = &ListenerProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    // An already registered class is accepted, so building again after a teardown that left the
    // class registered still succeeds.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        Trace(0, "Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to RegisterClassEx");
        return false;
    }
    // The window has no size, style or parent, so it is never shown. Being top-level, it still
    // receives the power and device-change broadcasts.
    s.window = CreateWindowExW(WS_EX_LEFT, kClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!s.window) Trace(0, "Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to CreateWindowEx");
    return s.window != nullptr;
}

bool TearDownWindow(ListenerState& s) {
    if (!s.window) return true;
    // The class is unregistered only once its window is gone. When destruction fails, the window
    // is kept and the result is false.
    if (DestroyWindow(s.window)) {
        s.window = nullptr;
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    } else {
        Trace(0, "Sxi::CallbackManager::_TearDownListenerProc - CallbackManager failed to DestroyWindow!");
    }
    return s.window == nullptr;
}

bool BuildPowerSettings(ListenerState& s) {
    if (!BuildWindow(s)) return false;
    // On older systems the result is true without any registration, because power changes arrive
    // only as PBT_APMPOWERSTATUSCHANGE broadcasts.
    if (System::OsKind() < System::kOsWindowsVista) return true;  // the window's broadcasts are all there is
    if (!s.user32) s.user32 = LoadLibraryW(u"user32.dll");
    if (s.user32 && !s.notification) {
        // The function is looked up by name at run time, so a missing export leaves the
        // notification null and the build answers false.
        auto registerSetting = ProcAs<HPOWERNOTIFY(HANDLE, LPCGUID, DWORD)>(
            GetProcAddress(s.user32, "RegisterPowerSettingNotification"));
        if (registerSetting)
            s.notification = registerSetting(s.window, &GUID_BATTERY_PERCENTAGE_REMAINING, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    return s.notification != nullptr;
}

bool TearDownPowerSettings(ListenerState& s) {
    if (s.notification) {
        auto unregisterSetting = s.user32 ? ProcAs<BOOL(HPOWERNOTIFY)>(
                                                GetProcAddress(s.user32, "UnregisterPowerSettingNotification"))
                                          : nullptr;
        // When unregistering fails, the handle is kept and the check that follows leaves user32
        // loaded, so a later teardown can try again.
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

bool BuildDriveSnapshot(ListenerState& s) {
    if (!BuildWindow(s)) return false;
    if (!s.snapshotTaken) {
        s.knownDrives = s.currentDrives = GetLogicalDrives();
        s.snapshotTaken = true;
    }
    return true;
}

bool TearDownDriveSnapshot(ListenerState& s) {
    // The inserted and removed kinds share one snapshot, so it is reset only when neither kind has
    // a callback left.
    if (CallbackManager::CallbackCount(CallbackKind::kDriveInserted) == 0 &&
        CallbackManager::CallbackCount(CallbackKind::kDriveRemoved) == 0) {
        s.knownDrives = s.currentDrives = 0;
        s.snapshotTaken = false;
    }
    return true;
}

}  // namespace

uint64_t CallbackListeners::CurrentThread() { return GetCurrentThreadId(); }

bool CallbackListeners::Build(uint32_t kind) {
    ListenerState& s = State();
    switch (kind) {
    case CallbackKind::kSleep:
    // Sleep and wake need only the window. TearDown leaves it in place for them, since other kinds
    // may still use it.
    case CallbackKind::kWake: return BuildWindow(s);
    case CallbackKind::kPowerState: return BuildPowerSettings(s);
    default: return BuildDriveSnapshot(s);
    }
}

bool CallbackListeners::TearDown(uint32_t kind) {
    ListenerState& s = State();
    switch (kind) {
    case CallbackKind::kSleep:
    case CallbackKind::kWake: return true;
    case CallbackKind::kPowerState: return TearDownPowerSettings(s);
    default: return TearDownDriveSnapshot(s);
    }
}

bool CallbackListeners::TearDownAll() {
    ListenerState& s = State();
    bool ok = true;
    // TearDown runs before the && check, so every kind is torn down even after an earlier failure.
    for (uint32_t kind = 0; kind < kKinds; ++kind) ok = TearDown(kind) && ok;
    // The window goes last, after the power notification that targets it has been unregistered.
    return TearDownWindow(s) && ok;
}

}  // namespace Sxi

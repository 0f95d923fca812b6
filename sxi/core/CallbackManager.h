#pragma once
// Sxi::CallbackManager: delivers the system's power and drive events (sleep, wake, power-state
// change, drive inserted, drive removed) to registered callback objects.
//
// It starts no thread. Sxi::Initialize binds it to the calling (main) thread with on-demand
// listeners: a hidden window ("SXI Event Listener Window") exists only while some callback is
// registered, and the power-setting notification and the drive snapshot only while callbacks of
// their kinds are. Events arrive as window messages, so the initialising thread must pump
// messages; callbacks run on it, inside the window procedure, under the manager's lock.
// Registration and unregistration are accepted only from that thread; a callback must not
// register or unregister from inside its event operation. Counts may be read from any thread.
//
// A class may implement several kinds; it is registered once per kind, through the ICallback of
// that kind's interface. Each callback is told once, by OnUnregistered, when the manager drops it
// (its own unregistration, its kind's, or all at Sxi::Uninitialize).
#include <cstdint>

#include "sxi/core/String.h"
#include "sxi/core/PowerSource.h"

namespace Sxi {

class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void OnUnregistered() = 0;
};

class ISystemSleepCallback : public ICallback {
public:
    virtual void OnSystemSleep() = 0;
};

class ISystemWakeCallback : public ICallback {
public:
    virtual void OnSystemWake() = 0;
};

class IPowerStateChangedCallback : public ICallback {
public:
    virtual void OnPowerStateChanged(PowerSource* source) = 0;
};

class IDriveInsertedCallback : public ICallback {
public:
    virtual void OnDriveInserted(const String* root) = 0;  // "E:\"
};

class IDriveRemovedCallback : public ICallback {
public:
    virtual void OnDriveRemoved(const String* root) = 0;
};

namespace CallbackKind {
constexpr uint32_t kSleep = 0;
constexpr uint32_t kWake = 1;
constexpr uint32_t kPowerState = 2;
constexpr uint32_t kDriveInserted = 3;
constexpr uint32_t kDriveRemoved = 4;
}  // namespace CallbackKind

class CallbackManager {
public:
    // Binds the manager to the calling thread and builds the listeners (with onDemand, only those
    // the registered callbacks need); false when they cannot be built (the manager then stays
    // uninitialised).
    static bool Initialize(bool onDemand);
    // On the initialising thread: drops every callback and every listener. True when the manager
    // is no longer initialised; false (and nothing changes) on another thread.
    static bool Uninitialize();
    static bool IsInitialized();

    // False when not initialised, for a null callback or one that does not implement the kind's
    // interface, from another thread than the initialising one, or when the listener cannot be
    // built (the callback is then not kept). Registering a callback again is true (once kept).
    static bool Register(ICallback* callback, uint32_t kind);
    // True when the callback was registered (by this thread) and is now dropped.
    static bool Unregister(ICallback* callback, uint32_t kind);
    static bool UnregisterKind(uint32_t kind);
    static bool UnregisterAll();
    static uint32_t CallbackCount(uint32_t kind);
    static uint32_t TotalCallbackCount();

    static bool RegisterSleep(ICallback* callback) { return Register(callback, CallbackKind::kSleep); }
    static bool RegisterWake(ICallback* callback) { return Register(callback, CallbackKind::kWake); }
    static bool RegisterPowerState(ICallback* callback) { return Register(callback, CallbackKind::kPowerState); }
    static bool UnregisterSleep(ICallback* callback) { return Unregister(callback, CallbackKind::kSleep); }
    static bool UnregisterWake(ICallback* callback) { return Unregister(callback, CallbackKind::kWake); }
    static bool UnregisterPowerState(ICallback* callback) { return Unregister(callback, CallbackKind::kPowerState); }
    // Callbacks of the sleep, wake and power-state kinds.
    static uint32_t CountPowerCallbacks();
    static bool UnregisterPowerCallbacks();
};

}  // namespace Sxi

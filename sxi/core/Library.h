#pragma once
// Start and stop of the platform library in a process, and the library's lock and clean-up list.
//
// The program calls Sxi::Initialize once on its main (user-interface) thread at start-up, before it
// creates its log, and Sxi::Uninitialize on the same thread as one of the last steps of shut-down.
// Initialize binds the callback manager to that thread (sxi/core/CallbackManager.h) and
// captures the system's pop-up settings before the program changes them
// (sxi/core/PopupSettings.h). Uninitialize stops the callback manager, releases the
// process-wide objects that library code made on demand (newest first), detaches the free trace
// functions from the log and releases the trace listeners.
//
// Library code that makes a process-wide object on first use (a bound system library, a cache)
// registers it for clean-up, under the library lock:
//
//   static IpHelper* ipHelper = nullptr;
//   IpHelper* helper = Sxi::Library::Obtain(ipHelper, [] { return new IpHelper(); });
//
// While the library is not initialised nothing is made (Obtain answers the pointer as it is).
#include <functional>

namespace Sxi {

// True when this call initialised the library; false (and a traced error) when it already was.
bool Initialize();
// Nothing when the library is not initialised.
void Uninitialize();

namespace Library {

bool IsInitialized();
// Enters the library lock (re-entrant for its holder); false when the library is not initialised.
bool Lock();
// Leaves the lock; false when the library is not initialised (a holder whose lock outlived the
// library's shut-down still leaves it, so that shut-down can go on).
bool Unlock();

// Adds an entry to the clean-up list (the caller holds the lock); false when the library is not
// initialised. At shut-down the entries run newest first: when the slot address is not null, the
// function gets the pointer the slot then holds (null included) and the slot is set to null.
using CleanupFunction = void (*)(void* object);
bool RegisterCleanup(void** slot, CleanupFunction function);
template <class T>
bool RegisterCleanup(T** slot, void (*function)(T*));
// The same with `delete` as the function.
template <class T>
bool RegisterCleanup(T** slot);

// A process-wide object made on first use: under the lock, when the pointer is null, make() makes
// it and it is registered for deletion at shut-down. Answers the pointer (null while the library is
// not initialised, or when make() answers null).
template <class T, class Make>
T* Obtain(T*& global, Make make);

// Inside of the templates above.
bool RegisterCleanupEntry(const void* slot, std::function<void()> run);

}  // namespace Library

// ---- Templates ----

template <class T>
bool Library::RegisterCleanup(T** slot, void (*function)(T*)) {
    return RegisterCleanupEntry(slot, [slot, function] {
        function(*slot);
        *slot = nullptr;
    });
}

template <class T>
bool Library::RegisterCleanup(T** slot) {
    return RegisterCleanup<T>(slot, [](T* object) { delete object; });
}

template <class T, class Make>
T* Library::Obtain(T*& global, Make make) {
    if (!Lock()) return global;
    if (!global) {
        global = make();
        if (global) RegisterCleanup(&global);
    }
    Unlock();
    return global;
}

}  // namespace Sxi

#pragma once
// The lifetime of the shared core's process-wide state: each platform's framework start (SuiInitialize
// on Windows, SUIInitialize on the Mac) begins it and the framework's end closes it, running the
// shutdown callbacks through which the lazily made singletons (registries, the global object, named
// colours, registered texts...) are torn down, last registered first.
//
// Only the thread that started the framework uses the core; nothing here is locked.
#include <new>

using SuiShutdownCallback = void (*)(void* argument);

// False when the core runs already.
bool SuiCoreStart();
// Runs the callbacks (a callback may register another; each is taken off the list before it runs).
void SuiCoreStop();
bool SuiCoreIsRunning();
// False without a running core (nothing is kept then).
bool SuiAddShutdownCallback(SuiShutdownCallback callback, void* argument);

// A framework singleton: made on first use and deleted (the pointer cleared) when the core stops.
// Null without a running core or without memory, and then nothing is kept.
template <class T>
T* ObtainFrameworkSingleton(T*& global) {
    if (global) return global;
    T* made = new (std::nothrow) T();
    if (!made) return nullptr;
    auto destroy = [](void* slot) {
        T*& kept = *static_cast<T**>(slot);
        delete kept;
        kept = nullptr;
    };
    if (!SuiAddShutdownCallback(destroy, &global)) {
        delete made;
        return nullptr;
    }
    return global = made;
}

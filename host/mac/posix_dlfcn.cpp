/*
 * Gives each dlopen a heap handle pairing the current machine with the exact path loaded, so dlsym
 * and dlclose reach that machine's library table. Errors are kept per thread: each failure stores
 * its text and sets a pending flag, and dlerror answers the text once and clears the flag.
 */
#include "host/mac/posix_dlfcn.h"

#include <string>

#include "host/mac/world.h"
#include "host/sim/MacLibraries.h"

namespace posix {

namespace {

// What a handle stands for: the library of one machine.
struct Handle {
    // Later calls use this machine, not whichever machine is current when they run.
    sim::Machine* machine;
    std::string path;
};

thread_local std::string posixDlfcnLastError;
thread_local bool errorPending = false;

void SetError(std::string text) {
    posixDlfcnLastError = std::move(text);
    errorPending = true;
}

}  // namespace

void* dlopen(const char* path, int) {
    if (!path) {
        SetError("dlopen(NULL): the main program is not in the library table");
        return nullptr;
    }
    sim::Machine& machine = hostmac::CurrentMachine();
    if (!machine.State<sim::MacLibraries>().Load(path)) {
        SetError(std::string("dlopen(") + path + ", 4): image not found");
        return nullptr;
    }
    // Every successful dlopen gives a new handle, even for a path already loaded; only dlclose
    // frees it.
    return new Handle{&machine, path};
}

void* dlsym(void* handle, const char* symbol) {
    auto* library = static_cast<Handle*>(handle);
    if (!library || !symbol) {
        SetError("dlsym: invalid handle or symbol");
        return nullptr;
    }
    auto address = library->machine->State<sim::MacLibraries>().Symbol(library->path, symbol);
    if (!address) {
        SetError(std::string("dlsym(") + library->path + ", " + symbol + "): symbol not found");
        return nullptr;
    }
    // The table answers an integer address, turned into a pointer here.
    return reinterpret_cast<void*>(*address);
}

int dlclose(void* handle) {
    auto* library = static_cast<Handle*>(handle);
    if (!library) {
        SetError("dlclose: invalid handle");
        return -1;
    }
    bool unloaded = library->machine->State<sim::MacLibraries>().Unload(library->path);
    if (!unloaded) SetError("dlclose(" + library->path + "): the library could not be unloaded");
    // The handle is deleted whether or not Unload succeeded, so it cannot be closed twice.
    delete library;
    return unloaded ? 0 : -1;
}

char* dlerror() {
    if (!errorPending) return nullptr;
    errorPending = false;
    // The pointer stays valid until this thread's next error replaces the text.
    return posixDlfcnLastError.data();
}

}  // namespace posix

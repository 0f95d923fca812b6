/*
 * Opens CoreWLAN with dlopen on Mac OS X 10.6 and later, records its version number, and looks up
 * symbols in the open handle. A reload always closes the previous handle first, so a failed close
 * leaves the old record as it was.
 */
#include "sxi/mac/net/CoreWlanLibrary.h"

#include "host/mac/posix_dlfcn.h"
#include "sxi/core/OsVersion.h"
#include "sxi/core/System.h"

namespace Sxi::Networking {

bool CoreWlanLibrary::Unload() {
    if (!handle) return true;
    if (posix::dlclose(handle) != 0) return false;
    handle = nullptr;
    version = 0;
    return true;
}

bool LoadCoreWlanVersion(CoreWlanLibrary& library) {
    // When the close fails, the handle that is still open is kept instead of being overwritten.
    if (!library.Unload()) return false;
    const OsVersion running = System::OsVersion();
    // Before 10.6 nothing is opened, and the record stays unloaded.
    if (running < OsVersion(10, 6, 0, 0, 0)) return false;
    library.handle = posix::dlopen(CoreWlanLibrary::kPath, posix::RTLD_LOCAL);
    if (library.handle) {
        // For example, a ServicePackMajor of 8 with no version symbol gives a version of 108.
        const void* number = posix::dlsym(library.handle, CoreWlanLibrary::kVersionSymbol);
        // A framework without the constant is the first generation; its patch level tells them apart.
        library.version = number ? *static_cast<const double*>(number) : 100.0 + running.ServicePackMajor();
    }
    return library.handle != nullptr;
}

void* CoreWlanSymbol(const CoreWlanLibrary* library, const char* symbol) {
    if (!library || !library->handle || !symbol) return nullptr;
    return posix::dlsym(library->handle, symbol);
}

}  // namespace Sxi::Networking

#pragma once
// Sxi::Networking::CoreWlanLibrary: the CoreWLAN framework, loaded at run time from its framework
// path on Mac OS X 10.6 and later, and its version number (the hundreds give the API generation:
// 1xx, 2xx). One record per adapter record (AdapterPlatformData), lent to the adapter's back end,
// which never outlives it. Mac-only.
#include "sxi/core/String.h"

namespace Sxi::Networking {

struct CoreWlanLibrary {
    static constexpr const char* kPath = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
    static constexpr const char* kVersionSymbol = "CoreWLANFrameworkVersionNumber";

    void* handle = nullptr;  // null while not loaded
    double version = 0;      // 0 when none

    CoreWlanLibrary() = default;
    CoreWlanLibrary(const CoreWlanLibrary&) = delete;
    CoreWlanLibrary& operator=(const CoreWlanLibrary&) = delete;

    // Closes a loaded framework: true when nothing was loaded or the close succeeded (handle and
    // version cleared); false, with both kept, when it failed.
    bool Unload();
};

// Loads CoreWLAN afresh (closing a loaded one first; false when that fails) on Mac OS X 10.6 and
// later, with its version number; without the version symbol, 100 plus the OS patch level. True
// when the framework is loaded.
bool LoadCoreWlanVersion(CoreWlanLibrary& library);

// A symbol of the loaded framework (a constant's address); null when the library is absent, not
// loaded or has no such symbol.
void* CoreWlanSymbol(const CoreWlanLibrary* library, const char* symbol);

}  // namespace Sxi::Networking

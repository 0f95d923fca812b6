#pragma once
// What a Mac adapter's shared record keeps beside its Wi-Fi back end: the CoreWLAN framework the
// back end was chosen for (the Mac's AdapterPlatformData), and MacWifiProxy, the base of the Mac
// back ends, which borrows that record. The record goes after the back end: the framework is
// unloaded when the adapter record goes. Mac-only.
#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/WifiProxy.h"
#include "sxi/mac/net/CoreWlanLibrary.h"

namespace Sxi::Networking {

struct AdapterPlatformData {
    CoreWlanLibrary library;
    ~AdapterPlatformData() { library.Unload(); }
};

class MacWifiProxy : public WifiProxy {
public:
    MacWifiProxy(const String& adapterId, CoreWlanLibrary* library) : WifiProxy(adapterId), library_(library) {}

    CoreWlanLibrary* Library() const { return library_; }

private:
    CoreWlanLibrary* const library_;
};

// The adapter record's CoreWLAN record, made (not loaded) on first use.
CoreWlanLibrary& CoreWlanLibraryOf(AdapterData& data);

}  // namespace Sxi::Networking

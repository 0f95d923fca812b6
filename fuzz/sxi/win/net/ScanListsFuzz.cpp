// Any bytes as the scan list a Wi-Fi back end reads: the driver's BSSID list on the WLAN API's
// first version (Windows XP SP3), the WLAN service's BSS list from its second on (Windows 7). The
// first byte picks the version (bit 0), a filter by SSID (bit 1) and the scan's trace (bit 2); the
// rest is the list. Records are walked by their own lengths and none is read past the list's end;
// every beacon listed has a name of at most 32 bytes and is one the filter lets through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ShippedMachine.h"
#include "host/sim/RawScanLists.h"
#include "sxi/core/System.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/win/net/WLanInterface.h"

namespace {

using fuzzsupport::Check;

struct Computer {
    std::shared_ptr<sim::Machine> machine;
    std::string adapterId;
};

// The two shipped computers with Wi-Fi, made once: reading a scan list changes nothing of them.
const Computer& ComputerFor(bool firstVersion) {
    static const Computer xp{fuzzsupport::MakeMachine(fuzzsupport::ReadShippedSections("windowsxp-wifi")),
                             "{D1E2F3A4-B5C6-4D7E-8F90-A1B2C3D4E502}"};
    static const Computer seven{fuzzsupport::MakeMachine(fuzzsupport::ReadShippedSections("windows7-wifi")),
                                "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}"};
    return firstVersion ? xp : seven;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > Sxi::Networking::WLanInterface::kNdisListBytes) return 0;
    const uint8_t flags = data[0];
    const bool firstVersion = flags & 1;
    const Computer& computer = ComputerFor(firstVersion);
    sim::ScopedMachine scoped(computer.machine);
    Sxi::System::ResetCachedFacts();  // the facts of the other computer
    computer.machine->State<sim::RawScanLists>().Set(computer.adapterId,
                                                     std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    {
        Sxi::Networking::WLanClientHandle handle;
        Check(handle.Open());
        Sxi::Networking::WLanInterface wlan(Sxi::String(computer.adapterId.c_str()), &handle);
        Check(wlan.ApiVersion() == (firstVersion ? 1u : 2u));
        const Sxi::String filter = flags & 2 ? Sxi::String("Home") : Sxi::String();
        const Sxi::Array<Sxi::Networking::WLanBeacon> beacons = wlan.GetBssList(filter, {}, flags & 4);
        for (const Sxi::Networking::WLanBeacon& beacon : beacons) {
            Check(beacon.GetSsid().Length() <= 32);
            if (!filter.IsEmpty()) Check(beacon.GetSsid() == filter);
            (void)beacon.GetSecurities();
        }
    }
    computer.machine->State<sim::RawScanLists>().Clear(computer.adapterId);
    Sxi::System::ResetCachedFacts();
    return 0;
}

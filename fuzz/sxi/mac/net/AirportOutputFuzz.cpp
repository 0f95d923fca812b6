// The airport tool's output as the 10.5 back end reads it: "--getinfo" lines and the "--scan --xml"
// property list. Any text gives a beacon or none, and the scan's beacons are all complete ones;
// nothing is read outside the input. The first byte chooses the reader.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/mac/NSObject.h"
#include "sxi/mac/net/AirportOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Sxi::Networking;
    using fuzzsupport::Check;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Sxi::String output = Sxi::String::FromUtf8(text.c_str(), static_cast<int32_t>(text.size()));
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    if (data[0] & 1) {
        WLanBeacon beacon = AirportOutput::ParseInfo(output);
        Check(beacon.IsEmpty() || (!beacon.GetSsid().IsEmpty() && !beacon.GetBssid().IsZero()));
    } else {
        CoreWlanLibrary library;  // 10.5: no framework, version 0
        Sxi::Array<WLanBeacon> beacons;
        const bool parsed = AirportOutput::ParseScan(output, Sxi::String(), Sxi::String(), Sxi::Bssid(), &library, beacons);
        Check(parsed || beacons.IsEmpty());
        for (const WLanBeacon& beacon : beacons) Check(!beacon.IsEmpty() && beacon.GetSsid().Length() <= 32);
    }
    pool->drain();
    return 0;
}

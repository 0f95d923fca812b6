// Any bytes as a profile document handed to the WLAN service: it either refuses the document with a
// reason or takes a profile whose document, as the service hands it out again, reads back to the
// same profile.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "host/sim/Wlan.h"
#include "host/win/wide.h"
#include "host/win/wlan.profilexml.h"
#include "host/win/wlanapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine machine;
    sim::Wlan& service = machine->State<sim::Wlan>();
    const std::u16string document = hostwin::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    DWORD reason = 0;
    auto profile = hostwin::wlan::ReadProfileXml(document, service, &reason);
    if (!profile) {
        fuzzsupport::Check(reason != WLAN_REASON_CODE_SUCCESS);
        return 0;
    }
    fuzzsupport::Check(!profile->name.empty() && !profile->ssid.empty() && profile->ssid.size() <= 32);
    for (bool plain : {true, false}) {
        auto again = hostwin::wlan::ReadProfileXml(hostwin::wlan::WriteProfileXml(*profile, plain, service), service, &reason);
        fuzzsupport::Check(again.has_value());
        fuzzsupport::Check(again->ssid == profile->ssid && again->key == profile->key &&
                           again->authentication == profile->authentication && again->encryption == profile->encryption &&
                           again->manual == profile->manual && again->nonBroadcast == profile->nonBroadcast);
    }
    return 0;
}

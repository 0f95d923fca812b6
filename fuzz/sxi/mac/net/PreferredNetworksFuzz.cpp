// Any bytes as the Wi-Fi interface's configuration in a Mac's network preferences (a property list
// dictionary with "PreferredNetworks" and "RememberRecentNetworks"), read through the Wi-Fi back end
// as the setup reads the remembered networks: on Mac OS X 10.6 from the dictionary store, on 10.7
// through CoreWLAN's configuration (the first byte's bit 0 picks 10.7). Whatever the entries hold,
// the list has one profile per entry, a profile never carries a key, and a profile asked for by its
// name has that name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ShippedMachine.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/PropertyList.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/net/WirelessIpAdapter.h"

namespace {

using fuzzsupport::Check;

// The AirPort service of the shipped MacBooks, whose interface is en1.
constexpr char kWifiService[] = "0F6E9B2A-7C41-4D85-A3E2-6B9C0D1E2F71";

// The two shipped MacBooks with Wi-Fi, made once: each input replaces the configuration it reads.
const std::shared_ptr<sim::Machine>& MacFor(bool lion) {
    static const std::shared_ptr<sim::Machine> snowLeopard =
        fuzzsupport::MakeMachine(fuzzsupport::ReadShippedSections("mac106-wifi"));
    static const std::shared_ptr<sim::Machine> lionMac =
        fuzzsupport::MakeMachine(fuzzsupport::ReadShippedSections("mac107-wifi"));
    return lion ? lionMac : snowLeopard;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    const sim::PlistReadResult read = sim::ReadPlistXml(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!read.value || read.value->kind != sim::PlistValue::Kind::Dictionary) return 0;
    const std::shared_ptr<sim::Machine>& machine = MacFor(data[0] & 1);
    sim::ScopedMachine scoped(machine);
    Check(sim::ChangeMacWifiConfiguration(*machine, "en1", [&](sim::PlistValue& configuration) {
        configuration = *read.value;
    }));
    Sxi::System::ResetCachedFacts();  // the facts of the other Mac
    Sxi::Initialize();
    {
        const Sxi::Networking::WirelessIpAdapter adapter =
            Sxi::Networking::WirelessIpAdapter::FromId(Sxi::String(kWifiService));
        const Sxi::Array<Sxi::Networking::WLanConnectionProfile> profiles = adapter.GetProfiles();
        Check(static_cast<int>(profiles.Count()) == adapter.GetProfileCount());
        for (const Sxi::Networking::WLanConnectionProfile& profile : profiles) {
            Check(profile.GetKey().IsEmpty());
            if (profile.GetSsid().IsEmpty()) continue;
            Check(adapter.GetProfile(profile.GetSsid()).GetSsid() == profile.GetSsid());
        }
        if (!profiles.IsEmpty()) (void)adapter.GetProfileAt(0);
    }
    Sxi::Uninitialize();
    Sxi::System::ResetCachedFacts();
    return 0;
}

// The Mac's adapters as network services: their types (by interface, a PPP service by its device),
// the lists by mask in service order, names, the enabled flag and switching it under the
// preferences lock, and the BSD names.
#include <gtest/gtest.h>

#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WiredIpAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using namespace macnet;
using Sxi::String;

// Runs on the fixture's simulated machine, whose stored preferences hold the six services named by
// the macnet constants.
class MacAdapters : public MacNetMachine {};

// Turns adapters into their ids in list order, so the cases can compare both order and content.
std::vector<std::string> Ids(const Sxi::Array<Adapter>& adapters) {
    std::vector<std::string> ids;
    for (const Adapter& adapter : adapters) ids.push_back(Text(adapter.Id()));
    return ids;
}

TEST_F(MacAdapters, EachServiceIsTypedByItsInterfaceAndAPppServiceByItsDevice) {
    const struct {
        const char* id;
        AdapterType type;
    } kCases[] = {{kEthernet, 0x41}, {kAirPort, 0x81}, {kFireWire, 0x4}, {kPppoe, 0x8}, {kBluetooth, 0x2}, {kModem, 0}};
    for (const auto& c : kCases) {
        Adapter adapter = Adapter::FromId(c.id);
        EXPECT_FALSE(adapter.IsEmpty()) << c.id;
        EXPECT_EQ(adapter.Type(), c.type) << c.id;
    }
    // An id that names no service and an empty id both give an empty adapter rather than an error.
    EXPECT_TRUE(Adapter::FromId("NO-SUCH-SERVICE").IsEmpty());
    EXPECT_TRUE(Adapter::FromId(String()).IsEmpty());
    // Wrapping the AirPort adapter as an IP adapter and then as a wireless one keeps its id.
    WirelessIpAdapter wifi(IpNetworkAdapter(Adapter::FromId(kAirPort)));
    EXPECT_EQ(wifi.Type(), kAdapterWirelessIp);
    EXPECT_EQ(Text(wifi.Id()), kAirPort);
}

TEST_F(MacAdapters, APppDeviceNamingBothBluetoothAndEthernetIsBluetooth) {
    sim::MacNetworkConfiguration stored = preferences().Stored();
    const struct {
        const char* device;
        AdapterType type;
    } kDevices[] = {{"BlueTooth-en0", 0x2}, {"EN1", 0x8}, {"modem", 0}, {"", 0}};
    // The same copy of the stored configuration is changed and stored again on each pass, so only
    // the modem service's device name differs between cases.
    for (const auto& c : kDevices) {
        stored.Service(kModem)->interface->deviceName = c.device;
        preferences().Store(stored);
        // The cases show the device name is matched without regard to case, and a name holding
        // both bluetooth and en reads as Bluetooth.
        EXPECT_EQ(Adapter::FromId(kModem).Type(), c.type) << c.device;
    }
}

TEST_F(MacAdapters, ListsFollowTheServiceOrderAndTheMask) {
    const std::vector<std::string> all = {kEthernet, kAirPort, kFireWire, kPppoe, kBluetooth, kModem};
    const struct {
        AdapterType mask;
        std::vector<std::string> ids;
    } kCases[] = {{0, all}, {0x7fffffff, all}, {0x1, {kEthernet, kAirPort}}, {0x8, {kPppoe}},
                  {0x41, {kEthernet}},  {0x81, {kAirPort}},  {0x2, {kBluetooth}}};
    // Masks 0 and 0x7fffffff list every service; any other mask lists a type that holds every bit
    // of it, so 0x81 & 0x41 = 0x01 keeps AirPort out of the 0x41 list.
    for (const auto& c : kCases) EXPECT_EQ(Ids(Adapter::EnumerateAdapters(c.mask)), c.ids) << c.mask;
    EXPECT_EQ(WiredIpAdapter::EnumerateWiredAdapters().Count(), 1u);
    EXPECT_EQ(WirelessIpAdapter::EnumerateWirelessAdapters().Count(), 1u);
    // The IP adapters are the one wired and the one wireless adapter counted just above.
    EXPECT_EQ(IpNetworkAdapter::EnumerateIpAdapters().Count(), 2u);

    // A service of the order that is not stored, or that has no interface, is left out; a set
    // without an order lists nothing.
    sim::MacNetworkConfiguration stored = preferences().Stored();
    // GONE is in the order but not among the stored services.
    stored.sets[0].serviceOrder.insert(stored.sets[0].serviceOrder.begin(), "GONE");
    stored.sets[0].serviceOrder.push_back("BARE");
    // BARE is stored and enabled but has no interface, which keeps it out of both the list and the
    // lookup by id.
    stored.services.push_back(sim::MacNetworkService{"BARE", "Bare", true, std::nullopt, {}});
    preferences().Store(stored);
    EXPECT_EQ(Ids(Adapter::EnumerateAdapters(0)), all);
    EXPECT_TRUE(Adapter::FromId("BARE").IsEmpty());
    EXPECT_TRUE(Adapter::IdFromBsdName("").IsEmpty());
    // A current set that names no stored set has no order to follow, so the list is empty.
    stored.currentSet = "NONE";
    preferences().Store(stored);
    EXPECT_TRUE(Adapter::EnumerateAdapters(0).IsEmpty());
}

TEST_F(MacAdapters, NamesAndEnabledFlagsComeFromThePreferences) {
    EXPECT_EQ(Text(Adapter::FromId(kAirPort).Name()), "AirPort");
    EXPECT_TRUE(Adapter::FromId(kEthernet).IsEnabled());
    EXPECT_FALSE(Adapter::FromId(kPppoe).IsEnabled());
    EXPECT_TRUE(Adapter().Name().IsEmpty());

    // An adapter whose service went away says so.
    Adapter ethernet = Adapter::FromId(kEthernet);
    sim::MacNetworkConfiguration stored = preferences().Stored();
    // The first stored service is removed, and the checks below expect that to be the Ethernet
    // service.
    stored.services.erase(stored.services.begin());
    preferences().Store(stored);
    TraceLines traces;
    // With no service behind it, the adapter answers an empty name and disabled, and writes a
    // trace line for each question.
    EXPECT_TRUE(ethernet.Name().IsEmpty());
    EXPECT_FALSE(ethernet.IsEnabled());
    EXPECT_TRUE(traces.Has("0 Sxi::Adapter::Name - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!"));
    EXPECT_TRUE(traces.Has("0 Sxi::Adapter::IsEnabled - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!"));
}

TEST_F(MacAdapters, SwitchingTakesTheAdapterDownAndUpAndTheCurrentStateChangesNothing) {
    Adapter ethernet = Adapter::FromId(kEthernet);
    // Counts taken before the call, so the checks below see only what this one call does.
    int locks = machine->failures().Calls("SCPreferencesLock");
    int commits = preferences().Commits(), applies = preferences().Applies();
    // Ethernet is already enabled, so asking for the current state must touch neither the lock,
    // the stored preferences nor the applied state.
    EXPECT_TRUE(ethernet.SetEnabled(true));
    EXPECT_EQ(machine->failures().Calls("SCPreferencesLock"), locks) << "no lock";
    EXPECT_EQ(preferences().Commits(), commits) << "nothing written";
    EXPECT_EQ(preferences().Applies(), applies);

    EXPECT_TRUE(ethernet.SetEnabled(false));
    EXPECT_FALSE(ethernet.IsEnabled());
    // Disabling writes once and applies once, which takes the simulated adapter down together with
    // its service.
    EXPECT_EQ(preferences().Applies(), applies + 1);
    EXPECT_FALSE(Ethernet().Enabled()) << "the adapter went down with its service";
    EXPECT_EQ(Ethernet().address, 0u);
    // No lock holder remains after the call, so a later switch does not find the preferences still
    // locked.
    EXPECT_EQ(preferences().Holder(), 0u) << "the lock went with the session";

    EXPECT_TRUE(ethernet.SetEnabled(true));
    EXPECT_TRUE(Ethernet().Enabled());
    // Enabling again starts the service, and its DHCP lease gives a non-zero address.
    EXPECT_NE(Ethernet().address, 0u) << "a DHCP adapter leases again";
    EXPECT_TRUE(Adapter().SetEnabled(true) == false) << "the empty adapter";
}

TEST_F(MacAdapters, WithoutRootTheSwitchFailsAtTheLockAndAnswersTheCurrentState) {
    // User id 501 is not root, so taking the preferences lock is refused.
    ActAs(501);
    TraceLines traces;
    Adapter ethernet = Adapter::FromId(kEthernet);
    // The current state is answered before any lock is tried, so a non-root caller still succeeds
    // here.
    EXPECT_TRUE(ethernet.SetEnabled(true)) << "already enabled";
    // A real change needs the lock, and its refusal leaves the adapter enabled and writes the 1003
    // trace line.
    EXPECT_FALSE(ethernet.SetEnabled(false));
    EXPECT_TRUE(ethernet.IsEnabled());
    EXPECT_TRUE(Ethernet().Enabled());
    EXPECT_TRUE(traces.Has("0 Failed to lock SCPreferences!\n\tSCError == 1003, SCErrorString == \"Permission denied\""));
}

TEST_F(MacAdapters, AFailedCommitOrApplyIsReportedAndLeavesNoLock) {
    const char* kLine = "0 Failed to save SCPreferences when enabling/disabling an adapter!\n\t  SCError == 1001, "
                        "SCErrorString == \"Failed!\"";
    {
        TraceLines traces;
        // Only the next commit fails; the stored state is unchanged, so the call answers false.
        machine->failures().Fail("SCPreferencesCommitChanges", 1001, 1);
        EXPECT_FALSE(Adapter::FromId(kEthernet).SetEnabled(false)) << "nothing stored";
        EXPECT_TRUE(traces.Has(kLine));
        EXPECT_EQ(preferences().Holder(), 0u);
    }
    {
        TraceLines traces;
        machine->failures().Fail("SCPreferencesApplyChanges", 1001, 1);
        // The commit went through, so the preferences hold the change and the call answers true,
        // although applying it failed.
        EXPECT_TRUE(Adapter::FromId(kEthernet).SetEnabled(false)) << "stored, so the preferences say disabled";
        EXPECT_TRUE(Ethernet().Enabled()) << "but never applied to the adapter";
        EXPECT_TRUE(traces.Has(kLine));
        EXPECT_EQ(preferences().Holder(), 0u);
    }
    // A refused flag fails before any commit, so no save error is written.
    machine->failures().Fail("SCNetworkServiceSetEnabled", 1001, 1);
    TraceLines quiet;
    EXPECT_FALSE(Adapter::FromId(kAirPort).SetEnabled(false));
    EXPECT_TRUE(quiet.lines.empty()) << "a refused flag is not reported";
}

TEST_F(MacAdapters, BsdNamesBothWays) {
    EXPECT_EQ(Text(Adapter::GetBsdName(kAirPort)), "en1");
    // The PPPoE service has an id but no BSD name.
    EXPECT_TRUE(Adapter::GetBsdName(kPppoe).IsEmpty()) << "a PPP interface has none until it dials";
    EXPECT_TRUE(Adapter::GetBsdName("NO-SUCH-SERVICE").IsEmpty());
    EXPECT_EQ(Text(Adapter::IdFromBsdName("en0")), kEthernet);
    // en0 finds the Ethernet service while EN0 finds nothing.
    EXPECT_TRUE(Adapter::IdFromBsdName("EN0").IsEmpty()) << "names compare exactly";
    EXPECT_TRUE(Adapter::IdFromBsdName("en9").IsEmpty());
}

}  // namespace

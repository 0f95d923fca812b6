/*
 * Tests Network, the wrapper around INetwork for the network behind an adapter. The tests cover
 * finding that network from an adapter, reading and changing its name, description, category and
 * icon, the HomeGroup registry entries that follow the category, and waiting for identification.
 * The fixture's helpers read back what the simulation stores: the HomeGroup value named by the
 * network id, and the icon file for each size. This lets each test check the effects alongside the
 * returned values. Failure injection with TraceCapture checks that failed COM calls return false
 * and leave a trace line, and OS version changes check that older systems get empty results
 * without COM being touched.
 */
#include "sxi/core/net/Network.h"

#include <gtest/gtest.h>

#include "host/sim/Registry.h"
#include "host/win/com.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "tests/sxi/win/net/NetFixture.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using Sxi::String;
using Sxi::TimeSpan;
using namespace Sxi::Networking;
using testsupport::Utf8;
using Root = sim::Registry::Root;

// Key whose Home and Work subkeys hold one value per network, named by the network id and holding
// the network's name.
constexpr char kLocations[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\HomeGroup\\NetworkLocations";

class SxiNetworkList : public testsupport::NetLibrary {
protected:
    // The wired adapter's network, identified.
    Network Identified() {
        // Moves the clock 3000 ms ahead before asking, so the simulation has had time to identify
        // the network.
        machine->clock().Advance(3000);
        return Wired().FindNetwork();
    }
    sim::Registry& registry() { return machine->State<sim::Registry>(); }
    // Returns no value when the network has no entry in the given list. Tests use this to check
    // that an entry moved or was removed.
    std::optional<std::string> HomeGroup(const char* list, const Network& of) {
        return registry().GetString(Root::LocalMachine, std::string(kLocations) + "\\" + list, Utf8(of.Id().ToString(1)));
    }
    // The network's own icon file for one size, named by the simulation after the network id.
    std::string IconFile(const Network& of, int size) {
        return network().NetworkIconFile(Utf8(of.Id().ToString(1)), size);
    }
    // Contents of a stock icon, compared with what SetIcon copied into place.
    std::string Stock(const char* name, int size) { return *machine->disk().ReadFile(network().StockIconFile(name, size)); }
};

TEST_F(SxiNetworkList, TheNetworkBehindAnAdapterAndWhatItSays) {
    Network network = Identified();
    ASSERT_FALSE(network.IsNull());
    EXPECT_TRUE(network.Exists());
    EXPECT_EQ(Utf8(network.GetName()), "Network");
    EXPECT_EQ(network.GetNetworkClass(), kNetworkClassIdentified);
    EXPECT_TRUE(network.IsConnected());
    ASSERT_EQ(network.GetConnectedAdapterIds().Count(), 1u);
    EXPECT_EQ(Utf8(network.GetConnectedAdapterIds()[0]), "8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01");
    EXPECT_EQ(network.GetCategory(), NetworkCategoryPublic);
    EXPECT_EQ(network.GetIcon(), kNetworkIconNone);
    // Quotes in the new name survive the round trip unchanged.
    EXPECT_TRUE(network.SetName("Corvane \"5G\""));
    EXPECT_EQ(Utf8(network.GetName()), "Corvane \"5G\"");
    EXPECT_TRUE(network.SetDescription("the router's LAN"));
    EXPECT_EQ(Utf8(network.GetDescription()), "the router's LAN");
    EXPECT_EQ(hostwin::ComInitCount(), 0) << "COM balanced";

    // An adapter without a network, or an id that is not a GUID, gives a null Network rather than
    // a failure.
    EXPECT_TRUE(IpNetworkAdapter::FromId(testsupport::kWirelessId).FindNetwork().IsNull());
    EXPECT_TRUE(IpNetworkAdapter::FromId("not a guid").FindNetwork().IsNull());
    EXPECT_FALSE(Network(Sxi::Guid::Parse("{00000000-0000-0000-0000-000000000042}")).Exists());
    // The same Network object sees the disabled adapter on its next calls, so connection state is
    // read afresh each time.
    this->network().SetEnabled(testsupport::kWiredId, false);
    EXPECT_FALSE(network.IsConnected());
    EXPECT_TRUE(network.GetConnectedAdapterIds().IsEmpty());

    testsupport::TraceCapture traces;
    // Fails the next SetName with access denied. The captured trace line then names the call, the
    // interface and the network id.
    machine->failures().Fail("INetwork::SetName", static_cast<uint32_t>(E_ACCESSDENIED), 1);
    EXPECT_FALSE(network.SetName("x"));
    EXPECT_EQ(traces.lines.back(), "0 Failed to SetName on INetwork " + Utf8(network.Id().ToString()));
    machine->failures().Fail("INetwork::SetDescription", static_cast<uint32_t>(E_ACCESSDENIED), 1);
    EXPECT_FALSE(network.SetDescription("x"));
    EXPECT_EQ(traces.lines.back(), "0 Failed to SetDescription on INetwork " + Utf8(network.Id().ToString()));
}

TEST_F(SxiNetworkList, CategoriesMoveTheIconAndTheHomeGroupEntry) {
    Network network = Identified();
    const int calls = machine->failures().Calls("INetwork::SetCategory");
    // Unknown (0) and 5 lie outside the settable categories, so they are refused before INetwork
    // is reached.
    EXPECT_FALSE(network.SetCategory(NetworkCategoryUnknown));
    EXPECT_FALSE(network.SetCategory(static_cast<NetworkCategory>(5)));
    EXPECT_EQ(machine->failures().Calls("INetwork::SetCategory"), calls) << "nothing called for 0 or 5";

    // Work switches the icon to the office and adds an entry under the Work list that holds the
    // network's name.
    ASSERT_TRUE(network.SetCategory(NetworkCategoryWork));
    EXPECT_EQ(network.GetCategory(), NetworkCategoryWork);
    EXPECT_EQ(network.GetIcon(), kNetworkIconOffice);
    EXPECT_EQ(HomeGroup("Work", network), "Network");
    EXPECT_FALSE(HomeGroup("Home", network));

    // Home moves the entry from the Work list to the Home list and switches the icon to the house.
    ASSERT_TRUE(network.SetCategory(NetworkCategoryHome));
    EXPECT_EQ(network.GetCategory(), NetworkCategoryHome);
    EXPECT_EQ(network.GetIcon(), kNetworkIconHouse);
    EXPECT_EQ(HomeGroup("Home", network), "Network") << "the value moved with the network's name";
    EXPECT_FALSE(HomeGroup("Work", network));
    EXPECT_TRUE(network.SetName("Renamed"));
    EXPECT_EQ(HomeGroup("Home", network), "Renamed") << "a new name follows into the list";

    // Public removes the icon, deletes the icon files of all four sizes and removes the entry from
    // both lists.
    ASSERT_TRUE(network.SetCategory(NetworkCategoryPublic));
    EXPECT_EQ(network.GetIcon(), kNetworkIconNone);
    for (int size : {16, 24, 32, 48}) EXPECT_FALSE(machine->disk().Exists(IconFile(network, size)));
    EXPECT_FALSE(HomeGroup("Home", network));
    EXPECT_FALSE(HomeGroup("Work", network));

    testsupport::TraceCapture traces;
    // The simulated system refuses Domain, so the call fails and leaves a trace line just as a
    // failed SetName does.
    EXPECT_FALSE(network.SetCategory(NetworkCategoryDomain)) << "the system refuses";
    EXPECT_EQ(traces.lines.back(), "0 Failed to SetCategory on INetwork " + Utf8(network.Id().ToString()));
    // UpdateHomeGroup fails when given the Unknown category.
    EXPECT_FALSE(Network::UpdateHomeGroup(network, "x", NetworkCategoryUnknown));
}

TEST_F(SxiNetworkList, BeforeWindows7TheHouseMakesAHomeNetwork) {
    Network network = Identified();
    ASSERT_TRUE(network.SetCategory(NetworkCategoryWork));
    machine->os.minor = 0;  // Vista
    machine->os.build = 6002;
    // Resetting the cached facts after the version change makes the library read the version
    // again.
    Sxi::System::ResetCachedFacts();
    // Deleting the HomeGroup key shows that the category read next comes from INetwork, not from
    // the registry lists.
    registry().DeleteTree(Root::LocalMachine, kLocations);
    EXPECT_EQ(network.GetCategory(), NetworkCategoryWork);
    // Here the icon decides the category: the house makes the network Home, and setting Work
    // afterwards brings back the office icon.
    EXPECT_TRUE(network.SetIcon(kNetworkIconHouse));
    EXPECT_EQ(network.GetCategory(), NetworkCategoryHome);
    ASSERT_TRUE(network.SetCategory(NetworkCategoryWork));
    EXPECT_EQ(network.GetIcon(), kNetworkIconOffice);
    EXPECT_FALSE(HomeGroup("Work", network)) << "no HomeGroup before Windows 7";
}

TEST_F(SxiNetworkList, AFailedIconChangePutsTheEarlierFilesBack) {
    Network network = Identified();
    // Own files for all four sizes make GetIcon report kNetworkIconOwn.
    for (int size : {16, 24, 32, 48}) machine->disk().WriteFile(IconFile(network, size), "own icon " + std::to_string(size));
    EXPECT_EQ(network.GetIcon(), kNetworkIconOwn);
    EXPECT_TRUE(network.SetIcon(kNetworkIconOwn) == false) << "0 is not an index one can set";

    machine->failures().Fail("SHFileOperationW", 0x74, 1, 2);  // the third copy (size 32) fails
    // The failed copy makes SetIcon put back each size's earlier file, including the two sizes
    // already copied.
    EXPECT_FALSE(network.SetIcon(kNetworkIconBench));
    for (int size : {16, 24, 32, 48})
        EXPECT_EQ(machine->disk().ReadFile(IconFile(network, size)), "own icon " + std::to_string(size)) << size;

    // Without injected failures, the stock bench icon replaces the own files.
    ASSERT_TRUE(network.SetIcon(kNetworkIconBench));
    EXPECT_EQ(machine->disk().ReadFile(IconFile(network, 48)), Stock("bench", 48));
    const int copies = machine->failures().Calls("SHFileOperationW");
    // Setting the icon the network already has copies nothing, as the unchanged count of
    // SHFileOperationW calls shows.
    EXPECT_TRUE(network.SetIcon(kNetworkIconBench)) << "already so";
    EXPECT_EQ(machine->failures().Calls("SHFileOperationW"), copies) << "no file touched";
}

TEST_F(SxiNetworkList, WaitingChecksEveryHalfSecondOnTheTickCount) {
    IpNetworkAdapter wired = Wired();
    // Each look at the adapter leaves a trace; the times of the "not ready" lines show the sleeps.
    struct Times : Sxi::ITraceCallback {
        sim::Machine* machine;
        std::vector<uint64_t> ticks;
        // Set by the loop for each round. When true, each trace moves the wall clock back.
        bool turnClock = false;
        void Release() override {}
        void Trace(int, const String& message) override {
            // Only the lines saying the state is not ready mark a look between sleeps; every other
            // trace is ignored.
            if (Utf8(message).find("state not ready") == std::string::npos) return;
            ticks.push_back(machine->clock().TickCountMs());
            // The wall clock jumping back an hour neither ends nor stretches the wait.
            if (turnClock) machine->clock().SetUtcFileTime(machine->clock().UtcFileTime() - 36000000000ULL);
        }
    } times;
    // The callback needs the raw machine so it can read the clock from inside Trace.
    times.machine = machine.operator->();
    Sxi::Trace::AddCallback(&times);

    // Identification now takes far longer than any wait below, so each wait runs to its end.
    network().SetIdentifyMs(100000);
    for (bool turnClock : {false, true}) {
        times.ticks.clear();
        times.turnClock = turnClock;
        const uint64_t start = machine->clock().TickCountMs();
        // A 1200 ms wait looks at 0, 500, 1000 and 1200 ms. The last sleep is cut to the 200 ms
        // that remain, which gives four looks and 1200 ms in all.
        EXPECT_TRUE(wired.WaitForIdentifiedNetwork(TimeSpan(1200)).IsNull());
        ASSERT_EQ(times.ticks.size(), 4u);
        EXPECT_EQ(times.ticks[1] - times.ticks[0], 500u);
        EXPECT_EQ(times.ticks[2] - times.ticks[1], 500u);
        EXPECT_EQ(times.ticks[3] - times.ticks[2], 200u);
        EXPECT_EQ(machine->clock().TickCountMs() - start, 1200u);
    }
    // Detaches the callback before times leaves scope.
    Sxi::Trace::ReleaseCallbacks();

    // With 3000 ms needed for identification, a zero timeout looks once and returns null, while a
    // 10000 ms wait ends as soon as the network is identified.
    network().SetIdentifyMs(3000);
    EXPECT_TRUE(wired.WaitForIdentifiedNetwork(TimeSpan(0)).IsNull()) << "looks once";
    Network network = wired.WaitForIdentifiedNetwork(TimeSpan(10000));
    ASSERT_FALSE(network.IsNull());
    EXPECT_EQ(network.GetNetworkClass(), kNetworkClassIdentified);
    EXPECT_FALSE(wired.WaitForIdentifiedNetwork(TimeSpan(0)).IsNull()) << "ready at the first look";
    // A negative timeout and an adapter without an id both give a null Network.
    EXPECT_TRUE(wired.WaitForIdentifiedNetwork(TimeSpan(-1)).IsNull());
    EXPECT_TRUE(IpNetworkAdapter().WaitForIdentifiedNetwork(TimeSpan(1000)).IsNull());

    // Without a reachable gateway the network stays unidentified, which ends the wait too.
    ASSERT_TRUE(this->network().SetStaticAddress("Local Area Connection", 0x7F010932, 0xFFFFFF00, 0x7F010963));
    Network unidentified = wired.WaitForIdentifiedNetwork(TimeSpan(10000));
    EXPECT_EQ(unidentified.GetNetworkClass(), kNetworkClassUnidentified);
}

TEST_F(SxiNetworkList, NothingBeforeVistaAndNoComTouched) {
    Network network = Identified();
    // Version 5.1 comes before Vista, and Restart lets the library see the version from its start.
    machine->os.major = 5;
    machine->os.minor = 1;
    Restart();
    // Counted so the test can show that none of the calls below creates a COM object.
    const int created = machine->failures().Calls("CoCreateInstance");
    EXPECT_TRUE(Wired().FindNetwork().IsNull());
    EXPECT_TRUE(Wired().WaitForIdentifiedNetwork(TimeSpan(5000)).IsNull());
    EXPECT_FALSE(network.Exists());
    // On this system each query returns its empty value and each setter fails.
    EXPECT_TRUE(network.GetName().IsEmpty());
    EXPECT_FALSE(network.SetName("x"));
    EXPECT_FALSE(network.SetDescription("x"));
    EXPECT_EQ(network.GetCategory(), NetworkCategoryUnknown);
    EXPECT_FALSE(network.SetCategory(NetworkCategoryHome));
    EXPECT_EQ(network.GetIcon(), 0);
    EXPECT_FALSE(network.SetIcon(kNetworkIconHouse));
    EXPECT_EQ(network.GetNetworkClass(), 0);
    EXPECT_TRUE(network.GetConnectedAdapterIds().IsEmpty());
    EXPECT_FALSE(network.IsConnected());
    EXPECT_EQ(machine->failures().Calls("CoCreateInstance"), created);
    EXPECT_EQ(hostwin::ComInitCount(), 0);
}

}  // namespace

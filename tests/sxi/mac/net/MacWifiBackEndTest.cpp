// Which Wi-Fi back end a Mac adapter gets: by the CoreWLAN version it loads and the release; kept in
// the adapter's record, the framework unloaded with it; the null back end meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/sim/MacLibraries.h"
#include "sxi/core/net/WifiProxy.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/net/CoreWlanLibrary.h"
#include "sxi/mac/net/WifiBackEnd.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using namespace macnet;
using Sxi::String;

// The level-1 trace expected when the framework loads but no back end fits the version found.
const char kNoBackEnd[] =
    "1 No Wireless API proxy found!  All WirelessIpAdapter calls will return the default failure/false values!";

// One row of the choice table: found is the version LoadCoreWlanVersion is expected to report (0
// when nothing is found), and backEnd is the expected choice.
struct Release {
    const char* release;
    std::optional<double> version;  // put in place of the release's own; nothing: as shipped
    bool withoutSymbol;
    double found;
    MacWifiBackEnd backEnd;
};

class MacWifiBackEndChoice : public ::testing::TestWithParam<Release> {};

// Loading counts as success when a version above 0 is found, or when a version of 0 was put in
// place explicitly. After the choice, the test unloads the library and requires its load count to
// return to 0.
TEST_P(MacWifiBackEndChoice, TheRuleGoesByTheVersionFound) {
    MacNetWorld mac(GetParam().release);
    sim::MacLibraries& libraries = mac.machine->State<sim::MacLibraries>();
    if (GetParam().version) libraries.SetCoreWlanVersion(*GetParam().version);
    // Without the version symbol, the 10.6.8 row expects 108 instead of the 121 reported with it.
    if (GetParam().withoutSymbol) libraries.RemoveSymbol(CoreWlanLibrary::kPath, CoreWlanLibrary::kVersionSymbol);
    CoreWlanLibrary library;
    bool loaded = LoadCoreWlanVersion(library);
    EXPECT_EQ(loaded, GetParam().found > 0 || (GetParam().version && *GetParam().version == 0));
    EXPECT_EQ(library.version, GetParam().found);
    EXPECT_EQ(ChooseWifiBackEnd(kAirPort, &library, Sxi::System::OsKind()), GetParam().backEnd);
    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(libraries.Loads(CoreWlanLibrary::kPath), 0);
}

// Rules in the rows: nothing found on 10.4.11 gives None, and 10.5.8 with 0 gives MacOs10_5.
// Versions 108 to 121 give CoreWlan1, while 200 and 210 on 10.7.5 give CoreWlan2. A version of 300
// gives None.
INSTANTIATE_TEST_SUITE_P(
    Releases, MacWifiBackEndChoice,
    ::testing::Values(Release{"10.4.11", std::nullopt, false, 0, MacWifiBackEnd::None},
                      Release{"10.5.8", std::nullopt, false, 0, MacWifiBackEnd::MacOs10_5},
                      Release{"10.6.8", std::nullopt, false, 121, MacWifiBackEnd::CoreWlan1},
                      Release{"10.6.8", std::nullopt, true, 108, MacWifiBackEnd::CoreWlan1},
                      Release{"10.6.3", 120.5, false, 120.5, MacWifiBackEnd::CoreWlan1},
                      Release{"10.7.5", std::nullopt, false, 200, MacWifiBackEnd::CoreWlan2},
                      Release{"10.7.5", 210.0, false, 210, MacWifiBackEnd::CoreWlan2},
                      Release{"10.8.2", 300.0, false, 300, MacWifiBackEnd::None}),
    // Named by release and what was changed in it: a numbered case cannot be told apart.
    [](const ::testing::TestParamInfo<Release>& info) {
        // For example, "10.6.3" with version 120.5 gives "Mac10.6.3_Version1205" and then
        // "Mac10_6_3_Version1205". Multiplying by ten keeps one decimal, and the dots are replaced
        // because gtest parameter names allow only letters, digits and underscores.
        std::string name = std::string("Mac") + info.param.release;
        if (info.param.version) name += "_Version" + std::to_string(static_cast<int>(*info.param.version * 10));
        if (info.param.withoutSymbol) name += "_WithoutVersionSymbol";
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// An empty id or a null record gives None even with version 210. With version 0, an OS kind of 5
// gives MacOs10_5, but 6 gives None.
TEST(MacWifiBackEndRule, NeedsAnIdAndARecord) {
    CoreWlanLibrary library;
    library.version = 210;
    EXPECT_EQ(ChooseWifiBackEnd(String(), &library, 7), MacWifiBackEnd::None);
    EXPECT_EQ(ChooseWifiBackEnd(kAirPort, nullptr, 7), MacWifiBackEnd::None);
    library.version = 0;
    EXPECT_EQ(ChooseWifiBackEnd(kAirPort, &library, 5), MacWifiBackEnd::MacOs10_5);
    EXPECT_EQ(ChooseWifiBackEnd(kAirPort, &library, 6), MacWifiBackEnd::None);
}

class MacWifiBackEnds : public MacNetMachine {};

// Both copies die at the end of the inner scope. The load count dropping from 1 to 0 shows that
// the copies share one load, released with the last copy.
TEST_F(MacWifiBackEnds, TheFrameworkIsLoadedOnceForTheAdapterAndGoesWithIt) {
    sim::MacLibraries& libraries = machine->State<sim::MacLibraries>();
    {
        WirelessIpAdapter wifi = WirelessIpAdapter::FromId(kAirPort);
        EXPECT_TRUE(wifi.IsPoweredOn()) << "the CoreWLAN 1 back end reads the card's radio";
        EXPECT_EQ(wifi.GetProfileCount(), 0);
        EXPECT_EQ(libraries.Loads(CoreWlanLibrary::kPath), 1) << "loaded once for the adapter";
        WirelessIpAdapter copy = wifi;
        EXPECT_FALSE(copy.IsAutosaveEnabled());
        EXPECT_EQ(libraries.Loads(CoreWlanLibrary::kPath), 1) << "copies share it";
    }
    EXPECT_EQ(libraries.Loads(CoreWlanLibrary::kPath), 0) << "unloaded with the last copy";
    EXPECT_FALSE(NullWifiProxy::Instance()->IsPoweredOn()) << "the null back end outlives every adapter";

    // Collects every trace line from here on; the empty list shows that a default adapter reaches
    // no back end and traces nothing.
    TraceLines quiet;
    EXPECT_FALSE(WirelessIpAdapter().IsPoweredOn());
    EXPECT_TRUE(quiet.lines.empty()) << "the empty adapter asks nobody";
}

// Every call retries the missing framework and traces the failure again. After
// SetCoreWlanVersion(300) the count stays at 2, so the third call loaded the framework and failed
// only for lack of a back end.
TEST_F(MacWifiBackEnds, AFrameworkThatCannotBeLoadedIsTriedAgainOnEveryCall) {
    sim::MacLibraries& libraries = machine->State<sim::MacLibraries>();
    libraries.RemoveLibrary(CoreWlanLibrary::kPath);
    WirelessIpAdapter wifi = WirelessIpAdapter::FromId(kAirPort);
    TraceLines traces;
    EXPECT_FALSE(wifi.IsPoweredOn());
    EXPECT_FALSE(wifi.IsPoweredOn());
    EXPECT_EQ(std::count(traces.lines.begin(), traces.lines.end(), "0 Failed to EnsureWifiProxy!!!"), 2);
    libraries.SetCoreWlanVersion(300);
    EXPECT_FALSE(wifi.IsPoweredOn());
    EXPECT_TRUE(traces.Has(kNoBackEnd)) << "loaded at last, and a generation without a back end";
    EXPECT_EQ(std::count(traces.lines.begin(), traces.lines.end(), "0 Failed to EnsureWifiProxy!!!"), 2);
}

}  // namespace

// Whole runs with the real wiring and connect steps (workers and pages) and every later step
// scripted, on the simulated machine's manual clock: the computer's adapters and the air around it
// come from the machine's scenario, the routers from its world. One table of surroundings and user
// answers checks the pages, the run's result, the router adapter and the factory network recorded.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "host/sim/Clock.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/setup/steps/support/StepRunFixture.h"
#include "tools/routersim/world/RouterWorld.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::StepContext;
using setuptest::Utf8;
using ConnectToHotspotStepRunPages = std::vector<int32_t>;
using ConnectToHotspotStepRunStrings = std::vector<std::string>;

// Adapter ids shared by the scenarios and the checks; kWifiCard is the scenario entry of a
// wireless adapter whose id is kWifiId, so Wifi() and the router-adapter check find it.
constexpr char kWiredId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B17}";
constexpr char kWifiId[] = "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E217}";
constexpr char kWifiCard[] = R"({"id": "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E217}", "kind": "wireless", "index": 12,
                                 "mac": "00-24-D7-5C-61-17", "wlan": {"phy": ["b", "g", "n"]}})";

struct ConnectCase {
    // Test name and key for CaseIndex, which gives the first case with this name its router
    // addresses, so names must differ.
    const char* name;
    // The routers: each entry's JSON members beyond id and address; router i gets address
    // 127.1.117.(10 * case + i) and id "r<i>".
    ConnectToHotspotStepRunStrings routers;
    std::string adapters;  // the scenario's adapter list (without brackets)
    std::string extra;     // more scenario members (each followed by a comma)
    // The user's moves, one for each question of the connect step, in order: "row:N" (page 16),
    // "none" (page 16, Next with no row selected), "next" (any problem page), "configured" (page 13,
    // ticked), "key:SSID:KEY" (page 14), "cancel".
    ConnectToHotspotStepRunStrings moves;
    ConnectToHotspotStepRunPages pages;  // the problem pages the user answered, in order
    int32_t error = 0;  // the code on the error page; 0: the run succeeds
    const char* factorySsid = "";  // recorded by the router object
    bool joinedWifi = true;        // the Wi-Fi card is the router adapter
    // Extra checks, run after the common ones in the test body.
    std::function<void(class ConnectStepRunBase&)> check = nullptr;
    std::function<void(class ConnectStepRunBase&)> before = nullptr;  // after loading, before the run
};

// Fixture for whole runs: it scripts the three steps after the connect step, answers every wiring
// page with Next, and routes each connect-step question to Move, which plays the case's moves in
// order.
class ConnectStepRunBase : public steptest::StepRunTest {
public:
    ConnectStepRunBase() {
        // A router whose scenario model differs from this name is rejected (see the wrong-model
        // cases).
        app.UseModelName("CVR1900");
        steps.Script(SetupStep::ValidateHotspotSettings);
        steps.Script(SetupStep::ConfigureWan);
        steps.Script(SetupStep::ConfigureLan);
        host.OnNotification(StepNotification::Wiring, [this] { EXPECT_TRUE(host.UserClicksNext()); });
        // Each of these four step notifications is one question and takes one move.
        for (int32_t code : {StepNotification::NoHotspotSsids, StepNotification::WrongSsidOrPassword,
                             StepNotification::HotspotChoice, StepNotification::WiredConnection})
            host.OnNotification(code, [this] { Move(); });
        // The problem pages wait on their show-page request.
        host.OnNotification(SetupNotification::ShowPage, [this] {
            // Show-page notifications also announce pages nobody answers, such as Connecting; only
            // a waiting request for a page in the problem range takes a move, and the range check
            // relies on the problem pages' indexes lying between these two.
            const int32_t page = host.GetCurrentPageIndex();
            if (host.PendingNotificationCode() == SetupNotification::ShowPage && page >= SetupPage::NoUsableAdaptersFound &&
                page <= SetupPage::LanCableInstructions)
                Move();
        });
    }
    // Builds the scenario from the case; each router entry string must be empty or end with ", "
    // because id and address are appended to it. For case 3, router 1 gets id "r1" and address
    // 127.1.117.31.
    void Load(const ConnectCase& c, int index) {
        std::string routers;
        for (size_t i = 0; i < c.routers.size(); ++i) {
            if (i) routers += ", ";
            routers += "{" + c.routers[i] + R"("id": "r)" + std::to_string(i) + R"(", "address": "127.1.117.)" +
                       std::to_string(10 * index + static_cast<int>(i)) + R"("})";
        }
        // The OS block is fixed; extra is spliced in just before "routers", which is why each of
        // its members must end with a comma.
        sim::ApplyScenarioText(*machine, R"({
            "os": {"kind": "windows", "version": "6.1.7601", "servicePack": "1.0", "productType": "workstation"},
            )" + c.extra + R"("routers": [)" + routers + R"(], "adapters": [)" + c.adapters + "]}");
    }

    // Records the page now shown and plays the next move on it; every move except a cancel ends
    // with focusing and clicking Next.
    void Move() {
        const int32_t page = host.GetCurrentPageIndex();
        answered.push_back(page);
        // A missing move fails the test and closes setup, so the run ends instead of waiting on a
        // question nobody answers.
        if (moves.empty()) {
            ADD_FAILURE() << "no move left for page " << page;
            host.HandleSetupClose();
            return;
        }
        const std::string move = moves.front();
        moves.pop_front();
        if (move == "cancel") {
            host.HandleSetupClose();
            return;
        }
        // The rows are recorded before selecting, so checks see the list as it was offered.
        if (move.rfind("row:", 0) == 0) {
            rowsShown.push_back(host.HotspotRows());
            host.UserSelectsHotspot(std::stoi(move.substr(4)));
        } else if (move == "none") {
            rowsShown.push_back(host.HotspotRows());
            host.UserSelectsHotspot(-1);
        } else if (move == "outside") {
            // No row selected and a row the list does not have left in the request.
            host.UserSelectsHotspot(-1);
            // With two rows, 7 lies outside the list; it is written into the pending record after
            // the deselection, which leaves the record's index alone.
            PendingRequest<HotspotChoiceRequest>(host, StepNotification::HotspotChoice)->selectedIndex = 7;
        } else if (move == "unplug") {
            // An empty cable detaches the wired adapter from its segment; SetCable returns true
            // when it succeeds.
            EXPECT_TRUE(machine->State<sim::Network>().SetCable(kWiredId, ""));
        } else if (move == "configured") {
            host.UserFocuses("NoHotspotSsidsFoundAlreadyConfigured");
            host.SetCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured", true);
            host.HandleSetupCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured", true);
        } else if (move.rfind("key:", 0) == 0) {
            // Recorded before typing, so it is the state the prompt opened with.
            stillNotFixed.push_back(host.BoolProperty("ProblemStillNotFixed"));
            // The first colon after "key:" splits name from key, so a name cannot hold a colon but
            // a key can: "key:Home 117:wrong-key-1" has that colon at 12, giving name "Home 117"
            // and key "wrong-key-1".
            const size_t colon = move.find(':', 4);
            EXPECT_TRUE(host.UserTypes("WrongSsidOrPasswordSsid", move.substr(4, colon - 4)));
            EXPECT_TRUE(host.UserTypes("WrongSsidOrPasswordWirelessPassword", move.substr(colon + 1)));
        }
        // Focusing Next first makes the field being left run its check; "next" moves reach here
        // with nothing else done.
        host.UserFocuses("NextButton");
        EXPECT_TRUE(host.UserClicksNext()) << "Next on page " << page << " (" << move << ")";
    }

    // The connect step's pages: from the first page 8 to the page before the success or error page.
    ConnectToHotspotStepRunPages ConnectPages() {
        ConnectToHotspotStepRunPages pages;
        bool in = false;
        // Consecutive repeats collapse: Connecting, Connecting, page 16, page 16, Success gives
        // Connecting, page 16; a later Connecting starts collecting again.
        for (int32_t page : host.PagesShown()) {
            if (page == SetupPage::Connecting) in = true;
            if (page == SetupPage::Success || page == SetupPage::Error || page == SetupPage::Cancelling) in = false;
            if (in && (pages.empty() || pages.back() != page)) pages.push_back(page);
        }
        return pages;
    }
    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    // Counts log lines containing part; a line holding it twice counts once.
    int Logged(const std::string& part) {
        int count = 0;
        for (const std::string& line : app.LogLines()) count += line.find(part) != std::string::npos;
        return count;
    }
    Sxi::Networking::WirelessIpAdapter Wifi() {
        return Sxi::Networking::WirelessIpAdapter::FromId(Sxi::String(kWifiId));
    }

    std::deque<std::string> moves;
    ConnectToHotspotStepRunPages answered;
    std::vector<std::vector<std::string>> rowsShown;  // page 16's rows each time it was answered
    std::vector<bool> stillNotFixed;                  // page 14's "ProblemStillNotFixed" each time
    setuptest::TestApplication& App() { return app; }
};

class ConnectStepRun : public ConnectStepRunBase, public ::testing::WithParamInterface<ConnectCase> {};

// Declared here because the test body calls it, while its definition reads kCases, which comes
// later.
int CaseIndex(const char* name);

TEST_P(ConnectStepRun, ConnectsOrEndsWithTheDocumentedCode) {
    const ConnectCase& c = GetParam();
    Load(c, CaseIndex(c.name));
    moves.assign(c.moves.begin(), c.moves.end());
    if (c.before) c.before(*this);
    Run();
    // Success and a user cancel are read from the thread's run result; any other code is read from
    // what the error page shows.
    if (c.error == S_E_OPERATION_CANCELLED_BY_USER || !c.error) {
        EXPECT_EQ(Utf8(ErrorCodeName(host.Thread()->RunResult())), Utf8(ErrorCodeName(c.error)));
    } else {
        EXPECT_EQ(Utf8(ErrorCodeName(host.LastErrorCode())), Utf8(ErrorCodeName(c.error))) << "on the error page";
    }
    EXPECT_EQ(answered, c.pages);
    // Every case's step opens on the Connecting page.
    EXPECT_EQ(ConnectPages().front(), SetupPage::Connecting);
    // Each scripted move must have been used.
    EXPECT_TRUE(moves.empty()) << "moves left over";
    EXPECT_EQ(Utf8(Hotspot::Instance().GetFactorySsid()), c.factorySsid);
    if (c.joinedWifi) {
        EXPECT_EQ(Utf8(Hotspot::Instance().GetRouterAdapter().Id()), kWifiId);
    }
    if (c.check) c.check(*this);
}

// One router with no members beyond the id and address Load adds.
const ConnectToHotspotStepRunStrings kOneRouter = {""};
// Members of a router that is already configured, ending in ", " for Load; its name and key are
// what the user types in the key case.
const char kConfigured[] = R"("ssids": ["Home 117", ""], "wifiKey": "house-key-117", "adminPassword": "Chosen-1", )";

const std::vector<ConnectCase> kCases = {
        ConnectCase{"OneFactoryNetworkIsJoined", kOneRouter, kWifiCard, "", {}, {}, 0, "Corvane45678",
                    true,
                    [](ConnectStepRunBase& t) {
                        EXPECT_TRUE(t.Wifi().GetProfile(Sxi::String("Corvane45678")).IsEmpty())
                            << "joined without keeping a profile";
                    }},
        ConnectCase{"TwoFactoryNetworksTheUserTakesTheWeaker",
                    {R"("serial": "19A10C311111", "signal": 80, )", R"("serial": "19A10C322222", "signal": 40, )"},
                    kWifiCard,
                    "",
                    {"row:1"},
                    {SetupPage::MultipleFactoryResetHotspotsFound},
                    0,
                    "Corvane22222",
                    true,
                    [](ConnectStepRunBase& t) {
                        ASSERT_EQ(t.rowsShown.size(), 1u);
                        // The rows are the serials' last five characters, strongest signal first:
                        // 80 before 40, so row 1 is the weaker router.
                        EXPECT_EQ(t.rowsShown[0], (ConnectToHotspotStepRunStrings{"11111", "22222"})) << "strongest first, no brand word";
                    }},
        ConnectCase{"TwoFactoryNetworksNothingSelectedTakesTheStrongest",
                    {R"("serial": "19A10C322222", "signal": 40, )", R"("serial": "19A10C311111", "signal": 80, )"},
                    kWifiCard,
                    "",
                    {"none"},
                    {SetupPage::MultipleFactoryResetHotspotsFound},
                    0,
                    "Corvane11111", true, nullptr},
        ConnectCase{"NoFactoryNetworkTheUserTypesTheKeyOfTheConfiguredRouter",
                    {kConfigured},
                    kWifiCard,
                    "",
                    {"configured", "key:Home 117:wrong-key-1", "key:Home 117:house-key-117"},
                    {SetupPage::NoHotspotSsidsFound, SetupPage::WrongSsidOrPassword, SetupPage::WrongSsidOrPassword},
                    0,
                    "",
                    true,
                    [](ConnectStepRunBase& t) {
                        // The first key prompt follows the ticked box and the second follows a
                        // wrong key, so only the second says the problem is still there.
                        EXPECT_EQ(t.stillNotFixed, (std::vector<bool>{false, true}));
                        EXPECT_FALSE(t.Wifi().GetProfile(Sxi::String("Home 117")).IsEmpty()) << "the profile is kept";
                        EXPECT_GE(t.Logged("PollForFactoryResetWirelessNetworksAskUser: No factory reset Ssids found."),
                                  2);
                        for (const std::string& line : t.App().LogLines()) {
                            // Neither typed key may reach a log line, and the right key may reach
                            // no debug value.
                            EXPECT_EQ(line.find("wrong-key-1"), std::string::npos) << line;
                            EXPECT_EQ(line.find("house-key-117"), std::string::npos) << line;
                        }
                        for (const std::string& write : t.App().DebugWrites())
                            EXPECT_EQ(write.find("house-key-117"), std::string::npos) << write;
                    }},
        ConnectCase{"AWrongModelIsRejectedAndNotOfferedAgain",
                    {R"("model": "CVR2000", )"},
                    kWifiCard,
                    "",
                    {"cancel"},
                    {SetupPage::NoHotspotSsidsFound},
                    S_E_OPERATION_CANCELLED_BY_USER,
                    "",
                    true,
                    [](ConnectStepRunBase& t) {
                        // The rejected router is not offered again: its wrong-model failure is
                        // logged once and the next question is page 13.
                        EXPECT_EQ(t.Logged("ConnectToFactoryResetHotspot: Failed with S_E_WRONG_MODEL_NAME"), 1);
                    }},
        ConnectCase{"TheFourthWrongRouterEndsTheStep",
                    {R"("serial": "19A10C3AAAA1", "model": "CVR2000", "signal": 80, )",
                     R"("serial": "19A10C3AAAA2", "model": "CVR2000", "signal": 70, )",
                     R"("serial": "19A10C3AAAA3", "model": "CVR2000", "signal": 60, )",
                     R"("serial": "19A10C3AAAA4", "model": "CVR2000", "signal": 50, )"},
                    kWifiCard,
                    "",
                    {"row:0", "row:0", "row:0"},
                    {SetupPage::MultipleFactoryResetHotspotsFound, SetupPage::MultipleFactoryResetHotspotsFound,
                     SetupPage::MultipleFactoryResetHotspotsFound},
                    S_E_WRONG_MODEL_NAME,
                    "",
                    true,
                    [](ConnectStepRunBase& t) {
                        ASSERT_EQ(t.rowsShown.size(), 3u);
                        // Each rejected router leaves the list: the third prompt shows the last
                        // two; once AAAA3 is rejected, AAAA4 is the only one left and is tried
                        // with no prompt, so its rejection ends the step.
                        EXPECT_EQ(t.rowsShown[2], (ConnectToHotspotStepRunStrings{"AAAA3", "AAAA4"}));
                    }},
        // A row outside the list is asked for again, three times at most; then no factory network
        // counts as found.
        ConnectCase{"ARowOutsideTheListIsAskedForAgain",
                    {R"("serial": "19A10C311111", "signal": 80, )", R"("serial": "19A10C322222", "signal": 40, )"},
                    kWifiCard,
                    "",
                    {"outside", "outside", "outside", "cancel"},
                    {SetupPage::MultipleFactoryResetHotspotsFound, SetupPage::MultipleFactoryResetHotspotsFound,
                     SetupPage::MultipleFactoryResetHotspotsFound, SetupPage::NoHotspotSsidsFound},
                    S_E_OPERATION_CANCELLED_BY_USER,
                    "",
                    false,
                    nullptr},
        ConnectCase{"ADisabledWifiCardIsEnabledAndUsed",
                    kOneRouter,
                    R"({"id": "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E217}", "kind": "wireless", "index": 12, "problem": 22,
                        "mac": "00-24-D7-5C-61-17", "wlan": {"phy": ["b", "g", "n"]}})",
                    "",
                    {},
                    {},
                    0,
                    "Corvane45678",
                    true,
                    [](ConnectStepRunBase& t) {
                        // This adapter entry carries a problem member kWifiCard lacks; the step
                        // enables the card once and then joins with it.
                        EXPECT_EQ(t.Logged("SelectBestWirelessAdapter: enabled and chose adapter"), 1);
                    }},
        ConnectCase{"AutoConfigurationOffAsksThreeTimes",
                    kOneRouter,
                    R"({"id": "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E217}", "kind": "wireless", "index": 12,
                        "mac": "00-24-D7-5C-61-17", "wlan": {"phy": ["b", "g", "n"], "autoConfig": false}})",
                    "",
                    {"next", "next", "next"},
                    {SetupPage::NativeWiFiDisabled, SetupPage::NativeWiFiDisabled, SetupPage::NativeWiFiDisabled},
                    S_E_NATIVE_WIFI_DISABLED,
                    "",
                    false,
                    nullptr},
        ConnectCase{"EmptyAirScansTenTimesBeforeEachPage",
                    {},
                    kWifiCard,
                    "",
                    {"next", "next", "next"},
                    {SetupPage::NoSsidsFound, SetupPage::NoSsidsFound, SetupPage::NoSsidsFound},
                    S_E_NO_SSIDS_FOUND,
                    "",
                    true,
                    [](ConnectStepRunBase& t) {
                        // Four polling rounds, one before each of the three pages and one that
                        // ends the step, each of ten scans with nine retry lines between them: 4 *
                        // 9 = 36.
                        EXPECT_EQ(t.Logged("PollForNonEmptyListOfWirelessNetworks: No Ssids found. Retrying in 5 seconds..."),
                                  4 * 9);
                    }},
        ConnectCase{"WithoutWifiAStaticWiredAdapterIsSwitchedToDhcp",
                    kOneRouter,
                    R"({"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B17}", "kind": "wired", "cable": "r0",
                        "ipv4": {"dhcp": false, "address": "127.1.200.5", "mask": "255.255.255.0",
                                 "gateway": "127.1.200.1"}})",
                    "",
                    {},
                    {},
                    0,
                    "",
                    false,
                    [](ConnectStepRunBase& t) {
                        // With no Wi-Fi card, the wired adapter cabled to router r0 becomes the
                        // router adapter.
                        EXPECT_EQ(Utf8(Hotspot::Instance().GetRouterAdapter().Id()), kWiredId);
                        EXPECT_EQ(t.Logged("CheckForWiredAdaptersConnectedToHotspot: succeeded!"), 1);
                        // The static address the scenario gave the adapter was replaced by DHCP.
                        EXPECT_TRUE(Sxi::Networking::IpNetworkAdapter::FromId(Sxi::String(kWiredId)).IsDhcpEnabled());
                    }},
        ConnectCase{"AWiredAdapterBehindAForeignGatewayShowsTheCablingPage",
                    {},
                    R"({"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B17}", "kind": "wired", "cable": "lan1"})",
                    R"("segments": {"lan1": {"gateway": "127.1.201.1", "gatewayMac": "00-11-22-33-44-55",
                                             "dhcp": {"pool": "127.1.201.100-127.1.201.150"}}}, )",
                    {"next", "next", "next"},
                    {SetupPage::LanCableInstructions, SetupPage::LanCableInstructions, SetupPage::LanCableInstructions},
                    S_E_GATEWAY_IS_NOT_HOTSPOT,
                    "",
                    false,
                    [](ConnectStepRunBase& t) {
                        // Same count as the empty-air case, with 3-second retries: four rounds of
                        // nine.
                        EXPECT_EQ(t.Logged("PollForWiredAdaptersConnectedToHotspot: the selected adapter is not "
                                           "connected to a hotspot, retrying in 3 seconds"),
                                  4 * 9);
                    }},
        // The computer is cabled to another network on the router's subnet: the user unplugs it.
        ConnectCase{"AWiredNetworkOnTheSameSubnetIsUnplugged",
                    kOneRouter,
                    std::string(kWifiCard) + R"(, {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B17}", "kind": "wired",
                                                   "cable": "lan1"})",
                    R"("segments": {"lan1": {"gateway": "127.1.117.249", "gatewayMac": "00-11-22-33-44-56",
                                             "mask": "255.255.255.0",
                                             "dhcp": {"pool": "127.1.117.250-127.1.117.254"}}}, )",
                    {"unplug"},
                    {SetupPage::ConnectedToMultipleNetworks},
                    0,
                    "Corvane45678",
                    true,
                    [](ConnectStepRunBase& t) {
                        // The wired segment's gateway and mask put it on the router's subnet;
                        // after the unplug move the step goes on and joins the factory network.
                        EXPECT_EQ(t.Logged("EnsureNoSubnetConflicts: subnet conflict detected with wired adapter!"), 1);
                    }},
        ConnectCase{"AWiredAdapterOnTheSameRouterIsNoConflict",
                    kOneRouter,
                    std::string(kWifiCard) + R"(, {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B17}", "kind": "wired",
                                                   "cable": "r0"})",
                    "",
                    {},
                    {},
                    0,
                    "Corvane45678",
                    true,
                    [](ConnectStepRunBase& t) { EXPECT_EQ(t.Logged("subnet conflict detected"), 0); }},
        ConnectCase{"AWirelessConflictFailsAtOnce",
                    kOneRouter,
                    kWifiCard,
                    "",
                    {},
                    {},
                    S_E_CONNECTED_TO_MULTIPLE_NETWORKS,
                    "",
                    false,
                    nullptr,
                    [](ConnectStepRunBase& t) {
                        // Set after Load and before Run, so the step sees the flag from the start.
                        t.App().SetDebugBool(Sxi::String("SimulateConnectedToMultipleNetworksWirelessConflict"), true);
                    }},
        ConnectCase{"NoAdaptersAsksThreeTimes",
                    kOneRouter,
                    "",
                    "",
                    {"next", "next", "next"},
                    {SetupPage::NoUsableAdaptersFound, SetupPage::NoUsableAdaptersFound, SetupPage::NoUsableAdaptersFound},
                    S_E_NO_USABLE_ADAPTERS_FOUND,
                    "",
                    false,
                    nullptr},
};

// The case's place in the table: its routers' addresses (cases run side by side).
int CaseIndex(const char* name) {
    for (size_t i = 0; i < kCases.size(); ++i)
        if (std::string(kCases[i].name) == name) return static_cast<int>(i) + 1;
    return 0;
}

// Each case's name becomes its test name, so it must be a valid test name.
INSTANTIATE_TEST_SUITE_P(Surroundings, ConnectStepRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Cancels the run once the machine's clock reaches a time (on whichever thread moves the clock).
class CancelAt : public sim::ClockAgent {
public:
    // tickMs is the clock time at or after which the cancel fires.
    CancelAt(setuptest::RecordingSetup& host, uint64_t tickMs) : host_(host), tickMs_(tickMs) {}
    void CatchUp(uint64_t tickMs) override {
        // Fires once: cancelledAt stays 0 until then, and a tick that comes before the thread
        // exists is skipped so a later tick can still cancel.
        if (cancelledAt != 0 || tickMs < tickMs_ || !host_.Thread()) return;
        cancelledAt = tickMs;
        host_.Thread()->Cancel();
    }
    // Atomic because the clock's thread writes it and the test thread reads it after the run.
    std::atomic<uint64_t> cancelledAt{0};

private:
    setuptest::RecordingSetup& host_;
    uint64_t tickMs_;
};

// A cancel while the step polls for factory networks ends the step at the next check point, and the
// router, which is not in its factory state, is never spoken to.
TEST_F(ConnectStepRunBase, CancelDuringThePollEndsTheStepWithinOneStep) {
    // A configured router and no factory network, so the step is still polling for factory
    // networks when the cancel comes.
    ConnectCase c{"", {kConfigured}, kWifiCard, "", {}, {}, 0, "", false, nullptr};
    Load(c, 24);
    // The cancel fires 40 seconds of simulated time after this point.
    auto cancel = std::make_shared<CancelAt>(host, machine->clock().TickCountMs() + 40000);
    machine->clock().AddAgent(cancel);
    uint64_t endedAt = 0;
    host.OnNotification(SetupNotification::RunEnded, [&] { endedAt = machine->clock().TickCountMs(); });
    Run();
    EXPECT_EQ(Utf8(ErrorCodeName(host.Thread()->RunResult())), "S_E_OPERATION_CANCELLED_BY_USER");
    EXPECT_GE(Logged("User cancelled. Exiting setup thread..."), 1);
    EXPECT_GE(Logged("PollForFactoryResetWirelessNetworksAskUser: No factory reset Ssids found."), 1);
    EXPECT_TRUE(answered.empty()) << "no page was asked";
    // The step must end within 200 ms of simulated time after the cancel.
    EXPECT_LE(endedAt - cancel->cancelledAt, 200u);
    // No request reached router r0.
    EXPECT_TRUE(world().FindRouter("r0")->Requests().empty()) << "the router was not touched";
}

}  // namespace

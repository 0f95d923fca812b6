// Whole runs with the real router-password and WAN steps (workers and pages 18 to 21) against a
// simulated router in the machine's world, on the machine's manual clock: the computer is cabled to
// the router's LAN, the scripted connect step discovers the process's router object at the router,
// and the simulated internet answers the internet check while the router's WAN is connected. The
// other steps are scripted. One table of router states and user answers checks the pages, the
// run's result and flags, the router's state afterwards and the metrics' WAN type.
#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/ConfigureWanWorker.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/setup/steps/support/StepRunFixture.h"
#include "tools/routersim/world/RouterWorld.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::StepContext;
using setuptest::Utf8;
using RouterPasswordAndWanStepRunPages = std::vector<int32_t>;
using RouterPasswordAndWanStepRunStrings = std::vector<std::string>;

// The computer's wired adapter. Its MAC is the one the router must clone, and its id is handed to
// Hotspot by the connect step.
constexpr char kComputerMac[] = "00-1B-21-AA-BB-01";
constexpr char kComputerAdapter[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B18}";

// One row of the parameterized run, filled positionally in the table below.
struct RunCase {
    const char* name;
    // Fields of the router beyond its id and address (JSON members, each followed by a comma).
    std::string router;
    // What the user does on pages 18 to 21, in order:
    //   "password:TEXT" (page 18), "plug" / "next" (page 19), "next" / "skip" (page 20),
    //   "ppp:USER:PASSWORD" / "skip" (page 21); "cancel" and "back" on any of them.
    RouterPasswordAndWanStepRunStrings moves;
    // The requests of pages 18 to 21 the user answered, in order.
    RouterPasswordAndWanStepRunPages pages;
    int32_t error = 0;  // the code on the error page; 0: the run succeeds
    const char* wanType = "";  // the metrics' "wt"; empty: not recorded
    // The setup thread's IsInternetConfirmed and IsRouterConfigured after the run.
    bool internetConfirmed = false;
    bool routerConfigured = false;
    // Faults of the simulated router, and more checks.
    std::function<void(routersim::Router&)> faults;
    // The elaborated type declares WanStepRunBase here, since the class is defined only below.
    std::function<void(class WanStepRunBase&)> check;
};

class WanStepRunBase : public steptest::StepRunTest {
public:
    // Only the wiring, connect and LAN steps are scripted; the router-password and WAN steps run
    // for real.
    WanStepRunBase() {
        steps.Script(SetupStep::WiringInstructions);
        steps.Script(SetupStep::ConnectToHotspot);
        steps.Script(SetupStep::ConfigureLan);
        // The connect step's outcome: the cabled adapter reaches the router, found at its address.
        steps.Set(SetupStep::ConnectToHotspot, [this](StepContext&) {
            Hotspot::Instance().SetRouterAdapter(Sxi::String(kComputerAdapter));
            return Hotspot::Instance().DiscoverAt(Sxi::Networking::Ip4Address(Sxi::String(routerAddress.c_str())));
        });
        // Each worker request becomes a user turn through Move, which also checks that the
        // expected page is current.
        host.OnNotification(StepNotification::RouterPassword, [this] { Move(SetupPage::WrongRouterPassword); });
        host.OnNotification(StepNotification::PppCredentials, [this] { Move(SetupPage::PppoeCredentials); });
        host.OnNotification(StepNotification::InternetTroubleshooting,
                            [this] { Move(SetupPage::WanConnectionInstructions); });
        // Page 19 waits on its show-page request; shown again, it stays the current page.
        host.OnNotification(SetupNotification::ShowPage, [this] {
            // The handler runs for every show-page notification; only one that leaves page 19
            // pending counts as a turn.
            if (host.PendingNotificationCode() == SetupNotification::ShowPage &&
                host.GetCurrentPageIndex() == SetupPage::WanCableInstructions)
                Move(SetupPage::WanCableInstructions);
        });
    }
    // The router (port 80 of its address, as the router object speaks to it: an address of the
    // test's own, since the cases run side by side), the computer cabled to its LAN and the
    // simulated internet.
    void Load(const std::string& routerFields, int addressOctet) {
        routerAddress = "127.1.18." + std::to_string(addressOctet);
        // The scenario has router "cv" with the given fields, a wired adapter with the computer's
        // MAC cabled to it, and the internet at 127.1.18.42.
        sim::ApplyScenarioText(*machine, std::string(R"({"routers": [{)") + routerFields + R"("id": "cv", "address": ")" +
                                             routerAddress + R"("}],
            "adapters": [{"id": ")" + std::string(kComputerAdapter) + R"(", "kind": "wired", "cable": "cv",
                          "mac": ")" + kComputerMac + R"("}],
            "internet": {"address": "127.1.18.42", "port": 0}})");
    }

    // The user's next move on a page of the two steps.
    void Move(int32_t page) {
        // The page and Back's state are recorded before acting, so cases can check both even for
        // cancel and back.
        EXPECT_EQ(host.GetCurrentPageIndex(), page);
        answered.push_back(page);
        backOffered.push_back(host.BoolProperty("BackButtonEnabled"));
        // Running out of moves fails the test and closes setup as cancel does, so the run ends
        // instead of staying on the page.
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
        if (move == "back") {
            EXPECT_TRUE(host.UserClicksBack()) << "Back on page " << page;
            return;
        }
        // "password:" is 9 characters, so substr(9) is the text to type.
        if (move.rfind("password:", 0) == 0) {
            EXPECT_TRUE(host.UserTypes("WrongRouterPasswordPassword", move.substr(9)));
        } else if (move == "plug") {
            EXPECT_TRUE(world().SetWanCable("cv", true));
        } else if (move.rfind("ppp:", 0) == 0) {
            // Records what page 21 showed before the new entries replace it.
            shownCredentials.push_back(host.Text("PppoeUsername") + "/" + host.Text("PppoePassword") +
                                       (host.BoolProperty("ProblemStillNotFixed") ? " again" : ""));
            // Splits at the first colon after "ppp:". In "ppp:anna@isp:isp-pass" it is at 12,
            // giving user "anna@isp" and password "isp-pass"; a colon in the password stays in it.
            const size_t colon = move.find(':', 4);
            EXPECT_TRUE(host.UserTypes("PppoeUsername", move.substr(4, colon - 4)));
            EXPECT_TRUE(host.UserTypes("PppoePassword", move.substr(colon + 1)));
        } else if (move == "skip") {
            const char* box = page == SetupPage::PppoeCredentials ? "SkipPppoeCredentials" : "SkipWanConnection";
            host.UserFocuses(box);
            host.SetCheckBoxChecked(box, true);
            host.HandleSetupCheckBoxChecked(box, true);
        }
        // Every move except cancel and back ends with Next; "next" does nothing else.
        host.UserFocuses("NextButton");
        EXPECT_TRUE(host.UserClicksNext()) << "Next on page " << page << " (" << move << ")";
    }

    // The router world lives in the machine's state, and router "cv" is the one Load defined.
    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    routersim::Router& router() { return *world().FindRouter("cv"); }
    bool Property(const std::string& name) { return host.BoolProperty(name); }
    bool Logged(const std::string& line) { return ContainsInOrder(app.LogLines(), {line}); }
    // Each request with a matching action adds 1.
    int Requests(const std::string& action) {
        int count = 0;
        for (const auto& request : router().Requests()) count += request.action == action;
        return count;
    }

    std::string routerAddress;
    std::deque<std::string> moves;
    RouterPasswordAndWanStepRunPages answered;  // the pages the user answered, in order
    RouterPasswordAndWanStepRunStrings shownCredentials;  // what page 21 showed each time: "user/password", " again" on a repeat
    std::vector<bool> backOffered;
};

class WanStepRun : public WanStepRunBase, public ::testing::WithParamInterface<RunCase> {};

// The case's place in the table (each case's router gets an address of its own).
int RouterPasswordAndWanStepRunCaseIndex(const char* name);

TEST_P(WanStepRun, PagesResultFlagsAndRouter) {
    const RunCase& c = GetParam();
    // Octets from 100 up keep each case's router address apart from the others and from 10 to 13
    // used by the single tests.
    Load(c.router, 100 + RouterPasswordAndWanStepRunCaseIndex(c.name));
    // Faults go on the router after Load creates it and before the run.
    if (c.faults) c.faults(router());
    moves.assign(c.moves.begin(), c.moves.end());
    Run();
    EXPECT_EQ(answered, c.pages);
    // Every scripted move must be used up.
    EXPECT_TRUE(moves.empty()) << moves.size() << " moves left over";
    if (c.error) {
        EXPECT_EQ(Utf8(ErrorCodeName(host.LastErrorCode())), Utf8(ErrorCodeName(c.error))) << "on the error page";
    } else {
        EXPECT_EQ(host.Thread()->RunResult(), 0);
        // FinalizeSetup#1 as the last step shows one pass with no restart.
        EXPECT_EQ(steps.Executed().back(), "FinalizeSetup#1");
    }
    const auto values = metrics.Values();
    const auto wt = values.find(MetricKey::WanType);
    // A missing WanType key compares as the empty string, which rows without a WAN type expect.
    EXPECT_EQ(wt == values.end() ? std::string() : wt->second, c.wanType);
    EXPECT_EQ(host.Thread()->IsInternetConfirmed(), c.internetConfirmed);
    EXPECT_EQ(host.Thread()->IsRouterConfigured(), c.routerConfigured);
    if (!c.error) {
        bool lanRan = false;
        // Looks for the LAN step's first execution among the executed steps.
        for (const std::string& step : steps.Executed()) lanRan |= step == "ConfigureLan#1";
        EXPECT_EQ(lanRan, !c.routerConfigured) << "the LAN and Wi-Fi step runs only for a router in its factory state";
    }
    // None of the table's passwords may reach the log.
    for (const std::string& line : app.LogLines()) {
        for (const char* secret : {"isp-pass", "Chosen-1", "wrong-1", "wrong-2"})
            EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
    }
    if (c.check) c.check(*this);
    // Dumps the log only when the test failed.
    if (HasFailure()) for (const std::string& line : app.LogLines()) std::cerr << line << "\n";
}

// The row name becomes the test name, so it must hold only letters, digits and underscores, as
// every name here does.
std::string Name(const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; }

// n letters u with diaeresis (two bytes each in UTF-8).
std::string Umlauts(int n) {
    // Umlauts(63) is 63 characters but 126 bytes.
    std::string text;
    for (int i = 0; i < n; ++i) text += "\xc3\xbc";
    return text;
}

// Router fields for a PPPoE line with the provider's user name and password.
const char kPppoeLine[] = R"("line": "pppoe", "pppoeUser": "anna@isp", "pppoePassword": "isp-pass", )";

// Columns in order: name, router fields, moves, pages answered, error, WAN type, internet
// confirmed, router configured, faults, extra check.
const RunCase kRunCases[] = {
        RunCase{"FreshRouterDhcpLineInternetUp", "", {}, {}, 0, "DHCP", true, false, nullptr,
                [](WanStepRunBase& run) {
                    // A fresh router on a working DHCP line needs no MAC cloning and no WAN
                    // settings write.
                    EXPECT_EQ(run.Requests("SetMACAddressCloneSettings"), 0);
                    EXPECT_EQ(run.Requests("SetWANSettings"), 0);
                    EXPECT_TRUE(run.Logged("2 ConfigureWanWorker::Execute: Confirmed that the Internet connection is "
                                           "working."));
                    EXPECT_TRUE(run.hotspotRouter.deviceDropped) << "the close path";
                }},
        RunCase{"WanCableUnpluggedThenPlugged", R"("wanCable": false, )", {"plug"},
                {SetupPage::WanCableInstructions}, 0, "DHCP", true, false, nullptr,
                [](WanStepRunBase& run) {
                    // Back is offered on page 19 because the router is still in its factory state.
                    EXPECT_EQ(run.backOffered, std::vector<bool>{true});
                    EXPECT_TRUE(run.Logged("2 EnsureWanCableConnectedAllowUserRetry: User claims to have fixed the "
                                           "problem. Retrying..."));
                    EXPECT_TRUE(run.Logged("2 EnsureWanCableConnectedAllowUserRetry: succeeded!"));
                }},
        RunCase{"WanCableNeverPlugged", R"("wanCable": false, )", {"next", "next", "next"},
                {SetupPage::WanCableInstructions, SetupPage::WanCableInstructions, SetupPage::WanCableInstructions},
                S_E_WAN_CABLE_UNPLUGGED, "", false, false, nullptr,
                [](WanStepRunBase& run) {
                    // Three Next clicks without plugging the cable end the run with the cable
                    // error and no WAN type recorded.
                    EXPECT_TRUE(run.Logged("0 EnsureWanCableConnectedAllowUserRetry: failed with "
                                           "S_E_WAN_CABLE_UNPLUGGED"));
                }},
        RunCase{"DetectionLongerThanThirtySecondsAssumesDhcpAndClonesTheMac",
                R"("wanDetectMs": 60000, "wanDetectStatus": "connecting", )", {}, {}, 0, "DHCP", true, false, nullptr,
                [](WanStepRunBase& run) {
                    // When detection is still connecting after 60 s, the worker assumes DHCP and
                    // clones the computer's MAC into the router.
                    EXPECT_TRUE(run.Logged("2 PollForWanConnectionType : Failed to detect the WAN connection type or "
                                           "unknown.  Assuming DHCP.."));
                    // The six cloneMac bytes are rebuilt into a sim::Mac and printed in the same
                    // dashed form as kComputerMac.
                    const routersim::RouterState state = run.router().State();
                    EXPECT_TRUE(state.wan.macCloneEnabled);
                    EXPECT_EQ(sim::MacText(sim::Mac{state.wan.cloneMac[0], state.wan.cloneMac[1], state.wan.cloneMac[2],
                                                    state.wan.cloneMac[3], state.wan.cloneMac[4], state.wan.cloneMac[5]}),
                              kComputerMac);
                    EXPECT_TRUE(run.Logged("2 CloneMacAddress: Succeeded"));
                }},
        RunCase{"DetectionAnsweredIndeterminateIsAnUnknownConnection", R"("wanDetectMs": 120000, )", {}, {},
                S_E_WAN_CONNECTION_UNKNOWN, "", false, false, nullptr, nullptr},
        RunCase{"LineWithoutServiceShowsTheTroubleshootingPageAndSkipContinues", R"("line": "none", )", {"skip"},
                {SetupPage::WanConnectionInstructions}, 0, "DHCP", false, false, nullptr,
                [](WanStepRunBase& run) {
                    // Skipping on page 20 continues the run with DHCP as the WAN type but without
                    // confirmed internet.
                    EXPECT_TRUE(run.Logged("2 CheckDhcpInternetConnectionAllowUserRetry: User has chosen to skip wan "
                                           "configuration."));
                    EXPECT_TRUE(run.Logged("2 ConfigureWan: The WAN connection could not be configured, but setup "
                                           "will continue."));
                }},
        RunCase{"LineWithoutServiceAskedTwice", R"("line": "none", )", {"next", "skip"},
                {SetupPage::WanConnectionInstructions, SetupPage::WanConnectionInstructions}, 0, "DHCP", false, false,
                nullptr,
                [](WanStepRunBase& run) { EXPECT_TRUE(run.Property("ProblemStillNotFixed")); }},
        RunCase{"PppoeSkippedContinuesWithoutInternet", kPppoeLine, {"skip"}, {SetupPage::PppoeCredentials}, 0, "PPPoE",
                false, false, nullptr,
                [](WanStepRunBase& run) {
                    EXPECT_EQ(run.router().State().wan.wanType, 0) << "nothing written";
                    // Skipping on page 21 still records PPPoE as the WAN type.
                    EXPECT_TRUE(run.Logged("2 GetUserPppCredentials: User has chosen to skip entering ppp credentials "
                                           "during setup."));
                }},
        RunCase{"PppoeUserNameTheRouterRefuses", kPppoeLine,
                {"ppp:" + Umlauts(63) + ":isp-pass"},
                {SetupPage::PppoeCredentials}, S_E_ORLARESULT_UNEXPECTED, "PPPoE", false, false, nullptr,
                [](WanStepRunBase& run) {
                    // The 63 two-byte characters pass page 21's length check but the router
                    // refuses them; the run ends with S_E_ORLARESULT_UNEXPECTED.
                    EXPECT_EQ(run.router().State().wan.wanType, 0);
                    EXPECT_FALSE(Hotspot::Instance().WasModified()) << "the router was not changed";
                }},
        RunCase{"ChangedAdminPasswordTwoWrongThenRight", R"("adminPassword": "Chosen-1", )",
                {"password:wrong-1", "password:wrong-2", "password:Chosen-1"},
                {SetupPage::WrongRouterPassword, SetupPage::WrongRouterPassword, SetupPage::WrongRouterPassword}, 0,
                "DHCP", true, true, nullptr,
                [](WanStepRunBase& run) {
                    // Three page-18 answers; a changed admin password counts as a configured
                    // router.
                    EXPECT_EQ(Utf8(Hotspot::Instance().GetAdminPassword()), "Chosen-1") << "used from then on";
                    // Every WAN status query must carry authorization.
                    for (const auto& request : run.router().Requests())
                        if (request.action == "GetWANStatus") {
                            EXPECT_TRUE(request.authorized);
                        }
                    EXPECT_TRUE(run.Logged("2 DetermineHotspotRouterPasswordAllowUserRetry: succeeded!"));
                }},
        RunCase{"ChangedAdminPasswordThreeWrong", R"("adminPassword": "Chosen-1", )",
                {"password:wrong-1", "password:wrong-2", "password:wrong-1"},
                {SetupPage::WrongRouterPassword, SetupPage::WrongRouterPassword, SetupPage::WrongRouterPassword},
                S_E_WRONG_ROUTER_PASSWORD, "", false, false, nullptr,
                [](WanStepRunBase& run) {
                    // The third wrong entry ends the run, even though "wrong-1" was given twice.
                    EXPECT_TRUE(run.Logged("0 DetermineHotspotRouterPasswordAllowUserRetry: Failed with "
                                           "S_E_WRONG_ROUTER_PASSWORD"));
                }},
        RunCase{"RenamedSsidCountsAsConfiguredAndKeepsBackOff", R"("ssids": ["Attic"], "wanCable": false, )", {"plug"},
                {SetupPage::WanCableInstructions}, 0, "DHCP", true, true, nullptr,
                [](WanStepRunBase& run) { EXPECT_EQ(run.backOffered, std::vector<bool>{false}); }},
        RunCase{"SecuredRadiosCountAsConfigured", R"("wifiKey": "house-key-9", )", {}, {}, 0, "DHCP", true, true,
                nullptr, nullptr},
        RunCase{"WanStatusNotReadyFourTimesIsRetried", "", {}, {}, 0, "DHCP", true, false,
                [](routersim::Router& router) {
                    // The router answers four GetWANStatus calls with _ErrorNotReady; the worker
                    // retries past them and the run succeeds without any page.
                    std::string error;
                    ASSERT_TRUE(router.AddFault("GetWANStatus:result=_ErrorNotReady:count=4", &error)) << error;
                },
                nullptr},
        RunCase{"WanStatusWithoutAStatusCountsAsPlugged", "", {}, {}, 0, "DHCP", true, false,
                [](routersim::Router& router) {
                    std::string error;
                    // This reply has IPv6 status but no WAN status, and no page 19 appears.
                    ASSERT_TRUE(router.AddFault("GetWANStatus:reply={\"result\": \"OK\", \"output\": "
                                                "{\"supportedWANTypes\": [\"DHCP\"], \"isDetectingWANType\": false, "
                                                "\"wanIPv6Status\": \"Disconnected\", "
                                                "\"macAddress\": \"02:C0:A5:5F:92:4C\"}}",
                                                &error))
                        << error;
                },
                nullptr},
};

// Finds a row's position by name; an unknown name gives 0.
int RouterPasswordAndWanStepRunCaseIndex(const char* name) {
    for (size_t i = 0; i < std::size(kRunCases); ++i)
        if (std::string(kRunCases[i].name) == name) return static_cast<int>(i);
    return 0;
}

// Runs PagesResultFlagsAndRouter once per row of kRunCases, named by Name.
INSTANTIATE_TEST_SUITE_P(Runs, WanStepRun, ::testing::ValuesIn(kRunCases), Name);


// A PPPoE line: the credentials are written, the router dials anew and the computer finds the router
// again behind its cabled adapter.
using PppoeStepRun = WanStepRunBase;

// Page 21 first shows empty fields ("/"). The typed credentials reach the router as PPPoE (wanType
// 1) with keep-alive and a 20 s reconnect, and the computer finds the router again after the
// reboot.
TEST_F(PppoeStepRun, TypedCredentialsGoToTheRouterWithKeepAlive) {
    Load(kPppoeLine, 10);
    moves = {"ppp:anna@isp:isp-pass"};
    Run();
    EXPECT_EQ(answered, RouterPasswordAndWanStepRunPages{SetupPage::PppoeCredentials});
    EXPECT_EQ(shownCredentials, RouterPasswordAndWanStepRunStrings{"/"});
    EXPECT_EQ(host.Thread()->RunResult(), 0);
    const routersim::Wan wan = router().State().wan;
    EXPECT_EQ(wan.wanType, 1) << "PPPoE";
    EXPECT_EQ(wan.pppoeUser, "anna@isp");
    EXPECT_EQ(wan.pppoePassword, "isp-pass");
    EXPECT_EQ(wan.pppoeBehavior, 1) << "keep-alive";
    EXPECT_EQ(wan.pppoeReconnectAfterSeconds, 20);
    EXPECT_EQ(metrics.Values()[MetricKey::WanType], "PPPoE");
    EXPECT_TRUE(host.Thread()->IsInternetConfirmed());
    EXPECT_TRUE(Logged("2 ConfigurePppDeviceAllowUserRetry: Succeeded"));
    EXPECT_TRUE(Logged("2 ReconnectToHotspotAfterReboot: succeeded!")) << "found again behind the cable";
}

TEST_F(PppoeStepRun, WrongCredentialsAreAskedForAgainWithThePreviousEntries) {
    Load(kPppoeLine, 11);
    moves = {"ppp:anna@isp:wrong-1", "ppp:anna@isp:isp-pass"};
    // The machine's clock is manual, so the elapsed time measures simulated waiting.
    const uint64_t start = machine->clock().TickCountMs();
    Run();
    EXPECT_EQ(answered, (RouterPasswordAndWanStepRunPages{SetupPage::PppoeCredentials, SetupPage::PppoeCredentials}));
    // The second showing carries the previous entries and the repeat flag.
    EXPECT_EQ(shownCredentials, (RouterPasswordAndWanStepRunStrings{"/", "anna@isp/wrong-1 again"}));
    EXPECT_EQ(host.Thread()->RunResult(), 0);
    EXPECT_EQ(router().State().wan.pppoePassword, "isp-pass");
    EXPECT_TRUE(host.Thread()->IsInternetConfirmed());
    EXPECT_GE(machine->clock().TickCountMs() - start, 100000u) << "10 s, then 90 s of polling before asking again";
    EXPECT_TRUE(Logged("2 PollForWanIP: Wan Ip not found"));
}

TEST_F(WanStepRunBase, CancelOnTheCredentialsPageEndsTheRunWithoutTouchingTheRouter) {
    Load(kPppoeLine, 12);
    moves = {"cancel"};
    Run();
    EXPECT_EQ(answered, RouterPasswordAndWanStepRunPages{SetupPage::PppoeCredentials});
    // Closing the window on page 21 ends the run with S_E_OPERATION_CANCELLED_BY_USER, and no
    // SetWANSettings request reaches the router.
    EXPECT_EQ(host.Thread()->RunResult(), S_E_OPERATION_CANCELLED_BY_USER);
    EXPECT_EQ(Requests("SetWANSettings"), 0);
    EXPECT_TRUE(Logged("2 User cancelled. Exiting setup thread..."));
}

// Back on page 18 restarts setup, and the new pass asks for the password again; the second
// FinalizeSetup is numbered #2.
TEST_F(WanStepRunBase, BackOnThePasswordPageRestartsTheRunWhichAsksAgain) {
    Load(R"("adminPassword": "Chosen-1", )", 13);
    moves = {"back", "password:Chosen-1"};
    Run();
    EXPECT_EQ(answered, (RouterPasswordAndWanStepRunPages{SetupPage::WrongRouterPassword, SetupPage::WrongRouterPassword}));
    EXPECT_EQ(backOffered, (std::vector<bool>{true, true})) << "the router was not known to be configured yet";
    EXPECT_EQ(host.Thread()->RunResult(), 0);
    EXPECT_TRUE(Logged("2 User clicked Back. Restarting setup..."));
    EXPECT_EQ(steps.Executed().back(), "FinalizeSetup#2");
}

// Without a wired adapter there is nothing to clone; the internet check still runs.
TEST_F(WanStepRunBase, WithoutAWiredAdapterNoMacIsCloned) {
    // Built without a setup and run without Load, so the machine has no wired adapter;
    // CloneMacAddress returns 1 and logs that it cloned nothing.
    ConfigureWanWorker worker(nullptr);
    EXPECT_EQ(worker.CloneMacAddress(), 1);
    EXPECT_TRUE(Logged("2 CloneMacAddress: - no wired adapters found, so no cloning performed."));
}

}  // namespace

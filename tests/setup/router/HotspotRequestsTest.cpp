// SendOrlaRequest against the simulated router: how many attempts each kind of answer gets and how
// far apart on the machine's clock, the code each leaves, the side-effect bits, and the user's
// cancel during the pauses.
#include <gtest/gtest.h>

#include "setup/engine/ErrorCodes.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

namespace router = QUILL::Velmor_orla_router;
namespace ui = QUILL::Velmor_orla_ui;

using routertest::RouterTest;
using setuptest::Utf8;

class HotspotRequests : public RouterTest {};

// The machine time between the first and the last attempt, and the number of attempts.
struct Attempts {
    int count = 0;
    uint64_t spanMs = 0;
};

Attempts AttemptsOf(const routertest::ServedRouter& served, const std::string& action) {
    std::vector<routersim::RequestRecord> requests = served.Requests(action);
    Attempts attempts;
    attempts.count = static_cast<int>(requests.size());
    if (!requests.empty()) attempts.spanMs = requests.back().atMs - requests.front().atMs;
    return attempts;
}

TEST_F(HotspotRequests, AttemptsAndCodesByAnswer) {
    ASSERT_TRUE(Serve("127.1.40.1"));
    ASSERT_TRUE(Connect());
    const struct Case {
        const char* fault;
        int32_t code;
        int attempts;
        const char* logged;  // a line logged exactly once
        // The request time-out runs on the real clock: only the case about it shortens it, so that
        // a slow machine cannot turn another answer (a 5 MB one, say) into a time-out.
        int timeoutSeconds = Hotspot::kRequestTimeoutSeconds;
    } cases[] = {
        {"GetWANStatus:result=_ErrorNotReady:count=4", 0, 5, "got _ErrorNotReady, ignoring subsequent errors"},
        {"GetWANStatus:result=_ErrorNotReady:always", S_E_ORLARESULT_NOTREADY, 30, "got _ErrorNotReady"},
        {"GetWANStatus:result=_ErrorNotReady:count=1", 0, 2, "got _ErrorNotReady"},
        {"GetWANStatus:result=_ErrorUnexpected:count=2", S_E_ORLARESULT_UNEXPECTED, 2, "retrying on error"},
        {"GetWANStatus:result=_ErrorUnexpected:count=1", 0, 2, "retrying on error"},
        // The action's own error values and the plain "Error" are unexpected answers.
        {"GetWANStatus:result=Error:count=2", S_E_ORLARESULT_UNEXPECTED, 2, "retrying on error"},
        // No answer in time is retried once and keeps the client's code.
        {"GetWANStatus:delay=1500:count=2", S_E_QUILLCLIENT_TIMEOUT, 2, "retrying on error", 1},
        {"GetWANStatus:result=_ErrorInvalidInput", S_E_ORLARESULT_INVALIDINPUT, 1, nullptr},
        {"GetWANStatus:result=_ErrorUnauthorized", S_E_ORLARESULT_UNAUTHORIZED, 1, nullptr},
        {"GetWANStatus:result=_ErrorUnknownSession", S_E_ORLARESULT_UNKNOWNSESSION, 1, nullptr},
        // Replies the client cannot take: each keeps the client's code and is not retried.
        {"GetWANStatus:malformed", S_E_QUILLCLIENT_XML_PARSE, 1, nullptr},
        {"GetWANStatus:status=500", S_E_QUILLCLIENT_SOAP_FAULT, 1, nullptr},
        {"GetWANStatus:status=404", S_E_QUILLCLIENT_HTTP_UNKNOWN, 1, nullptr},
        {"GetWANStatus:oversize", S_E_QUILLCLIENT_RESPONSE_INVALID, 1, nullptr},
        {"GetWANStatus:cut", S_E_QUILLCLIENT_RESPONSE_INVALID, 1, nullptr},
        {"GetWANStatus:reply={\"output\": {}}", S_E_QUILLCLIENT_RESPONSE_INVALID, 1, nullptr},
        // "OK" with a reply that fails the schema ends at once.
        {"GetWANStatus:reply={\"result\": \"OK\", \"output\": {\"wanStatus\": 7}}", S_E_QUILLCLIENT_XML_PARSE, 1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        served->router.ClearFaults();
        served->router.ClearRequests();
        hotspot.SetRequestTimeoutSeconds(c.timeoutSeconds);
        const int before = CountLogLines(c.logged ? c.logged : "\x01");
        std::string error;
        ASSERT_TRUE(served->router.AddFault(c.fault, &error)) << error;
        router::GetWANStatusOutputStruct status;
        EXPECT_EQ(hotspot.GetWANStatus(status), c.code >= 0);
        EXPECT_EQ(Utf8(ErrorCodeName(hotspot.LastResult())), Utf8(ErrorCodeName(c.code)));
        const Attempts attempts = AttemptsOf(*served, "GetWANStatus");
        EXPECT_EQ(attempts.count, c.attempts);
        EXPECT_EQ(attempts.spanMs, static_cast<uint64_t>(c.attempts - 1) * 3000) << "3 s apart";
        if (c.logged) {
            EXPECT_EQ(CountLogLines(c.logged) - before, 1);
        }
    }
}

TEST_F(HotspotRequests, AnUnreachableRouterIsTriedTwice) {
    ASSERT_TRUE(Serve("127.1.40.2"));
    ASSERT_TRUE(Connect());
    served->server.SetOnline(false);
    const uint64_t start = machine->clock().TickCountMs();
    router::GetWANStatusOutputStruct status;
    EXPECT_FALSE(hotspot.GetWANStatus(status));
    EXPECT_EQ(hotspot.LastResult(), S_E_QUILLCLIENT_CONNECTION);
    EXPECT_EQ(machine->clock().TickCountMs() - start, 3000u) << "one pause: two attempts";
    EXPECT_EQ(CountLogLines("SendOrlaRequest: retrying on error S_E_QUILLCLIENT_CONNECTION/S_E_ORLARESULT_UNEXPECTED"),
              1);
}

TEST_F(HotspotRequests, GetDevicesIsRepeatedAfterAnyOtherFailure) {
    ASSERT_TRUE(Serve("127.1.40.3"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(served->router.AddFault("GetDevices:result=_ErrorInvalidInput:count=3", nullptr));
    QUILL::Velmor_orla_devicelist::GetDevicesStruct query;
    QUILL::Velmor_orla_devicelist::GetDevicesOutputStruct devices;
    EXPECT_TRUE(hotspot.GetDevices(query, devices));
    EXPECT_EQ(served->Count("GetDevices"), 4);
    EXPECT_EQ(devices.GetDevices().Count(), 2u);
    EXPECT_EQ(CountLogLines("got GetDevices error, ignoring subsequent errors"), 1);
}

TEST_F(HotspotRequests, SideEffectsAreTheLastRepliesOnly) {
    ASSERT_TRUE(Serve("127.1.40.4"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(served->router.AddFault(
        "SetRemoteSetting:side-effects=WirelessInterruption,DeviceRestart,Reboot,WANInterruption", nullptr));
    ui::SetRemoteSettingStruct input;
    input.SetIsEnabled(true);
    EXPECT_TRUE(hotspot.SetRemoteSetting(input));
    EXPECT_EQ(hotspot.SideEffects(),
              SideEffect::WirelessInterruption | SideEffect::DeviceRestart | SideEffect::WanInterruption);
    for (const char* effect : {"WirelessInterruption", "DeviceRestart", "Reboot", "WANInterruption"}) {
        EXPECT_EQ(CountLogLines(std::string("2 SideEffects: ") + effect), 1) << effect;
    }
    // The next request clears them; an action whose side effects the setup does not read sets none.
    ASSERT_TRUE(served->router.AddFault("GetWANStatus:side-effects=DHCPRestart", nullptr));
    router::GetWANStatusOutputStruct status;
    EXPECT_TRUE(hotspot.GetWANStatus(status));
    EXPECT_EQ(hotspot.SideEffects(), 0u);
}

TEST_F(HotspotRequests, AnActionOutsideTheTableSendsNothing) {
    ASSERT_TRUE(Serve("127.1.40.5"));
    ASSERT_TRUE(Connect());
    // A failed request that still announced a restart.
    ASSERT_TRUE(
        served->router.AddFault("SetRemoteSetting:result=_ErrorInvalidInput:side-effects=DeviceRestart", nullptr));
    ui::SetRemoteSettingStruct input;
    input.SetIsEnabled(true);
    EXPECT_FALSE(hotspot.SetRemoteSetting(input));
    const int32_t kept = hotspot.LastResult();
    EXPECT_EQ(kept, S_E_ORLARESULT_INVALIDINPUT);
    EXPECT_EQ(hotspot.SideEffects(), SideEffect::DeviceRestart);
    served->router.ClearRequests();
    QUILL::Velmor_orla_core::FactoryResetResponseStruct response;
    for (int32_t index : {-1, static_cast<int32_t>(QUILL::OrlaAction::Reboot), 2, 59, 1000}) {
        EXPECT_FALSE(hotspot.SendOrlaRequest(index, nullptr, response.Get())) << index;
        EXPECT_EQ(hotspot.LastResult(), kept) << index;
        EXPECT_EQ(hotspot.SideEffects(), 0u);
    }
    EXPECT_EQ(served->Count("Reboot"), 0);
}

TEST_F(HotspotRequests, CancelAndBackEndThePauseWithinOneStep) {
    ASSERT_TRUE(Serve("127.1.40.6"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(served->router.AddFault("GetWANStatus:result=_ErrorNotReady:always", nullptr));
    const struct {
        int* at;
        int32_t code;
    } cases[] = {{&thread.cancelAtSleep, S_E_OPERATION_CANCELLED_BY_USER},
                 {&thread.backAtSleep, S_E_USER_CLICKED_BACK}};
    for (const auto& c : cases) {
        thread = routertest::TestThread();
        *c.at = 20;  // the fifth step of the second pause
        served->router.ClearRequests();
        router::GetWANStatusOutputStruct status;
        EXPECT_FALSE(hotspot.GetWANStatus(status));
        EXPECT_EQ(hotspot.LastResult(), c.code);
        EXPECT_EQ(thread.sleeps, 20);
        EXPECT_EQ(served->Count("GetWANStatus"), 2);
    }
}

}  // namespace

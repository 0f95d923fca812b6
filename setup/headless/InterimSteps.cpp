#include "setup/headless/InterimSteps.h"

#include <memory>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/RegisterSetupSteps.h"
#include "sxi/win/net/WiredIpAdapter.h"

namespace headless {

namespace {

constexpr int64_t kGatewayWaitMs = 30000;
constexpr int64_t kGatewayPollMs = 1000;

int32_t ShowPage(SetupThread& thread, int32_t page) {
    ShowPageRequest request{page, false, 0};
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
    return CheckCancelOrBack(thread);
}

// The first connected wired adapter that has a gateway: its id and gateway (the null address when
// none has).
struct WiredRoute {
    Sxi::String adapterId;
    Sxi::Networking::Ip4Address gateway;
};

WiredRoute FindWiredRoute() {
    for (const auto& adapter : Sxi::Networking::WiredIpAdapter::EnumerateWiredAdapters()) {
        if (!adapter.IsConnected()) continue;
        const Sxi::Networking::Ip4Address gateway = adapter.GetGateway();
        if (!gateway.IsNull()) return WiredRoute{adapter.Id(), gateway};
    }
    return WiredRoute{};
}

}  // namespace

int32_t OfflinePrepareWorker::Execute() {
    if (const int32_t stop = ShowPage(*setupThread_, SetupPage::PrepareSetup)) return stop;
    if (const int32_t stop = InterruptibleWait(*setupThread_, 1000)) return stop;
    SetupLog(LogInfo, "PrepareSetup: no update server in a headless run; continuing with this version.");
    return 0;
}

int32_t InterimWiredConnectWorker::Execute() {
    if (const int32_t stop = ShowPage(*setupThread_, SetupPage::Connecting)) return stop;
    WiredRoute route = FindWiredRoute();
    for (int64_t waited = 0; route.gateway.IsNull() && waited < kGatewayWaitMs; waited += kGatewayPollMs) {
        if (const int32_t stop = InterruptibleWait(*setupThread_, kGatewayPollMs)) return stop;
        route = FindWiredRoute();
    }
    if (route.gateway.IsNull()) {
        SetupLog(LogError, "InterimWiredConnect: no connected wired adapter with a gateway.");
        return S_E_NO_GATEWAY_FOUND;
    }
    // The router object finds the router again through this adapter after a write that restarts
    // or interrupts the router's LAN.
    Hotspot::Instance().SetRouterAdapter(route.adapterId);
    const int32_t result = Hotspot::Instance().DiscoverAt(route.gateway);
    if (result < 0) {
        SetupLog(LogError, "InterimWiredConnect: no router answered at the gateway (%1).", ErrorCodeName(result));
        return result;
    }
    SetupLog(LogInfo, "InterimWiredConnect: found the router at the wired adapter's gateway.");
    return CheckCancelOrBack(*setupThread_);
}

bool RegisterHeadlessSteps() {
    RegisterSetupSteps();
    SetupSteps::SetWorkerFactory(SetupStep::Prepare,
                                 [](SetupThread* thread) { return std::make_unique<OfflinePrepareWorker>(thread); });
    SetupSteps::SetControllerFactory(SetupStep::Prepare,
                                     [](Setup* setup) { return std::make_unique<PrepareSetupUI>(setup); });
    if (SetupSteps::HasWorkerFactory(SetupStep::ConnectToHotspot)) return false;
    SetupSteps::SetWorkerFactory(SetupStep::ConnectToHotspot,
                                 [](SetupThread* thread) { return std::make_unique<InterimWiredConnectWorker>(thread); });
    return true;
}

}  // namespace headless

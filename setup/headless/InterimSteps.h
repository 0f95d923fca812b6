#pragma once
// Steps a headless run registers where the program has none yet or cannot use its own:
//  - OfflinePrepareWorker: a headless run has no update server, so its prepare step shows the
//    prepare page, pauses as the real step does and finds no update;
//  - InterimWiredConnectWorker: until the connect-to-router step has its worker, a computer cabled
//    to the router finds it at its wired adapter's gateway (through the router object's
//    DiscoverAt); joining the router's Wi-Fi is left to the real step, which replaces this one as
//    soon as it is registered.
#include <cstdint>

#include "setup/engine/SetupWorker.h"

namespace headless {

class OfflinePrepareWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;
    int32_t Execute() override;
};

class InterimWiredConnectWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;
    // 0 once the router answered at the gateway of a connected wired adapter; S_E_NO_GATEWAY_FOUND
    // when no connected wired adapter has a gateway within 30 s; the router object's code when the
    // router does not answer.
    int32_t Execute() override;
};

// The program's steps (RegisterSetupSteps), the prepare step's pages with the offline prepare
// worker, and the interim connect worker when the connect step has no worker of its own. True when
// the interim connect worker was registered.
bool RegisterHeadlessSteps();

}  // namespace headless

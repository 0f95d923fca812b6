#pragma once
// Step 4 of the run: makes sure the router object holds an administrator password the router
// accepts (asking the user on page 18 when the factory one was refused, at most three times) and
// then finds out whether the router is still in its factory state. Its two findings steer the rest
// of the run: a configured router keeps Back disabled and skips the LAN and Wi-Fi step.
#include <cstdint>

#include "setup/engine/SetupWorker.h"
#include "sxi/core/String.h"

class ValidateHotspotSettingsWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    int32_t Execute() override;

    // 0 once the router object works with a password the router accepts; S_E_WRONG_ROUTER_PASSWORD
    // after three refused entries, a cancel or back code, or the router object's failure.
    int32_t DetermineHotspotRouterPasswordAllowUserRetry();
    // 0 when the router accepts the candidate, S_E_WRONG_ROUTER_PASSWORD when it refuses it, or the
    // router object's failure. The router object's password does not change.
    int32_t TryRouterPassword(const Sxi::String& password);
    // Sets the two findings from the router's radios and password; 0 or the router object's failure.
    int32_t DetermineRouterState();

    bool RouterConfigured() const override { return routerConfigured_; }
    bool WirelessSecured() const override { return wirelessSecured_; }

private:
    bool routerConfigured_ = false;
    bool wirelessSecured_ = false;
};

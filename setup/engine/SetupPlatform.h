#pragma once
// What the steps need of the platform beyond the Sxi services: the hang-up of a PPPoE dial-up
// connection that the computer holds, so that the router, not the computer, dials the line, and
// the check that the computer reaches the internet through the router. Each
// platform's program installs its implementation at start-up; until then a null platform answers
// every operation with E_NOTIMPL (the internet check with "not connected") and logs the missing
// operation once.
#include <cstdint>
#include <memory>

#include "sxi/core/String.h"

// The computer's PPPoE dial-up connection. Initialize looks for it; HangUpConnection ends it and
// waits until it is gone. What the object holds about the connection goes with the object.
class PPPoEConfig {
public:
    virtual ~PPPoEConfig() = default;

    // 0 when an active dial-up connection was found (it is kept when its phone-book entry is a
    // broadband entry of device type "PPPoE"), 1 when none is active, negative on failure.
    virtual int32_t Initialize() = 0;
    // 1 when no connection is kept, 0 once it is gone, negative on failure or time-out.
    virtual int32_t HangUpConnection() = 0;
};

class SetupPlatform {
public:
    virtual ~SetupPlatform() = default;

    // A new, empty PPPoE connection finder.
    virtual std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() = 0;
    // 0 when the maker's internet-check page answers through the router, 1 when it does not
    // (every problem counts as "not connected"). A platform without a probe answers 1.
    virtual int32_t HasInternetConnection() { return 1; }
    // The user switched off the system's automatic adjustment of the clock for daylight saving
    // time; a platform that keeps no such switch answers false.
    virtual bool IsDaylightAdjustmentDisabled() { return false; }
    // Leaves the cloud service's shortcut in the platform's own form and answers true; false when
    // the platform leaves it to the finishing step's shell links (the null platform, Windows).
    virtual bool CreateOwnShortcut() { return false; }
    // A metrics parameter whose value is the platform's own ("bt", "osv1", "osv2", "osarch" on the
    // Mac): true with whether the value is present and its text; false leaves it to the engine.
    virtual bool OwnMetricValue(int32_t /*key*/, bool& /*present*/, Sxi::String& /*text*/) { return false; }

    // The installed platform, or the null platform.
    static SetupPlatform& Instance();
    // Installs the platform (null: back to the null platform). The object must outlive its use.
    static void Install(SetupPlatform* platform);
};

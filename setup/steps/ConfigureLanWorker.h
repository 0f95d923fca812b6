#pragma once
// Step 6 of the run, the program's main job: proposes a new Wi-Fi name, Wi-Fi key and
// administrator password, lets the user change them on page 22, derives the guest network's name
// and key, and writes everything to the router (Wi-Fi and guest network, the router's own name,
// the administrator password, the computer's time zone). The router object keeps the computer on
// the router across the changes.
#include <cstdint>

#include "setup/engine/SetupWorker.h"
#include "sxi/core/String.h"

// The guest network's name: the Wi-Fi name followed by the suffix, at most 32 characters. A name
// too long for both is cut first (to no fewer than 5 characters), then the suffix's end.
Sxi::String MakeGuestSsid(const Sxi::String& ssid, const Sxi::String& suffix);

class ConfigureLanWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    // The step's result: 0, a cancel or back code, a router failure, or E_FAIL when no random
    // proposal could be made (before anything is written to the router).
    int32_t Execute() override;

    // The proposals, page 22 and the user's answer into the worker's values.
    int32_t GetUserLanSettings();
    // The guest network's name and key from the new Wi-Fi name; E_FAIL when no key could be drawn.
    int32_t MakeGuestNetworkSettings();

    const Sxi::String& Ssid() const { return ssid_; }
    const Sxi::String& GuestSsid() const { return guestSsid_; }

private:
    Sxi::String ssid_;
    Sxi::String wirelessPassword_;
    Sxi::String routerPassword_;
    Sxi::String guestSsid_;
    Sxi::String guestPassword_;
};

#pragma once
// The maker's network-management platform (Zelm) on the machine: present only when the scenario
// says so, it runs the Wi-Fi of the wireless adapters it manages with a profile store of its own
// per adapter; scans and joins go through the machine's wireless service (host/sim/Wlan.h). The
// COM stand-in (host/win/zelm.h) is its front end.
//
// Profiles carry the platform's own flags: authentication 0x01 open, 0x02 shared, 0x04 WPA,
// 0x08 WPA-PSK, 0x20 WPA2, 0x40 WPA2-PSK; encryption 0x01 none, 0x02/0x04 WEP, 0x10 TKIP,
// 0x20 AES, 0x40 TKIP and AES.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/Wlan.h"

namespace sim {

class Machine;

struct ZelmProfile {
    std::string name;  // UTF-8
    std::string ssid;
    int32_t authentication = 0;
    int32_t encryption = 0;
    std::string passphrase;
    bool broadcast = true;
    int32_t infrastructure = 2;  // ESS
    bool autoConnect = true;
};

class Zelm {
public:
    explicit Zelm(Machine& machine);
    Zelm(const Zelm&) = delete;
    Zelm& operator=(const Zelm&) = delete;

    bool Present() const;
    void SetPresent(bool present);
    // The feature flag that says the platform runs the computer's Wi-Fi.
    bool Available() const;
    void SetAvailable(bool available);
    // The adapters it manages (empty: every wireless adapter).
    void SetAdapters(std::vector<std::string> ids);
    bool Manages(std::string_view adapterId) const;
    // A value the platform keeps for each adapter's service (no meaning here beyond being kept).
    int32_t ServiceFlag() const;
    void SetServiceFlag(int32_t flag);
    int ServiceCommands() const;
    void CountServiceCommand();

    // ---- Profiles, in rank order ----
    std::vector<ZelmProfile> Profiles(std::string_view adapterId) const;
    std::optional<ZelmProfile> FindProfile(std::string_view adapterId, std::string_view name) const;
    // Stores a profile under its name (without regard to case) at the rank: -1 or beyond the end
    // puts it last. False without a name.
    bool SaveProfile(std::string_view adapterId, ZelmProfile profile, int32_t rank);
    bool DeleteProfile(std::string_view adapterId, std::string_view name);

    // The wireless service's profile for joining with a platform profile.
    static WlanProfile ToWlanProfile(const ZelmProfile& profile);
    // The platform's flags of what an access point offers.
    static int32_t AuthenticationFlags(WifiSecurity security);
    static int32_t EncryptionFlags(WifiSecurity security);

private:
    mutable std::mutex mutex_;
    bool present_ = false;
    bool available_ = true;
    std::vector<std::string> adapters_;
    int32_t serviceFlag_ = 0;
    int serviceCommands_ = 0;
    std::map<std::string, std::vector<ZelmProfile>> profiles_;  // by upper-case adapter id
};

}  // namespace sim

#pragma once
// The Mac's network preferences as the system keeps them: network sets (one of them current) with
// their service order, and the network services, each with its interface (type, BSD name and
// configuration dictionary). The SystemConfiguration stand-in reads the stored copy when a
// preferences session starts and stores a session's copy when it commits.
//
// One session of the machine at a time holds the preferences lock; a waiting locker sleeps in the
// machine until the holder unlocks, or its process ends (the lock goes with it).
//
// Attach it with machine.State<sim::MacNetworkPreferences>(); scenario section "networkPreferences"
// (host/sim/MacNetworkScenario.cpp) sets it up.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/PropertyList.h"

namespace sim {

class Machine;

struct MacNetworkInterface {
    std::string type = "Ethernet";  // "IEEE80211" for Wi-Fi, "FireWire", "Bluetooth", "PPP"
    std::string bsdName;            // the adapter it is (host/sim/Network.h); empty: none
    std::string deviceName;         // what a PPP interface runs over ("en0", "Bluetooth-Modem", "modem")
    std::optional<PlistValue> configuration;  // a dictionary, or none
};

struct MacNetworkService {
    std::string id;
    std::string name;
    bool enabled = true;
    std::optional<MacNetworkInterface> interface;
    // The service's settings by entity ("IPv4", "DNS"...), each a dictionary.
    std::vector<PlistEntry> entities;
};

struct MacNetworkSet {
    std::string id;
    std::string name;
    std::vector<std::string> serviceOrder;
};

struct MacNetworkConfiguration {
    std::string currentSet;  // a set id; empty: none
    std::vector<MacNetworkSet> sets;
    std::vector<MacNetworkService> services;

    const MacNetworkSet* Set(std::string_view id) const;
    const MacNetworkService* Service(std::string_view id) const;
    MacNetworkService* Service(std::string_view id);
};

class MacNetworkPreferences {
public:
    explicit MacNetworkPreferences(Machine& machine);
    ~MacNetworkPreferences();
    MacNetworkPreferences(const MacNetworkPreferences&) = delete;
    MacNetworkPreferences& operator=(const MacNetworkPreferences&) = delete;

    MacNetworkConfiguration Stored() const;
    void Store(const MacNetworkConfiguration& configuration);
    // Committed and applied changes so far (a test sees that a change reached the system).
    int Commits() const;
    int Applies() const;
    void CountApply();

    // A number naming one preferences session of the machine.
    uint64_t NewSession();
    // Takes the lock for a session of a process. Held by another session: false at once without
    // waiting; with waiting, sleeps until it is free (false when the waiting process ends).
    bool Lock(uint64_t session, uint32_t pid, bool wait);
    // False when the session does not hold the lock.
    bool Unlock(uint64_t session);
    // The session holding the lock (0: none).
    uint64_t Holder() const;

private:
    struct Shared;
    Machine& machine_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace sim

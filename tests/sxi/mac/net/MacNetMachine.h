#pragma once
// The machine of the Mac network tests: the shipped Mac with its LAN (host/sim/scenarios/mac106-lan.json:
// Ethernet on DHCP cabled to the router's LAN, AirPort, FireWire, PPPoE over en0, Bluetooth dial-up
// and a modem), optionally of another release, its clock stopped and moved by every sleep. The
// program runs as root, as the daemon does, unless a test acts as a user.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/sim/MacIdentity.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/MacNetworkState.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Processes.h"
#include "host/sim/Scenario.h"
#include "sxi/core/Library.h"
#include "sxi/core/String.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"

namespace macnet {

inline const char kEthernet[] = "C7D3A1F0-5B2E-4A89-9C61-1E0F2D3B4A50";
inline const char kAirPort[] = "0F6E9B2A-7C41-4D85-A3E2-6B9C0D1E2F71";
inline const char kFireWire[] = "A2B4C6D8-1E3F-4A5B-8C7D-9E0F1A2B3C92";
inline const char kPppoe[] = "3E5F7A9B-2C4D-4E6F-8A0B-1C2D3E4F5A13";
inline const char kBluetooth[] = "B1C3D5E7-9F0A-4B2C-8D4E-6F8A0B2C4D34";
inline const char kModem[] = "D9E8F7A6-B5C4-4D3E-9F2A-1B0C9D8E7F55";
inline const char kEthernetAdapter[] = "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B01}";

// Every trace line while it lives, with its level in front ("0 Failed to ...").
class TraceLines : public Sxi::ITraceCallback {
public:
    TraceLines() { Sxi::Trace::AddCallback(this); }
    ~TraceLines() override { Sxi::Trace::ReleaseCallbacks(); }
    void Release() override {}
    void Trace(int level, const Sxi::String& message) override {
        Sxi::ByteArray bytes = message.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        lines.push_back(std::to_string(level) + " " +
                        std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())));
    }
    bool Has(const std::string& line) const {
        for (const auto& each : lines)
            if (each == line) return true;
        return false;
    }
    bool HasStart(const std::string& start) const {
        for (const auto& each : lines)
            if (each.compare(0, start.size(), start) == 0) return true;
        return false;
    }
    std::vector<std::string> lines;
};

class MacNetWorld {
public:
    // release: "10.5.8", "10.6.8", "10.7.5"...
    explicit MacNetWorld(const char* release = "10.6.8")
        : machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac106-lan"))), scoped(machine) {
        unsigned major = 10, minor = 6, patch = 8;
        std::sscanf(release, "%u.%u.%u", &major, &minor, &patch);
        machine->os.major = major;
        machine->os.minor = minor;
        machine->os.build = patch;
        Sxi::System::ResetCachedFacts();
        ActAs(0);
        Sxi::Initialize();
    }
    ~MacNetWorld() {
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }
    MacNetWorld(const MacNetWorld&) = delete;
    MacNetWorld& operator=(const MacNetWorld&) = delete;

    // The program acts as that user from now on (0: root).
    void ActAs(uint32_t uid) {
        sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
        const sim::MacUser* user = identity.UserById(uid);
        ASSERT_NE(user, nullptr);
        uint32_t own = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = processes().Facts(own);
        facts.uid = facts.euid = user->uid;
        facts.gid = facts.egid = user->gid;
        facts.groups = identity.GroupsOf(*user);
        processes().SetFacts(own, facts);
    }

    sim::MacProcesses& processes() { return machine->State<sim::MacProcesses>(); }
    sim::Network& network() { return machine->State<sim::Network>(); }
    sim::MacNetworkPreferences& preferences() { return machine->State<sim::MacNetworkPreferences>(); }
    sim::MacDynamicStore& store() { return machine->State<sim::MacDynamicStore>(); }
    std::vector<sim::MacToolRun> ToolRuns() { return machine->State<sim::MacToolLog>().Runs(); }
    sim::SimAdapter Ethernet() { return *network().FindById(kEthernetAdapter); }
    // The stored entity of a service, if any.
    std::optional<sim::PlistValue> Entity(const char* serviceId, const char* entity) {
        sim::MacNetworkConfiguration stored = preferences().Stored();
        const sim::MacNetworkService* service = stored.Service(serviceId);
        if (!service) return std::nullopt;
        for (const auto& entry : service->entities)
            if (entry.key == entity) return entry.value;
        return std::nullopt;
    }

    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
};

class MacNetMachine : public ::testing::Test, public MacNetWorld {
protected:
    explicit MacNetMachine(const char* release = "10.6.8") : MacNetWorld(release) {}
};

inline std::string Text(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

}  // namespace macnet

#pragma once
// The machine's dial-up connections: the phone-book entries of the remote access service and the
// connections made through them (a PPPoE link of a DSL modem, a VPN, a modem line). The Windows
// stand-in's remote access functions (host/win/ras.h) read and change it.
//
// Attach it with machine.State<sim::DialUp>(). A hang-up is not immediate: the connection goes on
// being listed, reading as disconnected, until the entry's hang-up time has passed on the
// machine's clock; then it is gone and its handle no longer answers. The entry itself stays.
//
// Scenario section "dialUp": [{"entry": "Home DSL", "deviceType": "PPPoE",
//                              "entryType": "phone"|"vpn"|"direct"|"internet"|"broadband" | 1..5,
//                              "deviceName": "WAN Miniport (PPPoE)", "connected": true,
//                              "hangUpMs": 2000, "phonebook": "C:\\...\\rasphone.pbk"}]
// (device name, connected, hang-up time and phone book are optional; the phone book defaults to
// the system's one under the common application data folder).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Machine;

// Entry types of the phone book.
constexpr uint32_t kDialUpPhone = 1;
constexpr uint32_t kDialUpVpn = 2;
constexpr uint32_t kDialUpDirect = 3;
constexpr uint32_t kDialUpInternet = 4;
constexpr uint32_t kDialUpBroadband = 5;

struct DialUpEntry {
    std::string name;
    std::string phonebook;   // empty: the system's phone book
    std::string deviceType;  // "PPPoE", "modem", "vpn", "isdn"...
    std::string deviceName;
    uint32_t type = kDialUpBroadband;
    bool connected = true;   // connected when the machine starts
    uint64_t hangUpMs = 2000;
};

// A connection as the service reports it.
struct DialUpConnection {
    uint32_t handle = 0;  // never 0
    DialUpEntry entry;
    bool hangingUp = false;
};

class DialUp {
public:
    explicit DialUp(Machine& machine);

    // Adds an entry (connected or not); answers the connection's handle, 0 when not connected.
    uint32_t Add(DialUpEntry entry);
    // The phone book an entry without one belongs to.
    std::string SystemPhonebook() const;

    // The connections that are not gone yet, in the order they were made.
    std::vector<DialUpConnection> Connections();
    std::optional<DialUpConnection> Connection(uint32_t handle);
    // An entry by name; with a phone book, only an entry of that phone book (compared without
    // regard to ASCII case).
    std::optional<DialUpEntry> FindEntry(const std::string& phonebook, const std::string& name) const;
    // Starts hanging up; false when no such connection exists (gone or never made). Hanging up a
    // connection that is already going changes nothing.
    bool HangUp(uint32_t handle);

    // What the remote access functions were asked, in order ("RasHangUpW(Home DSL)").
    void Record(std::string call);
    std::vector<std::string> Calls() const;

private:
    struct Item {
        DialUpEntry entry;
        uint32_t handle = 0;
        std::optional<uint64_t> goneAtMs;
    };
    // Drops the connections whose hang-up has completed; lock held.
    void ExpireLocked();

    Machine& machine_;
    mutable std::mutex mutex_;
    std::vector<Item> items_;
    uint32_t nextHandle_ = 0x5A0;
    std::vector<std::string> calls_;
};

}  // namespace sim

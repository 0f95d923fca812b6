#pragma once
// The machine's network surroundings: its network adapters (devices of the "Net" setup class with
// their IPv4 state), the LAN segments they are cabled to (a gateway, hosts and a DHCP server, all
// without sockets), the ARP tables and the DNS resolver cache, and the networks that the system's
// network list identifies behind the adapters.
//
// Attach it with machine.State<sim::Network>(). The stand-ins of the device-setup interface, the
// device I/O interface, IP Helper, the DNS client, the network-connections manager and the network
// list read and change it; the simulated tools (netsh, ipconfig) change it as the real ones change
// the system. The registry values that the system keeps about an adapter (driver key, connection
// key, TCP/IP interface key) follow every change made here.
//
// Addresses are numbers with the first byte most significant (127.1.9.1 is 0x7F010901).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Machine;

using Ipv4 = uint32_t;
using Mac = std::array<uint8_t, 6>;

// Dotted decimal of four parts 0..255; nothing for anything else.
std::optional<Ipv4> ParseIpv4(std::string_view text);
std::string Ipv4Text(Ipv4 address);
// Six two-digit hexadecimal parts separated by '-' or ':'.
std::optional<Mac> ParseMac(std::string_view text);
std::string MacText(const Mac& mac);  // 00-11-22-33-44-55
// An address a simulated host may have: 127.1.0.0 and above (never 127.0.x.x, never a private or
// public address), so that anything served for it stays on loopback.
bool IsSimulatedHostAddress(Ipv4 address);
// Whether a mask is contiguous ones from the top (0.0.0.0 and 255.255.255.255 are not masks).
bool IsValidMask(Ipv4 mask);

enum class AdapterKind { Wired, Wireless, Bluetooth, Ieee1394, Virtual };

// Device node status bits and problem numbers of the configuration manager.
constexpr uint32_t kDevNodeStarted = 0x0180200A;     // driver loaded and started
constexpr uint32_t kDevNodeHasProblem = 0x00000400;
constexpr uint32_t kDevNodeHidden = 0x40000000;      // not shown in the device manager
constexpr uint32_t kProblemNotConfigured = 1;
constexpr uint32_t kProblemDisabled = 22;

// NDIS physical media.
constexpr uint32_t kMediumUnspecified = 0;
constexpr uint32_t kMediumWirelessLan = 1;
constexpr uint32_t kMedium1394 = 7;
constexpr uint32_t kMediumNative80211 = 9;
constexpr uint32_t kMediumBluetooth = 10;
constexpr uint32_t kMedium8023 = 14;

// The setup class of network adapters.
constexpr std::string_view kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

struct SimAdapter {
    std::string id;           // the network configuration instance id as the system stores it
    AdapterKind kind = AdapterKind::Wired;
    std::string description;  // the device description (also the interface description)
    std::string connection;   // the connection's name ("Local Area Connection")
    Mac mac{};
    std::string hardwareId;   // the driver's matching device id
    uint32_t interfaceType = 6;  // 6 Ethernet, 71 802.11, 144 IEEE 1394
    uint32_t index = 0;          // the interface index
    std::optional<uint32_t> medium;  // NDIS physical medium; none: the driver answers no query
    std::optional<uint32_t> mediaSubType;  // the connection key's "MediaSubType"
    bool present = true;
    bool hidden = false;
    uint32_t problem = 0;         // 0, kProblemNotConfigured, kProblemDisabled...
    std::string segment;          // the segment the cable leads to; empty: unplugged
    uint32_t devInst = 0;         // the device node
    std::string driverKey;        // "0007": the instance under the class's driver key
    std::string bsdName;          // the interface's name on a Mac ("en0"); empty: none

    // Configured IPv4 settings (what the registry holds).
    bool dhcp = true;
    Ipv4 staticAddress = 0, staticMask = 0, staticGateway = 0;
    std::vector<Ipv4> staticDns;  // empty: the DNS servers come from DHCP

    // Current state.
    Ipv4 address = 0, mask = 0, gateway = 0;
    std::vector<Ipv4> dhcpDns;    // the servers of the lease
    Ipv4 dhcpServer = 0;
    uint64_t leaseObtained = 0, leaseExpires = 0;  // seconds since 1970 (UTC)
    uint64_t addressSinceMs = 0;  // tick count when the current address was got

    bool Enabled() const { return present && problem == 0; }
    // Up with a cable: the link is there.
    bool LinkUp() const { return Enabled() && !segment.empty(); }
    // The DNS servers in use: the static ones, or those of the lease.
    std::vector<Ipv4> Dns() const { return staticDns.empty() ? dhcpDns : staticDns; }
};

struct SimHost {
    Ipv4 address = 0;
    Mac mac{};
};

struct DhcpServer {
    Ipv4 first = 0, last = 0;  // the pool
    std::vector<Ipv4> dns;
    uint32_t replyMs = 0;      // how long an offer takes
};

struct Segment {
    std::string name;
    Ipv4 gateway = 0;
    Mac gatewayMac{};
    Ipv4 mask = 0xFFFFFF00;
    std::vector<SimHost> hosts;
    std::optional<DhcpServer> dhcp;  // none: a renewal times out
    std::map<std::string, Ipv4> leases;  // by MAC text
};

// One row of an ARP table.
struct ArpRow {
    uint32_t index = 0;  // interface
    Ipv4 address = 0;
    Mac mac{};
    uint32_t type = 3;  // 1 other, 2 invalid, 3 dynamic, 4 static
};

// A network of the network list.
struct SimNetwork {
    std::string id;          // braced upper-case GUID
    std::string gatewayMac;  // what identifies it; empty for an unidentified network
    std::string adapterId;   // an unidentified network's adapter
    std::string name, description;
    uint32_t category = 0;   // 0 public, 1 private, 2 domain authenticated
};

// Network class of a network: what the network list reports while it works.
constexpr uint32_t kNetworkIdentifying = 1;
constexpr uint32_t kNetworkIdentified = 2;
constexpr uint32_t kNetworkUnidentified = 3;

class Network {
public:
    // How long a renewal waits for a DHCP server that does not answer.
    static constexpr uint32_t kDhcpTimeoutMs = 10000;

    explicit Network(Machine& machine);
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // ---- Building the surroundings (scenarios, tests) ----
    void AddSegment(Segment segment);
    // Adds a device; a DHCP adapter with a cable takes its lease at once. The registry follows.
    void AddAdapter(SimAdapter adapter);
    bool HasSegment(std::string_view name) const;
    void SetIdentifyMs(uint64_t milliseconds);
    void AddNetwork(SimNetwork network);
    void AddArpRow(const ArpRow& row);
    void AddDnsCacheEntry(std::string name);
    // Plugs a cable into another segment (empty: unplugs it).
    bool SetCable(std::string_view id, std::string segment);

    // ---- Reading ----
    std::vector<SimAdapter> Adapters() const;
    // By id (compared without regard to case), interface index or connection name (without
    // regard to ASCII case).
    std::optional<SimAdapter> FindById(std::string_view id) const;
    std::optional<SimAdapter> FindByIndex(uint32_t index) const;
    std::optional<SimAdapter> FindByConnection(std::string_view name) const;
    std::optional<SimAdapter> FindByDevInst(uint32_t devInst) const;
    // By the Mac's interface name (exactly, as the system compares it).
    std::optional<SimAdapter> FindByBsdName(std::string_view name) const;
    std::optional<Segment> FindSegment(std::string_view name) const;
    // The ARP rows, by interface and then address.
    std::vector<ArpRow> ArpTable() const;
    std::vector<std::string> DnsCache() const;
    int DnsFlushes() const;

    // ---- Changes (the system's own operations) ----
    // Enables (problem 0) or disables (problem 22) a present device; disabling takes the link and
    // the address away, enabling a DHCP adapter leases again. False for an unknown or absent device.
    bool SetEnabled(std::string_view id, bool enable);
    // Static address, mask and gateway; DHCP addressing. False for an unknown connection.
    bool SetStaticAddress(std::string_view connection, Ipv4 address, Ipv4 mask, Ipv4 gateway);
    bool SetDhcpAddress(std::string_view connection);
    // The static DNS list: replaced by one server, extended by one, or cleared (DHCP's servers).
    bool SetDnsServer(std::string_view connection, Ipv4 server);
    bool AddDnsServer(std::string_view connection, Ipv4 server);
    bool SetDnsFromDhcp(std::string_view connection);
    // DHCP release and renewal of an interface; the system's error code (0 on success). A renewal
    // waits on the machine's clock for the server's reply, or for kDhcpTimeoutMs when there is no
    // server, after which the adapter configures itself a 169.254.x.y address.
    uint32_t Release(uint32_t index);
    uint32_t Renew(uint32_t index);
    // Removes the ARP rows of an interface; 87 (invalid parameter) for an unknown interface.
    uint32_t FlushArp(uint32_t index);
    void DeleteArpRows(std::optional<Ipv4> address);
    // A packet to a subnet's broadcast address out of the adapter that has that subnet: the
    // segment's gateway and hosts answer ARP, so they enter that interface's table. False when no
    // adapter is on that subnet.
    bool BroadcastOnSubnet(Ipv4 broadcast);
    // ARP resolution of one address on the adapter's segment (the row enters the table).
    std::optional<Mac> Resolve(Ipv4 address);
    void FlushDns();

    // ---- Watching ----
    // Called, outside the lock, after an adapter was enabled or disabled (the wireless service
    // drops the association of a disabled adapter and lets an enabled one join again).
    int WatchAdapters(std::function<void(const std::string& id)> listener);
    void UnwatchAdapters(int id);

    // ---- Network list ----
    // The network behind an adapter that has an address, made on first sight; nothing otherwise.
    std::optional<SimNetwork> NetworkOf(std::string_view adapterId);
    std::optional<SimNetwork> FindNetwork(std::string_view networkId) const;
    std::vector<SimNetwork> Networks() const;
    // 1 identifying, 2 identified, 3 unidentified; 0 for an unknown network.
    uint32_t NetworkClass(std::string_view networkId);
    // The adapters connected to a network.
    std::vector<SimAdapter> AdaptersOf(std::string_view networkId);
    bool SetNetworkName(std::string_view networkId, std::string name);
    bool SetNetworkDescription(std::string_view networkId, std::string text);
    bool SetNetworkCategory(std::string_view networkId, uint32_t category);
    // Where the network list keeps its icons, and a network's icon file of one size.
    std::string IconFolder() const;
    std::string StockIconFile(std::string_view name, int size) const;
    std::string NetworkIconFile(std::string_view networkId, int size) const;
    // Writes the stock icons ("house", "office", "bench" in sizes 16, 24, 32, 48; distinct bytes).
    void EnsureStockIcons();
    // Gives a network the stock icon of that name (copies of its four files).
    void SetNetworkIcon(std::string_view networkId, std::string_view stockName);

private:
    SimAdapter* FindLocked(std::string_view id);
    // Changes the settings of the adapter of a connection; `change` answers whether the addressing
    // must be applied again (otherwise only the registry is written). False for an unknown name.
    template <class Change>
    bool ChangeConnection(std::string_view connection, Change change);
    SimAdapter* FindConnectionLocked(std::string_view name);
    Segment* SegmentLocked(std::string_view name);
    // The adapter's address from its settings and link (a DHCP adapter leases at once).
    void ApplyAddressingLocked(SimAdapter& adapter);
    void LeaseLocked(SimAdapter& adapter, Segment& segment);
    void AutoconfigureLocked(SimAdapter& adapter);
    void ClearAddressLocked(SimAdapter& adapter);
    void SetAddressLocked(SimAdapter& adapter, Ipv4 address, Ipv4 mask, Ipv4 gateway);
    void LearnGatewayLocked(const SimAdapter& adapter);
    // The registry values the system keeps about the adapter.
    void WriteRegistryLocked(const SimAdapter& adapter);
    SimNetwork* NetworkOfLocked(const SimAdapter& adapter);
    uint64_t NowMs() const;
    uint64_t NowUnixSeconds() const;

    Machine& machine_;
    mutable std::mutex mutex_;
    std::vector<SimAdapter> adapters_;
    std::map<std::string, Segment, std::less<>> segments_;
    std::vector<ArpRow> arp_;
    std::vector<std::string> dnsCache_;
    int dnsFlushes_ = 0;
    uint64_t identifyMs_ = 0;
    std::vector<SimNetwork> networks_;
    uint32_t nextDevInst_ = 0x1000;
    std::map<int, std::function<void(const std::string&)>> watchers_;
    int nextWatcher_ = 1;
};

}  // namespace sim

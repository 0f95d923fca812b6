/*
 * Answers IP Helper queries and commands from the current machine's network. Each call first
 * builds an IpHelperCall, which counts the calls in progress and records the highest overlap seen.
 * Most query functions then follow one order: check the size pointer, consult the failure switch,
 * gather the data, apply the size protocol through Fits, and fill the caller's buffer. Adapters
 * are drawn only from the enabled, unhidden set, both for listings and for lookups by index.
 */
#include "host/win/iphlpapi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// These counters are process-wide atomics, not per-machine state. inside counts calls in progress
// on every thread, and mostInside holds the highest count since the last reset.
std::atomic<int> inside{0};
std::atomic<int> mostInside{0};

// The adapters IP Helper lists.
std::vector<sim::SimAdapter> ListedAdapters() {
    std::vector<sim::SimAdapter> listed;
    for (auto& adapter : CurrentNetwork().Adapters())
        if (adapter.Enabled() && !adapter.hidden) listed.push_back(adapter);
    return listed;
}

std::optional<sim::SimAdapter> ListedAdapter(DWORD index) {
    for (auto& adapter : ListedAdapters())
        if (adapter.index == index) return adapter;
    return std::nullopt;
}

void PutAddress(IP_ADDR_STRING& entry, sim::Ipv4 address, sim::Ipv4 mask) {
    // Zeroing clears Next and Context as well as the text.
    std::memset(&entry, 0, sizeof entry);
    // snprintf truncates to the fixed field size and always terminates.
    std::snprintf(entry.IpAddress.String, sizeof entry.IpAddress.String, "%s", sim::Ipv4Text(address).c_str());
    std::snprintf(entry.IpMask.String, sizeof entry.IpMask.String, "%s", sim::Ipv4Text(mask).c_str());
}

std::u16string DeviceName(const sim::SimAdapter& adapter) { return FromUtf8("\\DEVICE\\TCPIP_" + adapter.id); }

// The usual answer of a size protocol: the size needed when the buffer is missing or short.
bool Fits(const void* buffer, ULONG* size, size_t needed) {
    // The needed size is written even on success. Two adapters report 2 * sizeof(IP_ADAPTER_INFO)
    // either way.
    bool fits = buffer && *size >= needed;
    *size = static_cast<ULONG>(needed);
    return fits;
}

}  // namespace

IpHelperCall::IpHelperCall() {
    int now = ++inside;
    // Raises mostInside only while ours is larger. A failed compare_exchange_weak reloads most, so
    // the loop ends once ours is stored or a larger value is already there.
    for (int most = mostInside; now > most && !mostInside.compare_exchange_weak(most, now);) {
    }
    // The pause keeps each call inside long enough for concurrent calls to be seen overlapping.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Runs on every return path, including early errors.
IpHelperCall::~IpHelperCall() { --inside; }

int IpHelperOverlap() { return mostInside; }

// Clears only the maximum; calls in progress keep counting.
void ResetIpHelperOverlap() { mostInside = 0; }

}  // namespace hostwin

using namespace hostwin;

DWORD GetAdaptersInfo(IP_ADAPTER_INFO* info, ULONG* size) {
    IpHelperCall call;
    // The size pointer is checked before the switch, so a null size fails even when a failure is
    // armed.
    if (!size) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetAdaptersInfo")) return *code;
    auto adapters = ListedAdapters();
    // With no listed adapters, *size is left untouched.
    if (adapters.empty()) return ERROR_NO_DATA;
    if (!Fits(info, size, adapters.size() * sizeof(IP_ADAPTER_INFO))) return ERROR_BUFFER_OVERFLOW;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const sim::SimAdapter& adapter = adapters[i];
        IP_ADAPTER_INFO& row = info[i];
        std::memset(&row, 0, sizeof row);
        // The records lie contiguously in the caller's buffer, chained through Next, and the last
        // one ends the chain with null.
        row.Next = i + 1 < adapters.size() ? &info[i + 1] : nullptr;
        row.ComboIndex = adapter.index;
        std::snprintf(row.AdapterName, sizeof row.AdapterName, "%s", adapter.id.c_str());
        std::snprintf(row.Description, sizeof row.Description, "%s", adapter.description.c_str());
        row.AddressLength = 6;
        std::copy(adapter.mac.begin(), adapter.mac.end(), row.Address);
        row.Index = adapter.index;
        row.Type = adapter.interfaceType;
        row.DhcpEnabled = adapter.dhcp;
        PutAddress(row.IpAddressList, adapter.address, adapter.mask);
        // The gateway and DHCP server carry an all-ones mask; both WINS entries stay at 0.
        PutAddress(row.GatewayList, adapter.gateway, 0xFFFFFFFFu);
        PutAddress(row.DhcpServer, adapter.dhcpServer, 0xFFFFFFFFu);
        PutAddress(row.PrimaryWinsServer, 0, 0);
        PutAddress(row.SecondaryWinsServer, 0, 0);
        row.LeaseObtained = static_cast<time_t>(adapter.leaseObtained);
        row.LeaseExpires = static_cast<time_t>(adapter.leaseExpires);
    }
    return ERROR_SUCCESS;
}

DWORD GetInterfaceInfo(IP_INTERFACE_INFO* table, ULONG* size) {
    IpHelperCall call;
    if (!size) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetInterfaceInfo")) return *code;
    auto adapters = ListedAdapters();
    if (adapters.empty()) return ERROR_NO_DATA;
    // The header up to the Adapter array, plus one index map per adapter.
    const size_t needed = offsetof(IP_INTERFACE_INFO, Adapter) + adapters.size() * sizeof(IP_ADAPTER_INDEX_MAP);
    if (!Fits(table, size, needed)) return ERROR_INSUFFICIENT_BUFFER;
    table->NumAdapters = static_cast<LONG>(adapters.size());
    for (size_t i = 0; i < adapters.size(); ++i) {
        IP_ADAPTER_INDEX_MAP& entry = table->Adapter[i];
        std::memset(&entry, 0, sizeof entry);
        entry.Index = adapters[i].index;
        // Truncated to leave room for a NUL, which the zeroed entry already supplies.
        std::u16string name = DeviceName(adapters[i]).substr(0, MAX_ADAPTER_NAME - 1);
        std::copy(name.begin(), name.end(), entry.Name);
    }
    return ERROR_SUCCESS;
}

DWORD GetIfEntry(MIB_IFROW* row) {
    IpHelperCall call;
    if (!row) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetIfEntry")) return *code;
    auto adapter = ListedAdapter(row->dwIndex);
    // An unlisted index gives ERROR_INVALID_DATA here, but ERROR_INVALID_PARAMETER in
    // GetPerAdapterInfo.
    if (!adapter) return ERROR_INVALID_DATA;
    // The index is saved because the memset below clears it.
    DWORD index = row->dwIndex;
    std::memset(row, 0, sizeof *row);
    std::u16string name = DeviceName(*adapter).substr(0, MAX_INTERFACE_NAME_LEN - 1);
    std::copy(name.begin(), name.end(), row->wszName);
    row->dwIndex = index;
    row->dwType = adapter->interfaceType;
    row->dwMtu = 1500;
    // 100 Mbps while the link is up, 0 otherwise.
    row->dwSpeed = adapter->LinkUp() ? 100000000 : 0;
    row->dwPhysAddrLen = 6;
    std::copy(adapter->mac.begin(), adapter->mac.end(), row->bPhysAddr);
    row->dwAdminStatus = 1;
    row->dwOperStatus = adapter->LinkUp() ? IF_OPER_STATUS_OPERATIONAL : IF_OPER_STATUS_DISCONNECTED;
    // The description with its terminating NUL, which the length counts.
    std::string description = adapter->description.substr(0, MAXLEN_IFDESCR - 1);
    std::memcpy(row->bDescr, description.c_str(), description.size() + 1);
    row->dwDescrLen = static_cast<DWORD>(description.size() + 1);
    return ERROR_SUCCESS;
}

DWORD GetPerAdapterInfo(ULONG index, IP_PER_ADAPTER_INFO* info, ULONG* size) {
    IpHelperCall call;
    if (!size) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetPerAdapterInfo")) return *code;
    auto adapter = ListedAdapter(index);
    if (!adapter) return ERROR_INVALID_PARAMETER;
    // An adapter whose link is down lists no DNS servers.
    std::vector<sim::Ipv4> servers = adapter->LinkUp() ? adapter->Dns() : std::vector<sim::Ipv4>{};
    // The first server sits in the record; the others follow it in the same buffer.
    const size_t extra = servers.size() > 1 ? servers.size() - 1 : 0;
    // Three servers need the record plus two IP_ADDR_STRING entries.
    if (!Fits(info, size, sizeof(IP_PER_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING))) return ERROR_BUFFER_OVERFLOW;
    std::memset(info, 0, sizeof *info);
    info->AutoconfigEnabled = 1;
    // Active when the top 16 bits of the address are 169.254, the first octet being held in the
    // high byte.
    info->AutoconfigActive = (adapter->address >> 16) == ((169u << 8) | 254u);
    // The extra entries start right after the record, in space Fits has already checked.
    auto* more = reinterpret_cast<IP_ADDR_STRING*>(info + 1);
    IP_ADDR_STRING* entry = &info->DnsServerList;
    for (size_t i = 0; i < servers.size(); ++i) {
        if (i > 0) {
            entry->Next = &more[i - 1];
            entry = entry->Next;
        }
        PutAddress(*entry, servers[i], 0);
        // DNS entries show an empty mask rather than the text of a zero mask.
        std::memset(entry->IpMask.String, 0, sizeof entry->IpMask.String);
    }
    return ERROR_SUCCESS;
}

DWORD GetIpNetTable(MIB_IPNETTABLE* table, ULONG* size, BOOL order) {
    IpHelperCall call;
    if (!size) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetIpNetTable")) return *code;
    auto rows = CurrentNetwork().ArpTable();
    if (rows.empty()) return ERROR_NO_DATA;
    // When asked, rows are sorted by address value; equal addresses keep the network's order.
    if (order)
        std::stable_sort(rows.begin(), rows.end(), [](const sim::ArpRow& a, const sim::ArpRow& b) { return a.address < b.address; });
    const size_t needed = offsetof(MIB_IPNETTABLE, table) + rows.size() * sizeof(MIB_IPNETROW);
    if (!Fits(table, size, needed)) return ERROR_INSUFFICIENT_BUFFER;
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        MIB_IPNETROW& row = table->table[i];
        std::memset(&row, 0, sizeof row);
        row.dwIndex = rows[i].index;
        row.dwPhysAddrLen = 6;
        std::copy(rows[i].mac.begin(), rows[i].mac.end(), row.bPhysAddr);
        row.dwAddr = ToIpAddr(rows[i].address);
        row.dwType = rows[i].type;
    }
    return ERROR_SUCCESS;
}

DWORD FlushIpNetTable(DWORD index) {
    IpHelperCall call;
    if (auto code = InjectedCode("FlushIpNetTable")) return *code;
    // The network's result is returned directly as the system error code.
    return CurrentNetwork().FlushArp(index);
}

DWORD SendARP(IPAddr destination, IPAddr, PVOID macAddress, ULONG* length) {
    IpHelperCall call;
    // *length must be at least 6 on entry and is set to exactly 6 on success.
    if (!macAddress || !length || *length < 6) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("SendARP")) return *code;
    auto mac = CurrentNetwork().Resolve(FromIpAddr(destination));
    // An address the network cannot resolve fails as ERROR_BAD_NET_NAME.
    if (!mac) return ERROR_BAD_NET_NAME;
    std::memcpy(macAddress, mac->data(), 6);
    *length = 6;
    return ERROR_SUCCESS;
}

namespace {
// Shared by release and renew. It checks the pointer, consults the caller's own switch name,
// requires a listed adapter, and then returns the network's code for the operation.
DWORD DhcpCall(IP_ADAPTER_INDEX_MAP* adapter, const char* point, bool renew) {
    IpHelperCall call;
    if (!adapter) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode(point)) return *code;
    if (!ListedAdapter(adapter->Index)) return ERROR_INVALID_PARAMETER;
    return renew ? CurrentNetwork().Renew(adapter->Index) : CurrentNetwork().Release(adapter->Index);
}
}  // namespace

DWORD IpReleaseAddress(IP_ADAPTER_INDEX_MAP* adapter) { return DhcpCall(adapter, "IpReleaseAddress", false); }

DWORD IpRenewAddress(IP_ADAPTER_INDEX_MAP* adapter) { return DhcpCall(adapter, "IpRenewAddress", true); }

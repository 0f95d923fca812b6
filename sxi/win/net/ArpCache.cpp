// The ARP cache on Windows: reading it, finding the gateway's hardware address, flushing it.
#include <vector>

#include "sxi/win/net/IpHelperLibrary.h"
#include "sxi/core/net/IpNetworkAdapter.h"

namespace Sxi::Networking {

namespace {

// The rows of the ARP cache, sorted. The first call, without a buffer, must report a short buffer
// (anything else, an empty cache included, gives no rows); then up to `attempts` calls follow, each
// with the size last reported enlarged by its remainder modulo 4.
std::vector<MIB_IPNETROW> ReadArpRows(int attempts) {
    IpHelperLibrary library = IpHelperLibrary::Instance();
    ULONG size = 0;
    if (library.GetIpNetTable(nullptr, &size, TRUE) != HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)) return {};
    for (int attempt = 0; attempt < attempts; ++attempt) {
        size += size % 4;
        std::vector<MIB_IPNETROW> buffer(size / sizeof(MIB_IPNETROW) + 2);
        auto* table = reinterpret_cast<MIB_IPNETTABLE*>(buffer.data());
        if (library.GetIpNetTable(table, &size, TRUE) >= 0) return {table->table, table->table + table->dwNumEntries};
    }
    return {};
}

bool IsValidRow(const MIB_IPNETROW& row) { return row.dwType != MIB_IPNET_TYPE_INVALID; }

// The valid entries of the cache in its order, each once; of one subnet when `subnet` is set.
Array<ArpEntry> ArpEntries(bool subnet, const Ip4Address& address, const Ip4Address& mask) {
    Array<ArpEntry> entries;
    for (const MIB_IPNETROW& row : ReadArpRows(1)) {
        Ip4Address rowAddress(row.dwAddr);
        if (!IsValidRow(row) || rowAddress.IsNull()) continue;
        if (subnet && !Ip4Address::SameSubnet(rowAddress, mask, address)) continue;
        ArpEntry entry{rowAddress, MacAddress(row.bPhysAddr)};
        if (entries.Find(entry) == entries.End()) entries.Append(entry);
    }
    return entries;
}

}  // namespace

MacAddress IpNetworkAdapter::GetGatewayMacAddress() const {
    IP_ADAPTER_INFO info;
    if (IsEmpty() || !FindAdapterInfo(Id(), &info)) return {};
    Ip4Address gateway = GetGateway();
    if (!gateway.IsUsable()) return {};
    for (const MIB_IPNETROW& row : ReadArpRows(5))
        if (Ip4Address(row.dwAddr) == gateway && row.dwIndex == info.Index && IsValidRow(row))
            return MacAddress(row.bPhysAddr);
    return {};
}

Array<ArpEntry> IpNetworkAdapter::GetArpTable() { return ArpEntries(false, Ip4Address(), Ip4Address()); }

Array<ArpEntry> IpNetworkAdapter::GetArpTable(const Ip4Address& address, const Ip4Address& mask) {
    if (address.IsNull() || mask.IsInvalidSubnetMask()) return {};
    return ArpEntries(true, address, mask);
}

int IpNetworkAdapter::ClearArpTable(int32_t interfaceIndex) {
    if (interfaceIndex < 0) return -1;
    HRESULT result = IpHelperLibrary::Instance().FlushIpNetTable(static_cast<DWORD>(interfaceIndex));
    if (result == S_OK) return 0;
    return result == HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER) ? 1 : -1;
}

bool IpNetworkAdapter::ClearAdapterArpTable() const {
    return !IsEmpty() && ClearArpTable(AdapterIndexByName(Id())) == 0;
}

bool IpNetworkAdapter::ClearArpTable() {
    // Every interface IP Helper lists: interface indexes are not numbered from 0 on every system,
    // so a walk over 0, 1, 2... could stop at once having flushed nothing.
    std::vector<IP_ADAPTER_INDEX_MAP> interfaces;
    if (!ListInterfaces(interfaces)) return false;
    bool flushed = true;
    for (const IP_ADAPTER_INDEX_MAP& entry : interfaces)
        flushed = ClearArpTable(static_cast<int32_t>(entry.Index)) == 0 && flushed;
    return flushed;
}

}  // namespace Sxi::Networking

// Lookups of IP Helper's adapter records by adapter id or interface index.
#include <vector>

#include "sxi/core/Guid.h"
#include "sxi/win/net/IpHelperLibrary.h"

namespace Sxi::Networking {

namespace {

// Walks the adapter-information list and copies the first record that `matches` (its next pointer
// cleared). The size comes from a first call without a buffer.
template <class Matches>
bool FindAdapter(IP_ADAPTER_INFO* info, Matches matches) {
    IpHelperLibrary library = IpHelperLibrary::Instance();
    ULONG size = 0;
    // A size of 0 here means no adapters or a failed call.
    library.GetAdaptersInfo(nullptr, &size);
    if (size == 0) return false;
    // Whole records, rounded up by one: an answer worth 2.5 records gives 3.
    std::vector<IP_ADAPTER_INFO> buffer(size / sizeof(IP_ADAPTER_INFO) + 1);
    if (library.GetAdaptersInfo(buffer.data(), &size) < 0) return false;
    for (const IP_ADAPTER_INFO* row = buffer.data(); row; row = row->Next) {
        if (!matches(*row)) continue;
        *info = *row;
        // The records link to each other inside the local buffer, so the copy's Next is cleared
        // before the buffer goes.
        info->Next = nullptr;
        return true;
    }
    return false;
}

}  // namespace

bool FindAdapterInfo(const String& id, IP_ADAPTER_INFO* info) {
    if (id.IsEmpty() || !info) return false;
    // An id that is not a GUID names no adapter (a null GUID would match every unreadable name).
    Guid wanted = Guid::Parse(id);
    if (wanted.IsNull()) return false;
    return FindAdapter(info, [&](const IP_ADAPTER_INFO& row) {
        // Rows whose names do not parse are skipped rather than matched as null GUIDs.
        Guid name = Guid::Parse(String::FromAscii(row.AdapterName));
        return !name.IsNull() && name == wanted;
    });
}

bool FindAdapterInfoByIndex(int32_t index, IP_ADAPTER_INFO* info) {
    if (index < 0 || !info) return false;
    return FindAdapter(info, [&](const IP_ADAPTER_INFO& row) { return row.Index == static_cast<DWORD>(index); });
}

String AdapterNameByIndex(int32_t index) {
    IP_ADAPTER_INFO info;
    return FindAdapterInfoByIndex(index, &info) ? String::FromAscii(info.AdapterName) : String();
}

int32_t AdapterIndexByName(const String& id) {
    IP_ADAPTER_INFO info;
    return FindAdapterInfo(id, &info) ? static_cast<int32_t>(info.Index) : -1;
}

bool ListInterfaces(std::vector<IP_ADAPTER_INDEX_MAP>& entries) {
    entries.clear();
    IpHelperLibrary library = IpHelperLibrary::Instance();
    // Stays E_UNEXPECTED when the first call reports no size, so an empty or unreadable table
    // gives false with entries left empty.
    HRESULT result = E_UNEXPECTED;
    ULONG size = 0;
    library.GetInterfaceInfo(nullptr, &size);
    // Two spare entries cover the table's leading count field.
    std::vector<IP_ADAPTER_INDEX_MAP> buffer(size / sizeof(IP_ADAPTER_INDEX_MAP) + 2);
    auto* table = reinterpret_cast<IP_INTERFACE_INFO*>(buffer.data());
    if (size) result = library.GetInterfaceInfo(table, &size);
    if (FAILED(result)) return false;
    // Copied out so the entries outlive the local buffer.
    entries.assign(table->Adapter, table->Adapter + table->NumAdapters);
    return true;
}

bool FindInterfaceEntry(const String& id, IP_ADAPTER_INDEX_MAP* entry) {
    std::vector<IP_ADAPTER_INDEX_MAP> entries;
    if (id.IsEmpty() || !entry || !ListInterfaces(entries)) return false;
    for (const IP_ADAPTER_INDEX_MAP& candidate : entries) {
        // A substring match, so the id may sit anywhere in the device name; the first entry in
        // table order wins.
        if (String(candidate.Name).IndexOf(id, 0) < 0) continue;
        *entry = candidate;
        return true;
    }
    return false;
}

bool GetIfEntryByName(const String& id, MIB_IFROW* row) {
    // Stricter than FindInterfaceEntry: the id must also parse as a GUID.
    if (id.IsEmpty() || Guid::Parse(id).IsNull() || !row) return false;
    IP_ADAPTER_INDEX_MAP entry;
    if (!FindInterfaceEntry(id, &entry)) return false;
    // GetIfEntry picks the row by dwIndex alone and fills in the rest.
    row->dwIndex = entry.Index;
    return IpHelperLibrary::Instance().GetIfEntry(row) >= 0;
}

}  // namespace Sxi::Networking

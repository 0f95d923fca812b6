#pragma once
// Sxi::Networking::IpHelperLibrary: the process's binding of the system's IP Helper library
// ("iphlpapi.dll"), which is loaded at run time, on the first use after Sxi::Initialize, and freed
// by Sxi::Uninitialize. Handles are reference counted: a wrapper works on its own copy of the
// process-wide one, so a call that runs while the library shuts down keeps the module alive.
//
// Every wrapper looks its function up by name on each call and holds the process's IP Helper
// mutex (IPHelperMutex) for the length of the call, so that the threads of the process make one IP
// Helper call at a time. The wrappers answer HRESULTs: 0x8007007E when the library is not loaded,
// 0x80070120 when the mutex could not be taken, 0x8007007F (or the lookup's own error) when the
// function is missing, and otherwise HRESULT_FROM_WIN32 of the function's result (so a short buffer
// is 0x8007006F or 0x8007007A). The three ICMP wrappers answer as their comments say.
//
// Windows-only: the records are the system's own.
#include <cstdint>
#include <vector>

#include "host/win/iphlpapi.h"
#include "host/win/library.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"
#include "sxi/core/NamedMutex.h"

namespace Sxi::Networking {

// The per-process IP Helper lock: a named mutex whose name carries the process id, taken when the
// object is made and released and closed when it goes.
class IPHelperMutex : public NamedMutex {
public:
    IPHelperMutex();
    ~IPHelperMutex() override;
    IPHelperMutex(const IPHelperMutex&) = delete;
    IPHelperMutex& operator=(const IPHelperMutex&) = delete;

    // "Global\{671FD8A3-4BD2-4e5c-AB62-79F3443BF40D}_<process id>_SnIpHelperMutex"
    static String NameFor(uint32_t processId);
};

class IpHelperLibrary {
public:
    // A holder that is not loaded.
    IpHelperLibrary() = default;

    // The process-wide holder (a copy of it). Before Sxi::Initialize (and after Uninitialize) it is
    // not loaded and nothing is loaded; the first use after Initialize tries the load, once.
    static IpHelperLibrary Instance();
    bool IsLoaded() const { return !module_.IsNull(); }

    HRESULT GetInterfaceInfo(IP_INTERFACE_INFO* table, ULONG* size) const;
    HRESULT GetIfEntry(MIB_IFROW* row) const;
    HRESULT GetAdaptersInfo(IP_ADAPTER_INFO* info, ULONG* size) const;
    HRESULT GetPerAdapterInfo(ULONG index, IP_PER_ADAPTER_INFO* info, ULONG* size) const;
    HRESULT GetIpNetTable(MIB_IPNETTABLE* table, ULONG* size, BOOL sorted) const;
    HRESULT FlushIpNetTable(DWORD index) const;
    HRESULT SendARP(IPAddr destination, IPAddr source, PVOID macAddress, ULONG* length) const;
    HRESULT IpReleaseAddress(IP_ADAPTER_INDEX_MAP* adapter) const;
    HRESULT IpRenewAddress(IP_ADAPTER_INDEX_MAP* adapter) const;
    // 0 with the handle stored, 1 when the system gave no usable handle; 288 without the mutex,
    // 87 for a null out pointer (and the HRESULTs above for a missing library or function).
    HRESULT IcmpCreateFile(HANDLE* handle) const;
    // 0 when at least one reply came (the count stored), 1 when none; otherwise as above.
    HRESULT IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                         IP_OPTION_INFORMATION* options, LPVOID replyBuffer, DWORD replySize, DWORD timeout,
                         DWORD* replies) const;
    // 0 on success, 1 on failure; otherwise as above.
    HRESULT IcmpCloseHandle(HANDLE icmp) const;

private:
    struct Module {
        explicit Module(HMODULE handle) : handle(handle) {}
        Module(const Module&) = delete;
        Module& operator=(const Module&) = delete;
        ~Module();
        HMODULE handle;
    };

    // Runs `call` with the function of that name while holding the mutex. Before the call: the
    // library's absence, `notOwner` when the mutex is not taken, `refused` when not 0 (a bad
    // argument), the lookup's failure.
    template <class F, class Call>
    HRESULT WithFunction(const char* name, HRESULT notOwner, HRESULT refused, Call call) const;

    RefCounted<Module> module_;
};

// Lookups of adapter records by adapter id (the braced GUID text) or interface index.
// The adapter-information record whose adapter name is the same GUID as the id (compared as GUIDs,
// so letter case does not matter); false for an id or a name that is not a GUID.
bool FindAdapterInfo(const String& id, IP_ADAPTER_INFO* info);
bool FindAdapterInfoByIndex(int32_t index, IP_ADAPTER_INFO* info);
// The adapter name (seven-bit text) of an interface index; empty when not found.
String AdapterNameByIndex(int32_t index);
// The interface index of an adapter id; -1 when not found.
int32_t AdapterIndexByName(const String& id);
// The interface row of the first interface whose device name contains the id (exact, case-sensitive).
bool GetIfEntryByName(const String& id, MIB_IFROW* row);
// The entries of the interface table; false when it cannot be read.
bool ListInterfaces(std::vector<IP_ADAPTER_INDEX_MAP>& entries);
// The first interface-table entry whose device name contains the id (exact, case-sensitive).
bool FindInterfaceEntry(const String& id, IP_ADAPTER_INDEX_MAP* entry);

}  // namespace Sxi::Networking

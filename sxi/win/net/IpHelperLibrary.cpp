/*
 * Implements the per-process IP Helper lock and the process-wide library holder. Instance creates
 * the holder once under Library's lock, tries LoadLibraryW once, and hands out reference-counted
 * copies. Every wrapper goes through WithFunction, which checks the load, takes an IPHelperMutex
 * for the length of the call, rejects refused arguments, looks the function up by name and runs it
 * through a lambda. The nine plain wrappers come from one macro that turns the function's system
 * error code into an HRESULT; the three ICMP wrappers answer 0 or 1 themselves.
 */
#include "sxi/win/net/IpHelperLibrary.h"

#include "sxi/core/Library.h"
#include "sxi/core/System.h"

namespace Sxi::Networking {

// ---- The mutex ----

String IPHelperMutex::NameFor(uint32_t processId) {
    // The process id is formatted as a signed 32-bit number, so each process gets a mutex of its
    // own, shared only by its threads.
    return String::Format("Global\\{671FD8A3-4BD2-4e5c-AB62-79F3443BF40D}_%1_SnIpHelperMutex",
                          String::Number(static_cast<int32_t>(processId)));
}

IPHelperMutex::IPHelperMutex() : NamedMutex(NameFor(System::ProcessId())) { Lock(); }

IPHelperMutex::~IPHelperMutex() { Unlock(); }

// ---- The holder ----

namespace {
IpHelperLibrary* instance = nullptr;
}  // namespace

IpHelperLibrary::Module::~Module() { FreeLibrary(handle); }

IpHelperLibrary IpHelperLibrary::Instance() {
    if (!Library::Lock()) return IpHelperLibrary();
    // The holder is made once: a failed LoadLibraryW leaves it unloaded for good, since later
    // calls find instance set and do not retry.
    if (!instance) {
        instance = new IpHelperLibrary;
        if (HMODULE module = LoadLibraryW(u"iphlpapi.dll")) instance->module_.MakeNew(module);
        Library::RegisterCleanup(&instance);
    }
    // Copied while Library's lock is still held, so the reference is taken before another thread
    // can change instance.
    IpHelperLibrary copy = *instance;
    Library::Unlock();
    return copy;
}

template <class F, class Call>
HRESULT IpHelperLibrary::WithFunction(const char* name, HRESULT notOwner, HRESULT refused, Call call) const {
    if (!IsLoaded()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    IPHelperMutex mutex;
    if (!mutex.IsLocked()) return notOwner;
    // The refusal is checked only after the mutex is taken, so a null out pointer still waits for
    // the lock but never reaches the lookup.
    if (refused) return refused;
    FARPROC proc = GetProcAddress(module_->handle, name);
    if (!proc) {
        // GetProcAddress may leave no error set; HRESULT_FROM_WIN32(0) is 0, which is not a
        // failure, so the answer falls back to ERROR_PROC_NOT_FOUND.
        HRESULT missing = HRESULT_FROM_WIN32(GetLastError());
        return FAILED(missing) ? missing : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return call(ProcAs<F>(proc));
}

namespace {
const HRESULT kNotOwnerHresult = HRESULT_FROM_WIN32(ERROR_NOT_OWNER);
const HRESULT kNotOwnerCode = static_cast<HRESULT>(ERROR_NOT_OWNER);
const HRESULT kNullOut = static_cast<HRESULT>(ERROR_INVALID_PARAMETER);
}  // namespace

// The wrappers of functions that answer a system error code.
#define SXI_IPHELPER_WRAPPER(Name, Parameters, Arguments)                                                \
    HRESULT IpHelperLibrary::Name Parameters const {                                                      \
        return WithFunction<decltype(::Name)>(#Name, kNotOwnerHresult, 0,                                 \
                                              [&](auto* function) { return HRESULT_FROM_WIN32(function Arguments); }); \
    }

// Each wrapper's function type comes from the system declaration through decltype, so an argument
// list that does not match it fails to compile.
SXI_IPHELPER_WRAPPER(GetInterfaceInfo, (IP_INTERFACE_INFO* table, ULONG* size), (table, size))
SXI_IPHELPER_WRAPPER(GetIfEntry, (MIB_IFROW* row), (row))
SXI_IPHELPER_WRAPPER(GetAdaptersInfo, (IP_ADAPTER_INFO* info, ULONG* size), (info, size))
SXI_IPHELPER_WRAPPER(GetPerAdapterInfo, (ULONG index, IP_PER_ADAPTER_INFO* info, ULONG* size), (index, info, size))
SXI_IPHELPER_WRAPPER(GetIpNetTable, (MIB_IPNETTABLE* table, ULONG* size, BOOL sorted), (table, size, sorted))
SXI_IPHELPER_WRAPPER(FlushIpNetTable, (DWORD index), (index))
SXI_IPHELPER_WRAPPER(SendARP, (IPAddr destination, IPAddr source, PVOID macAddress, ULONG* length),
                     (destination, source, macAddress, length))
SXI_IPHELPER_WRAPPER(IpReleaseAddress, (IP_ADAPTER_INDEX_MAP* adapter), (adapter))
SXI_IPHELPER_WRAPPER(IpRenewAddress, (IP_ADAPTER_INDEX_MAP* adapter), (adapter))

#undef SXI_IPHELPER_WRAPPER

HRESULT IpHelperLibrary::IcmpCreateFile(HANDLE* handle) const {
    return WithFunction<decltype(::IcmpCreateFile)>("IcmpCreateFile", kNotOwnerCode, handle ? 0 : kNullOut,
                                                    [&](auto* function) -> HRESULT {
        *handle = function();
        // The system answers INVALID_HANDLE_VALUE, not a null handle, when it fails.
        return *handle && *handle != INVALID_HANDLE_VALUE ? 0 : 1;
    });
}

HRESULT IpHelperLibrary::IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                                      IP_OPTION_INFORMATION* options, LPVOID replyBuffer, DWORD replySize,
                                      DWORD timeout, DWORD* replies) const {
    return WithFunction<decltype(::IcmpSendEcho)>("IcmpSendEcho", kNotOwnerCode, replies ? 0 : kNullOut,
                                                  [&](auto* function) -> HRESULT {
        *replies = function(icmp, destination, requestData, requestSize, options, replyBuffer, replySize, timeout);
        return *replies ? 0 : 1;
    });
}

HRESULT IpHelperLibrary::IcmpCloseHandle(HANDLE icmp) const {
    return WithFunction<decltype(::IcmpCloseHandle)>("IcmpCloseHandle", kNotOwnerCode, 0,
                                                     [&](auto* function) -> HRESULT { return function(icmp) ? 0 : 1; });
}

}  // namespace Sxi::Networking

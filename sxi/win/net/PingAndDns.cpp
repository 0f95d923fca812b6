// Waking a subnet with a broadcast echo, and flushing the DNS resolver cache, on Windows.
#include <vector>

#include "host/win/dnsapi.h"
#include "host/win/library.h"
#include "sxi/core/CriticalSection.h"
#include "sxi/win/net/IpHelperLibrary.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/win/net/SystemTools.h"

namespace Sxi::Networking {

bool IpNetworkAdapter::Ping(TimeSpan timeout) const {
    if (IsEmpty()) return false;
    IpConfiguration configuration = GetIpConfiguration();
    return Ping(configuration.GetGateway(), configuration.GetSubnetMask(), timeout);
}

bool IpNetworkAdapter::Ping(const Ip4Address& address, const Ip4Address& mask, TimeSpan timeout) {
    if (address.IsNull() || mask.IsInvalidSubnetMask() || timeout.Milliseconds() <= 0) return false;
    const Ip4Address broadcast((address.ToUInt32() & mask.ToUInt32()) | ~mask.ToUInt32());
    IpHelperLibrary library = IpHelperLibrary::Instance();
    HANDLE icmp = nullptr;
    if (library.IcmpCreateFile(&icmp) != 0) return false;
    char request[] = "data";
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof request);
    DWORD replies = 0;
    HRESULT sent = library.IcmpSendEcho(icmp, broadcast.ToUInt32(), request, sizeof request, nullptr, reply.data(),
                                        static_cast<DWORD>(reply.size()),
                                        static_cast<DWORD>(static_cast<uint64_t>(timeout.Milliseconds())), &replies);
    library.IcmpCloseHandle(icmp);
    // Nobody answers a broadcast: a time-out is the usual outcome. Only a failed send is a failure.
    return sent == 0 || sent == 1;
}

bool IpNetworkAdapter::FlushDnsCache() {
    // All flushes of the process go one at a time; the lock lives as long as the process.
    static CriticalSection* lock = new CriticalSection;
    ScopedLock hold(*lock);
    bool flushed = false;
    if (HMODULE dns = LoadLibraryW(u"dnsapi.dll")) {
        if (FARPROC flush = GetProcAddress(dns, "DnsFlushResolverCache"))
            flushed = ProcAs<decltype(::DnsFlushResolverCache)>(flush)() != FALSE;
        FreeLibrary(dns);
    }
    if (!flushed) flushed = RunSystemTool("ipconfig.exe", Array<String>(std::vector<String>{String("/flushdns")}));
    return flushed;
}

}  // namespace Sxi::Networking

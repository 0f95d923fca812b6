// ICMP echo of the Windows stand-in's IP Helper (declared in host/win/iphlpapi.h).
#include <cstring>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/iphlpapi.h"
#include "host/win/netcommon.h"

namespace hostwin {
namespace {
// It carries no state; it exists so that LookupHandleAs can tell an ICMP handle apart from other
// kernel objects.
class IcmpObject : public KernelObject {};
}  // namespace
}  // namespace hostwin

using namespace hostwin;

HANDLE IcmpCreateFile() {
    // Constructed first, so every call, including failing ones, counts toward the IP Helper
    // overlap measure.
    IpHelperCall call;
    if (Injected("IcmpCreateFile")) return INVALID_HANDLE_VALUE;
    return InsertHandle(std::make_shared<IcmpObject>());
}

BOOL IcmpCloseHandle(HANDLE icmp) {
    IpHelperCall call;
    // A handle that is open but belongs to another kind of object fails here as invalid.
    if (!LookupHandleAs<IcmpObject>(icmp)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Injected("IcmpCloseHandle")) return FALSE;
    // Drops the table entry through the generic close.
    return CloseHandle(icmp);
}

DWORD IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize, IP_OPTION_INFORMATION*,
                   LPVOID replyBuffer, DWORD replySize, DWORD timeout) {
    IpHelperCall call;
    if (!LookupHandleAs<IcmpObject>(icmp)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!replyBuffer || (requestSize && !requestData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The reply holds the header plus the echoed data: a 32-byte request needs
    // sizeof(ICMP_ECHO_REPLY) + 32 bytes.
    if (replySize < sizeof(ICMP_ECHO_REPLY) + requestSize) {
        SetLastError(IP_BUF_TOO_SMALL);
        return 0;
    }
    if (Injected("IcmpSendEcho")) return 0;
    sim::Network& network = CurrentNetwork();
    const sim::Ipv4 target = FromIpAddr(destination);
    // A broadcast wakes the subnet: everybody answers ARP, nobody answers the echo.
    if (!network.BroadcastOnSubnet(target)) {
        // Only an address the network can resolve answers. Every other address, like a broadcast,
        // falls through to the timeout.
        if (network.Resolve(target)) {
            auto* reply = static_cast<ICMP_ECHO_REPLY*>(replyBuffer);
            std::memset(reply, 0, sizeof *reply);
            reply->Address = destination;
            reply->Status = IP_SUCCESS;
            reply->DataSize = requestSize;
            // The echoed data sits right after the header in the caller's buffer, which the size
            // check already guaranteed.
            reply->Data = reply + 1;
            if (requestSize) std::memcpy(reply + 1, requestData, requestSize);
            // The TTL is fixed at 64 for every reply.
            reply->Options.Ttl = 64;
            return 1;
        }
    }
    // A failed echo waits the whole timeout on the machine's clock before it reports
    // IP_REQ_TIMED_OUT.
    sim::Machine::Current().clock().Sleep(timeout);
    SetLastError(IP_REQ_TIMED_OUT);
    return 0;
}

#pragma once
// The routing sysctl of the Mac stand-in: the kernel's ARP table as routing messages, over the
// simulated machine's ARP table (host/sim/Network.h).
// Kept from the platform: sysctl {CTL_NET, PF_ROUTE, 0, AF_INET, NET_RT_FLAGS, RTF_LLINFO} answers
// the size of the dump for a null buffer and ENOMEM for a buffer too short; the dump is one message
// per entry, each an rt_msghdr (rtm_msglen its whole length) followed by the neighbour's address
// (sockaddr_inarp) and, at the next multiple of 4, its link-layer address (sockaddr_dl: the
// interface's BSD name, then the 6-byte hardware address; no hardware address for an incomplete
// entry).
// Not kept: other routing dumps, the metrics and flags beyond RTF_LLINFO.
//
// Failure switches: "sysctl" (errno); "sysctl:route-grown" (the table grew since the size was
// asked: a read answers ENOMEM), "sysctl:route-zero-length" (the second message, or the only one,
// says length 0), "sysctl:route-cut" (the dump ends inside its last message).
#include "host/mac/types.h"

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The host's C library names its own routing family PF_ROUTE (a different number); on the Mac it is
// the routing socket's family, 17.
#ifdef PF_ROUTE
#undef PF_ROUTE
#endif

namespace posix {

constexpr int CTL_NET = 4;
constexpr int PF_ROUTE = 17;
constexpr int NET_RT_FLAGS = 2;
constexpr int RTF_LLINFO = 0x400;
constexpr int AF_LINK = 18;
constexpr int RTM_GET = 4;
constexpr int RTM_VERSION = 5;

struct rt_metrics {
    uint32_t rmx_locks;
    uint32_t rmx_mtu;
    uint32_t rmx_hopcount;
    int32_t rmx_expire;
    uint32_t rmx_recvpipe;
    uint32_t rmx_sendpipe;
    uint32_t rmx_ssthresh;
    uint32_t rmx_rtt;
    uint32_t rmx_rttvar;
    uint32_t rmx_pksent;
    uint32_t rmx_filler[4];
};

struct rt_msghdr {
    uint16_t rtm_msglen;  // the whole message, addresses included
    uint8_t rtm_version;
    uint8_t rtm_type;
    uint16_t rtm_index;   // the interface
    int rtm_flags;
    int rtm_addrs;
    pid_t rtm_pid;
    int rtm_seq;
    int rtm_errno;
    int rtm_use;
    uint32_t rtm_inits;
    rt_metrics rtm_rmx;
};

struct sockaddr_inarp {
    uint8_t sin_len;
    uint8_t sin_family;
    uint16_t sin_port;
    in_addr sin_addr;
    in_addr sin_srcaddr;
    uint16_t sin_tos;
    uint16_t sin_other;
};

struct sockaddr_dl {
    uint8_t sdl_len;
    uint8_t sdl_family;
    uint16_t sdl_index;
    uint8_t sdl_type;
    uint8_t sdl_nlen;   // the interface name's length, at the start of sdl_data
    uint8_t sdl_alen;   // the link-layer address's length, after the name
    uint8_t sdl_slen;
    char sdl_data[12];  // at least; a longer name and address run on
};

// The routing sysctl (sysctl passes names that start with CTL_NET here).
int RouteSysctl(int* name, unsigned int length, void* old, size_t* oldLength, void* replacement);

}  // namespace posix

#pragma once
// IP Helper ("iphlpapi.dll") of the Windows stand-in, over the simulated machine's adapters,
// segments and ARP tables (host/sim/Network.h). Product code binds these functions at run time
// (GetProcAddress); the records keep the platform's fields and order, with this build's own
// pointer and time_t sizes.
//
// Kept from the platform: the size protocols (a null or short buffer answers the size needed with
// ERROR_BUFFER_OVERFLOW from GetAdaptersInfo and GetPerAdapterInfo, ERROR_INSUFFICIENT_BUFFER from
// GetInterfaceInfo and GetIpNetTable); ERROR_NO_DATA for an empty list; only present, enabled,
// visible adapters are listed (a disabled adapter leaves the tables); an unplugged adapter is
// listed with the address 0.0.0.0 and the operational state 2 (disconnected), a connected one 5;
// GetIfEntry fails with ERROR_INVALID_DATA for an unknown index, FlushIpNetTable with
// ERROR_INVALID_PARAMETER (87); IpReleaseAddress and IpRenewAddress drive the DHCP client (the
// renewal waits on the machine's clock for the server's reply, or times out with
// ERROR_SEM_TIMEOUT and a 169.254.x.y address when there is none); IcmpSendEcho to a subnet's
// broadcast address makes the segment's gateway and hosts enter the ARP table and, since nobody
// answers a broadcast echo, returns 0 with IP_REQ_TIMED_OUT (11010) after the time-out on the
// machine's clock; an echo to a host of the segment is answered at once.
// Not kept: routes, IPv6, statistics counters, WINS.
// Failure switches: each function's own name (its answer is the armed code).
// The stand-in counts the threads inside it at once (IpHelperOverlap), so tests can see that the
// product never calls it from two threads at the same time.
#include <ctime>

#include "host/win/types.h"

constexpr size_t MAX_ADAPTER_NAME_LENGTH = 256;
constexpr size_t MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
constexpr size_t MAX_ADAPTER_ADDRESS_LENGTH = 8;
constexpr size_t MAX_ADAPTER_NAME = 128;
constexpr size_t MAX_INTERFACE_NAME_LEN = 256;
constexpr size_t MAXLEN_PHYSADDR = 8;
constexpr size_t MAXLEN_IFDESCR = 256;

constexpr DWORD ERROR_BAD_NET_NAME = 67;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;
constexpr DWORD IP_SUCCESS = 0;
constexpr DWORD IP_BUF_TOO_SMALL = 11001;
constexpr DWORD IP_REQ_TIMED_OUT = 11010;

constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
constexpr UINT IF_TYPE_IEEE80211 = 71;
constexpr UINT IF_TYPE_IEEE1394 = 144;

// Operational states of an interface row.
constexpr DWORD IF_OPER_STATUS_NON_OPERATIONAL = 0;
constexpr DWORD IF_OPER_STATUS_UNREACHABLE = 1;
constexpr DWORD IF_OPER_STATUS_DISCONNECTED = 2;
constexpr DWORD IF_OPER_STATUS_CONNECTING = 3;
constexpr DWORD IF_OPER_STATUS_CONNECTED = 4;
constexpr DWORD IF_OPER_STATUS_OPERATIONAL = 5;

// ARP row types.
constexpr DWORD MIB_IPNET_TYPE_OTHER = 1;
constexpr DWORD MIB_IPNET_TYPE_INVALID = 2;
constexpr DWORD MIB_IPNET_TYPE_DYNAMIC = 3;
constexpr DWORD MIB_IPNET_TYPE_STATIC = 4;

// An IPv4 address with its first byte lowest in memory.
using IPAddr = ULONG;

struct IP_ADDRESS_STRING {
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    time_t LeaseObtained;
    time_t LeaseExpires;
};

struct IP_ADAPTER_INDEX_MAP {
    ULONG Index;
    WCHAR Name[MAX_ADAPTER_NAME];
};

struct IP_INTERFACE_INFO {
    LONG NumAdapters;
    IP_ADAPTER_INDEX_MAP Adapter[1];
};

struct IP_PER_ADAPTER_INFO {
    UINT AutoconfigEnabled;
    UINT AutoconfigActive;
    IP_ADDR_STRING* CurrentDnsServer;
    IP_ADDR_STRING DnsServerList;
};

struct MIB_IFROW {
    WCHAR wszName[MAX_INTERFACE_NAME_LEN];
    DWORD dwIndex;
    DWORD dwType;
    DWORD dwMtu;
    DWORD dwSpeed;
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[MAXLEN_PHYSADDR];
    DWORD dwAdminStatus;
    DWORD dwOperStatus;
    DWORD dwLastChange;
    DWORD dwInOctets;
    DWORD dwInUcastPkts;
    DWORD dwInNUcastPkts;
    DWORD dwInDiscards;
    DWORD dwInErrors;
    DWORD dwInUnknownProtos;
    DWORD dwOutOctets;
    DWORD dwOutUcastPkts;
    DWORD dwOutNUcastPkts;
    DWORD dwOutDiscards;
    DWORD dwOutErrors;
    DWORD dwOutQLen;
    DWORD dwDescrLen;
    BYTE bDescr[MAXLEN_IFDESCR];
};

struct MIB_IPNETROW {
    DWORD dwIndex;
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[MAXLEN_PHYSADDR];
    DWORD dwAddr;
    DWORD dwType;
};

struct MIB_IPNETTABLE {
    DWORD dwNumEntries;
    MIB_IPNETROW table[1];
};

struct IP_OPTION_INFORMATION {
    BYTE Ttl;
    BYTE Tos;
    BYTE Flags;
    BYTE OptionsSize;
    BYTE* OptionsData;
};

struct ICMP_ECHO_REPLY {
    IPAddr Address;
    ULONG Status;
    ULONG RoundTripTime;
    USHORT DataSize;
    USHORT Reserved;
    PVOID Data;
    IP_OPTION_INFORMATION Options;
};

DWORD GetAdaptersInfo(IP_ADAPTER_INFO* adapterInfo, ULONG* size);
DWORD GetInterfaceInfo(IP_INTERFACE_INFO* table, ULONG* size);
DWORD GetIfEntry(MIB_IFROW* row);
DWORD GetPerAdapterInfo(ULONG index, IP_PER_ADAPTER_INFO* info, ULONG* size);
DWORD GetIpNetTable(MIB_IPNETTABLE* table, ULONG* size, BOOL order);
DWORD FlushIpNetTable(DWORD index);
DWORD SendARP(IPAddr destination, IPAddr source, PVOID macAddress, ULONG* length);
DWORD IpReleaseAddress(IP_ADAPTER_INDEX_MAP* adapter);
DWORD IpRenewAddress(IP_ADAPTER_INDEX_MAP* adapter);

// ICMP echo (host/win/icmp.cpp).
HANDLE IcmpCreateFile();
DWORD IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                   IP_OPTION_INFORMATION* requestOptions, LPVOID replyBuffer, DWORD replySize, DWORD timeout);
BOOL IcmpCloseHandle(HANDLE icmp);

namespace hostwin {
// The most threads that were inside IP Helper at one time since the last reset.
int IpHelperOverlap();
void ResetIpHelperOverlap();

// Counts the calling thread inside IP Helper for its lifetime (and lingers a little, so that a
// second thread entering at the same time is seen).
class IpHelperCall {
public:
    IpHelperCall();
    ~IpHelperCall();
    IpHelperCall(const IpHelperCall&) = delete;
    IpHelperCall& operator=(const IpHelperCall&) = delete;
};
}  // namespace hostwin

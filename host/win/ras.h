#pragma once
// The remote access service ("rasapi32.dll") of the Windows stand-in: the dial-up connections of
// the simulated machine (host/sim/DialUp.h), listed, described, hung up and watched.
//
// Kept from the platform: the size protocols (RasEnumConnectionsW and RasGetEntryPropertiesW answer
// ERROR_BUFFER_TOO_SMALL (603) with the size needed when the buffer is missing or short; a record
// whose dwSize is not the size of this build's record gives ERROR_INVALID_SIZE (632)); no active
// connection gives 0 connections; RasGetEntryPropertiesW finds an entry by name in the given phone
// book (null: any) or answers ERROR_CANNOT_FIND_PHONEBOOK_ENTRY (623); RasHangUpW returns at once
// and the connection goes away after the entry's hang-up time on the machine's clock, reading
// RASCS_Disconnected meanwhile; once it is gone RasGetConnectStatusW and RasHangUpW answer
// ERROR_INVALID_HANDLE (6).
// Not kept: dialling, sub-entries, the device information block (its size answers 0), and the
// entry record's phone numbers, addresses, scripts, X.25, dial-mode and VPN fields: the entry
// record keeps, in the platform's order, the fields our callers read.
// Failure switches: each function's own name (its answer is the armed code).
#include "host/win/types.h"

using HRASCONN = struct HRASCONN__*;

constexpr size_t RAS_MaxEntryName = 256;
constexpr size_t RAS_MaxDeviceType = 16;
constexpr size_t RAS_MaxDeviceName = 128;

constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_INVALID_SIZE = 632;

// Entry types.
constexpr DWORD RASET_Phone = 1;
constexpr DWORD RASET_Vpn = 2;
constexpr DWORD RASET_Direct = 3;
constexpr DWORD RASET_Internet = 4;
constexpr DWORD RASET_Broadband = 5;

// The device type of a PPPoE entry.
constexpr const WCHAR RASDT_PPPoE[] = u"PPPoE";

enum RASCONNSTATE : DWORD {
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

struct RASCONNW {
    DWORD dwSize;
    HRASCONN hrasconn;
    WCHAR szEntryName[RAS_MaxEntryName + 1];
    WCHAR szDeviceType[RAS_MaxDeviceType + 1];
    WCHAR szDeviceName[RAS_MaxDeviceName + 1];
    WCHAR szPhonebook[MAX_PATH];
    DWORD dwSubEntry;
    GUID guidEntry;
};

struct RASENTRYW {
    DWORD dwSize;
    DWORD dwfOptions;
    WCHAR szDeviceType[RAS_MaxDeviceType + 1];
    WCHAR szDeviceName[RAS_MaxDeviceName + 1];
    DWORD dwType;
    GUID guidId;
};

struct RASCONNSTATUSW {
    DWORD dwSize;
    RASCONNSTATE rasconnstate;
    DWORD dwError;
    WCHAR szDeviceType[RAS_MaxDeviceType + 1];
    WCHAR szDeviceName[RAS_MaxDeviceName + 1];
};

// The active connections: *lpcb is the buffer's size in bytes (the size needed afterwards),
// *lpcConnections the number of connections.
DWORD RasEnumConnectionsW(RASCONNW* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);
// The properties of a phone-book entry; lpbDeviceInfo must be null.
DWORD RasGetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, RASENTRYW* lpRasEntry,
                             LPDWORD lpdwEntryInfoSize, LPBYTE lpbDeviceInfo, LPDWORD lpdwDeviceInfoSize);
DWORD RasHangUpW(HRASCONN hrasconn);
DWORD RasGetConnectStatusW(HRASCONN hrasconn, RASCONNSTATUSW* lprasconnstatus);

#pragma once
// The 802.11 objects a wireless adapter's driver answers through the NDIS statistics query of the
// device I/O interface (host/win/devio.h): its list of authentication and encryption pairs and its
// list of heard access points, as the drivers of Windows XP report them. Records are packed as the
// driver writes them (fixed-width little-endian fields).
//
// Kept from the platform: the capability record (a count at byte 12, the pairs from byte 16) and
// the extended BSSID list (a count, then records each led by its own length, a multiple of 4 bytes,
// with the beacon's 12 fixed bytes before its information elements); the list is the adapter's
// last scan (what the WLAN service heard, host/sim/Wlan.h), empty while the radio is off. Only
// wireless adapters answer these objects.
// Not kept: the other 802.11 objects (ERROR_NOT_SUPPORTED).
// Failure switches, to hand a caller broken records (the armed code is not used):
//   "OID_802_11_BSSID_LIST:zeroLength"   the first record's length field is 0
//   "OID_802_11_BSSID_LIST:hugeCount"    the count says 0x7FFFFFFF records
//   "OID_802_11_BSSID_LIST:overlong"     the first record's length runs past the bytes returned
//   "OID_802_11_BSSID_LIST:ieOverrun"    the first record's element length runs past its record
//   "OID_802_11_CAPABILITY:hugeCount"    the pair count says 0x7FFFFFFF pairs
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/win/types.h"

namespace sim {
struct SimAdapter;
}

constexpr DWORD OID_802_11_CAPABILITY = 0x0D010122;
constexpr DWORD OID_802_11_BSSID_LIST = 0x0D010217;
constexpr DWORD OID_802_11_BSSID_LIST_SCAN = 0x0D01011A;

// Authentication modes.
enum NDIS_802_11_AUTHENTICATION_MODE : uint32_t {
    Ndis802_11AuthModeOpen = 0,
    Ndis802_11AuthModeShared = 1,
    Ndis802_11AuthModeAutoSwitch = 2,
    Ndis802_11AuthModeWPA = 3,
    Ndis802_11AuthModeWPAPSK = 4,
    Ndis802_11AuthModeWPANone = 5,
    Ndis802_11AuthModeWPA2 = 6,
    Ndis802_11AuthModeWPA2PSK = 7,
};

// Encryption states.
enum NDIS_802_11_ENCRYPTION_STATUS : uint32_t {
    Ndis802_11Encryption1Enabled = 0,  // WEP
    Ndis802_11EncryptionDisabled = 1,
    Ndis802_11Encryption1KeyAbsent = 2,
    Ndis802_11EncryptionNotSupported = 3,
    Ndis802_11Encryption2Enabled = 4,  // TKIP
    Ndis802_11Encryption2KeyAbsent = 5,
    Ndis802_11Encryption3Enabled = 6,  // AES
    Ndis802_11Encryption3KeyAbsent = 7,
};

// Network types in use.
enum NDIS_802_11_NETWORK_TYPE : uint32_t {
    Ndis802_11FH = 0,
    Ndis802_11DS = 1,      // 802.11b
    Ndis802_11OFDM5 = 2,   // 802.11a
    Ndis802_11OFDM24 = 3,  // 802.11g
    Ndis802_11Automode = 4,
};

enum NDIS_802_11_NETWORK_INFRASTRUCTURE : uint32_t {
    Ndis802_11IBSS = 0,
    Ndis802_11Infrastructure = 1,
    Ndis802_11AutoUnknown = 2,
};

#pragma pack(push, 4)
struct NDIS_802_11_AUTHENTICATION_ENCRYPTION {
    NDIS_802_11_AUTHENTICATION_MODE AuthModeSupported;
    NDIS_802_11_ENCRYPTION_STATUS EncryptStatusSupported;
};

struct NDIS_802_11_CAPABILITY {
    ULONG Length;
    ULONG Version;
    ULONG NoOfPMKIDs;
    ULONG NoOfAuthEncryptPairsSupported;
    NDIS_802_11_AUTHENTICATION_ENCRYPTION AuthenticationEncryptionSupported[1];
};

struct NDIS_802_11_SSID {
    ULONG SsidLength;
    uint8_t Ssid[32];
};

struct NDIS_802_11_CONFIGURATION_FH {
    ULONG Length;
    ULONG HopPattern;
    ULONG HopSet;
    ULONG DwellTime;
};

struct NDIS_802_11_CONFIGURATION {
    ULONG Length;
    ULONG BeaconPeriod;  // Kusec
    ULONG ATIMWindow;
    ULONG DSConfig;      // the channel's frequency in kHz
    NDIS_802_11_CONFIGURATION_FH FHConfig;
};

// The 12 fixed bytes of a beacon that lead its information elements.
struct NDIS_802_11_FIXED_IEs {
    uint8_t Timestamp[8];
    USHORT BeaconInterval;
    USHORT Capabilities;  // 0x0001 ESS, 0x0010 privacy
};

struct NDIS_WLAN_BSSID_EX {
    ULONG Length;  // of this record, elements included
    uint8_t MacAddress[6];
    uint8_t Reserved[2];
    NDIS_802_11_SSID Ssid;
    ULONG Privacy;  // 1: the network needs a key
    LONG Rssi;      // dBm
    NDIS_802_11_NETWORK_TYPE NetworkTypeInUse;
    NDIS_802_11_CONFIGURATION Configuration;
    NDIS_802_11_NETWORK_INFRASTRUCTURE InfrastructureMode;
    uint8_t SupportedRates[16];
    ULONG IELength;  // the fixed bytes and the elements that follow
    uint8_t IEs[1];
};

struct NDIS_802_11_BSSID_LIST_EX {
    ULONG NumberOfItems;
    NDIS_WLAN_BSSID_EX Bssid[1];
};
#pragma pack(pop)

static_assert(sizeof(NDIS_802_11_CAPABILITY) == 24, "count at 12, pairs from 16");
static_assert(offsetof(NDIS_WLAN_BSSID_EX, IEs) == 116, "the published record layout");

namespace hostwin {
// The bytes of an 802.11 object of a wireless adapter; nothing for an object it does not answer.
// The device I/O stand-in asks here.
std::optional<std::string> WirelessOidBytes(const sim::SimAdapter& adapter, DWORD oid);
}  // namespace hostwin

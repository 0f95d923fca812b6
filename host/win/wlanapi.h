#pragma once
// The WLAN API ("wlanapi.dll", linked) of the Windows stand-in: the operating system's wireless
// service over the simulated machine's wireless adapters and the Wi-Fi air (host/sim/Wlan.h,
// host/sim/Air.h). The service starts with the machine; a test stops and starts it.
//
// Kept from the platform:
// - versions: the service speaks version 1 on Windows XP (Service Pack 3) and 2 from Vista on;
//   WlanOpenHandle negotiates the lower of the client's and the service's. Before XP SP3, or
//   without "wlanapi.dll", every call fails with ERROR_MOD_NOT_FOUND (as a delay-loaded call does).
//   Version 1 lacks WlanGetNetworkBssList, WlanGetInterfaceCapability, temporary-profile connects,
//   directed scans, per-user profiles, plain-text keys, the radio-state and cipher-pair queries and
//   setting the radio (ERROR_NOT_SUPPORTED).
// - a stopped service: ERROR_SERVICE_NOT_ACTIVE; handles opened before it stopped are no longer
//   valid (ERROR_INVALID_HANDLE), so a client opens a new one once it runs again.
// - the interfaces are the present, enabled wireless adapters; another GUID: ERROR_NOT_FOUND.
// - every list or record the service hands out is one block that the caller frees with
//   WlanFreeMemory (WlanOutstandingAllocations counts those not freed yet).
// - WlanScan returns at once; "scan complete" (or "scan failed") follows on a service thread after
//   the scan time, and the BSS list then holds what the adapter heard (hidden networks without
//   their name unless a directed scan asked for it). Version 1 reports the refreshed list as well
//   (code 21 before Vista).
// - WlanConnect returns at once; "connection start", then "connection complete" or "connection
//   attempt failed" with its reason follow as the association succeeds or fails on the machine's
//   clock. A radio that is off refuses scans and connects (ERROR_NDIS_DOT11_POWER_STATE_INVALID).
// - notifications come on one service thread in the order of the events; unregistering waits for a
//   callback that is running (unless it is called from that callback).
// - profiles: documents of the version 1 profile schema, checked when stored (ERROR_BAD_PROFILE
//   with a reason code for a malformed document, an invalid key or an unknown protected key);
//   stored keys come back protected (an opaque blob) unless the plain-text flag is given (version
//   2); names compare without regard to case; a new profile goes to the end of the preference
//   order, an overwritten one keeps its place.
// Not kept: ad hoc networks, 802.1X, the MSM and security notifications, group policy, security
// descriptors (accepted and ignored), the available-network list, hosted networks.
// Failure switches: each function's own name (its answer is the armed code). A scan that fails
// after it started: "WlanScan:notify" (the armed code is the reason of "scan failed").
#include <cstddef>

#include "host/win/types.h"

using UCHAR = uint8_t;
using VOID = void;

constexpr DWORD ERROR_BAD_PROFILE = 1206;
constexpr DWORD ERROR_INVALID_STATE = 5023;
// The radio is off: the interface refuses scans and connects.
constexpr DWORD ERROR_NDIS_DOT11_POWER_STATE_INVALID = 0x80342002u;

// ---- 802.11 values ----
constexpr ULONG DOT11_SSID_MAX_LENGTH = 32;

struct DOT11_SSID {
    ULONG uSSIDLength;
    UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
};
using PDOT11_SSID = DOT11_SSID*;

using DOT11_MAC_ADDRESS = UCHAR[6];

enum DOT11_BSS_TYPE {
    dot11_BSS_type_infrastructure = 1,
    dot11_BSS_type_independent = 2,
    dot11_BSS_type_any = 3,
};

enum DOT11_PHY_TYPE {
    dot11_phy_type_unknown = 0,
    dot11_phy_type_any = 0,
    dot11_phy_type_fhss = 1,
    dot11_phy_type_dsss = 2,
    dot11_phy_type_irbaseband = 3,
    dot11_phy_type_ofdm = 4,    // 802.11a
    dot11_phy_type_hrdsss = 5,  // 802.11b
    dot11_phy_type_erp = 6,     // 802.11g
    dot11_phy_type_ht = 7,      // 802.11n
};

enum DOT11_AUTH_ALGORITHM {
    DOT11_AUTH_ALGO_80211_OPEN = 1,
    DOT11_AUTH_ALGO_80211_SHARED_KEY = 2,
    DOT11_AUTH_ALGO_WPA = 3,
    DOT11_AUTH_ALGO_WPA_PSK = 4,
    DOT11_AUTH_ALGO_WPA_NONE = 5,
    DOT11_AUTH_ALGO_RSNA = 6,
    DOT11_AUTH_ALGO_RSNA_PSK = 7,
};

enum DOT11_CIPHER_ALGORITHM {
    DOT11_CIPHER_ALGO_NONE = 0x00,
    DOT11_CIPHER_ALGO_WEP40 = 0x01,
    DOT11_CIPHER_ALGO_TKIP = 0x02,
    DOT11_CIPHER_ALGO_CCMP = 0x04,
    DOT11_CIPHER_ALGO_WEP104 = 0x05,
    DOT11_CIPHER_ALGO_WEP = 0x101,
};

struct DOT11_AUTH_CIPHER_PAIR {
    DOT11_AUTH_ALGORITHM AuthAlgoId;
    DOT11_CIPHER_ALGORITHM CipherAlgoId;
};

enum DOT11_RADIO_STATE {
    dot11_radio_state_unknown = 0,
    dot11_radio_state_on = 1,
    dot11_radio_state_off = 2,
};

struct NDIS_OBJECT_HEADER {
    UCHAR Type;
    UCHAR Revision;
    USHORT Size;
};

// The BSSIDs a connect may use, in order of preference.
struct DOT11_BSSID_LIST {
    NDIS_OBJECT_HEADER Header;
    ULONG uNumOfEntries;
    ULONG uTotalNumOfEntries;
    DOT11_MAC_ADDRESS BSSIDs[1];
};
using PDOT11_BSSID_LIST = DOT11_BSSID_LIST*;

// ---- Interfaces ----
constexpr DWORD WLAN_MAX_NAME_LENGTH = 256;
constexpr DWORD WLAN_MAX_PHY_INDEX = 64;
constexpr DWORD WLAN_MAX_PHY_TYPE_NUMBER = 8;

enum WLAN_INTERFACE_STATE {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7,
};

struct WLAN_INTERFACE_INFO {
    GUID InterfaceGuid;
    WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
    WLAN_INTERFACE_STATE isState;
};

struct WLAN_INTERFACE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_INTERFACE_INFO InterfaceInfo[1];
};
using PWLAN_INTERFACE_INFO_LIST = WLAN_INTERFACE_INFO_LIST*;

enum WLAN_INTF_OPCODE {
    wlan_intf_opcode_autoconf_start = 0x000000000,
    wlan_intf_opcode_autoconf_enabled = 1,  // BOOL
    wlan_intf_opcode_background_scan_enabled = 2,
    wlan_intf_opcode_media_streaming_mode = 3,
    wlan_intf_opcode_radio_state = 4,  // WLAN_RADIO_STATE (set: one WLAN_PHY_RADIO_STATE)
    wlan_intf_opcode_bss_type = 5,     // DOT11_BSS_TYPE
    wlan_intf_opcode_interface_state = 6,  // WLAN_INTERFACE_STATE
    wlan_intf_opcode_current_connection = 7,  // WLAN_CONNECTION_ATTRIBUTES
    wlan_intf_opcode_channel_number = 8,  // ULONG
    wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs = 9,  // WLAN_AUTH_CIPHER_PAIR_LIST
    wlan_intf_opcode_supported_adhoc_auth_cipher_pairs = 10,
    wlan_intf_opcode_supported_country_or_region_string_list = 11,
    wlan_intf_opcode_current_operation_mode = 12,
    wlan_intf_opcode_autoconf_end = 0x0fffffff,
};

enum WLAN_OPCODE_VALUE_TYPE {
    wlan_opcode_value_type_query_only = 0,
    wlan_opcode_value_type_set_by_group_policy = 1,
    wlan_opcode_value_type_set_by_user = 2,
    wlan_opcode_value_type_invalid = 3,
};

struct WLAN_PHY_RADIO_STATE {
    DWORD dwPhyIndex;
    DOT11_RADIO_STATE dot11SoftwareRadioState;
    DOT11_RADIO_STATE dot11HardwareRadioState;
};

struct WLAN_RADIO_STATE {
    DWORD dwNumberOfPhys;
    WLAN_PHY_RADIO_STATE PhyRadioState[WLAN_MAX_PHY_INDEX];
};

struct WLAN_AUTH_CIPHER_PAIR_LIST {
    DWORD dwNumberOfItems;
    DOT11_AUTH_CIPHER_PAIR pAuthCipherPairList[1];
};

enum WLAN_INTERFACE_TYPE {
    wlan_interface_type_emulated_802_11 = 0,
    wlan_interface_type_native_802_11 = 1,
    wlan_interface_type_invalid = 2,
};

struct WLAN_INTERFACE_CAPABILITY {
    WLAN_INTERFACE_TYPE interfaceType;
    BOOL bDot11DSupported;
    DWORD dwMaxDesiredSsidListSize;
    DWORD dwMaxDesiredBssidListSize;
    DWORD dwNumberOfSupportedPhys;
    DOT11_PHY_TYPE dot11PhyTypes[WLAN_MAX_PHY_INDEX];
};
using PWLAN_INTERFACE_CAPABILITY = WLAN_INTERFACE_CAPABILITY*;

// ---- Connections ----
enum WLAN_CONNECTION_MODE {
    wlan_connection_mode_profile = 0,
    wlan_connection_mode_temporary_profile = 1,
    wlan_connection_mode_discovery_secure = 2,
    wlan_connection_mode_discovery_unsecure = 3,
    wlan_connection_mode_auto = 4,
    wlan_connection_mode_invalid = 5,
};

struct WLAN_CONNECTION_PARAMETERS {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    LPCWSTR strProfile;  // a stored profile's name, or a temporary profile's document
    PDOT11_SSID pDot11Ssid;
    PDOT11_BSSID_LIST pDesiredBssidList;
    DOT11_BSS_TYPE dot11BssType;
    DWORD dwFlags;
};
using PWLAN_CONNECTION_PARAMETERS = WLAN_CONNECTION_PARAMETERS*;

using WLAN_SIGNAL_QUALITY = ULONG;  // 0..100
using WLAN_REASON_CODE = DWORD;

struct WLAN_ASSOCIATION_ATTRIBUTES {
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    DOT11_MAC_ADDRESS dot11Bssid;
    DOT11_PHY_TYPE dot11PhyType;
    ULONG uDot11PhyIndex;
    WLAN_SIGNAL_QUALITY wlanSignalQuality;
    ULONG ulRxRate;  // kbit/s
    ULONG ulTxRate;
};

struct WLAN_SECURITY_ATTRIBUTES {
    BOOL bSecurityEnabled;
    BOOL bOneXEnabled;
    DOT11_AUTH_ALGORITHM dot11AuthAlgorithm;
    DOT11_CIPHER_ALGORITHM dot11CipherAlgorithm;
};

// What wlan_intf_opcode_current_connection answers while the interface is connected (or
// associating); ERROR_INVALID_STATE otherwise.
struct WLAN_CONNECTION_ATTRIBUTES {
    WLAN_INTERFACE_STATE isState;
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
    WLAN_SECURITY_ATTRIBUTES wlanSecurityAttributes;
};

// ---- BSS list (version 2) ----
struct WLAN_RATE_SET {
    ULONG uRateSetLength;  // bytes used in usRateSet
    USHORT usRateSet[126];  // units of 500 kbit/s; the top bit marks a basic rate
};

struct WLAN_BSS_ENTRY {
    DOT11_SSID dot11Ssid;
    ULONG uPhyId;
    DOT11_MAC_ADDRESS dot11Bssid;
    DOT11_BSS_TYPE dot11BssType;
    DOT11_PHY_TYPE dot11BssPhyType;
    LONG lRssi;            // dBm
    ULONG uLinkQuality;    // 0..100
    BOOLEAN bInRegDomain;
    USHORT usBeaconPeriod;
    ULONGLONG ullTimestamp;
    ULONGLONG ullHostTimestamp;
    USHORT usCapabilityInformation;  // 0x0001 ESS, 0x0010 privacy
    ULONG ulChCenterFrequency;       // kHz
    WLAN_RATE_SET wlanRateSet;
    ULONG ulIeOffset;  // the information elements, from the start of this entry
    ULONG ulIeSize;
};

struct WLAN_BSS_LIST {
    DWORD dwTotalSize;  // of the whole block, elements included
    DWORD dwNumberOfItems;
    WLAN_BSS_ENTRY wlanBssEntries[1];
};
using PWLAN_BSS_LIST = WLAN_BSS_LIST*;

// ---- Profiles ----
constexpr DWORD WLAN_PROFILE_GROUP_POLICY = 0x00000001;
constexpr DWORD WLAN_PROFILE_USER = 0x00000002;
constexpr DWORD WLAN_PROFILE_GET_PLAINTEXT_KEY = 0x00000004;

constexpr DWORD WLAN_READ_ACCESS = 0x00020001;
constexpr DWORD WLAN_EXECUTE_ACCESS = 0x00020021;
constexpr DWORD WLAN_WRITE_ACCESS = 0x00070023;

struct WLAN_PROFILE_INFO {
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DWORD dwFlags;
};

struct WLAN_PROFILE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_PROFILE_INFO ProfileInfo[1];
};
using PWLAN_PROFILE_INFO_LIST = WLAN_PROFILE_INFO_LIST*;

// ---- Reason codes ----
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_SUCCESS = 0;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_UNKNOWN = 0x00010001;
// The network does not offer the profile's security.
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_NETWORK_NOT_COMPATIBLE = 0x00020001;
// The network is not (or no longer) in range.
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE = 0x0002800B;
// The network refused the key (a wrong key, or credentials the profile cannot give).
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_KEY_MISMATCH = 0x0002800D;
// The interface's radio was switched off.
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_RADIO_OFF = 0x00028010;
// Profile documents: not a version 1 profile, no usable name or SSID, a security or key the
// schema does not allow, a protected key the service cannot read.
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA = 0x00080001;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_INVALID_PROFILE_NAME = 0x00080003;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_PROFILE_SSID_INVALID = 0x00080006;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_SECURITY_PROFILE_INVALID = 0x00080010;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_PROFILE_KEY_INVALID = 0x00080011;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_PROTECTED_KEY_UNREADABLE = 0x00080012;

// ---- Notifications ----
constexpr DWORD WLAN_NOTIFICATION_SOURCE_NONE = 0x00000000;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_ONEX = 0x00000004;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_ACM = 0x00000008;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_MSM = 0x00000010;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_SECURITY = 0x00000020;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_IHV = 0x00000040;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_ALL = 0x0000FFFF;

// Codes of the auto-configuration module (source ACM) that the service sends. Code 21 is a
// completed disconnection from Vista on and a refreshed scan list on the version 1 service.
enum WLAN_NOTIFICATION_ACM {
    wlan_notification_acm_scan_complete = 7,             // no data
    wlan_notification_acm_scan_fail = 8,                 // a WLAN_REASON_CODE
    wlan_notification_acm_connection_start = 9,          // WLAN_CONNECTION_NOTIFICATION_DATA
    wlan_notification_acm_connection_complete = 10,      // WLAN_CONNECTION_NOTIFICATION_DATA
    wlan_notification_acm_connection_attempt_fail = 11,  // WLAN_CONNECTION_NOTIFICATION_DATA with the reason
    wlan_notification_acm_disconnecting = 20,            // WLAN_CONNECTION_NOTIFICATION_DATA
    wlan_notification_acm_disconnected = 21,             // WLAN_CONNECTION_NOTIFICATION_DATA (version 2)
    wlan_notification_acm_scan_list_refresh = 21,        // no data (version 1)
};

struct WLAN_NOTIFICATION_DATA {
    DWORD NotificationSource;
    DWORD NotificationCode;
    GUID InterfaceGuid;
    DWORD dwDataSize;
    PVOID pData;  // owned by the service; valid during the callback only
};
using PWLAN_NOTIFICATION_DATA = WLAN_NOTIFICATION_DATA*;

struct WLAN_CONNECTION_NOTIFICATION_DATA {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    BOOL bSecurityEnabled;
    WLAN_REASON_CODE wlanReasonCode;
    DWORD dwFlags;
    WCHAR strProfileXml[1];  // empty
};

using WLAN_NOTIFICATION_CALLBACK = VOID (*)(PWLAN_NOTIFICATION_DATA data, PVOID context);

// ---- Functions ----
DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, DWORD* negotiatedVersion, HANDLE* clientHandle);
DWORD WlanCloseHandle(HANDLE clientHandle, PVOID reserved);
DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* interfaceList);
DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, PVOID reserved,
                         DWORD* dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType);
DWORD WlanSetInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, DWORD dataSize,
                       const PVOID data, PVOID reserved);
DWORD WlanGetInterfaceCapability(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved,
                                 PWLAN_INTERFACE_CAPABILITY* capability);
DWORD WlanScan(HANDLE clientHandle, const GUID* interfaceGuid, const DOT11_SSID* ssid, const void* ieData,
               PVOID reserved);
DWORD WlanGetNetworkBssList(HANDLE clientHandle, const GUID* interfaceGuid, const DOT11_SSID* ssid,
                            DOT11_BSS_TYPE bssType, BOOL securityEnabled, PVOID reserved, PWLAN_BSS_LIST* bssList);
DWORD WlanConnect(HANDLE clientHandle, const GUID* interfaceGuid, const WLAN_CONNECTION_PARAMETERS* parameters,
                  PVOID reserved);
DWORD WlanDisconnect(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved);
// Replaces the handle's registration (source WLAN_NOTIFICATION_SOURCE_NONE removes it); the
// previous sources come back through previousSource when asked.
DWORD WlanRegisterNotification(HANDLE clientHandle, DWORD notificationSource, BOOL ignoreDuplicate,
                               WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                               DWORD* previousSource);
DWORD WlanGetProfileList(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved,
                         PWLAN_PROFILE_INFO_LIST* profileList);
// flags: in, WLAN_PROFILE_GET_PLAINTEXT_KEY (version 2); out, the profile's WLAN_PROFILE_* flags.
DWORD WlanGetProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved,
                     LPWSTR* profileXml, DWORD* flags, DWORD* grantedAccess);
DWORD WlanSetProfile(HANDLE clientHandle, const GUID* interfaceGuid, DWORD flags, LPCWSTR profileXml,
                     LPCWSTR securityDescriptor, BOOL overwrite, PVOID reserved, DWORD* reasonCode);
DWORD WlanDeleteProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved);
DWORD WlanSetProfilePosition(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, DWORD position,
                             PVOID reserved);
PVOID WlanAllocateMemory(DWORD size);
VOID WlanFreeMemory(PVOID memory);

namespace hostwin {
// Blocks handed out by the WLAN API (or WlanAllocateMemory) and not yet given to WlanFreeMemory.
size_t WlanOutstandingAllocations();
}  // namespace hostwin

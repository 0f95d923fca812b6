#pragma once
// What the WLAN API's files share (host/win/wlanapi.h): client handles, the service's version,
// blocks handed to the caller, interface lookup and the beacons the access points send.
// Not a Windows interface.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Air.h"
#include "host/sim/AirBeacon.h"
#include "host/sim/Wlan.h"
#include "host/win/wlanapi.h"

namespace hostwin::wlan {

// The machine's wireless service.
sim::Wlan& Service();
// The version the machine's service speaks: 1 before Vista, 2 from Vista on.
DWORD ServiceVersion();

// A client handle's session; null with the error to answer for a handle that is not one (or a
// machine without the WLAN API, or a stopped service).
struct Client {
    DWORD version = 0;
    uint64_t generation = 0;  // of the service when opened
    uint64_t subscription = 0;  // the notification registration (0: none)
    DWORD sources = 0;
};
// The session of a handle, copied; the error when there is none.
std::optional<Client> FindClient(HANDLE handle, DWORD* error);
// The error to answer before anything else: ERROR_MOD_NOT_FOUND without the library,
// ERROR_SERVICE_NOT_ACTIVE while the service is stopped; 0 otherwise.
DWORD ServiceError();
// Changes a handle's session under the table's lock (false when it is gone).
bool UpdateClient(HANDLE handle, const std::function<void(Client&)>& change);

// The adapter id of an interface GUID ("{...}"); ERROR_INVALID_PARAMETER for a null GUID,
// ERROR_NOT_FOUND when no present, enabled wireless adapter has it.
std::optional<std::string> InterfaceId(const GUID* interfaceGuid, DWORD* error);

// The adapter id of the interface a call names, once the client handle checked out (its session
// comes back through `session`); nothing, with the error to answer, otherwise.
std::optional<std::string> ClientInterface(HANDLE handle, const GUID* interfaceGuid, DWORD* error, Client* session = nullptr);

// A zeroed block of `size` bytes for the caller (counted until WlanFreeMemory).
void* Allocate(size_t size);
template <class T>
T* AllocateAs(size_t size = sizeof(T)) {
    return static_cast<T*>(Allocate(size));
}

// An SSID's bytes into the 802.11 record and back.
void FillSsid(DOT11_SSID& target, const std::string& ssid);
std::string SsidOf(const DOT11_SSID& ssid);

// The information elements of an access point's beacon: its name (empty when hidden), rates,
// channel, HT capabilities for 802.11n and the RSN and WPA elements of its security.
// The beacon's capability bits: ESS, and privacy for a secured network.
USHORT BeaconCapabilities(const sim::AccessPoint& point);
// The quality of the signal as an RSSI in dBm.
LONG RssiOf(int quality);

// One authentication and cipher pair an adapter can use, as the WLAN API and as NDIS name it.
struct SecurityPair {
    DOT11_AUTH_ALGORITHM auth;
    DOT11_CIPHER_ALGORITHM cipher;
    uint32_t ndisMode;    // NDIS_802_11_AUTHENTICATION_MODE
    uint32_t ndisStatus;  // NDIS_802_11_ENCRYPTION_STATUS
};
// The pairs of the adapter's securities, in their order, without repeats.
std::vector<SecurityPair> SecurityPairs(const std::vector<sim::WifiSecurity>& securities);

}  // namespace hostwin::wlan

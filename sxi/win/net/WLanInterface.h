#pragma once
// Sxi::Networking::WLanInterface: one wireless interface as the system's WLAN service sees it, for
// the length of one operation of a Wi-Fi back end: its securities, scans and the networks heard,
// the current association, and joining a network. On WLAN API version 1 the capabilities and the
// scan list come from the driver's NDIS objects. Windows-only.
//
// Joining and scanning block the calling thread (up to 120 s and 30 s, on the system's tick count)
// while the service reports on a thread of its own.
#include <cstdint>

#include "host/win/types.h"
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSecurity.h"

struct WLAN_CONNECTION_PARAMETERS;

namespace Sxi::Networking {

class WLanProfileList;

class WLanInterface {
public:
    static constexpr uint32_t kPollMs = 100;
    static constexpr uint32_t kConnectLimitMs = 120000;
    static constexpr uint32_t kAssociationPollMs = 1000;
    static constexpr uint32_t kScanLimitMs = 30000;
    static constexpr uint32_t kUnregisteredConnectSleepMs = 10;
    static constexpr uint32_t kNdisListBytes = 0x80000;
    static constexpr uint32_t kNdisCapabilityBytes = 1024;
    // The longest network name 802.11 allows, in bytes.
    static constexpr int32_t kMaxSsidBytes = 32;

    // The interface of an adapter id over the adapter's client handle (not owned; may be null).
    WLanInterface(const String& adapterId, WLanClientHandle* clientHandle);

    const String& AdapterId() const { return adapterId_; }
    const GUID& InterfaceGuid() const { return guid_; }
    // The negotiated API version; 0 without an open handle.
    uint32_t ApiVersion() const { return clientHandle_ ? clientHandle_->Version() : 0; }
    HANDLE Client() const { return clientHandle_ ? clientHandle_->Handle() : nullptr; }
    WLanClientHandle* ClientHandle() const { return clientHandle_; }

    // What the adapter can use; never empty (a basic set when it cannot tell).
    Array<WLanSecurity> SupportedSecurity();
    bool IsAutoConfigEnabled();
    // The networks of the last scan, filtered by an exact SSID and a BSSID when given.
    Array<WLanBeacon> GetBssList(const String& ssid, const Bssid& bssid, bool log);
    // The network of the current association; the empty beacon when not connected.
    WLanBeacon GetConnectedBeacon();
    bool Disconnect();
    // Joins the SSID by the stored profile this system writes for it (ProfileNameOfSsid).
    bool ConnectByName(const String& ssid);
    // Joins with a profile the service does not store (API version 2).
    bool ConnectTemporary(const WLanConnectionProfile& profile);
    // Asks the service to join and waits: true only once the adapter is associated with the
    // requested SSID (and BSSID when not zero) within 120 s of the request.
    bool Connect(const WLAN_CONNECTION_PARAMETERS* parameters, const String& ssid, const Bssid& bssid);
    // Scans (directed at the SSID when given) and waits for the service to finish.
    void Scan(const String& ssid);
    Array<WLanBeacon> ScanAndList(const String& ssid, const Bssid& bssid, bool cachedOnly);
    WLanProfileList ProfileList();

private:
    Array<WLanBeacon> ListVersion1(const String& ssid, const Bssid& bssid, bool log);
    Array<WLanBeacon> ListVersion2(const String& ssid, const Bssid& bssid, bool log);

    String adapterId_;
    GUID guid_{};
    WLanClientHandle* clientHandle_;
};

// The level-3 trace of one listing of scanned networks: a header with the filters, then a line per
// network with its position, BSSID, SSID and whether it matched.
class ScanLog {
public:
    ScanLog(const String& adapterId, int count, const String& ssid, const Bssid& bssid);
    void Log(const String& ssid, const Bssid& bssid);

private:
    String ssidFilter_;
    Bssid bssidFilter_;
    int index_ = 0;
    int digits_ = 1;
};

}  // namespace Sxi::Networking

#pragma once
// A machine with a Wi-Fi card and networks around it, shared by the tests of the WLAN API, the
// NDIS objects and the Zelm platform: the card (index 12) stores no profile; "Home" (WPA2, segment
// lan1, 2.5 s to join), "Cafe" (open), "OldLink" (WEP), "Mixed" (WPA and WPA2), "Attic" (hidden)
// and "Fast" (5 GHz, which the card hears) are on the air; the wired adapter has the first lease
// of lan1, so the card gets 127.1.9.101. The clock stands still.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "host/win/netcommon.h"
#include "host/win/wlanapi.h"

namespace testsupport {

inline constexpr char kWlanId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";
inline constexpr char kOtherWlanId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}";

inline constexpr char kWlanScenario[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                          "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"]}}},
    "adapters": [
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "index": 11, "cable": "lan1"},
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
         "description": "Intel(R) Centrino(R) Advanced-N 6205",
         "wlan": {"phy": ["a", "b", "g", "n"], "bands": ["2.4GHz", "5GHz"]}},
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wireless", "index": 13, "wlan": {"phy": ["b", "g"]}}
    ],
    "air": [
        {"ssid": "Home", "bssid": "00-24-01-AA-BB-01", "channel": 11, "security": "wpa2psk-aes", "key": "test-pass-1",
         "signal": 70, "segment": "lan1", "associationMs": 2500},
        {"ssid": "Cafe", "bssid": "00-24-01-AA-BB-02", "channel": 1, "phy": ["b", "g"], "signal": 50, "associationMs": 1000},
        {"ssid": "OldLink", "bssid": "00-24-01-AA-BB-03", "channel": 6, "phy": ["b"], "security": "wep", "key": "A1B2C3D4E5",
         "signal": 30},
        {"ssid": "Mixed", "bssid": "00-24-01-AA-BB-04", "channel": 6, "security": "mixed-psk", "key": "mixed-pass-1", "signal": 100},
        {"ssid": "Attic", "bssid": "00-24-01-AA-BB-05", "channel": 6, "hidden": true, "signal": 20},
        {"ssid": "Fast", "bssid": "00-24-01-AA-BB-06", "channel": 36, "security": "wpa2-eap", "signal": 60}
    ],
    "wlanService": {"scanMs": 4000}
})";

// A profile document as a client writes one (the key omitted for an open network).
inline std::u16string ProfileXml(const std::string& ssid, const std::string& authentication, const std::string& encryption,
                                 const std::string& key = "", const std::string& keyType = "passPhrase",
                                 const std::string& extra = "") {
    std::string xml = "<?xml version=\"1.0\"?>\n<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"
                      "<name>" + ssid + "</name><SSIDConfig><SSID><name>" + ssid + "</name></SSID></SSIDConfig>"
                      "<connectionType>ESS</connectionType><connectionMode>auto</connectionMode>" + extra +
                      "<MSM><security><authEncryption><authentication>" + authentication + "</authentication><encryption>" +
                      encryption + "</encryption><useOneX>false</useOneX></authEncryption>";
    if (!key.empty())
        xml += "<sharedKey><keyType>" + keyType + "</keyType><protected>false</protected><keyMaterial>" + key +
               "</keyMaterial></sharedKey>";
    xml += "</security></MSM></WLANProfile>";
    return std::u16string(xml.begin(), xml.end());
}

// The same document asking for 802.1X.
inline std::u16string OneX(std::u16string xml) {
    size_t at = xml.find(u"<useOneX>false</useOneX>");
    return xml.replace(at, 24, u"<useOneX>true</useOneX>");
}

// A fresh machine with the scenario on Windows 7 (or, with version 1, on Windows XP SP3).
class WlanMachine : public ::testing::Test {
protected:
    explicit WlanMachine(int serviceVersion = 2) {
        if (serviceVersion < 2)
            sim::ApplyScenarioText(*machine, R"({"os": {"version": "5.1.2600", "servicePack": "3.0", "64bit": false}})");
        machine->clock().UseManual();
        sim::ApplyScenarioText(*machine, kWlanScenario);
    }
    sim::Wlan& service() { return machine->State<sim::Wlan>(); }
    sim::Network& network() { return machine->State<sim::Network>(); }
    GUID Guid(const char* id = kWlanId) { return *hostwin::GuidFromText(id); }
    HANDLE Open(DWORD version = 2) {
        DWORD negotiated = 0;
        HANDLE handle = nullptr;
        EXPECT_EQ(WlanOpenHandle(version, nullptr, &negotiated, &handle), ERROR_SUCCESS);
        return handle;
    }

    sim::ScopedMachine machine;
};

// What a client's callback saw, copied out of the notifications.
struct Notification {
    DWORD source = 0, code = 0;
    std::string adapterId;
    DWORD reason = 0;  // of a failed scan or of a connection's data
    std::string ssid;  // of a connection's data
    std::u16string profileName;
};

class NotificationLog {
public:
    static VOID Callback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
        auto* log = static_cast<NotificationLog*>(context);
        Notification made;
        made.source = data->NotificationSource;
        made.code = data->NotificationCode;
        made.adapterId = hostwin::GuidText(data->InterfaceGuid);
        if (data->dwDataSize == sizeof(WLAN_CONNECTION_NOTIFICATION_DATA)) {
            auto* connection = static_cast<WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
            made.reason = connection->wlanReasonCode;
            made.ssid.assign(reinterpret_cast<const char*>(connection->dot11Ssid.ucSSID), connection->dot11Ssid.uSSIDLength);
            made.profileName = connection->strProfileName;
        } else if (data->dwDataSize == sizeof(DWORD)) {
            made.reason = *static_cast<DWORD*>(data->pData);
        }
        std::lock_guard lock(log->mutex_);
        log->seen_.push_back(made);
    }
    std::vector<DWORD> Codes() {
        std::lock_guard lock(mutex_);
        std::vector<DWORD> codes;
        for (auto& n : seen_) codes.push_back(n.code);
        return codes;
    }
    std::vector<Notification> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    DWORD Register(HANDLE handle, DWORD sources = WLAN_NOTIFICATION_SOURCE_ACM) {
        return WlanRegisterNotification(handle, sources, TRUE, &Callback, this, nullptr, nullptr);
    }

private:
    std::mutex mutex_;
    std::vector<Notification> seen_;
};

}  // namespace testsupport

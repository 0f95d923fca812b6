/*
 * Each operation builds a WLanInterface for the adapter id and client handle. The radio state,
 * capability and power operations call the WLAN API directly with that interface's client and
 * interface GUID, and free what it returns with WlanFreeMemory. Failures of those calls are traced
 * with their status shown as an HRESULT. The connect operations share ConnectSaving and differ
 * only in whether the profile is stored first. The delete operations loop until no match remains
 * and give up when a round does not lower the count. Unlike the version 1 back end, no operation
 * is gated on auto-configuration.
 */
#include "sxi/win/net/WinWLanAPI2Proxy.h"

#include <atomic>

#include "host/win/wlanapi.h"
#include "sxi/core/Trace.h"
#include "sxi/win/net/WLanInterface.h"
#include "sxi/win/net/WLanProfileList.h"

namespace Sxi::Networking {

namespace {

// Shared by every adapter of the process.
std::atomic<bool> autosave{false};

// Zero and values already negative as HRESULTs pass through unchanged. Any other Win32 code takes
// the low 16 bits under the Win32 facility with the failure bit set. Example: code 5 gives
// 0x80070005.
int32_t WinWLanAPI2ProxyAsHresult(DWORD code) {
    return code == 0 || static_cast<int32_t>(code) < 0 ? static_cast<int32_t>(code)
                                                         : static_cast<int32_t>(0x80070000u | (code & 0xFFFF));
}

}  // namespace

bool WinWLanAPI2Proxy::IsAutoConfigEnabled() { return WLanInterface(AdapterId(), ClientHandle()).IsAutoConfigEnabled(); }

bool WinWLanAPI2Proxy::IsPoweredOn() {
    WLanInterface wlan(AdapterId(), ClientHandle());
    DWORD size = 0;
    PVOID data = nullptr;
    DWORD status = WlanQueryInterface(wlan.Client(), &wlan.InterfaceGuid(), wlan_intf_opcode_radio_state, nullptr,
                                      &size, &data, nullptr);
    // When the radio state cannot be read, the adapter is reported as powered on rather than off.
    if (status != ERROR_SUCCESS || !data) {
        Trace(0, "Sxi::WirelessIpAdapter(Vista+)::IsPoweredOn - Failed to detect if the adapter's power is on/off via "
                 "software.  HRESULT == %1", WinWLanAPI2ProxyAsHresult(status));
        if (data) WlanFreeMemory(data);
        return true;
    }
    const auto* radio = static_cast<const WLAN_RADIO_STATE*>(data);
    bool on = true;
    // The phy count is read only when the buffer is large enough to hold it, and it is capped at
    // WLAN_MAX_PHY_INDEX so that the loop stays inside PhyRadioState.
    DWORD count = size >= sizeof(DWORD) ? radio->dwNumberOfPhys : 0;
    if (count > WLAN_MAX_PHY_INDEX) count = WLAN_MAX_PHY_INDEX;
    for (DWORD i = 0; i < count; ++i) {
        // Only the software radio state is looked at. One phy switched off makes the whole adapter
        // count as off. Example: with two phys and the second off, the result is false.
        if (radio->PhyRadioState[i].dot11SoftwareRadioState == dot11_radio_state_off) {
            on = false;
            break;
        }
    }
    WlanFreeMemory(data);
    return on;
}

WLanTypes WinWLanAPI2Proxy::SupportedWLanTypes() {
    WLanInterface wlan(AdapterId(), ClientHandle());
    PWLAN_INTERFACE_CAPABILITY capability = nullptr;
    if (WlanGetInterfaceCapability(wlan.Client(), &wlan.InterfaceGuid(), nullptr, &capability) != ERROR_SUCCESS ||
        !capability) {
        Trace(0, "Sxi::WirelessIpAdapter(Vista+)::SupportedWLanTypes - Couldn't get the adapter's wireless "
                 "capabilities to populate it's WLanTypes mask.");
        return 0;
    }
    WLanTypes mask = 0;
    // Capped like the radio state count so that dot11PhyTypes is never read past its bound.
    DWORD count = capability->dwNumberOfSupportedPhys;
    if (count > WLAN_MAX_PHY_INDEX) count = WLAN_MAX_PHY_INDEX;
    for (DWORD i = 0; i < count; ++i) {
        switch (static_cast<int32_t>(capability->dot11PhyTypes[i])) {
        case dot11_phy_type_dsss: mask |= WLanType80211b; break;
        case dot11_phy_type_ofdm: mask |= WLanType80211a; break;
        // HR/DSSS and ERP both set the 802.11b and 802.11g bits. Phy types outside the switch add
        // nothing. Example: an adapter listing DSSS and OFDM gives b|a.
        case dot11_phy_type_hrdsss:
        case dot11_phy_type_erp: mask |= WLanType80211b | WLanType80211g; break;
        case dot11_phy_type_ht: mask |= WLanType80211n; break;
        default: break;
        }
    }
    WlanFreeMemory(capability);
    return mask;
}

Array<WLanSecurity> WinWLanAPI2Proxy::SupportedSecurity() {
    return WLanInterface(AdapterId(), ClientHandle()).SupportedSecurity();
}

// A failed capability query gives a mask of 0, so this and Supports5GHz then answer false.
bool WinWLanAPI2Proxy::Supports24GHz() { return (SupportedWLanTypes() & (WLanType80211b | WLanType80211g)) != 0; }

bool WinWLanAPI2Proxy::Supports5GHz() { return (SupportedWLanTypes() & WLanType80211a) != 0; }

bool WinWLanAPI2Proxy::IsAutosaveEnabled() { return autosave.load(); }

bool WinWLanAPI2Proxy::SetPower(bool on) {
    WLanInterface wlan(AdapterId(), ClientHandle());
    DWORD size = 0;
    PVOID data = nullptr;
    if (WlanQueryInterface(wlan.Client(), &wlan.InterfaceGuid(), wlan_intf_opcode_radio_state, nullptr, &size, &data,
                           nullptr) == ERROR_SUCCESS &&
        data) {
        // The phy count is guarded and capped the same way as in IsPoweredOn. When the query
        // fails, no phy is set.
        DWORD count = size >= sizeof(DWORD) ? static_cast<const WLAN_RADIO_STATE*>(data)->dwNumberOfPhys : 0;
        if (count > WLAN_MAX_PHY_INDEX) count = WLAN_MAX_PHY_INDEX;
        for (DWORD i = 0; i < count; ++i) {
            // The fields are the phy index, the requested software state and an unknown hardware
            // state. The result of each WlanSetInterface is ignored.
            WLAN_PHY_RADIO_STATE state{i, on ? dot11_radio_state_on : dot11_radio_state_off, dot11_radio_state_unknown};
            WlanSetInterface(wlan.Client(), &wlan.InterfaceGuid(), wlan_intf_opcode_radio_state, sizeof state, &state,
                             nullptr);
        }
    }
    if (data) WlanFreeMemory(data);
    // Success is judged only by reading the state back, not by the set calls.
    return IsPoweredOn() == on;
}

bool WinWLanAPI2Proxy::SetAutosave(bool enable) {
    autosave.store(enable);
    return true;
}

bool WinWLanAPI2Proxy::ConnectSaving(const WLanConnectionProfile& profile, bool save) {
    WLanInterface wlan(AdapterId(), ClientHandle());
    if (save) {
        WLanProfileList list = wlan.ProfileList();
        // With save set, the profile is stored at position 0 and the join is by its SSID. A failed
        // store ends the connect.
        if (!list.SetProfile(0, profile)) return false;
    } else if (profile.IsValid() && wlan.ConnectTemporary(profile)) {
        return true;
    }
    return wlan.ConnectByName(profile.GetSsid());
}

bool WinWLanAPI2Proxy::ConnectAndSave(const WLanConnectionProfile& profile) { return ConnectSaving(profile, true); }

bool WinWLanAPI2Proxy::Connect(const WLanConnectionProfile& profile) {
    // Reads the process-wide flag. Example: with autosave off and a valid profile, the network is
    // joined without anything being stored.
    return ConnectSaving(profile, IsAutosaveEnabled());
}

bool WinWLanAPI2Proxy::Disconnect() { return WLanInterface(AdapterId(), ClientHandle()).Disconnect(); }

Array<WLanBeacon> WinWLanAPI2Proxy::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    return WLanInterface(AdapterId(), ClientHandle()).ScanAndList(ssid, bssid, cachedOnly);
}

WLanBeacon WinWLanAPI2Proxy::GetConnectedBeacon() {
    return WLanInterface(AdapterId(), ClientHandle()).GetConnectedBeacon();
}

int WinWLanAPI2Proxy::GetProfileCount() { return WLanInterface(AdapterId(), ClientHandle()).ProfileList().Count(); }

Array<WLanConnectionProfile> WinWLanAPI2Proxy::GetProfiles() {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().GetProfiles();
}

WLanConnectionProfile WinWLanAPI2Proxy::GetProfile(const String& name) {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().FindBySsid(name);
}

WLanConnectionProfile WinWLanAPI2Proxy::GetProfileAt(int index) {
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    if (index < 0 || index >= list.Count()) return WLanConnectionProfile();
    return list.GetProfileAt(index);
}

bool WinWLanAPI2Proxy::DeleteProfile(const WLanConnectionProfile& profile) {
    // One list object serves every round, so its IndexOfProfile and Count must already reflect
    // each DeleteAt. No empty-profile check is made here.
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    for (;;) {
        int index = list.IndexOfProfile(profile);
        if (index < 0) return true;
        int before = list.Count();
        // A round that removes nothing would find the same profile forever.
        if (!list.DeleteAt(index) || list.Count() >= before) return false;
    }
}

bool WinWLanAPI2Proxy::DeleteProfileAt(int index) {
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    return list.DeleteAt(index);
}

bool WinWLanAPI2Proxy::DeleteProfiles(const String& ssid) {
    bool result = true;
    int before = GetProfileCount();
    for (;;) {
        // As in the version 1 back end, the lookup is by SSID and each DeleteProfile round removes
        // one security's entries. The total from GetProfileCount must fall each round.
        WLanConnectionProfile profile = GetProfile(ssid);
        if (profile.IsEmpty()) return result;
        result = DeleteProfile(profile);
        if (!result) return false;
        int after = GetProfileCount();
        if (after >= before) return false;
        before = after;
    }
}

bool WinWLanAPI2Proxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    // The profile reaches SetProfile without the SSID and key checks the version 1 back end makes
    // first.
    return list.SetProfile(index, profile);
}

int WinWLanAPI2Proxy::IndexOfProfile(const WLanConnectionProfile& profile) {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().IndexOfProfile(profile);
}

}  // namespace Sxi::Networking

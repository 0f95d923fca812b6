// The router operations on the LAN side: the Wi-Fi and guest networks, the router's name in its
// device list and its host name, the time zone, the administrator password, the remote setting and
// the ownership test.
#include <cstring>
#include <string>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/router/Hotspot.h"
#include "setup/router/PcTimeSettings.h"
#include "setup/router/ProtocolText.h"

namespace core = QUILL::Velmor_orla_core;
namespace devicelist = QUILL::Velmor_orla_devicelist;
namespace guest = QUILL::Velmor_orla_guestnetwork;
namespace locale = QUILL::Velmor_orla_locale;
namespace owned = QUILL::Velmor_orla_ownednetwork;
namespace router = QUILL::Velmor_orla_router;
namespace ui = QUILL::Velmor_orla_ui;
namespace wireless = QUILL::Velmor_orla_wirelessap;

namespace {

// Null counts as empty text, so a missing field equals an empty string and two missing fields are
// equal.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

// Shared tail of the single-request setters. A request that failed returns lastResult_ unchanged.
// One that succeeded marks the router modified and reconnects when its reply named a link-dropping
// side effect. A reconnect failure wins; otherwise lastResult_ as it stands is returned. It must
// run right after the request, since the next request clears sideEffects_.
int32_t Hotspot::AfterChange(bool changed) {
    if (!changed) return lastResult_;
    modified_ = true;
    const int32_t reconnected = ReconnectToHotspotAfterSideEffects();
    return reconnected < 0 ? reconnected : lastResult_;
}

// --- Wi-Fi -----------------------------------------------------------------------------------------

int32_t Hotspot::ConfigureWifi(const Sxi::String& ssid, const Sxi::String& passphrase, const Sxi::String& guestSsid,
                               const Sxi::String& guestPassword) {
    guest::GetGuestNetworkSettingsOutputStruct current;
    // The guest network is set only when its current settings can be read, so the guest limit can
    // be carried over. A failed read skips ahead to the check below, which returns lastResult_.
    if (GetGuestNetworkSettings(current)) {
        guest::SetGuestNetworkSettingsStruct input;
        input.SetIsGuestNetworkEnabled(true);
        input.SetBroadcastGuestSSID(true);
        input.SetGuestSSID(ProtocolText::Latin1(guestSsid).c_str());
        input.SetGuestPassword(ProtocolText::Latin1(guestPassword).c_str());
        input.SetMaxSimultaneousGuests(current.GetMaxSimultaneousGuests());
        const int32_t changed = AfterChange(SetGuestNetworkSettings(input));
        if (changed < 0) return changed;
    }
    // Stops here on any earlier failure or when CacheRadioInfo returns false, with lastResult_ as
    // the result.
    if (lastResult_ < 0 || !CacheRadioInfo()) return lastResult_;

    // Every radio keeps its other settings and gets the new name and a WPA-Mixed-Personal key.
    wireless::SetRadioSettingsStruct change;
    // Starts the new radio list; one entry per radio in radioInfo_ is appended below.
    auto entries = change.ResetRadios();
    auto radios = radioInfo_.GetRadios();
    for (auto it = radios.Begin(); it != radios.End(); ++it) {
        wireless::NewRadioSettingsStruct entry = entries.Append(wireless::NewRadioSettingsStruct(nullptr));
        entry.SetRadioID((*it).GetRadioID());
        // The radio's current settings are copied into the entry first, so only the name, security
        // mode and passphrase set below differ.
        wireless::RadioSettingsStruct settings = entry.SetSettings((*it).GetSettings());
        settings.SetSsid(ProtocolText::Latin1(ssid).c_str());
        settings.SetSecurity(wireless::WirelessSecurity::kWPA_Mixed_Personal);
        wireless::WPAPersonalSettingsStruct key;
        key.SetPassphrase(ProtocolText::Latin1(passphrase).c_str());
        settings.SetWpaPersonalSettings(key);
    }
    const bool radiosChanged = SetRadioSettings(change);
    // Kept because the warning request below overwrites lastResult_.
    const int32_t radioResult = lastResult_;
    if (radiosChanged) {
        // radioInfo_ still holds the old names, so the flag is cleared. ssid_ and passphrase_ take
        // the new values, which later reconnects and factory resets use.
        radioInfoCached_ = false;
        modified_ = true;
        ssid_ = ssid;
        passphrase_ = passphrase;
        // Reconnects whatever side effects the reply named, joining the new network and saving its
        // profile.
        const int32_t reconnected = ReconnectToHotspotAfterReboot(ssid, passphrase, true);
        if (reconnected < 0) return reconnected;
    }

    core::SetUnsecuredWiFiWarningStruct warning;
    warning.SetEnabled(false);
    // Success here also triggers a reconnect with the new name, again without checking side
    // effects.
    if (SetUnsecuredWiFiWarning(warning)) {
        const int32_t reconnected = ReconnectToHotspotAfterReboot(ssid, passphrase, true);
        if (reconnected < 0) return reconnected;
    }
    if (!radiosChanged) {
        // The router refused the radio change (or its answer was lost): it counts as done only when
        // the router shows the new name and key on every radio all the same.
        const int32_t afterWarning = lastResult_;
        if (!RadiosShow(ssid, passphrase)) {
            SetupLog(LogError, "ConfigureWifi: SetRadioSettings failed with %1", ErrorCodeName(radioResult));
            lastResult_ = radioResult;
            return lastResult_;
        }
        radioInfoCached_ = false;
        modified_ = true;
        ssid_ = ssid;
        passphrase_ = passphrase;
        lastResult_ = afterWarning;
    }
    return lastResult_;
}

// Reads the radios afresh. Returns true only when there is at least one radio and every radio
// shows exactly the Latin-1 name and passphrase given. With two radios where one still has the old
// passphrase, the result is false; with no radios it is also false.
bool Hotspot::RadiosShow(const Sxi::String& ssid, const Sxi::String& passphrase) {
    wireless::GetRadioInfoOutputStruct fresh;
    if (!GetRadioInfo(fresh)) return false;
    const ProtocolText name = ProtocolText::Latin1(ssid);
    const ProtocolText key = ProtocolText::Latin1(passphrase);
    int32_t shown = 0;
    auto radios = fresh.GetRadios();
    for (auto it = radios.Begin(); it != radios.End(); ++it, ++shown) {
        wireless::RadioSettingsStruct settings = (*it).GetSettings();
        if (!SameText(settings.GetSsid(), name.c_str()) ||
            !SameText(settings.GetWpaPersonalSettings().GetPassphrase(), key.c_str())) {
            return false;
        }
    }
    return shown > 0;
}

// --- Names -----------------------------------------------------------------------------------------

int32_t Hotspot::SetDeviceName(const Sxi::String& name) {
    devicelist::GetDevicesStruct query;
    devicelist::GetDevicesOutputStruct devices;
    // Sends an empty query. When the list cannot be read, the rename is skipped and the check
    // below returns the failure.
    if (GetDevices(query, devices)) {
        // The router's own entry carries its serial number; the computer's entry is left alone.
        QUILL::UUIDValue routerId;
        // The serial is compared in UTF-8, while the new name is sent in Latin-1.
        const ProtocolText serial = ProtocolText::Utf8(serialNumber_);
        auto list = devices.GetDevices();
        // Stops at the first entry whose serial matches. With an empty serialNumber_ nothing
        // matches, and the rename is skipped.
        for (auto it = list.Begin(); it != list.End() && routerId.IsNull(); ++it) {
            const char* unitSerial = (*it).GetUnit().GetSerialNumber();
            if (!serialNumber_.IsEmpty() && unitSerial && std::strcmp(unitSerial, serial.c_str()) == 0) {
                routerId = (*it).GetDeviceID();
            }
        }
        if (!routerId.IsNull()) {
            devicelist::SetDevicePropertiesStruct rename;
            rename.SetDeviceID(routerId);
            devicelist::PropertyStruct property =
                rename.ResetPropertiesToModify().Append(devicelist::PropertyStruct(nullptr));
            property.SetName("userDeviceName");
            property.SetValue(ProtocolText::Latin1(name).c_str());
            const int32_t changed = AfterChange(SetDeviceProperties(rename));
            if (changed < 0) return changed;
        }
    }
    if (lastResult_ < 0) return lastResult_;

    router::GetLANSettingsOutputStruct lan;
    if (!GetLANSettings(lan)) return lastResult_;
    // When the name yields no host name, the LAN settings are left alone and the current result is
    // returned.
    const Sxi::String host = HostNameFromSsid(name);
    if (host.IsEmpty()) return lastResult_;
    router::SetLANSettingsStruct input;
    // The current LAN values are sent back unchanged, with DHCP settings included only when the
    // router reported them, so the host name is the only change.
    input.SetIpAddress(lan.GetIpAddress());
    input.SetNetworkPrefixLength(lan.GetNetworkPrefixLength());
    input.SetIsDHCPEnabled(lan.GetIsDHCPEnabled());
    if (lan.HasDhcpSettings()) input.SetDhcpSettings(lan.GetDhcpSettings());
    input.SetHostName(ProtocolText::Latin1(host).c_str());
    return AfterChange(SetLANSettings(input));
}

// --- Time zone -------------------------------------------------------------------------------------

int32_t Hotspot::SetTimeZoneFromPc() {
    locale::GetTimeSettingsOutputStruct settings;
    if (!GetTimeSettings(settings)) return lastResult_;
    // A null id becomes an empty string so it can be compared and logged.
    const std::string currentId = settings.GetTimeZoneID() ? settings.GetTimeZoneID() : "";
    const bool currentFlag = settings.GetAutoAdjustForDST();

    PcTimeSettings& pc = PcTimeSettings::Instance();
    int32_t offset = 0;
    if (!pc.StandardOffsetMinutes(offset)) {
        SetupLog(LogInfo, "SetTimeZoneFromPc: the computer's time zone cannot be read; the router keeps %1",
                 currentId.c_str());
        return lastResult_;
    }
    const char* newId = nullptr;
    bool observes = false;
    auto zones = settings.GetSupportedTimeZones();
    // The first zone in the router's list that has the computer's standard offset and an id wins.
    // For example, with an offset of 60 and two zones at 60 minutes, the earlier one is chosen.
    for (auto it = zones.Begin(); it != zones.End() && !newId; ++it) {
        if ((*it).GetUtcOffsetMinutes() == offset && (*it).GetTimeZoneID()) {
            newId = (*it).GetTimeZoneID();
            observes = (*it).GetObservesDST();
        }
    }
    if (!newId) {
        SetupLog(LogInfo, "SetTimeZoneFromPc: the router offers no time zone %1 minutes from UTC; it keeps %2", offset,
                 currentId.c_str());
        return lastResult_;
    }
    // Daylight saving adjustment is requested only when the chosen zone observes it and the
    // computer has not turned its own adjustment off.
    const bool newFlag = observes && !pc.IsDaylightAdjustmentDisabled();
    // Nothing is sent when the zone and flag already match, so the router is not marked modified.
    if (currentId == newId && currentFlag == newFlag) return lastResult_;
    return SendTimeSettings(newId, newFlag);
}

int32_t Hotspot::SetTimeZone(const Sxi::String& timeZoneId, bool autoAdjustForDst) {
    // The id is sent as given, without checking it against the router's supported zones.
    return SendTimeSettings(ProtocolText::Latin1(timeZoneId).c_str(), autoAdjustForDst);
}

int32_t Hotspot::SendTimeSettings(const char* timeZoneId, bool autoAdjustForDst) {
    locale::SetTimeSettingsStruct input;
    input.SetTimeZoneID(timeZoneId);
    input.SetAutoAdjustForDST(autoAdjustForDst);
    return AfterChange(SetTimeSettings(input));
}

// --- Administrator password ------------------------------------------------------------------------

int32_t Hotspot::SetRouterPassword(const Sxi::String& password) {
    core::SetAdminPasswordStruct input;
    input.SetAdminPassword(ProtocolText::Latin1(password).c_str());
    // A refused change is not taken as final until the new password has been tried against the
    // router.
    if (!SetAdminPassword(input)) {
        const int32_t refused = lastResult_;
        SetupLog(LogError,
                 "SetRouterPassword: SetAdminPassword failed with %1, checking to see if the new password works",
                 ErrorCodeName(refused));
        bool accepted = false;
        // If the check itself cannot be made, that check's result is returned.
        if (CheckRouterPassword(password, accepted) < 0) return lastResult_;
        if (!accepted) {
            // The router refused the change and still wants the old password: the change failed.
            lastResult_ = refused;
            return lastResult_;
        }
    }
    // Reached on success or when the refused password proves to work. The new password is stored
    // and handed to UseDevicePassword in the same Latin-1 form that was sent to the router.
    modified_ = true;
    adminPassword_ = password;
    UseDevicePassword(ProtocolText::Latin1(password).c_str());
    // Reconnects only if the last request's reply named a link-dropping side effect.
    const int32_t reconnected = ReconnectToHotspotAfterSideEffects();
    if (reconnected < 0) return reconnected;
    return lastResult_;
}

// --- Remote setting and ownership ------------------------------------------------------------------

int32_t Hotspot::IsRemoteSettingEnabled(bool& enabled) {
    ui::GetRemoteSettingOutputStruct setting;
    // enabled is written only on success, so the caller must check the returned result before
    // using it.
    if (GetRemoteSetting(setting)) enabled = setting.GetIsEnabled();
    return lastResult_;
}

int32_t Hotspot::SetRemoteSettingEnabled(bool enabled) {
    ui::SetRemoteSettingStruct input;
    input.SetIsEnabled(enabled);
    return AfterChange(SetRemoteSetting(input));
}

int32_t Hotspot::HasOwnedNetworkId(bool& ownedNetwork) {
    owned::GetOwnedNetworkIDOutputStruct id;
    // ownedNetwork is set only on success, to whether the reply carries an owned network ID.
    if (GetOwnedNetworkID(id)) ownedNetwork = id.HasOwnedNetworkID();
    return lastResult_;
}

// The WLAN API's connects, disconnects and notifications.
#include <algorithm>
#include <cstring>

#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"
#include "host/win/wlan.internal.h"
#include "host/win/wlan.profilexml.h"

namespace hostwin::wlan {

namespace {

// Maps the simulated service's reason to the reason code clients see: an ended or replaced
// connection counts as success, a network that left or changed counts as not available, and any
// value the switch does not name falls through to WLAN_REASON_CODE_UNKNOWN.
WLAN_REASON_CODE ReasonCode(sim::WlanReason reason) {
    switch (reason) {
        case sim::WlanReason::None:
        case sim::WlanReason::Requested:
        case sim::WlanReason::Replaced:
            return WLAN_REASON_CODE_SUCCESS;
        case sim::WlanReason::NotInRange:
        case sim::WlanReason::Changed:
            return WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE;
        case sim::WlanReason::Incompatible:
            return WLAN_REASON_CODE_NETWORK_NOT_COMPATIBLE;
        case sim::WlanReason::WrongKey:
            return WLAN_REASON_CODE_KEY_MISMATCH;
        case sim::WlanReason::RadioOff:
            return WLAN_REASON_CODE_RADIO_OFF;
    }
    return WLAN_REASON_CODE_UNKNOWN;
}

WLAN_CONNECTION_MODE ModeOf(sim::JoinMode mode) {
    return mode == sim::JoinMode::Temporary ? wlan_connection_mode_temporary_profile : wlan_connection_mode_profile;
}

// Hands one event of the service to a client's callback, as the notification(s) the system sends.
void WlanConnectDeliver(const sim::WlanEvent& event, DWORD sources, WLAN_NOTIFICATION_CALLBACK callback, PVOID context,
             DWORD serviceVersion) {
    // A client registered without the ACM source gets nothing, since every notification built here
    // is an ACM one.
    if (!(sources & WLAN_NOTIFICATION_SOURCE_ACM)) return;
    WLAN_NOTIFICATION_DATA data{};
    data.NotificationSource = WLAN_NOTIFICATION_SOURCE_ACM;
    // The interface GUID comes from the event's adapter id; an id that does not parse as a GUID
    // gives a zeroed GUID.
    data.InterfaceGuid = GuidFromText(event.adapterId).value_or(GUID{});
    // Declared outside the switch so the pointer handed to the callback stays valid while the
    // callback runs.
    WLAN_REASON_CODE scanReason = 0;
    WLAN_CONNECTION_NOTIFICATION_DATA connection{};
    // One record is reused for every notification of the event; the callback runs synchronously,
    // so the payload pointers only need to outlive the call.
    auto send = [&](DWORD code, void* payload, DWORD size) {
        data.NotificationCode = code;
        data.pData = payload;
        data.dwDataSize = size;
        callback(&data, context);
    };
    auto sendConnection = [&](DWORD code) {
        connection.wlanConnectionMode = ModeOf(event.mode);
        // Keeps at most WLAN_MAX_NAME_LENGTH - 1 units, so the last unit of the value-initialized
        // record stays zero and ends the name.
        std::u16string name = FromUtf8(event.profileName).substr(0, WLAN_MAX_NAME_LENGTH - 1);
        std::copy(name.begin(), name.end(), connection.strProfileName);
        FillSsid(connection.dot11Ssid, event.ssid);
        connection.dot11BssType = dot11_BSS_type_infrastructure;
        connection.bSecurityEnabled = event.securityEnabled;
        connection.wlanReasonCode = ReasonCode(event.reason);
        send(code, &connection, sizeof connection);
    };
    switch (event.kind) {
        case sim::WlanEvent::ScanComplete:
            send(wlan_notification_acm_scan_complete, nullptr, 0);
            // The version 1 service tells of the refreshed list as well.
            if (serviceVersion < 2) send(wlan_notification_acm_scan_list_refresh, nullptr, 0);
            break;
        case sim::WlanEvent::ScanFailed:
            // A failure code the service gave wins; when it is 0, the event's reason is mapped
            // instead.
            scanReason = event.scanFailure ? event.scanFailure : ReasonCode(event.reason);
            send(wlan_notification_acm_scan_fail, &scanReason, sizeof scanReason);
            break;
        case sim::WlanEvent::ConnectionStart:
            sendConnection(wlan_notification_acm_connection_start);
            break;
        case sim::WlanEvent::ConnectionComplete:
            sendConnection(wlan_notification_acm_connection_complete);
            break;
        case sim::WlanEvent::ConnectionFailed:
            sendConnection(wlan_notification_acm_connection_attempt_fail);
            break;
        case sim::WlanEvent::Disconnecting:
            sendConnection(wlan_notification_acm_disconnecting);
            break;
        case sim::WlanEvent::Disconnected:
            // Code 21 means a refreshed scan list to the version 1 service's clients.
            if (serviceVersion >= 2) sendConnection(wlan_notification_acm_disconnected);
            break;
    }
}

}  // namespace

}  // namespace hostwin::wlan

using namespace hostwin;
using namespace hostwin::wlan;

// Checks run in a fixed order: null arguments, then the client handle and interface, then BSS type
// and profile, and only then an injected failure. Bad arguments therefore keep their own error
// even while a failure is injected.
DWORD WlanConnect(HANDLE clientHandle, const GUID* interfaceGuid, const WLAN_CONNECTION_PARAMETERS* parameters,
                  PVOID reserved) {
    if (reserved || !clientHandle || !parameters) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    // Also copies the client's session, which the temporary-profile branch needs for its version
    // check.
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    const WLAN_CONNECTION_PARAMETERS& p = *parameters;
    if (p.dot11BssType != dot11_BSS_type_infrastructure && p.dot11BssType != dot11_BSS_type_any)
        return ERROR_INVALID_PARAMETER;
    if (!p.strProfile) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("WlanConnect")) return *code;
    sim::Wlan& service = Service();
    sim::WlanProfile profile;
    sim::JoinMode mode;
    switch (p.wlanConnectionMode) {
        case wlan_connection_mode_profile: {
            // Profile mode names a stored profile of this interface; an unknown name gives
            // ERROR_NOT_FOUND.
            auto stored = service.FindProfile(*id, ToUtf8(p.strProfile));
            if (!stored) return ERROR_NOT_FOUND;
            profile = *stored;
            mode = sim::JoinMode::Profile;
            break;
        }
        case wlan_connection_mode_temporary_profile: {
            // Profile XML passed directly is only accepted from a client that opened version 2 or
            // later.
            if (client.version < 2) return ERROR_NOT_SUPPORTED;
            DWORD reason = 0;
            auto read = ReadProfileXml(WideView(p.strProfile), service, &reason);
            if (!read) return ERROR_BAD_PROFILE;
            profile = *read;
            mode = sim::JoinMode::Temporary;
            break;
        }
        default:
            return ERROR_NOT_SUPPORTED;
    }
    // An SSID is optional; when given, it must be at most DOT11_SSID_MAX_LENGTH bytes (checked
    // before SsidOf reads it) and must equal the profile's SSID.
    if (p.pDot11Ssid) {
        if (p.pDot11Ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH || SsidOf(*p.pDot11Ssid) != profile.ssid)
            return ERROR_INVALID_PARAMETER;
    }
    std::vector<sim::Mac> bssids;
    if (p.pDesiredBssidList) {
        // At most 64 BSSIDs are taken; with uNumOfEntries of 100, entries 0 to 63 are copied and
        // the rest are ignored. Each entry is copied as its first 6 bytes.
        for (ULONG i = 0; i < p.pDesiredBssidList->uNumOfEntries && i < 64; ++i) {
            sim::Mac mac;
            std::memcpy(mac.data(), p.pDesiredBssidList->BSSIDs[i], 6);
            bssids.push_back(mac);
        }
    }
    // Any refusal by the service to join is answered with this one code.
    if (!service.Join(*id, mode, profile, bssids)) return ERROR_NDIS_DOT11_POWER_STATE_INVALID;
    return ERROR_SUCCESS;
}

DWORD WlanDisconnect(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved) {
    if (reserved || !clientHandle) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error);
    if (!id) return error;
    if (auto code = InjectedCode("WlanDisconnect")) return *code;
    Service().Disconnect(*id);
    return ERROR_SUCCESS;
}

DWORD WlanRegisterNotification(HANDLE clientHandle, DWORD notificationSource, BOOL, WLAN_NOTIFICATION_CALLBACK callback,
                               PVOID context, PVOID reserved, DWORD* previousSource) {
    if (reserved || !clientHandle) return ERROR_INVALID_PARAMETER;
    // WLAN_NOTIFICATION_SOURCE_NONE with a null callback is how a client drops its registration;
    // any other source needs a callback.
    if (notificationSource != WLAN_NOTIFICATION_SOURCE_NONE && !callback) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    // A copy taken before the update below, so it still holds the sources that applied before this
    // call.
    auto client = FindClient(clientHandle, &error);
    if (!client) return error;
    if (auto code = InjectedCode("WlanRegisterNotification")) return *code;
    sim::Wlan& service = Service();
    // The old registration ends first (waiting for a callback of it that runs).
    if (client->subscription) service.Unsubscribe(client->subscription);
    uint64_t subscription = 0;
    if (notificationSource != WLAN_NOTIFICATION_SOURCE_NONE) {
        // The service version and the caller's values are copied into the subscription, so each
        // delivery uses what was in force when the client registered.
        DWORD version = ServiceVersion();
        subscription = service.Subscribe([notificationSource, callback, context, version](const sim::WlanEvent& event) {
            WlanConnectDeliver(event, notificationSource, callback, context, version);
        });
    }
    // Stores 0 when the source is NONE, so a later call finds no registration to end.
    UpdateClient(clientHandle, [&](Client& session) {
        session.subscription = subscription;
        session.sources = notificationSource;
    });
    // Reports the previous sources from the copy taken before the update, not the ones just set.
    if (previousSource) *previousSource = client->sources;
    return ERROR_SUCCESS;
}

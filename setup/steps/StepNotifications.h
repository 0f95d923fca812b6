#pragma once
// The steps' own notifications (codes 4 to 15) and their data records. A worker owns the record on
// its stack and blocks in NotifyForegroundThread; the step's page controller reads it and writes the
// user's answer into it on the UI thread, then completes the notification.
#include <cstdint>

#include "setup/engine/Setup.h"
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace StepNotification {
constexpr int32_t Wiring = 4;               // WiringRequest
constexpr int32_t NoHotspotSsids = 5;       // NoHotspotSsidsRequest
constexpr int32_t WrongSsidOrPassword = 6;  // WrongSsidOrPasswordRequest
constexpr int32_t HotspotChoice = 7;        // HotspotChoiceRequest
constexpr int32_t WiredConnection = 8;      // WiredConnectionRequest
constexpr int32_t LanSettings = 10;         // LanSettingsRequest
constexpr int32_t FinalizeStarted = 13;     // no data
constexpr int32_t SuccessPage = 14;         // SuccessPageRequest
constexpr int32_t CreateAccount = 15;       // CreateAccountRequest
}  // namespace StepNotification

// The wiring step: the user's answer on the cabling pages.
struct WiringRequest {
    // 0: the user followed the instructions (the step ends); 1: the user asked for the WAN cable
    // details.
    int32_t choice = 0;
    // A wired adapter of the computer has an IPv4 address (set by the worker; once set it stays set
    // for the step).
    bool wiredAddressFound = false;
};

// No factory network was found: the user may say the router is configured already.
struct NoHotspotSsidsRequest {
    bool alreadyConfigured = false;
};

// The network the user named could not be found or joined: the user types its name and key.
struct WrongSsidOrPasswordRequest {
    bool ssidNotFound = false;
    Sxi::String ssid;
    Sxi::String password;  // a secret: never logged
    bool firstRequest = true;
};

// Several factory networks are in range: the user chooses one.
struct HotspotChoiceRequest {
    Sxi::Array<Sxi::String> names;  // the networks' names without their brand prefix
    // The row the user chose; it keeps its value when the list has no selection. The worker checks
    // it against the list before use.
    int32_t selectedIndex = 0;
};

// The wired adapters reach no router: the user is shown how to cable the computer.
struct WiredConnectionRequest {
    bool firstRequest = true;
};

// The LAN step's proposals, which page 22 replaces by the user's trimmed entries before it releases
// the worker. All three are secrets: never logged.
struct LanSettingsRequest {
    Sxi::String ssid;
    Sxi::String wirelessPassword;
    Sxi::String routerPassword;
};

// The success page: shown first as the summary, then as the wizard's closing page.
struct SuccessPageRequest {
    bool firstShow = false;
    bool internetConnected = false;
    bool routerAlreadyConfigured = false;
    bool wirelessSecured = false;
    bool automaticFirmwareUpdate = false;  // written by the page on its first show
    bool desktopSettingsSaved = false;     // the settings file on the desktop holds these values
    Sxi::String ssid;
    Sxi::String wirelessPassword;  // shown to the user on the page; never logged
    Sxi::String routerPassword;    // shown to the user on the page; never logged
};

// The offer of a cloud account.
struct CreateAccountRequest {
    bool declined = false;  // written by the page
};

// The data of the pending notification when it has that code, else null (the record of another
// notification, or none pending).
template <class Record>
Record* PendingRequest(const Setup& setup, int32_t code) {
    if (setup.PendingNotificationCode() != code) return nullptr;
    return static_cast<Record*>(setup.PendingNotificationData());
}

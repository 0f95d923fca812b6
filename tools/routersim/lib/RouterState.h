#pragma once
// The state of one simulated Corvane router: its factory settings (RouterConfig) and everything the
// administration protocol can read or change (RouterState). Plain values, copied freely; the
// Router object guards the live copy with its lock.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace routersim {

// What the internet side of the router is plugged into: a line that hands out addresses by DHCP, a
// PPPoE line that wants the ISP's credentials, or a line without service (the link is up, nothing
// answers behind it).
struct Isp {
    enum Kind { kNone, kDhcp, kPppoe };
    Kind kind = kDhcp;
    std::string pppoeUser = "user@isp";  // the credentials the ISP accepts
    std::string pppoePassword = "isp-secret";
    std::string pppoeServiceName = "";
};

struct TimeZone {
    std::string id;
    int32_t utcOffsetMinutes;
    bool observesDST;
    std::string description;
};

// The time zones a router offers unless its configuration names others.
std::vector<TimeZone> DefaultTimeZones();

// The computer running the setup, as the router's device list shows it.
struct ComputerEntry {
    std::string name = "DESKTOP";  // empty: the entry has no friendly name
    std::string mac;               // "AA:BB:CC:DD:EE:FF"; empty: one derived from the serial number
    std::string ipAddress;         // its lease; empty: the first address of the DHCP range
};

// How a router was set up before the run (by hand or by an earlier setup): it differs from its
// factory state in these ways from the start. A factory reset drops them.
struct EarlierSetup {
    std::string adminPassword;       // empty: the factory password
    std::vector<std::string> ssids;  // per radio (2.4 GHz, then 5 GHz); a missing or empty name keeps the factory one
    std::string wifiKey;             // not empty: every radio secured with WPA2-Personal and this key
};

// A firmware-update stage that goes wrong: the operation ends and the status reports its failure.
struct FirmwareFailure {
    int32_t operation = -1;  // FirmwareOperation that fails: Checking, Downloading or Installing; -1 none
    int count = -1;          // how many times it fails; -1 every time
};

// Factory settings and behaviour switches; everything has a usable default.
struct RouterConfig {
    std::string modelNumber = "CVR1900";
    std::string manufacturer = "Corvane";
    std::string description = "Corvane Dual-Band Wi-Fi Router";
    std::string hardwareVersion = "1";
    std::string serialNumber = "19A10C345678";
    std::string firmwareVersion = "1.0.2.120";
    int64_t firmwareDate = 1700000000;  // seconds since 1970 UTC
    // The administrator account the setup logs in with; the password is the router's factory
    // default until the setup changes it.
    std::string adminUser = "kelpo";
    std::string factoryPassword = "kelpo";
    // The factory networks are named this word followed by the serial suffix (and "_5GHz" for the
    // 5 GHz radio); routers of the earlier brand use "Velmor".
    std::string factorySsidPrefix = "Corvane";
    // The factory Wi-Fi key printed on the label; empty: the factory networks are open, as a fresh
    // router's are.
    std::string factoryKey;
    // The router's LAN address as the computer sees it (the gateway); set by the server to the
    // loopback address it listens on unless given.
    std::string lanAddress;
    Isp isp;
    ComputerEntry computer;
    // The time zones the router offers and the one it starts in (empty or unknown: the first).
    std::vector<TimeZone> timeZones = DefaultTimeZones();
    std::string timeZoneID = "PST8PDT";
    // A newer firmware the update server offers (empty = none).
    std::string newFirmwareVersion;
    FirmwareFailure firmwareFailure;
    // The firmware-update policy of a fresh router (FirmwareUpdatePolicy; AutomaticallyCheck).
    int32_t firmwareUpdatePolicy = 1;
    // The network id the router reports as its owner's (empty: the network has no owner). It is
    // kept by the cloud, so a factory reset keeps it.
    std::string ownedNetworkID;
    // The router offers the ui Settings service (remote management through the cloud); without it
    // GetDeviceInfo does not list the service and its actions are unknown.
    bool uiSettingsService = true;
    EarlierSetup earlier;
    // The WAN cable is plugged in when the router starts (Router::SetWanCable changes it).
    bool wanCablePlugged = true;
    // GetWANStatus reports "detecting" for this many polls, and for this many milliseconds on
    // elapsedMs, after start, a restart, plugging the cable in or a change of the WAN settings.
    int wanDetectPolls = 0;
    int wanDetectMilliseconds = 0;
    // The "wanStatus" reported while detecting (WANStatus; Indeterminate). A setup reads
    // Indeterminate as an unknown connection when it checks the cable, so a long detection that
    // the cable check must pass needs Connecting here.
    int32_t wanStatusWhileDetecting = 0;
    // GetFirmwareUpdateStatus polls per firmware-update stage (checking, downloading, ...).
    int firmwareStepsPerStage = 2;
    // After a reply that announces DeviceRestart the server stops listening for this long (on the
    // clock below).
    int rebootMilliseconds = 0;
    // Wrong credentials answer HTTP 401 instead of the result "_ErrorUnauthorized".
    bool unauthorizedAsHttp401 = false;
    // Seconds since 1970 UTC, for the router's clock (time stamps in replies).
    std::function<int64_t()> now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    // Milliseconds of a steady clock: restarts last and requests are stamped by it. Tests give the
    // simulated machine's clock, so a restart ends when the test moves that clock on.
    std::function<uint64_t()> elapsedMs = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };

    // The last five characters of the serial number (the whole when shorter), used in default names.
    std::string SerialSuffix() const {
        return serialNumber.size() > 5 ? serialNumber.substr(serialNumber.size() - 5) : serialNumber;
    }
};

struct Radio {
    std::string radioID;
    std::string physicalRadioID;
    uint8_t bssid[6] = {};
    int32_t band = 0;                      // RadioBand
    std::vector<int32_t> supportedModes;   // RadioMode
    std::vector<int32_t> supportedChannels;
    std::vector<int32_t> supportedWideChannels;
    std::vector<int32_t> supportedSecurityTypes;  // WirelessSecurity
    int32_t maxRADIUSSharedKeyLength = 64;
    // Settings.
    bool isEnabled = true;
    int32_t mode = 0;
    std::string ssid;
    bool broadcastSSID = true;
    int32_t channelWidth = 0;
    int32_t channel = 0;
    int32_t security = 0;
    int32_t wepEncryption = 0;
    std::string wepKeys[4];
    int32_t wepTxKey = 1;
    std::string passphrase;
    std::string radiusServer;  // dotted address, empty when unused
    int32_t radiusPort = 1812;
    std::string radiusSharedKey;
};

struct GuestNetwork {
    bool isEnabled = false;
    bool broadcastSSID = true;
    std::string ssid;
    std::string password = "BeMyGuest";
    int32_t maxSimultaneousGuests = 5;
    int32_t maxSimultaneousGuestsLimit = 50;
    bool canEnable = true;
    int32_t passwordMinLength = 4;
    int32_t passwordMaxLength = 32;
};

struct Wan {
    int32_t wanType = 0;  // WANType (DHCP)
    bool hasPppoe = false;
    std::string pppoeUser;
    std::string pppoePassword;
    std::string pppoeServiceName;
    int32_t pppoeBehavior = 1;  // KeepAlive
    int32_t pppoeMaxIdleMinutes = 15;
    int32_t pppoeReconnectAfterSeconds = 30;
    int32_t mtu = 0;  // 0 = automatic
    uint8_t mac[6] = {};
    bool macCloneEnabled = false;
    bool hasCloneMac = false;
    uint8_t cloneMac[6] = {};
    // Not settings: the cable (physical, so a factory reset keeps it) and the type detection.
    bool cablePlugged = true;
    int detectPollsLeft = 0;
    uint64_t detectUntilMs = 0;  // on RouterConfig::elapsedMs
};

struct Lan {
    uint8_t ipAddress[4] = {};
    int32_t networkPrefixLength = 24;
    std::string hostName;
    bool isDHCPEnabled = true;
    int32_t leaseMinutes = 1440;
    uint8_t firstClient[4] = {};
    uint8_t lastClient[4] = {};
};

struct Firmware {
    int32_t updatePolicy = 1;  // AutomaticallyCheck
    int32_t windowStartMinute = 120;
    int32_t windowDurationMinutes = 180;
    int64_t lastSuccessfulCheckTime = 0;
    bool updateAvailable = false;
    int32_t pendingOperation = -1;  // FirmwareOperation, -1 = none
    int32_t progressPercent = 0;
    int32_t pollsInStage = 0;
    bool onlyCheck = true;
    int32_t lastOperationFailure = -1;
    FirmwareFailure failure;  // what is still scripted to fail (a factory reset keeps it)
};

struct DeviceEntry {
    uint8_t deviceID[16] = {};
    int32_t lastChangeRevision = 1;
    std::string deviceType;
    std::string serialNumber;  // empty for devices without a unit serial
    std::string friendlyName;
    bool isAuthority = false;
    uint8_t mac[6] = {};
    std::string ipAddress;  // dotted, empty when unknown
    std::map<std::string, std::string> properties;
};

struct RouterState {
    std::string adminPassword;
    std::string firmwareVersion;
    bool unsecuredWiFiWarning = true;
    bool remoteSettingEnabled = false;
    std::string ownedNetworkID;  // empty = the network has no owner
    std::vector<Radio> radios;
    GuestNetwork guest;
    Wan wan;
    Lan lan;
    Firmware firmware;
    std::string timeZoneID;
    bool autoAdjustForDST = true;
    std::vector<TimeZone> timeZones;
    std::vector<DeviceEntry> devices;
    int32_t revision = 1;
};

// The state of a router fresh from the factory (or after a factory reset).
RouterState FactoryState(const RouterConfig& config);

// The state a router starts in: the factory state changed by RouterConfig::earlier.
RouterState InitialState(const RouterConfig& config);

// The settings in which a state differs from the factory state, as short names without values
// ("admin password", "radio RADIO_5GHz name", ...); empty for a router in its factory state.
// Status (firmware progress, WAN detection, the cable, the installed firmware) does not count.
std::vector<std::string> ChangesFromFactory(const RouterConfig& config, const RouterState& state);

// What GetWANStatus reports, worked out from the line, the cable and the settings.
struct WanReport {
    bool detecting = false;
    int32_t status = 1;         // WANStatus
    int32_t detectedType = -1;  // WANType, -1 when not reported
    int32_t state = -1;         // WANState, -1 when not reported
    bool connected = false;     // status Connected: the router has a WAN address
};
WanReport ReportWan(const RouterConfig& config, const Wan& wan, uint64_t nowMs);

}  // namespace routersim

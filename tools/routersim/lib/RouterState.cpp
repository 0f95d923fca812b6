/*
 * Builds the router states the simulator starts from and reasons about. FactoryState derives a
 * fresh router from a RouterConfig: its radios, its interface addresses, its LAN range and its
 * two-entry device list. Every hardware address and the device id come from hashing the serial
 * number with a different salt per use, so one serial always yields the same, distinct values.
 * InitialState then applies RouterConfig::earlier on top. ChangesFromFactory and ReportWan only
 * read a state: the first compares it with a freshly rebuilt factory state, and the second maps
 * the line, cable and WAN settings to a status report.
 */
#include "tools/routersim/lib/RouterState.h"

#include <cstdio>
#include <cstring>

#include "quill/generated/Orla.h"

namespace routersim {

namespace {

using namespace QUILL::Velmor_orla_wirelessap;

// Three bytes that stay the same for one serial number (FNV-1a), so addresses are stable.
uint32_t SerialHash(const std::string& serial, uint32_t salt) {
    // The salt is folded into the offset basis, so each salt gives an independent hash of the same
    // serial. The MAC salts are 1 and 2 for the radios, 3 for the WAN, 5 for the router entry and
    // 6 for the computer; salt 4 feeds the device id.
    uint32_t hash = 2166136261u ^ salt;
    for (unsigned char c : serial) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// A locally administered address derived from the serial number.
void MakeMac(uint8_t* mac, const std::string& serial, uint32_t salt) {
    uint32_t hash = SerialHash(serial, salt);
    mac[0] = 0x02;
    mac[1] = 0xC0;
    mac[2] = 0xA5;
    // Only the low 24 bits of the hash are used. Two serials whose hashes agree in those bits get
    // the same last three bytes.
    mac[3] = static_cast<uint8_t>(hash >> 16);
    mac[4] = static_cast<uint8_t>(hash >> 8);
    mac[5] = static_cast<uint8_t>(hash);
}

bool ParseAddress(const std::string& text, uint8_t* out) {
    unsigned a, b, c, d;
    char extra;
    if (sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255) {
        return false;
    }
    out[0] = static_cast<uint8_t>(a);
    out[1] = static_cast<uint8_t>(b);
    out[2] = static_cast<uint8_t>(c);
    out[3] = static_cast<uint8_t>(d);
    return true;
}

std::string RouterStateDotted(const uint8_t* address) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return text;
}

// Six ':'-separated hexadecimal pairs.
bool ParseMac(const std::string& text, uint8_t* out) {
    unsigned b[6];
    char extra;
    // %2x takes one or two hex digits per group, so "2:0:0:0:0:1" is accepted. As with
    // ParseAddress, trailing text makes the count 7 and fails the parse, and out stays untouched
    // on failure.
    if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &extra) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(b[i]);
    return true;
}

Radio MakeRadio(const RouterConfig& config, bool fiveGHz) {
    Radio radio;
    // The 2.4 GHz network gets this name as it is, and the 5 GHz network gets "_5GHz" appended.
    // For example, serial "19A10C345678" with prefix "Corvane" gives "Corvane45678" and
    // "Corvane45678_5GHz".
    std::string name = config.factorySsidPrefix + config.SerialSuffix();
    radio.radioID = fiveGHz ? "RADIO_5GHz" : "RADIO_2.4GHz";
    radio.physicalRadioID = fiveGHz ? "wl1" : "wl0";
    MakeMac(radio.bssid, config.serialNumber, fiveGHz ? 2 : 1);
    radio.band = fiveGHz ? RadioBand::k5GHz : RadioBand::k2_4GHz;
    if (fiveGHz) {
        radio.supportedModes = {RadioMode::k802_11a, RadioMode::k802_11n, RadioMode::k802_11an, RadioMode::k802_11ac,
                                RadioMode::k802_11anac};
        radio.supportedChannels = {0, 36, 40, 44, 48, 149, 153, 157, 161};
        radio.supportedWideChannels = {0, 36, 44, 149, 157};
        radio.mode = RadioMode::k802_11anac;
        radio.ssid = name + "_5GHz";
    } else {
        radio.supportedModes = {RadioMode::k802_11b, RadioMode::k802_11g, RadioMode::k802_11n, RadioMode::k802_11bg,
                                RadioMode::k802_11gn, RadioMode::k802_11bgn};
        radio.supportedChannels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        radio.supportedWideChannels = {0, 3, 4, 5, 6, 7, 8, 9};
        radio.mode = RadioMode::k802_11bgn;
        radio.ssid = name;
    }
    radio.supportedSecurityTypes = {WirelessSecurity::kNone,          WirelessSecurity::kWEP,
                                    WirelessSecurity::kWPA_Personal,  WirelessSecurity::kWPA2_Personal,
                                    WirelessSecurity::kWPA_Mixed_Personal, WirelessSecurity::kWPA_Enterprise,
                                    WirelessSecurity::kWPA2_Enterprise, WirelessSecurity::kWPA_Mixed_Enterprise};
    radio.channelWidth = ChannelWidth::kAuto;
    // Channel 0 and ChannelWidth::kAuto leave the choice to the router. Channel 0 is also listed
    // first in both supported lists so that it can be set back.
    radio.channel = 0;
    // A fresh router's networks are open; a label key secures both.
    radio.security = config.factoryKey.empty() ? WirelessSecurity::kNone : WirelessSecurity::kWPA2_Personal;
    radio.passphrase = config.factoryKey;
    return radio;
}

}  // namespace

std::vector<TimeZone> DefaultTimeZones() {
    return {
        {"HST10", -600, false, "(GMT-10:00) Hawaii"},
        {"AKST9AKDT", -540, true, "(GMT-09:00) Alaska"},
        {"PST8PDT", -480, true, "(GMT-08:00) Pacific Time (USA & Canada)"},
        {"MST7", -420, false, "(GMT-07:00) Arizona"},
        {"MST7MDT", -420, true, "(GMT-07:00) Mountain Time (USA & Canada)"},
        {"CST6CDT", -360, true, "(GMT-06:00) Central Time (USA & Canada)"},
        {"EST5EDT", -300, true, "(GMT-05:00) Eastern Time (USA & Canada)"},
        {"UTC0", 0, false, "(GMT) Coordinated Universal Time"},
        {"GMT0BST", 0, true, "(GMT) London, Dublin, Lisbon"},
        {"CET-1CEST", 60, true, "(GMT+01:00) Berlin, Paris, Rome"},
        {"WAT-1", 60, false, "(GMT+01:00) West Central Africa"},
        {"EET-2EEST", 120, true, "(GMT+02:00) Athens, Helsinki"},
        {"IST-5:30", 330, false, "(GMT+05:30) India"},
        {"CST-8", 480, false, "(GMT+08:00) Beijing, Singapore"},
        {"JST-9", 540, false, "(GMT+09:00) Tokyo"},
        {"AEST-10AEDT", 600, true, "(GMT+10:00) Sydney, Melbourne"},
    };
}

RouterState FactoryState(const RouterConfig& config) {
    RouterState state;
    std::string name = config.factorySsidPrefix + config.SerialSuffix();
    state.adminPassword = config.factoryPassword;
    state.firmwareVersion = config.firmwareVersion;
    state.radios = {MakeRadio(config, false), MakeRadio(config, true)};
    state.guest.ssid = name + "-Guest";

    MakeMac(state.wan.mac, config.serialNumber, 3);
    state.wan.cablePlugged = config.wanCablePlugged;
    state.wan.detectPollsLeft = config.wanDetectPolls;

    uint8_t lan[4] = {127, 1, 0, 1};
    if (!config.lanAddress.empty()) ParseAddress(config.lanAddress, lan);
    memcpy(state.lan.ipAddress, lan, 4);
    memcpy(state.lan.firstClient, lan, 4);
    memcpy(state.lan.lastClient, lan, 4);
    state.lan.firstClient[3] = 100;
    state.lan.lastClient[3] = 199;
    state.lan.hostName = name;

    state.firmware.lastSuccessfulCheckTime = config.firmwareDate;
    state.firmware.updatePolicy = config.firmwareUpdatePolicy;
    state.firmware.failure = config.firmwareFailure;
    state.ownedNetworkID = config.ownedNetworkID;

    state.timeZones = config.timeZones;
    // The zone falls back to the first offered one, and the loop overrides it when
    // config.timeZoneID matches an offered id. An empty list leaves the id empty.
    state.timeZoneID = state.timeZones.empty() ? std::string() : state.timeZones.front().id;
    for (const TimeZone& zone : state.timeZones) {
        if (zone.id == config.timeZoneID) state.timeZoneID = zone.id;
    }

    DeviceEntry router;
    uint32_t hash = SerialHash(config.serialNumber, 4);
    // The 32-bit hash fills the first four id bytes in the host's byte order. Byte 15 then tells
    // the router (1) from the computer (2), which otherwise shares the router's id.
    memcpy(router.deviceID, &hash, sizeof hash);
    router.deviceID[6] = 0x40;  // version 4 layout
    router.deviceID[8] = 0x80;
    router.deviceID[15] = 1;
    router.deviceType = "Infrastructure";
    router.serialNumber = config.serialNumber;
    router.isAuthority = true;
    MakeMac(router.mac, config.serialNumber, 5);
    router.ipAddress = RouterStateDotted(lan);
    DeviceEntry computer;
    memcpy(computer.deviceID, router.deviceID, sizeof computer.deviceID);
    computer.deviceID[15] = 2;
    computer.deviceType = "Computer";
    computer.friendlyName = config.computer.name;
    // A MAC string that does not parse, the empty default included, falls back to one derived from
    // the serial with salt 6.
    if (!ParseMac(config.computer.mac, computer.mac)) MakeMac(computer.mac, config.serialNumber, 6);
    uint8_t lease[4];
    // The computer's address falls back to the first address of the DHCP range when no valid lease
    // is given.
    computer.ipAddress = ParseAddress(config.computer.ipAddress, lease) ? RouterStateDotted(lease) : RouterStateDotted(state.lan.firstClient);
    state.devices = {router, computer};
    return state;
}

RouterState InitialState(const RouterConfig& config) {
    RouterState state = FactoryState(config);
    const EarlierSetup& earlier = config.earlier;
    if (!earlier.adminPassword.empty()) state.adminPassword = earlier.adminPassword;
    // Index 0 is the 2.4 GHz radio and index 1 the 5 GHz radio, matching the order of
    // EarlierSetup::ssids. A wifiKey secures every radio even when no name is given.
    for (size_t i = 0; i < state.radios.size(); ++i) {
        Radio& radio = state.radios[i];
        if (i < earlier.ssids.size() && !earlier.ssids[i].empty()) radio.ssid = earlier.ssids[i];
        if (!earlier.wifiKey.empty()) {
            radio.security = WirelessSecurity::kWPA2_Personal;
            radio.passphrase = earlier.wifiKey;
        }
    }
    return state;
}

namespace {

bool SameRadioSecurity(const Radio& a, const Radio& b) {
    // Security counts as changed when any security field differs, including the WEP and RADIUS
    // fields, even those unused by the current security type.
    if (a.security != b.security || a.passphrase != b.passphrase || a.wepEncryption != b.wepEncryption ||
        a.wepTxKey != b.wepTxKey || a.radiusServer != b.radiusServer || a.radiusPort != b.radiusPort ||
        a.radiusSharedKey != b.radiusSharedKey) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (a.wepKeys[i] != b.wepKeys[i]) return false;
    }
    return true;
}

bool SameRadioSettings(const Radio& a, const Radio& b) {
    return a.isEnabled == b.isEnabled && a.mode == b.mode && a.broadcastSSID == b.broadcastSSID &&
           a.channelWidth == b.channelWidth && a.channel == b.channel;
}

bool SameGuest(const GuestNetwork& a, const GuestNetwork& b) {
    return a.isEnabled == b.isEnabled && a.broadcastSSID == b.broadcastSSID && a.ssid == b.ssid &&
           a.password == b.password && a.maxSimultaneousGuests == b.maxSimultaneousGuests;
}

bool SameWanSettings(const Wan& a, const Wan& b) {
    return a.wanType == b.wanType && a.hasPppoe == b.hasPppoe && a.pppoeUser == b.pppoeUser &&
           a.pppoePassword == b.pppoePassword && a.pppoeServiceName == b.pppoeServiceName &&
           a.pppoeBehavior == b.pppoeBehavior && a.pppoeMaxIdleMinutes == b.pppoeMaxIdleMinutes &&
           a.pppoeReconnectAfterSeconds == b.pppoeReconnectAfterSeconds && a.mtu == b.mtu;
}

bool SameMacClone(const Wan& a, const Wan& b) {
    return a.macCloneEnabled == b.macCloneEnabled && a.hasCloneMac == b.hasCloneMac &&
           (!a.hasCloneMac || memcmp(a.cloneMac, b.cloneMac, 6) == 0);
}

bool SameLan(const Lan& a, const Lan& b) {
    return memcmp(a.ipAddress, b.ipAddress, 4) == 0 && a.networkPrefixLength == b.networkPrefixLength &&
           a.hostName == b.hostName && a.isDHCPEnabled == b.isDHCPEnabled && a.leaseMinutes == b.leaseMinutes &&
           memcmp(a.firstClient, b.firstClient, 4) == 0 && memcmp(a.lastClient, b.lastClient, 4) == 0;
}

// Entries are compared by position, and only their friendly names and properties. Addresses and
// ids are derived, so they do not count as changes.
bool SameDevices(const std::vector<DeviceEntry>& a, const std::vector<DeviceEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].friendlyName != b[i].friendlyName || a[i].properties != b[i].properties) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ChangesFromFactory(const RouterConfig& config, const RouterState& state) {
    // The factory state is rebuilt from the same config on each call. It therefore carries the
    // same derived names, addresses and ownedNetworkID as the state being checked.
    const RouterState factory = FactoryState(config);
    std::vector<std::string> changes;
    auto note = [&changes](bool same, const std::string& what) {
        if (!same) changes.push_back(what);
    };
    note(state.adminPassword == factory.adminPassword, "admin password");
    // A state with a different number of radios yields the single entry "radios" instead of
    // per-radio entries.
    if (state.radios.size() != factory.radios.size()) {
        changes.push_back("radios");
    } else {
        for (size_t i = 0; i < state.radios.size(); ++i) {
            const Radio& radio = state.radios[i];
            // The label uses the state's radioID, for example "radio RADIO_5GHz name".
            note(radio.ssid == factory.radios[i].ssid, "radio " + radio.radioID + " name");
            note(SameRadioSecurity(radio, factory.radios[i]), "radio " + radio.radioID + " security");
            note(SameRadioSettings(radio, factory.radios[i]), "radio " + radio.radioID + " settings");
        }
    }
    note(state.unsecuredWiFiWarning == factory.unsecuredWiFiWarning, "unsecured Wi-Fi warning");
    note(SameGuest(state.guest, factory.guest), "guest network");
    note(SameWanSettings(state.wan, factory.wan), "WAN settings");
    note(SameMacClone(state.wan, factory.wan), "MAC address clone");
    note(SameLan(state.lan, factory.lan), "LAN settings");
    note(state.timeZoneID == factory.timeZoneID && state.autoAdjustForDST == factory.autoAdjustForDST, "time zone");
    note(state.firmware.updatePolicy == factory.firmware.updatePolicy &&
             state.firmware.windowStartMinute == factory.firmware.windowStartMinute &&
             state.firmware.windowDurationMinutes == factory.firmware.windowDurationMinutes,
         "firmware update policy");
    note(state.remoteSettingEnabled == factory.remoteSettingEnabled, "remote management");
    note(state.ownedNetworkID == factory.ownedNetworkID, "owned network");
    note(SameDevices(state.devices, factory.devices), "device list");
    return changes;
}

WanReport ReportWan(const RouterConfig& config, const Wan& wan, uint64_t nowMs) {
    using Status = QUILL::Velmor_orla_router::WANStatus;
    using Type = QUILL::Velmor_orla_router::WANType;
    using State = QUILL::Velmor_orla_router::WANState;
    WanReport report;
    // Checks run in this order: cable, then detection, then line kind, then settings. An unplugged
    // cable reports Disconnected even while detection polls remain.
    if (!wan.cablePlugged) {
        report.status = Status::kDisconnected;
        return report;
    }
    // Either condition keeps the report in detection. With detectUntilMs left at 0, only the poll
    // count matters.
    if (wan.detectPollsLeft > 0 || nowMs < wan.detectUntilMs) {
        report.detecting = true;
        report.status = config.wanStatusWhileDetecting;
        return report;
    }
    const Isp& isp = config.isp;
    if (isp.kind == Isp::kNone) {
        // The link is up but nothing answers behind it.
        report.status = Status::kLimitedConnection;
        if (wan.wanType == Type::kPPPoE) report.state = State::kConnecting;
        return report;
    }
    // From here on, detectedType reports what the line really is, whatever type the router is set
    // to.
    report.detectedType = isp.kind == Isp::kDhcp ? Type::kDHCP : Type::kPPPoE;
    if (isp.kind == Isp::kDhcp) {
        report.connected = wan.wanType == Type::kDHCP;
        // A router set to PPPoE on a DHCP line keeps looking for a PPPoE server.
        if (wan.wanType == Type::kPPPoE) report.state = State::kConnecting;
    } else {
        report.connected = wan.wanType == Type::kPPPoE && wan.hasPppoe && wan.pppoeUser == isp.pppoeUser &&
                           wan.pppoePassword == isp.pppoePassword;
        // Without the ISP's credentials (none at all on a router still set to DHCP) the line
        // refuses the login.
        report.state = report.connected ? State::kConnected : State::kAuthenticationFailure;
    }
    // Everything short of a connection reports Connecting. For example, a PPPoE line with a router
    // still set to DHCP gives detectedType PPPoE, state AuthenticationFailure, status Connecting
    // and connected false.
    report.status = report.connected ? Status::kConnected : Status::kConnecting;
    return report;
}

}  // namespace routersim

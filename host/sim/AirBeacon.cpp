/*
 * Builds the information-element bytes of one access point's beacon as a single string of id,
 * length and body records. BeaconElements appends the name, a rate set chosen by band, a channel
 * element on 2.4 GHz only, the RSN and WPA offers picked by the point's security, and an HT
 * element when its PHY kinds include n. The helpers in the anonymous namespace compose the RSN and
 * WPA bodies from a version, a group suite, counted suite lists and a key management.
 */
#include "host/sim/AirBeacon.h"

#include <initializer_list>

namespace sim {

namespace {

// Each element is an id byte, a length byte and the body, so a body must stay below 256 bytes; a
// name holds at most 32.
void Element(std::string& out, uint8_t id, const std::string& body) {
    out.push_back(static_cast<char>(id));
    out.push_back(static_cast<char>(body.size()));
    out += body;
}

std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A cipher or key-management suite: the RSN or the WPA organisation's three bytes and a type.
std::string Suite(bool rsn, uint8_t type) { return rsn ? Bytes({0x00, 0x0F, 0xAC, type}) : Bytes({0x00, 0x50, 0xF2, type}); }

constexpr uint8_t kTkip = 2, kCcmp = 4, kAkm8021X = 1, kAkmPsk = 2;

// Version, group cipher, pairwise ciphers, key managements (and, for RSN, empty capabilities).
std::string SecurityBody(bool rsn, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    // For Wpa2PskAes the body is version 01 00, group 00 0F AC 04, count 01 00, pairwise 00 0F AC
    // 04, count 01 00, key management 00 0F AC 02 and capabilities 00 00: 20 bytes. Counts are
    // little-endian, so only their low byte carries the list size.
    std::string body = Bytes({0x01, 0x00}) + Suite(rsn, group);
    body += Bytes({static_cast<uint8_t>(pairwise.size()), 0x00});
    for (uint8_t cipher : pairwise) body += Suite(rsn, cipher);
    body += Bytes({0x01, 0x00}) + Suite(rsn, akm);
    if (rsn) body += Bytes({0x00, 0x00});
    return body;
}

void Rsn(std::string& out, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    Element(out, 48, SecurityBody(true, group, pairwise, akm));
}

void Wpa(std::string& out, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    // The WPA offer travels in a vendor element: the WPA organisation's bytes and type 1 come
    // before the same body, which has no capabilities field.
    Element(out, 221, Bytes({0x00, 0x50, 0xF2, 0x01}) + SecurityBody(false, group, pairwise, akm));
}

}  // namespace

std::string BeaconElements(const AccessPoint& point) {
    std::string out;
    Element(out, 0, point.ssid);  // a hidden network's name is empty already
    bool fiveGHz = Is5GHzChannel(point.channel);
    // The rate set is picked by the channel's band alone, not by the PHY kinds.
    Element(out, 1, fiveGHz ? Bytes({0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C})
                            : Bytes({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24}));
    // A 2.4 GHz channel (1 to 14) fits in the single byte.
    if (!fiveGHz) Element(out, 3, Bytes({static_cast<uint8_t>(point.channel)}));
    switch (point.security) {
        case WifiSecurity::Open:
        // Open and WEP networks send no security element, so their beacons cannot be told apart by
        // these bytes.
        case WifiSecurity::Wep:
            break;
        case WifiSecurity::WpaPskTkip:
            Wpa(out, kTkip, {kTkip}, kAkmPsk);
            break;
        case WifiSecurity::Wpa2PskAes:
            Rsn(out, kCcmp, {kCcmp}, kAkmPsk);
            break;
        case WifiSecurity::MixedPsk:
            // A mixed network offers both: TKIP as group cipher and TKIP and CCMP as pairwise
            // ciphers, the RSN element first.
            Rsn(out, kTkip, {kTkip, kCcmp}, kAkmPsk);
            Wpa(out, kTkip, {kTkip, kCcmp}, kAkmPsk);
            break;
        case WifiSecurity::Wpa2Eap:
            Rsn(out, kCcmp, {kCcmp}, kAkm8021X);
            break;
    }
    // The HT element is sent as 26 zero bytes; only its presence signals 802.11n.
    if (point.Phy() & kPhyN) Element(out, 45, std::string(26, '\0'));
    return out;
}

}  // namespace sim

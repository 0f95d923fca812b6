/*
 * Holds the numbering and text helpers that the CoreWLAN classes share. It maps the air's security
 * kinds to both generations' codes and translates codes to and from the store's type names. It
 * ranks PHY bits and converts UTF-8 text, hardware addresses and signal quality. Apart from the
 * autoreleased string that String returns, the functions keep no state.
 */
#include "host/mac/CoreWlanSupport.h"

#include <algorithm>
#include <cstdio>

namespace hostmac::corewlan {

int SecurityCode(sim::WifiSecurity security) {
    switch (security) {
        case sim::WifiSecurity::Open: return 0;
        case sim::WifiSecurity::Wep: return 1;
        case sim::WifiSecurity::WpaPskTkip: return 2;
        case sim::WifiSecurity::MixedPsk: return 3;
        case sim::WifiSecurity::Wpa2PskAes: return 4;
        case sim::WifiSecurity::Wpa2Eap: return 9;
    }
    // Reached only for a value outside the enumerators listed above, which reads as open.
    return 0;
}

int SecurityMode(sim::WifiSecurity security) {
    switch (security) {
        case sim::WifiSecurity::Open: return 0;
        case sim::WifiSecurity::Wep: return 1;
        case sim::WifiSecurity::WpaPskTkip: return 2;
        case sim::WifiSecurity::MixedPsk:
        // The first generation has a single WPA2 personal mode, so mixed WPA/WPA2 networks report
        // 3 as well.
        case sim::WifiSecurity::Wpa2PskAes: return 3;
        case sim::WifiSecurity::Wpa2Eap: return 6;
    }
    return 0;
}

// Several codes share one name, so a round trip loses detail: 3 and 5 come back as 4, 8 and 10
// come back as 9, and 0, 6 and any unlisted code read as Open.
std::string SecurityTypeOfCode(int code) {
    switch (code) {
        case 1: return "WEP";
        case 2: return "WPA Personal";
        case 3:
        case 4:
        case 5: return "WPA2 Personal";
        case 7: return "WPA Enterprise";
        case 8:
        case 9:
        case 10: return "WPA2 Enterprise";
        default: return "Open";
    }
}

int CodeOfSecurityType(const std::string& name) {
    if (name == "Open") return 0;
    if (name == "WEP") return 1;
    if (name == "WPA Personal") return 2;
    if (name == "WPA2 Personal") return 4;
    if (name == "WPA Enterprise") return 7;
    if (name == "WPA2 Enterprise") return 9;
    return -1;
}

// The highest mode the bits allow wins: b and g together give 3, and no bits give 0.
int BestPhyMode(uint32_t phyBits) {
    if (phyBits & sim::kPhyN) return 4;
    if (phyBits & sim::kPhyG) return 3;
    if (phyBits & sim::kPhyB) return 2;
    if (phyBits & sim::kPhyA) return 1;
    return 0;
}

const NSString* String(const std::string& utf8) {
    const NSString* made = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                                   static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
    if (!made) return nullptr;
    made->autorelease();
    return made;
}

std::string Utf8(CFStringRef text) {
    if (!text) return {};
    // The buffer allows the worst-case UTF-8 size plus the terminator and is then cut at the first
    // NUL. A failed conversion yields an empty string, just as nil does.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string buffer(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, kCFStringEncodingUTF8)) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

std::string BssidText(const sim::Mac& mac) {
    // Six two-digit groups and five colons fill 17 characters, and the terminator makes 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Quality is clamped to 0..100 and halved with integer division, so 100 gives -50, 75 gives -63
// and 0 gives -100.
int Rssi(int quality) { return std::clamp(quality, 0, 100) / 2 - 100; }

}  // namespace hostmac::corewlan

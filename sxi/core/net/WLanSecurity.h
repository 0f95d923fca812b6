#pragma once
// The security codes of the Wi-Fi model and Sxi::Networking::WLanSecurity, the security a network
// offers or a profile asks for: authentication, pairwise (unicast) cipher and group cipher.
#include <cstdint>

#include "sxi/core/MacAddress.h"

namespace Sxi {
// The hardware address of an access point.
using Bssid = Networking::MacAddress;
}  // namespace Sxi

namespace Sxi::Networking {

// Authentication codes. Their order matters: the best-security choice prefers the larger value.
// 4 is never produced.
enum WLanAuthentication : int32_t {
    WLanAuthenticationOpen = 0,
    WLanAuthenticationSharedKey = 1,  // only from the connected-network reading and the platform back end
    WLanAuthenticationWpaPsk = 2,
    WLanAuthenticationWpa = 3,  // 802.1X
    WLanAuthenticationWpa2Psk = 5,
    WLanAuthenticationWpa2 = 6,  // 802.1X
    WLanAuthenticationUnknown = 0x7fff,
};

enum WLanEncryption : int32_t {
    WLanEncryptionNone = 0,
    WLanEncryptionWep = 1,  // 40 or 104 bits
    WLanEncryptionTkip = 2,
    WLanEncryptionAes = 3,  // CCMP
    WLanEncryptionUnknown = 0x7fff,
};

// A mask of 802.11 PHY kinds; 0 is unknown.
using WLanTypes = uint32_t;
constexpr WLanTypes WLanType80211a = 0x1;  // 5 GHz
constexpr WLanTypes WLanType80211b = 0x2;
constexpr WLanTypes WLanType80211g = 0x4;
constexpr WLanTypes WLanType80211n = 0x8;

struct WLanSecurity {
    int32_t authentication = WLanAuthenticationUnknown;     // a WLanAuthentication code
    int32_t unicastEncryption = WLanEncryptionUnknown;      // a WLanEncryption code
    int32_t groupEncryption = WLanEncryptionUnknown;        // a WLanEncryption code

    constexpr WLanSecurity() = default;
    constexpr WLanSecurity(int32_t authentication, int32_t unicast, int32_t group)
        : authentication(authentication), unicastEncryption(unicast), groupEncryption(group) {}

    friend constexpr bool operator==(const WLanSecurity&, const WLanSecurity&) = default;

    static const WLanSecurity Open;     // {0, 0, 0}: no authentication, no encryption
    static const WLanSecurity Wep;      // {0, 1, 1}: open authentication with WEP
    static const WLanSecurity Unknown;  // {0x7fff, 0x7fff, 0x7fff}: nothing known or chosen
};

inline constexpr WLanSecurity WLanSecurity::Open{WLanAuthenticationOpen, WLanEncryptionNone, WLanEncryptionNone};
inline constexpr WLanSecurity WLanSecurity::Wep{WLanAuthenticationOpen, WLanEncryptionWep, WLanEncryptionWep};
inline constexpr WLanSecurity WLanSecurity::Unknown{WLanAuthenticationUnknown, WLanEncryptionUnknown,
                                                    WLanEncryptionUnknown};

}  // namespace Sxi::Networking

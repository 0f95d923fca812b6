/*
 * Pure, stateless translations shared by the Mac Wi-Fi back ends. GenerationOf and
 * TranslatesFirstGeneration classify a library record by its version. The CW functions turn
 * first-generation security and PHY numbers into the second generation's. NetworkSecuritiesOfCode
 * and StoredSecurityOfCode expand a security code into WLanSecurity triples. The name functions
 * read and write the remembered-network names. SignalQualityFromRssi scales RSSI to 0..255.
 */
#include "sxi/mac/net/MacWifiCodes.h"

#include <algorithm>
#include <cmath>

namespace Sxi::Networking {

namespace {
// Shared by every enterprise triple below as its second and third values.
constexpr int32_t macWifiCodesU = 0x7FFF;
}

// A null record counts the same as a version of 0 to 99; the tests run from the top, so 300 also
// gives CoreWlan2.
WifiGeneration GenerationOf(const CoreWlanLibrary* library) {
    if (!library) return WifiGeneration::Dictionary;
    if (library->version < 0) return WifiGeneration::None;
    if (library->version >= 200) return WifiGeneration::CoreWlan2;
    if (library->version >= 100) return WifiGeneration::CoreWlan1;
    return WifiGeneration::Dictionary;
}

// Version 150 gives trunc(1.5)*100 = 100, true; 99 gives 0 and 250 gives 200, both false; a null
// record is false.
bool TranslatesFirstGeneration(const CoreWlanLibrary* library) {
    return library && std::trunc(library->version / 100.0) * 100.0 == 100.0;
}

int CWSecurityFromSecurityMode(int mode) {
    static const int codes[] = {0, 1, 2, 4, 6, 7, 9, -7};
    // Mode 0..7 indexes the table, e.g. mode 3 gives 4; 8 or -1 gives kUnknownSecurityCode.
    return mode >= 0 && mode <= 7 ? codes[mode] : kUnknownSecurityCode;
}

// Shifts 0..3 up by one, so mode 2 gives 3, which WLanTypeFromPhyMode maps to WLanType80211g.
int CWPhyModeFromPhyMode(int mode) { return mode >= 0 && mode <= 3 ? mode + 1 : 0; }

WLanTypes WLanTypeFromPhyMode(int mode) {
    switch (mode) {
    case 1: return WLanType80211a;
    case 2: return WLanType80211b;
    case 3: return WLanType80211g;
    case 4: return WLanType80211n;
    default: return 0;
    }
}

int CWSecurityFromWLanSecurity(const WLanSecurity& security) {
    // Open and WEP are matched by whole equality first; only other triples are told apart by their
    // authentication field.
    if (security == WLanSecurity::Open) return 0;
    if (security == WLanSecurity::Wep) return 1;
    switch (security.authentication) {
    case WLanAuthenticationWpaPsk: return 2;
    case WLanAuthenticationWpa2Psk: return 4;
    case WLanAuthenticationWpa: return 7;
    case WLanAuthenticationWpa2: return 9;
    default: return kUnknownSecurityCode;
    }
}

// The list is never empty: codes 3/5 and 8/10 give two triples, and any unlisted code, including
// 6, gives one Unknown entry.
Array<WLanSecurity> NetworkSecuritiesOfCode(int code) {
    Array<WLanSecurity> list;
    switch (code) {
    case 0: list.Append(WLanSecurity::Open); break;
    case 1: list.Append(WLanSecurity::Wep); break;
    case 2: list.Append(WLanSecurity(2, 2, 2)); break;
    case 3:
    case 5:
        list.Append(WLanSecurity(2, 2, 2));
        list.Append(WLanSecurity(5, 3, 3));
        break;
    case 4: list.Append(WLanSecurity(5, 3, 3)); break;
    case 7: list.Append(WLanSecurity(3, macWifiCodesU, macWifiCodesU)); break;
    case 8:
    case 10:
        list.Append(WLanSecurity(3, macWifiCodesU, macWifiCodesU));
        list.Append(WLanSecurity(6, macWifiCodesU, macWifiCodesU));
        break;
    case 9: list.Append(WLanSecurity(6, macWifiCodesU, macWifiCodesU)); break;
    default: list.Append(WLanSecurity::Unknown); break;
    }
    return list;
}

// Codes that offer two securities collapse to the second one, e.g. code 3 gives (5, 3, 3) rather
// than (2, 2, 2).
WLanSecurity StoredSecurityOfCode(int code) {
    switch (code) {
    case 0: return WLanSecurity::Open;
    case 1: return WLanSecurity::Wep;
    case 2: return WLanSecurity(2, 2, 2);
    case 3:
    case 4:
    case 5: return WLanSecurity(5, 3, 3);
    case 7: return WLanSecurity(3, macWifiCodesU, macWifiCodesU);
    case 8:
    case 9:
    case 10: return WLanSecurity(6, macWifiCodesU, macWifiCodesU);
    default: return WLanSecurity::Unknown;
    }
}

// Comparison is exact and case-sensitive with no trimming, so "wep" or "WEP " gives Unknown.
WLanSecurity CoreWlanSecurityFromName(const String& name) {
    if (name == String("Open")) return WLanSecurity::Open;
    if (name == String("WEP")) return WLanSecurity::Wep;
    if (name == String("WPA Personal")) return WLanSecurity(2, 2, 2);
    if (name == String("WPA2 Personal")) return WLanSecurity(5, 3, 3);
    if (name == String("WPA Enterprise")) return WLanSecurity(3, macWifiCodesU, macWifiCodesU);
    if (name == String("WPA2 Enterprise")) return WLanSecurity(6, macWifiCodesU, macWifiCodesU);
    return WLanSecurity::Unknown;
}

// WEP needs whole equality, and Open and Unknown both fall to the default "Open".
String SecurityNameOf(const WLanSecurity& security) {
    if (security == WLanSecurity::Wep) return String("WEP");
    switch (security.authentication) {
    case WLanAuthenticationWpaPsk: return String("WPA Personal");
    case WLanAuthenticationWpa2Psk: return String("WPA2 Personal");
    case WLanAuthenticationWpa: return String("WPA Enterprise");
    case WLanAuthenticationWpa2: return String("WPA2 Enterprise");
    default: return String("Open");
    }
}

uint8_t SignalQualityFromRssi(int rssi) {
    if (rssi == 0) return 0;
    const int clamped = std::clamp(rssi, -95, -35);
    // -65 gives (30*255)/60 = 127 after integer division; -20 clamps to -35 and gives 255; -100
    // clamps to -95 and gives 0.
    return static_cast<uint8_t>((clamped + 95) * 255 / 60);
}

}  // namespace Sxi::Networking

#pragma once
// The numbering the Mac Wi-Fi back ends share: the CoreWLAN generation a library record selects,
// the translations of the first generation's security and PHY numbers into the second's, the
// security codes and the "SecurityType" names of remembered networks, and the signal quality of an
// RSSI. Mac-only.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanSecurity.h"
#include "sxi/mac/net/CoreWlanLibrary.h"

namespace Sxi::Networking {

enum class WifiGeneration { None, CoreWlan2, CoreWlan1, Dictionary };

// No record or a version of 0 to below 100: the dictionaries; 1xx CoreWLAN 1; 200 and up CoreWLAN
// 2; a negative version: none.
WifiGeneration GenerationOf(const CoreWlanLibrary* library);
// Whether first-generation numbers need translating (the hundreds are exactly 100).
bool TranslatesFirstGeneration(const CoreWlanLibrary* library);

constexpr int kUnknownSecurityCode = 0x7FFFFFFF;

int CWSecurityFromSecurityMode(int mode);
int CWPhyModeFromPhyMode(int mode);
WLanTypes WLanTypeFromPhyMode(int mode);
int CWSecurityFromWLanSecurity(const WLanSecurity& security);
// The securities a network of the code offers, and the security a remembered entry of it has.
Array<WLanSecurity> NetworkSecuritiesOfCode(int code);
WLanSecurity StoredSecurityOfCode(int code);

// "Open", "WEP", "WPA Personal", "WPA2 Personal", "WPA Enterprise", "WPA2 Enterprise": read
// exactly (anything else is unknown) and written for a triple (anything unmatched is "Open").
WLanSecurity CoreWlanSecurityFromName(const String& name);
String SecurityNameOf(const WLanSecurity& security);

// 0 stays 0; otherwise clamped to -95..-35 dBm and scaled to 0..255.
uint8_t SignalQualityFromRssi(int rssi);

}  // namespace Sxi::Networking

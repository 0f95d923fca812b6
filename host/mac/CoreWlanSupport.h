#pragma once
// What the CoreWLAN stand-in's classes share (not a platform header): the framework's path, its
// numbering of securities and PHY modes in both generations, strings, and the machine's wireless
// service behind the interfaces.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"
#include "host/sim/Air.h"

namespace hostmac::corewlan {

constexpr const char* kFramework = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
constexpr const char* kErrorDomain = "com.apple.coreWLAN.error";

// The second generation's security codes of a network of the air, and what a stored code means.
int SecurityCode(sim::WifiSecurity security);
// The first generation's security mode (0 open, 1 WEP, 2 WPA personal, 3 WPA2 personal, 6 WPA2
// enterprise).
int SecurityMode(sim::WifiSecurity security);
// "Open", "WEP", "WPA Personal", "WPA2 Personal", "WPA Enterprise", "WPA2 Enterprise" of a code, and back
// (an unknown name gives -1).
std::string SecurityTypeOfCode(int code);
int CodeOfSecurityType(const std::string& name);

// PHY mode numbers: the second generation counts a=1, b=2, g=3, n=4; the first a=0 .. n=3.
int BestPhyMode(uint32_t phyBits);

// An autoreleased string of UTF-8 text (nil for none), and the UTF-8 text of a string.
const NSString* String(const std::string& utf8);
std::string Utf8(CFStringRef text);
// The "aa:bb:cc:dd:ee:ff" text of a hardware address.
std::string BssidText(const sim::Mac& mac);
// The signal of the air (0..100) as an RSSI in dBm.
int Rssi(int quality);

}  // namespace hostmac::corewlan

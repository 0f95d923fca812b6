#pragma once
// The preferred-network dictionaries of the dictionary store (Mac OS X 10.5 and CoreWLAN 1) as the
// back ends edit them, and the dictionary-store operations those two back ends share. Mac-only.
#include <vector>

#include "sxi/core/String.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WifiProxy.h"
#include "sxi/mac/net/WirelessConfiguration.h"

namespace Sxi::Networking::DictionaryStore {

String SsidOf(const MacOsX::CFHolder& entry);
WLanSecurity SecurityOf(const MacOsX::CFHolder& entry);
String NetworkIdOf(const MacOsX::CFHolder& entry);
String PasswordIdOf(const MacOsX::CFHolder& entry);
// A copy of the entry with one value set (held).
MacOsX::CFHolder WithValue(const MacOsX::CFHolder& entry, CFStringRef key, const String& value);

// Whether a stored entry stands for the profile: the same triple, or the same WPA authentication.
bool Matches(const MacOsX::CFHolder& entry, const WLanConnectionProfile& profile);
// Removes every entry of the profile's SSID from the list; the first of them that stands for the
// profile (Matches), or null.
MacOsX::CFHolder TakeOutSsid(std::vector<MacOsX::CFHolder>& list, const WLanConnectionProfile& profile);

// The back ends' DeleteProfileAt over the dictionary store: removes the entry, commits, and then
// deletes the SSID's keychain password.
bool DeleteProfileAt(const CoreWlanInterface& interface, int index);
// DeleteProfiles as a loop of GetProfile and DeleteProfile; false for an empty SSID.
bool DeleteProfiles(WifiProxy& proxy, const String& ssid);
// The position a preference index asks for among count entries.
inline int Position(int index, int count) { return index < 0 || index >= count ? count : index; }

}  // namespace Sxi::Networking::DictionaryStore

/*
 * Reads and edits preferred-network entries as CoreFoundation dictionaries keyed by fixed strings.
 * An entry that is not a dictionary reads as empty strings, and WithValue returns it unchanged.
 * TakeOutSsid and Matches pick the stored entry that a saved profile replaces. The two deletions
 * go through WirelessConfiguration in the order read, set, commit, and the keychain is touched
 * only after the commit.
 */
#include "sxi/mac/net/DictionaryStore.h"

#include "sxi/core/Trace.h"
#include "sxi/mac/net/MacServices.h"
#include "sxi/mac/system/Keychain.h"

namespace Sxi::Networking::DictionaryStore {

namespace {

// A null value or one of another CF type gives null here, so every reader below returns an empty
// String for it.
CFDictionaryRef AsDictionary(const MacOsX::CFHolder& entry) {
    CFTypeRef value = entry.Get();
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

String Value(const MacOsX::CFHolder& entry, CFStringRef key) {
    CFDictionaryRef dictionary = AsDictionary(entry);
    return dictionary ? MacServices::StringOf(dictionary, key) : String();
}

}  // namespace

String SsidOf(const MacOsX::CFHolder& entry) { return Value(entry, CFSTR("SSID_STR")); }
WLanSecurity SecurityOf(const MacOsX::CFHolder& entry) { return CoreWlanSecurityFromName(Value(entry, CFSTR("SecurityType"))); }
String NetworkIdOf(const MacOsX::CFHolder& entry) { return Value(entry, CFSTR("Unique Network ID")); }
String PasswordIdOf(const MacOsX::CFHolder& entry) { return Value(entry, CFSTR("Unique Password ID")); }

MacOsX::CFHolder WithValue(const MacOsX::CFHolder& entry, CFStringRef key, const String& value) {
    CFDictionaryRef dictionary = AsDictionary(entry);
    // A non-dictionary entry comes back as it is, without the key set.
    if (!dictionary) return entry;
    // The value is set on a mutable copy, so the entry passed in never changes and the caller gets
    // a new holder.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, dictionary);
    MacOsX::CFHolder text = MacOsX::CFHolder::Adopt(MacOsX::CreateCFString(value));
    CFDictionarySetValue(copy, key, text.Get());
    return MacOsX::CFHolder::Adopt(copy);
}

// A PSK profile matches a stored entry with the same PSK authentication whatever the other two
// security values are. Any other authentication needs the whole triple to be equal.
bool Matches(const MacOsX::CFHolder& entry, const WLanConnectionProfile& profile) {
    const WLanSecurity stored = SecurityOf(entry);
    const int32_t authentication = profile.GetSecurity().authentication;
    return stored == profile.GetSecurity() ||
           ((authentication == WLanAuthenticationWpaPsk || authentication == WLanAuthenticationWpa2Psk) &&
            stored.authentication == authentication);
}

// Every entry with the profile's SSID is erased, matching or not, so the caller's later insert
// leaves one entry for that SSID. Only the first match is returned, and erase gives the next
// position, so the iterator is not advanced after it.
MacOsX::CFHolder TakeOutSsid(std::vector<MacOsX::CFHolder>& list, const WLanConnectionProfile& profile) {
    MacOsX::CFHolder chosen;
    for (auto it = list.begin(); it != list.end();) {
        if (SsidOf(*it) != profile.GetSsid()) {
            ++it;
            continue;
        }
        if (chosen.IsNull() && Matches(*it, profile)) chosen = *it;
        it = list.erase(it);
    }
    return chosen;
}

// A negative or past-the-end index fails before anything is written. The SSID is read before the
// erase, and the password is deleted only after a successful commit, so a failed commit keeps the
// keychain item with its entry.
bool DeleteProfileAt(const CoreWlanInterface& interface, int index) {
    if (index < 0) return false;
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    if (index >= static_cast<int>(list.size())) return false;
    const String ssid = SsidOf(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    if (!ok)
        Trace(0, "Failed to save wireless configuration changes when trying to delete a profile!");
    else if (!ssid.IsEmpty())
        MacOsX::Authorization::DeleteWirelessPassword(ssid);
    return ok;
}

// Each successful deletion is followed by a fresh lookup, so the SSID's profiles go one at a time.
// The loop ends with true once none is found, and the first failed deletion ends it with false.
bool DeleteProfiles(WifiProxy& proxy, const String& ssid) {
    if (ssid.IsEmpty()) return false;
    for (;;) {
        WLanConnectionProfile profile = proxy.GetProfile(ssid);
        if (profile.IsEmpty() || profile.GetSsid().IsEmpty()) return true;
        if (!proxy.DeleteProfile(profile)) return false;
    }
}

}  // namespace Sxi::Networking::DictionaryStore

/*
 * Implements the first-generation CoreWLAN back end's capability queries, joining and saving of
 * remembered networks. Capability queries and joins open a CoreWlanInterface for the adapter
 * inside an autorelease scope. Edits to remembered networks use a CoreWlanInterface built with no
 * library: they read its WirelessConfiguration's preferred-network list, rebuild the list in
 * memory and commit it. Saving a profile with a security the tool can name runs networksetup to
 * add the entry. The new entry is then found by comparing network ids from before and after the
 * tool ran, the SSID's other entries are dropped, and the list is committed. The keychain password
 * is written or deleted only after that commit.
 */
#include "sxi/mac/net/MacCoreWLan1Proxy.h"

#include <set>
#include <string>

#include "sxi/core/Guid.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/net/DictionaryStore.h"
#include "sxi/mac/net/MacCoreWLan2Proxy.h"
#include "sxi/mac/net/MacServices.h"
#include "sxi/mac/net/WifiTools.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "sxi/mac/system/Keychain.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::Networking {

namespace {

// Yields zero when the object is not an NSNumber, including when it is null, since dynamic_cast of
// a null pointer gives null.
int MacCoreWLan1ProxyIntOf(const NSObject* value) {
    auto* number = dynamic_cast<const NSNumber*>(value);
    return number ? static_cast<int>(number->Integer()) : 0;
}

// networksetup's name of a profile's security; empty when it has none for it.
String ToolSecurityName(const WLanSecurity& security) {
    // Open and WEP are compared as whole values; WPA and WPA2 are matched on authentication alone,
    // so every cipher under WPA-PSK gives the same "WPA" name.
    if (security == WLanSecurity::Open) return String("Open");
    if (security == WLanSecurity::Wep) return String("WEP");
    if (security.authentication == WLanAuthenticationWpaPsk) return String("WPA");
    if (security.authentication == WLanAuthenticationWpa2Psk) return String("WPA2");
    return String();
}

}  // namespace

// Gives a bitmask OR-ed from every PHY mode the interface lists; 0 when the interface can't be
// opened or reports no modes.
WLanTypes MacCoreWLan1Proxy::SupportedWLanTypes() {
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    if (!interface.Interface()) return 0;
    WLanTypes types = 0;
    const NSArray* modes = interface.Interface()->supportedPHYModes();
    if (modes)
        for (const void* mode : modes->Values()) {
            int number = MacCoreWLan1ProxyIntOf(static_cast<const NSObject*>(mode));
            // For libraries that need it, the framework's mode number is converted first, so
            // WLanTypeFromPhyMode always sees the same numbering.
            if (TranslatesFirstGeneration(Library())) number = CWPhyModeFromPhyMode(number);
            types |= WLanTypeFromPhyMode(number);
        }
    return types;
}

// Gives an empty list when the interface can't be opened; otherwise Open is always first, each
// WPA/WPA2 entry depends on the cipher the hardware reports, and AddMixedCipherSecurities then
// extends the list.
Array<WLanSecurity> MacCoreWLan1Proxy::SupportedSecurity() {
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    Array<WLanSecurity> list;
    CWInterface* cw = interface.Interface();
    if (!cw) return list;
    list.Append(WLanSecurity::Open);
    if (cw->supportsWEP()) list.Append(WLanSecurity::Wep);
    if (cw->supportsWPA()) {
        if (cw->supportsAES_CCM()) list.Append(WLanSecurity(2, 3, 3));
        if (cw->supportsTKIP()) list.Append(WLanSecurity(2, 2, 2));
    }
    if (cw->supportsWPA2()) {
        if (cw->supportsAES_CCM()) list.Append(WLanSecurity(5, 3, 3));
        if (cw->supportsTKIP()) list.Append(WLanSecurity(5, 2, 2));
    }
    AddMixedCipherSecurities(list);
    return list;
}

// The pool covers only the join, so its autoreleased objects are drained before SaveProfile opens
// its own.
bool MacCoreWLan1Proxy::ConnectWithSave(const WLanConnectionProfile& profile, bool save) {
    bool joined = false;
    {
        MacOsX::ScopedPool pool;
        joined = CoreWlanInterface(AdapterId(), Library()).ConnectToProfile(profile);
    }
    // The network is joined first and remembered afterwards.
    if (!joined) return false;
    // The profile is saved at index 0. A failed save makes this return false even though the join
    // already succeeded.
    return save ? SaveProfile(profile, 0) : true;
}

// Built with a null library, as the first generation's StoreLibrary is.
bool MacCoreWLan1Proxy::DeleteProfileAt(int index) {
    MacOsX::ScopedPool pool;
    return DictionaryStore::DeleteProfileAt(CoreWlanInterface(AdapterId(), nullptr), index);
}

bool MacCoreWLan1Proxy::DeleteProfiles(const String& ssid) { return DictionaryStore::DeleteProfiles(*this, ssid); }

// Reached from SaveProfile for an invalid profile that has no key. It repositions the SSID's
// existing entry at index instead of adding one, and gives false when TakeOutSsid finds no entry.
bool MacCoreWLan1Proxy::MoveRememberedNetwork(const WLanConnectionProfile& profile, int index) {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), nullptr);
    WirelessConfiguration configuration(store);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    MacOsX::CFHolder chosen = DictionaryStore::TakeOutSsid(list, profile);
    if (chosen.IsNull()) return false;
    list.insert(list.begin() + DictionaryStore::Position(index, static_cast<int>(list.size())), chosen);
    configuration.SetPreferredNetworks(std::move(list));
    return configuration.Commit();
}

bool MacCoreWLan1Proxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    const String& ssid = profile.GetSsid();
    // Rejects an empty SSID or a key that doesn't validate. An invalid profile without a key is
    // treated as a request to reorder.
    if (ssid.IsEmpty() || (!profile.GetKey().IsEmpty() && !profile.IsValid())) return false;
    if (!profile.IsValid()) return MoveRememberedNetwork(profile, index);
    const String securityName = ToolSecurityName(profile.GetSecurity());
    // A security ToolSecurityName can't name fails here, before anything is changed.
    if (securityName.IsEmpty()) return false;
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), nullptr);
    // What is stored before the tool runs: its entry is the one whose network id is new.
    std::set<String> knownIds;
    int count = 0;
    {
        // Scoped so this configuration is gone before the tool rewrites the preferences; a fresh
        // one is read afterwards so the tool's write is seen.
        WirelessConfiguration before(store);
        for (const MacOsX::CFHolder& entry : before.PreferredNetworks()) knownIds.insert(DictionaryStore::NetworkIdOf(entry));
        count = before.PreferredNetworkCount();
    }
    // The tool addresses the adapter by the BSD name of its service.
    const String bsdName = MacOsX::SCPreferences::GetBsdNameOfService(AdapterId(), String(MacServices::kClientName));
    // The key never goes on the tool's command line, where every local user could read it: the
    // tool adds the entry and the keychain item is written here.
    Array<String> arguments;
    arguments.Append(String("-addpreferredwirelessnetworkatindex"));
    arguments.Append(bsdName);
    arguments.Append(ssid);
    arguments.Append(String::FromAscii(std::to_string(DictionaryStore::Position(index, count)).c_str()));
    arguments.Append(securityName);
    WifiTools::Result ran = WifiTools::Run(String(WifiTools::kNetworkSetup), arguments);
    // Only a failure to start the tool is caught here; whether the tool actually added the entry
    // is decided by the search below.
    if (!ran.ran) {
        Trace(0, "Could not run %1 to remember the wireless network '%2'", String(WifiTools::kNetworkSetup), ssid);
        return false;
    }
    // Adding first, removing the SSID's other entries only now: a failing tool leaves the
    // network as it was remembered.
    WirelessConfiguration after(store);
    std::vector<MacOsX::CFHolder> list = after.PreferredNetworks();
    MacOsX::CFHolder added;
    // If more than one new entry carries the SSID, the last one in the list wins.
    for (const MacOsX::CFHolder& entry : list)
        if (!knownIds.count(DictionaryStore::NetworkIdOf(entry)) && DictionaryStore::SsidOf(entry) == ssid) added = entry;
    if (added.IsNull()) {
        Trace(0, "%1 did not remember the wireless network '%2': %3", String(WifiTools::kNetworkSetup), ssid, ran.Message());
        return false;
    }
    // Every security other than exactly Open counts as secured, WEP included.
    const bool secured = !(profile.GetSecurity() == WLanSecurity::Open);
    const bool keyed = secured && !profile.GetKey().IsEmpty();
    String passwordId = DictionaryStore::PasswordIdOf(added);
    MacOsX::CFHolder kept = added;
    // The keychain item is looked up through the entry's password id. When the tool's entry has
    // none, a fresh GUID string is stored under "Unique Password ID" in the entry WithValue
    // returns, and that entry replaces the added one.
    if (keyed && passwordId.IsEmpty()) {
        passwordId = Guid::Create().ToString(0);
        kept = DictionaryStore::WithValue(added, CFSTR("Unique Password ID"), passwordId);
    }
    std::vector<MacOsX::CFHolder> edited;
    // Leaves out the added entry and every other entry of the SSID, so after the insert the SSID
    // has exactly one entry.
    for (const MacOsX::CFHolder& entry : list)
        if (entry.Get() != added.Get() && DictionaryStore::SsidOf(entry) != ssid) edited.push_back(entry);
    const int position = DictionaryStore::Position(index, static_cast<int>(edited.size()));
    edited.insert(edited.begin() + position, kept);
    after.SetPreferredNetworks(std::move(edited));
    if (!after.Commit()) {
        Trace(0, "Failed to save wireless configuration changes when trying to save a profile!");
        return false;
    }
    // A secured profile without a key leaves any existing password untouched; an open profile has
    // its stored password removed.
    if (keyed)
        MacOsX::Authorization::SaveWirelessPassword(ssid, passwordId, profile.GetKey());
    else if (!secured)
        MacOsX::Authorization::DeleteWirelessPassword(ssid);
    // Success also needs the profile to be found at the requested position; a mismatch gives false
    // even though the change is committed.
    return IndexOfProfile(profile) == position;
}

}  // namespace Sxi::Networking

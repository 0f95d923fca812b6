#pragma once
// Sxi::Networking::WirelessConfiguration: an adapter's stored Wi-Fi configuration for one back-end
// operation: whether joined networks are remembered and the ordered list of preferred networks.
// CoreWLAN 2 keeps it in the interface's configuration (CWNetworkProfile entries); otherwise it is
// the interface configuration dictionary of the adapter's network service ("PreferredNetworks" of
// dictionaries, "RememberRecentNetworks").
//
// Edits are made on a copy and written by Commit. Commit writes only what this operation changed,
// applied to the store as it is at that moment (read again: under the preferences lock for the
// dictionary store, just before the commit for CoreWLAN 2), so that a change made meanwhile by the
// system or another process is kept. Without a store nothing can be written: Commit of a changed
// configuration then answers false. Entries are held (retained) by the object. Mac-only.
#include <vector>

#include "sxi/mac/net/CoreWlanInterface.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/SCPreferences.h"

namespace Sxi::Networking {

class WirelessConfiguration {
public:
    explicit WirelessConfiguration(const CoreWlanInterface& interface);

    bool HasStore() const { return loaded_; }
    bool IsRememberJoinedNetworks() const { return remember_; }
    void SetRememberJoinedNetworks(bool on);
    // The entries in preference order (CWNetworkProfile or NSDictionary objects).
    const std::vector<MacOsX::CFHolder>& PreferredNetworks() const { return entries_; }
    int PreferredNetworkCount() const { return static_cast<int>(entries_.size()); }
    void SetPreferredNetworks(std::vector<MacOsX::CFHolder> entries);
    // True when nothing is left to write.
    bool Commit();

private:
    struct Snapshot {
        bool loaded = false;
        bool remember = false;
        std::vector<MacOsX::CFHolder> entries;
        MacOsX::CFHolder dictionary;  // the dictionary store as read
    };
    Snapshot Read(const MacOsX::SCPreferences* session) const;
    // This operation's edits applied to a fresh snapshot's entries.
    std::vector<MacOsX::CFHolder> Merge(const std::vector<MacOsX::CFHolder>& fresh) const;
    bool CommitCoreWlan2();
    bool CommitDictionary();

    const CoreWlanInterface& interface_;
    bool loaded_ = false;
    bool remember_ = false, originalRemember_ = false;
    std::vector<MacOsX::CFHolder> entries_, original_;
    bool dirty_ = false;
};

// The profile a stored entry describes (never with a key); an unexpected entry gives the
// default profile with the SSID empty, logged.
WLanConnectionProfile ProfileFromNative(const NSObject* entry);
// A new entry for a profile in the store's kind (autoreleased; nil for a negative version).
const NSObject* MakeNativeProfile(const WLanConnectionProfile& profile, const CoreWlanLibrary* library);
// The stored profiles, all or those of exactly one SSID.
Array<WLanConnectionProfile> ReadPreferredProfiles(const WirelessConfiguration& configuration, const String& filter);

}  // namespace Sxi::Networking

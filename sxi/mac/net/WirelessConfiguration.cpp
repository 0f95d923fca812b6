/*
 * Reads an adapter's stored Wi-Fi settings once at construction, into a working copy and an
 * untouched original. Callers edit the working copy, and Commit reads the store again and writes a
 * three-way merge. Read picks the store by generation: the CoreWLAN 2 interface configuration, or
 * the SCPreferences dictionary found through MacServices::Lookup, optionally inside a caller's
 * session. Merge compares the working entries with the original to find what this operation moved,
 * removed or added, and applies only that to the fresh list. ProfileFromNative and
 * MakeNativeProfile convert between WLanConnectionProfile and the two kinds of entry the store
 * holds.
 */
#include "sxi/mac/net/WirelessConfiguration.h"

#include <memory>

#include "sxi/core/Guid.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/WLanSsid.h"
#include "sxi/mac/net/MacServices.h"

namespace Sxi::Networking {

namespace {

using MacOsX::CFHolder;

const CFStringRef kPreferredNetworks = CFSTR("PreferredNetworks");
const CFStringRef kRememberRecent = CFSTR("RememberRecentNetworks");

bool IsDictionary(CFTypeRef value) { return value && CFGetTypeID(value) == CFDictionaryGetTypeID(); }

String TextOf(CFDictionaryRef dictionary, CFStringRef key) { return MacServices::StringOf(dictionary, key); }

// The entries of a preferred-network list, held.
std::vector<CFHolder> EntriesOf(CFTypeRef list) {
    std::vector<CFHolder> entries;
    // A null or non-array value gives an empty list, and null elements are skipped. Each kept
    // element is retained by its CFHolder, so the list stays valid after the source array is gone.
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID()) return entries;
    const NSArray* array = static_cast<const NSArray*>(list);
    for (const void* value : array->Values())
        if (value) entries.emplace_back(static_cast<CFTypeRef>(value));
    return entries;
}

// CFEqual compares by value, so two distinct objects that describe the same network count as the
// same entry; every match in Merge rests on this.
bool Same(const CFHolder& a, const CFHolder& b) { return CFEqual(a.Get(), b.Get()); }

}  // namespace

// The working values start equal to the originals, so Merge sees no edits until a setter changes
// them. A failed read leaves loaded_ false and both lists empty.
WirelessConfiguration::WirelessConfiguration(const CoreWlanInterface& interface) : interface_(interface) {
    Snapshot snapshot = Read(nullptr);
    loaded_ = snapshot.loaded;
    remember_ = originalRemember_ = snapshot.remember;
    entries_ = original_ = snapshot.entries;
}

WirelessConfiguration::Snapshot WirelessConfiguration::Read(const MacOsX::SCPreferences* session) const {
    Snapshot snapshot;
    const WifiGeneration generation = interface_.Generation();
    if (generation == WifiGeneration::CoreWlan2) {
        CWInterface* cw = interface_.Interface();
        const CWConfiguration* configuration = cw ? cw->configuration() : nullptr;
        // With no interface or no configuration, loaded stays false, and Commit then refuses to
        // write a changed configuration.
        if (!configuration) return snapshot;
        snapshot.loaded = true;
        snapshot.remember = configuration->rememberJoinedNetworks() != NO;
        const NSArray* profiles = configuration->networkProfiles()->array();
        snapshot.entries = EntriesOf(profiles);
        return snapshot;
    }
    if (generation == WifiGeneration::None) return snapshot;
    // The dictionary store (also CoreWLAN 1's, whose back end passes no library record).
    std::unique_ptr<MacServices::Lookup> lookup =
        session ? std::make_unique<MacServices::Lookup>(*session, interface_.AdapterId())
                : std::make_unique<MacServices::Lookup>(interface_.AdapterId(), false);
    if (!lookup->Found()) return snapshot;
    CFDictionaryRef stored = SCNetworkInterfaceGetConfiguration(lookup->Interface());
    if (!stored) return snapshot;
    snapshot.loaded = true;
    // The constructor for a borrowed reference retains the dictionary from this Get call, so the
    // snapshot keeps it alive for CommitDictionary's mutable copy.
    snapshot.dictionary = CFHolder(stored);
    CFTypeRef remember = CFDictionaryGetValue(stored, kRememberRecent);
    // The setting may be stored as a CFBoolean or as a CFNumber. A number counts as on when it is
    // nonzero; a missing value, or one of another type, counts as off.
    snapshot.remember = remember && CFGetTypeID(remember) == CFBooleanGetTypeID()
                            ? CFBooleanGetValue(static_cast<CFBooleanRef>(remember))
                            : (remember && CFGetTypeID(remember) == CFNumberGetTypeID() &&
                               static_cast<CFNumberRef>(remember)->Integer() != 0);
    snapshot.entries = EntriesOf(CFDictionaryGetValue(stored, kPreferredNetworks));
    return snapshot;
}

void WirelessConfiguration::SetRememberJoinedNetworks(bool on) {
    // Setting the value it already has leaves dirty_ unchanged, so Commit stays a no-op.
    if (remember_ == on) return;
    remember_ = on;
    dirty_ = true;
}

void WirelessConfiguration::SetPreferredNetworks(std::vector<CFHolder> entries) {
    entries_ = std::move(entries);
    // This is marked dirty even when the new list equals the old one. In that case Merge finds
    // every entry kept, removes and inserts nothing, and writes the fresh list back as it is.
    dirty_ = true;
}

std::vector<CFHolder> WirelessConfiguration::Merge(const std::vector<CFHolder>& fresh) const {
    // Entries this operation kept in their order stay where the store has them now; the ones it
    // removed go; the ones it added or moved go to the positions it gave them.
    std::vector<bool> usedOriginal(original_.size(), false);
    std::vector<bool> kept(entries_.size(), false);
    size_t lastKeptIndex = 0;
    bool anyKept = false;
    // Each working entry claims the first unclaimed equal original. It counts as kept only if that
    // original lies after the last kept one, so the kept entries form an increasing run of
    // original positions. Example: original [A,B,C], working [B,A,C]: B claims 1 (kept), A claims
    // 0 (not kept, since 0 < 1), C claims 2 (kept).
    for (size_t i = 0; i < entries_.size(); ++i)
        for (size_t k = 0; k < original_.size(); ++k)
            if (!usedOriginal[k] && Same(entries_[i], original_[k])) {
                usedOriginal[k] = true;
                if (!anyKept || k > lastKeptIndex) {
                    kept[i] = true;
                    lastKeptIndex = k;
                    anyKept = true;
                }
                break;
            }
    // Continuing the example with fresh [A,B,C,D], where D was added elsewhere: A has no kept
    // match, so its first occurrence leaves the list, giving [B,C,D]. An original already missing
    // from fresh removes nothing.
    std::vector<CFHolder> result = fresh;
    // Removed (or moved) originals leave the fresh list, one occurrence each.
    for (size_t k = 0; k < original_.size(); ++k) {
        bool stays = false;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (kept[i] && Same(entries_[i], original_[k])) stays = true;
        if (stays) continue;
        for (auto it = result.begin(); it != result.end(); ++it)
            if (Same(*it, original_[k])) {
                result.erase(it);
                break;
            }
    }
    // Unkept working entries are inserted in working order at their working index, capped at the
    // end. In the example, A goes in at min(1,3)=1, giving [B,A,C,D]; entries new to this
    // operation are placed the same way.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (kept[i]) continue;
        const size_t at = std::min(i, result.size());
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(at), entries_[i]);
    }
    return result;
}

bool WirelessConfiguration::Commit() {
    // An unchanged configuration reports success without touching the store.
    if (!dirty_) return true;
    // Nothing was loaded: writing would replace the interface's configuration with nothing.
    if (!loaded_) return false;
    const bool committed = interface_.Generation() == WifiGeneration::CoreWlan2 ? CommitCoreWlan2() : CommitDictionary();
    // A failed write keeps dirty_ set, so a later Commit retries the whole read and merge.
    dirty_ = !committed;
    return committed;
}

bool WirelessConfiguration::CommitCoreWlan2() {
    CWInterface* cw = interface_.Interface();
    if (!cw) return false;
    // Read again just before the commit: the framework has no lock to hold over the edit.
    const CWConfiguration* current = cw->configuration();
    if (!current) return false;
    // The mutable copy is autoreleased, so it lives until the enclosing autorelease pool drains,
    // past the commit below.
    CWMutableConfiguration* configuration = current->mutableCopy();
    configuration->autorelease();
    // The merge runs against the entries read at this moment, not the ones read at construction.
    std::vector<CFHolder> merged = Merge(EntriesOf(current->networkProfiles()->array()));
    std::vector<const void*> values;
    for (const CFHolder& entry : merged) values.push_back(entry.Get());
    CFArrayRef array = CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
    array->autorelease();
    configuration->setNetworkProfiles(array);
    // This is written only when this operation changed the setting, so a change made elsewhere
    // since construction is kept.
    if (remember_ != originalRemember_) configuration->setRememberJoinedNetworks(remember_ ? YES : NO);
    NSError* error = nullptr;
    const bool committed = cw->commitConfiguration(configuration, nullptr, &error) != NO;
    // The error is logged whenever one is returned, but the result still comes from
    // commitConfiguration's return value.
    if (error)
        Trace(0, "[CWInterface commitConfiguration:authorization:error:] returned an error!  NSError = %1",
              MacOsX::FromCFString(error->description()));
    return committed;
}

bool WirelessConfiguration::CommitDictionary() {
    MacOsX::SCPreferences session = MacOsX::SCPreferences::Create(String(MacServices::kClientName), true);
    if (session.IsNull()) return false;
    // Under the lock, the store as it is now: another writer's changes since this operation read it stay.
    session.Synchronize();
    // The read goes through this session, so it sees the store as just synchronised. The separate
    // lookup on the next line supplies the interface that the merged dictionary is set on.
    Snapshot fresh = Read(&session);
    MacServices::Lookup lookup(session, interface_.AdapterId());
    if (!fresh.loaded || !lookup.Found()) return false;
    // The copy follows the Create rule and is adopted, so it is released when held leaves scope,
    // after the commit.
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutableCopy(nullptr, 0, fresh.dictionary.As<CFDictionaryRef>());
    CFHolder held = CFHolder::Adopt(dictionary);
    std::vector<CFHolder> merged = Merge(fresh.entries);
    std::vector<const void*> values;
    for (const CFHolder& entry : merged) values.push_back(entry.Get());
    CFHolder array = CFHolder::Adopt(CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks));
    CFDictionarySetValue(dictionary, kPreferredNetworks, array.Get());
    // As in the CoreWLAN 2 path, the setting is overwritten only when this operation changed it.
    if (remember_ != originalRemember_) CFDictionarySetValue(dictionary, kRememberRecent, remember_ ? kCFBooleanTrue : kCFBooleanFalse);
    if (!SCNetworkInterfaceSetConfiguration(lookup.Interface(), dictionary)) return false;
    // SetConfiguration only changes the session; CommitAndApply writes it to the store, and its
    // result is the answer.
    return session.CommitAndApply();
}

WLanConnectionProfile ProfileFromNative(const NSObject* entry) {
    WLanConnectionProfile profile;
    // An entry is recognised by its runtime class, not by the store it came from: first as a
    // CWNetworkProfile, otherwise as a CFDictionary by type id.
    if (entry && isKindOfClass(entry, NSClassFromString(CFSTR("CWNetworkProfile")))) {
        auto* stored = static_cast<const CWNetworkProfile*>(entry);
        const NSString* ssid = stored->ssid();
        profile.SetSsid(ssid ? MacOsX::FromCFString(ssid) : String());
        profile.SetSecurity(StoredSecurityOfCode(static_cast<int>(stored->security())));
    } else if (IsDictionary(entry)) {
        auto* dictionary = static_cast<CFDictionaryRef>(entry);
        profile.SetSsid(TextOf(dictionary, CFSTR("SSID_STR")));
        profile.SetSecurity(CoreWlanSecurityFromName(TextOf(dictionary, CFSTR("SecurityType"))));
    } else {
        // Only whether the entry was nil is logged; the returned profile keeps its defaults.
        Trace(0, "Unexpected profile native type! Profile = %1", String(entry ? "(object)" : "(nil)"));
    }
    return profile;
}

const NSObject* MakeNativeProfile(const WLanConnectionProfile& profile, const CoreWlanLibrary* library) {
    const WifiGeneration generation = GenerationOf(library);
    // With no Wi-Fi generation the result is nil, so callers must check for it.
    if (generation == WifiGeneration::None) return nullptr;
    if (generation == WifiGeneration::CoreWlan2) {
        CWMutableNetworkProfile* made = CWMutableNetworkProfile::networkProfile();
        made->setSecurity(CWSecurityFromWLanSecurity(profile.GetSecurity()));
        // The SSID is stored as the raw bytes SsidBytes gives, in an autoreleased CFData.
        const std::string bytes = SsidBytes(profile.GetSsid());
        const NSData* data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
        data->autorelease();
        made->setSsidData(data);
        return made;
    }
    CFMutableDictionaryRef made =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary is autoreleased. Each CFString made in set is adopted and released after
    // insertion, while the dictionary keeps its own retain through
    // kCFTypeDictionaryValueCallBacks.
    made->autorelease();
    auto set = [&](CFStringRef key, const String& value) {
        CFHolder text = CFHolder::Adopt(MacOsX::CreateCFString(value));
        CFDictionarySetValue(made, key, text.Get());
    };
    set(CFSTR("SSID_STR"), profile.GetSsid());
    set(CFSTR("SecurityType"), SecurityNameOf(profile.GetSecurity()));
    set(CFSTR("Unique Network ID"), Guid::Create().ToString(0));
    const WLanSecurity& security = profile.GetSecurity();
    // Each call makes a new network GUID, so two entries made from one profile are not CFEqual. A
    // password GUID is added only for a secured profile with a key, and the key itself never
    // enters the dictionary.
    if (!(security == WLanSecurity::Open) && !profile.GetKey().IsEmpty()) set(CFSTR("Unique Password ID"), Guid::Create().ToString(0));
    return made;
}

Array<WLanConnectionProfile> ReadPreferredProfiles(const WirelessConfiguration& configuration, const String& filter) {
    Array<WLanConnectionProfile> profiles;
    for (const CFHolder& entry : configuration.PreferredNetworks()) {
        WLanConnectionProfile profile = ProfileFromNative(static_cast<const NSObject*>(entry.Get()));
        // An empty filter keeps every entry; otherwise the whole SSID must compare equal.
        if (filter.IsEmpty() || profile.GetSsid() == filter) profiles.Append(profile);
    }
    return profiles;
}

}  // namespace Sxi::Networking

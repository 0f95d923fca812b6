/*
 * Keeps the machine's keychains in a table keyed by file path and guarded by one mutex, and writes
 * each added keychain to the Mac disk as a 0600 file of its owner. The constructor seeds the
 * system keychain and one login keychain per real user; Find hands out copies.
 */
#include "host/sim/MacKeychains.h"

#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/Machine.h"

namespace sim {

const std::string* MacKeychainItem::Attribute(uint32_t tag) const {
    // Returns the first match, so with a duplicate tag the earliest value wins; null when the tag
    // is absent.
    for (const auto& [itemTag, value] : attributes)
        if (itemTag == tag) return &value;
    return nullptr;
}

MacKeychains::MacKeychains(Machine& machine) : machine_(machine) {
    const MacIdentity& identity = machine.State<MacIdentity>();
    Add(MacKeychain{kSystemPath, 0, false, {}});
    for (const MacUser& user : identity.users) {
        // Skips accounts below kFirstUser and users whose home is empty or /var/empty.
        if (user.uid < MacIdentity::kFirstUser || user.home.empty() || user.home == "/var/empty") continue;
        Add(MacKeychain{user.home + "/Library/Keychains/login.keychain", user.uid, false, {}});
    }
}

void MacKeychains::Add(const MacKeychain& keychain) {
    MacDisk& disk = machine_.State<MacDisk>();
    MacNodeOptions options;
    options.mode = 0600;
    options.uid = keychain.owner;
    disk.WriteFile(keychain.path, "kych", options);
    std::lock_guard lock(mutex_);
    keychains_[keychain.path] = keychain;
}

void MacKeychains::Remove(std::string_view path) {
    std::lock_guard lock(mutex_);
    keychains_.erase(std::string(path));
}

std::optional<MacKeychain> MacKeychains::Find(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto found = keychains_.find(std::string(path));
    if (found == keychains_.end()) return std::nullopt;
    return found->second;
}

uint64_t MacKeychains::NextItemId() {
    std::lock_guard lock(mutex_);
    return nextItem_++;
}

}  // namespace sim

#pragma once
// The Mac's keychains: files of the machine (the system keychain, root's, and a login keychain per
// user with a real home) holding items of a class ('genp' for passwords) with attributes by tag,
// a secret and an access list of trusted program paths, and a lock state.
//
// Attach it with machine.State<sim::MacKeychains>(): made on first use with the system keychain and
// every user's login keychain (unlocked, empty); each is written to the Mac disk as a file of its
// owner (mode 0600). The user's answers to the system's questions are switches of the area.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Machine;

struct MacKeychainItem {
    uint64_t id = 0;
    uint32_t itemClass = 0;                       // 'genp'
    std::vector<std::pair<uint32_t, std::string>> attributes;  // by tag, in the order given
    std::string secret;
    std::vector<std::string> trusted;  // program paths that read the secret without asking

    const std::string* Attribute(uint32_t tag) const;
};

struct MacKeychain {
    std::string path;
    uint32_t owner = 0;
    bool locked = false;
    std::vector<MacKeychainItem> items;
};

class MacKeychains {
public:
    explicit MacKeychains(Machine& machine);

    static constexpr const char* kSystemPath = "/Library/Keychains/System.keychain";

    // Adds (or replaces) a keychain and its file.
    void Add(const MacKeychain& keychain);
    void Remove(std::string_view path);
    // A copy of a keychain, or nothing.
    std::optional<MacKeychain> Find(std::string_view path) const;
    // Runs a change on a keychain under the area's lock; false when there is no such keychain.
    template <class Edit>
    bool Change(std::string_view path, Edit change) {
        std::lock_guard lock(mutex_);
        auto found = keychains_.find(std::string(path));
        if (found == keychains_.end()) return false;
        change(found->second);
        return true;
    }
    uint64_t NextItemId();

    // The user's answers: to unlocking a keychain and to a program reading a secret it is not
    // trusted with.
    bool userAllowsUnlock = true;
    bool userAllowsAccess = false;
    // How often the system asked the user to unlock.
    int unlockQuestions = 0;

private:
    Machine& machine_;
    mutable std::mutex mutex_;
    std::map<std::string, MacKeychain> keychains_;
    uint64_t nextItem_ = 1;
};

}  // namespace sim

#pragma once
// The simulated machine's registry: a tree of keys per root, each key holding subkeys and typed
// values (a type number and raw bytes). The Windows stand-in (host/win/registry.cpp) serves the
// Reg* calls from it; tests and scenarios seed and inspect it through the UTF-8 helpers below.
//
// Behaviour kept from the real store: key and value names compare without regard to case;
// subkeys enumerate in case-insensitive name order, values in the order they were first set;
// value bytes are kept exactly as written (a string stored without its terminator stays so).
// Keys live behind shared pointers so that an open handle outlives the key's deletion and can
// tell that its key is gone.
//
// Attach it with machine.State<sim::Registry>(). A new registry holds the top keys every
// installation has ("Software\Microsoft\Windows\CurrentVersion" under the user and the local
// machine, "SYSTEM\CurrentControlSet") and a small time-zone database (a handful of real zones)
// under the local machine's "Time Zones" key.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Registry {
public:
    enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

    // Value type numbers, as the platform numbers them.
    static constexpr uint32_t kNone = 0;
    static constexpr uint32_t kString = 1;
    static constexpr uint32_t kExpandString = 2;
    static constexpr uint32_t kBinary = 3;
    static constexpr uint32_t kDword = 4;
    static constexpr uint32_t kMultiString = 7;
    static constexpr uint32_t kQword = 11;

    // Where the time-zone database lives, relative to the local machine root.
    static constexpr std::string_view kTimeZonesPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

    struct Value {
        std::u16string name;  // empty for the key's default value
        uint32_t type = kNone;
        std::vector<uint8_t> data;
    };

    // What a change watch on one key waits for (bits): its values set or deleted, a subkey made or
    // deleted directly under it. The key's own deletion fires every watch on it.
    static constexpr uint32_t kWatchValues = 1;
    static constexpr uint32_t kWatchSubkeys = 2;

    // A one-shot watch: `fire` runs once, under the registry's lock, on the first matching change
    // and the watch is dropped. `alive` answers false once nobody waits any more (dropped unfired).
    struct Watch {
        uint32_t filter = 0;
        std::function<void()> fire;
        std::function<bool()> alive;
    };

    struct Key : std::enable_shared_from_this<Key> {
        std::u16string name;
        Key* parent = nullptr;  // null for a root
        bool deleted = false;
        bool denyRead = false;   // opening for any access fails with access denied
        bool denyWrite = false;  // opening for a changing access fails with access denied
        std::vector<std::shared_ptr<Key>> subkeys;  // kept in case-insensitive name order
        std::vector<Value> values;                   // in order of first setting
        std::vector<Watch> watches;                  // pending change watches of this key alone

        Key* FindSubkey(std::u16string_view name) const;
        Value* FindValue(std::u16string_view name);
        const Value* FindValue(std::u16string_view name) const;
        // The subkey of that name, made when missing; sets `created` when it was made.
        Key* ObtainSubkey(std::u16string_view name, bool* created = nullptr);
        void SetValue(std::u16string_view name, uint32_t type, std::vector<uint8_t> data);
        bool RemoveValue(std::u16string_view name);
        // Unlinks a subkey (marking it and everything under it deleted); false when absent.
        bool RemoveSubkey(std::u16string_view name);
        // Adds a watch (dropping watches nobody waits for any more).
        void AddWatch(Watch watch);
        // Fires and drops the watches whose filter meets `change` (kWatchValues, kWatchSubkeys;
        // ~0u for the key's deletion).
        void FireWatches(uint32_t change);
    };

    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The stand-in holds this lock for the length of each call.
    std::mutex& mutex() { return mutex_; }
    Key& RootKey(Root root);
    std::shared_ptr<Key> SharedRoot(Root root);

    // Splits a path at backslashes. Empty components (a leading or doubled backslash) make it
    // invalid; one trailing backslash is allowed.
    static std::optional<std::vector<std::u16string>> SplitPath(std::u16string_view path);
    // Case-insensitive comparison of names as the store orders them (upper-cased, then ordinal).
    static int CompareNames(std::u16string_view a, std::u16string_view b);
    // Walks a path below a key without the lock; null when a component is missing.
    static Key* Walk(Key& from, std::u16string_view path);

    // ---- Seeding and inspection for tests and scenarios (UTF-8 paths and names; take the lock). ----
    void CreateKey(Root root, std::string_view path);
    bool KeyExists(Root root, std::string_view path);
    bool DeleteTree(Root root, std::string_view path);
    bool DeleteValue(Root root, std::string_view path, std::string_view name);
    void SetRaw(Root root, std::string_view path, std::string_view name, uint32_t type, std::vector<uint8_t> data);
    // REG_SZ with its terminating NUL (the usual way strings are stored).
    void SetString(Root root, std::string_view path, std::string_view name, std::string_view value);
    void SetDword(Root root, std::string_view path, std::string_view name, uint32_t value);
    void SetBinary(Root root, std::string_view path, std::string_view name, std::vector<uint8_t> data);
    // REG_MULTI_SZ: each text and its NUL, then one more NUL.
    void SetMultiString(Root root, std::string_view path, std::string_view name, const std::vector<std::string>& values);
    std::optional<Value> GetValue(Root root, std::string_view path, std::string_view name);
    // The text of a REG_SZ value up to its first NUL, or nothing when absent or of another type.
    std::optional<std::string> GetString(Root root, std::string_view path, std::string_view name);
    std::optional<uint32_t> GetDword(Root root, std::string_view path, std::string_view name);
    std::vector<std::string> SubkeyNames(Root root, std::string_view path);
    std::vector<std::string> ValueNames(Root root, std::string_view path);
    // Makes a key (created when missing) refuse readers or writers with access denied.
    void DenyAccess(Root root, std::string_view path, bool read, bool write);

private:
    Key* WalkOrCreateLocked(Root root, std::string_view path);
    Key* WalkLocked(Root root, std::string_view path);
    void SeedTimeZones();

    std::mutex mutex_;
    std::shared_ptr<Key> roots_[5];
};

}  // namespace sim

/*
 * Implements the Security framework's keychain calls over the simulated machine's MacKeychains
 * state. The refs handed out hold only a keychain path, plus an item id or a search cursor. Each
 * call therefore looks the keychain up again by path, works on copies, and writes changes back
 * through MacKeychains::Change. Permitted lets only the owner or root read or write a keychain,
 * and an item's trusted program list, or the user's consent switch, guards its secret. Most calls
 * answer an injected status named after themselves once their arguments are checked.
 */
#include "host/mac/SecKeychain.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacKeychains.h"

namespace {

// Distinct type ids, one per ref class below, each returned by that class's TypeId.
enum : CFTypeID { kTypeKeychain = 210, kTypeKeychainItem, kTypeKeychainSearch, kTypeAccess, kTypeTrustedApplication };

sim::MacKeychains& Keychains() { return hostmac::CurrentMachine().State<sim::MacKeychains>(); }

std::optional<OSStatus> Injected(const char* point) { return hostmac::InjectedStatus(point); }

using Attributes = std::vector<std::pair<uint32_t, std::string>>;

// Each attribute becomes a tag and a byte string of exactly its length, so embedded zero bytes are
// kept; a null list reads as no attributes.
Attributes Read(const SecKeychainAttributeList* list) {
    Attributes attributes;
    if (!list) return attributes;
    for (UInt32 i = 0; i < list->count; ++i) {
        const SecKeychainAttribute& attribute = list->attr[i];
        attributes.emplace_back(attribute.tag, std::string(static_cast<const char*>(attribute.data), attribute.length));
    }
    return attributes;
}

// Every wanted attribute must be present with equal bytes, so an empty wanted list matches every
// item of the class.
bool Matches(const sim::MacKeychainItem& item, SecItemClass itemClass, const Attributes& wanted) {
    if (item.itemClass != itemClass) return false;
    for (const auto& [tag, value] : wanted) {
        const std::string* have = item.Attribute(tag);
        if (!have || *have != value) return false;
    }
    return true;
}

// The owner and root may read and write a keychain.
bool Permitted(const sim::MacKeychain& keychain) {
    uint32_t uid = hostmac::Who().uid;
    return uid == 0 || uid == keychain.owner;
}

std::string ProgramPath() {
    auto process = hostmac::CurrentMachine().State<sim::Processes>().Find(hostmac::Pid());
    return process ? process->path : std::string();
}

// A program is trusted by its exact path or by any listed folder above it. "/A/X.app" trusts
// "/A/X.app/Contents/MacOS/X", but "/A/X" does not trust "/A/Xy", because the next character must
// be '/'.
bool Trusts(const std::vector<std::string>& trusted, const std::string& program) {
    for (const std::string& path : trusted)
        if (program == path || (program.size() > path.size() && program.compare(0, path.size(), path) == 0 &&
                                program[path.size()] == '/'))
            return true;
    return false;
}

bool SameAccountAndService(const sim::MacKeychainItem& a, const Attributes& b) {
    auto value = [&](uint32_t tag) {
        for (const auto& [itemTag, text] : b)
            if (itemTag == tag) return std::optional<std::string>(text);
        return std::optional<std::string>();
    };
    auto has = [&](uint32_t tag) {
        const std::string* found = a.Attribute(tag);
        return found ? std::optional<std::string>(*found) : std::optional<std::string>();
    };
    // A missing account or service counts as empty, so an item with no account clashes with a new
    // one whose account is the empty string; these two attributes alone decide duplicates.
    return value(kSecAccountItemAttr).value_or("") == has(kSecAccountItemAttr).value_or("") &&
           value(kSecServiceItemAttr).value_or("") == has(kSecServiceItemAttr).value_or("");
}

}  // namespace

class SecKeychain : public NSObject {
public:
    // Holds only the path given to SecKeychainOpen; each later call checks whether a keychain
    // exists there.
    explicit SecKeychain(std::string path) : path(std::move(path)) {}
    CFTypeID TypeId() const override { return kTypeKeychain; }
    const std::string path;
};

class SecKeychainItem : public NSObject {
public:
    // Names the item by keychain path and id without copying its contents, so it sees later
    // changes and answers errSecItemNotFound once the item is deleted.
    SecKeychainItem(std::string path, uint64_t id) : path(std::move(path)), id(id) {}
    CFTypeID TypeId() const override { return kTypeKeychainItem; }
    const std::string path;
    const uint64_t id;
};

class SecKeychainSearch : public NSObject {
public:
    CFTypeID TypeId() const override { return kTypeKeychainSearch; }
    std::string path;
    std::vector<uint64_t> found;
    // Index into found, which is fixed when the search is created; SecKeychainSearchCopyNext
    // advances it.
    size_t next = 0;
};

class SecAccess : public NSObject {
public:
    CFTypeID TypeId() const override { return kTypeAccess; }
    std::vector<std::string> trusted;
};

class SecTrustedApplication : public NSObject {
public:
    explicit SecTrustedApplication(std::string path) : path(std::move(path)) {}
    CFTypeID TypeId() const override { return kTypeTrustedApplication; }
    const std::string path;
};

OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain) {
    if (!pathName || !*pathName || !keychain) return errSecParam;
    // The keychain table is not consulted, so an unknown path opens here and fails later with
    // errSecNoSuchKeychain.
    if (auto status = Injected("SecKeychainOpen")) return *status;
    *keychain = new SecKeychain(pathName);
    return errSecSuccess;
}

OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* status) {
    if (!keychain || !status) return errSecParam;
    if (auto failed = Injected("SecKeychainGetStatus")) return *failed;
    auto found = Keychains().Find(keychain->path);
    if (!found) return errSecNoSuchKeychain;
    SecKeychainStatus bits = 0;
    // An unlocked keychain owned by the caller gives unlock, read and write bits; a locked
    // keychain of another user gives 0.
    if (!found->locked) bits |= kSecUnlockStateStatus;
    if (Permitted(*found)) bits |= kSecReadPermStatus | kSecWritePermStatus;
    *status = bits;
    return errSecSuccess;
}

OSStatus SecKeychainUnlock(SecKeychainRef keychain, UInt32, const void*, Boolean usePassword) {
    if (!keychain) return errSecParam;
    if (auto status = Injected("SecKeychainUnlock")) return *status;
    sim::MacKeychains& keychains = Keychains();
    auto found = keychains.Find(keychain->path);
    if (!found) return errSecNoSuchKeychain;
    // An unlocked keychain succeeds without a question. Password bytes are not compared:
    // usePassword unlocks at once, while its absence counts a question and unlocks only if
    // userAllowsUnlock is set.
    if (!found->locked) return errSecSuccess;
    if (!usePassword) {
        ++keychains.unlockQuestions;
        if (!keychains.userAllowsUnlock) return errSecAuthFailed;
    }
    keychains.Change(keychain->path, [](sim::MacKeychain& changed) { changed.locked = false; });
    return errSecSuccess;
}

OSStatus SecKeychainLock(SecKeychainRef keychain) {
    if (!keychain) return errSecParam;
    if (auto status = Injected("SecKeychainLock")) return *status;
    if (!Keychains().Change(keychain->path, [](sim::MacKeychain& changed) { changed.locked = true; }))
        return errSecNoSuchKeychain;
    return errSecSuccess;
}

OSStatus SecTrustedApplicationCreateFromPath(const char* path, SecTrustedApplicationRef* app) {
    if (!app) return errSecParam;
    // A null path stands for the calling program, found by pid in the process table; an unknown
    // pid gives an empty path.
    if (auto status = Injected("SecTrustedApplicationCreateFromPath")) return *status;
    *app = new SecTrustedApplication(path ? std::string(path) : ProgramPath());
    return errSecSuccess;
}

OSStatus SecAccessCreate(CFStringRef descriptor, CFArrayRef trustedList, SecAccessRef* access) {
    if (!descriptor || !access) return errSecParam;
    if (auto status = Injected("SecAccessCreate")) return *status;
    auto* made = new SecAccess;
    // Without a list only the calling program is trusted.
    if (!trustedList) made->trusted.push_back(ProgramPath());
    // Entries that are not trusted-application refs are skipped, and an empty array trusts no
    // program, unlike a null one.
    for (CFIndex i = 0; trustedList && i < CFArrayGetCount(trustedList); ++i)
        if (auto* app = hostmac::As<SecTrustedApplication>(CFArrayGetValueAtIndex(trustedList, i)))
            made->trusted.push_back(app->path);
    *access = made;
    return errSecSuccess;
}

OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList, UInt32 length,
                                          const void* data, SecKeychainRef keychain, SecAccessRef initialAccess,
                                          SecKeychainItemRef* itemRef) {
    if (!keychain || (length && !data)) return errSecParam;
    if (auto status = Injected("SecKeychainItemCreateFromContent")) return *status;
    sim::MacKeychains& keychains = Keychains();
    auto found = keychains.Find(keychain->path);
    if (!found) return errSecNoSuchKeychain;
    // Permission (errSecWrPerm) is checked before the lock (errSecInteractionNotAllowed).
    if (!Permitted(*found)) return errSecWrPerm;
    if (found->locked) return errSecInteractionNotAllowed;
    sim::MacKeychainItem item;
    // The id is taken before the duplicate check, so a refused item still uses one up.
    item.id = keychains.NextItemId();
    item.itemClass = itemClass;
    item.attributes = Read(attrList);
    item.secret.assign(static_cast<const char*>(data), length);
    // Without an initial access, only the creating program may read the secret without the user's
    // consent.
    item.trusted = initialAccess ? initialAccess->trusted : std::vector<std::string>{ProgramPath()};
    OSStatus result = errSecSuccess;
    // The duplicate check runs inside Change against the stored items of the same class; on a
    // clash nothing is added.
    keychains.Change(keychain->path, [&](sim::MacKeychain& changed) {
        for (const sim::MacKeychainItem& other : changed.items)
            if (other.itemClass == itemClass && SameAccountAndService(other, item.attributes)) {
                result = errSecDuplicateItem;
                return;
            }
        changed.items.push_back(item);
    });
    // The item is stored whether or not a ref was asked for.
    if (result == errSecSuccess && itemRef) *itemRef = new SecKeychainItem(keychain->path, item.id);
    return result;
}

OSStatus SecKeychainSearchCreateFromAttributes(CFTypeRef keychainOrArray, SecItemClass itemClass,
                                               const SecKeychainAttributeList* attrList,
                                               SecKeychainSearchRef* searchRef) {
    auto* keychain = hostmac::As<SecKeychain>(keychainOrArray);
    if (!keychain || !searchRef) return errSecParam;
    if (auto status = Injected("SecKeychainSearchCreateFromAttributes")) return *status;
    auto found = Keychains().Find(keychain->path);
    if (!found) return errSecNoSuchKeychain;
    auto* search = new SecKeychainSearch;
    search->path = keychain->path;
    Attributes wanted = Read(attrList);
    // A caller that is not permitted gets an empty search instead of an error, so
    // SecKeychainSearchCopyNext answers errSecItemNotFound at once.
    if (Permitted(*found))
        for (const sim::MacKeychainItem& item : found->items)
            if (Matches(item, itemClass, wanted)) search->found.push_back(item.id);
    *searchRef = search;
    return errSecSuccess;
}

OSStatus SecKeychainSearchCopyNext(SecKeychainSearchRef searchRef, SecKeychainItemRef* itemRef) {
    if (!searchRef || !itemRef) return errSecParam;
    // Each call hands out a new ref for the next id; an id whose item was deleted since is still
    // handed out and then fails wherever it is located.
    if (searchRef->next >= searchRef->found.size()) return errSecItemNotFound;
    *itemRef = new SecKeychainItem(searchRef->path, searchRef->found[searchRef->next++]);
    return errSecSuccess;
}

namespace {

// The item's keychain and a copy of the item, or the status that says why not.
OSStatus SecKeychainLocate(SecKeychainItemRef itemRef, sim::MacKeychain& keychain, sim::MacKeychainItem& item) {
    // Returns copies, so callers check a fixed snapshot and must write through Change.
    auto found = Keychains().Find(itemRef->path);
    if (!found) return errSecNoSuchKeychain;
    for (const sim::MacKeychainItem& candidate : found->items)
        if (candidate.id == itemRef->id) {
            keychain = *found;
            item = candidate;
            return errSecSuccess;
        }
    return errSecItemNotFound;
}

void* CopyBytes(const std::string& bytes) {
    // Allocates at least one byte, so an empty secret still comes back non-null;
    // SecKeychainItemFreeContent releases these copies with free.
    void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

}  // namespace

OSStatus SecKeychainItemCopyContent(SecKeychainItemRef itemRef, SecItemClass* itemClass,
                                    SecKeychainAttributeList* attrList, UInt32* length, void** outData) {
    if (!itemRef) return errSecParam;
    if (auto status = Injected("SecKeychainItemCopyContent")) return *status;
    sim::MacKeychain keychain;
    sim::MacKeychainItem item;
    if (OSStatus status = SecKeychainLocate(itemRef, keychain, item)) return status;
    if (!Permitted(keychain)) return errSecAuthFailed;
    // Only the secret is guarded by the lock and the trust list; class and attributes can be read
    // from a locked keychain or by an untrusted program.
    if (outData) {
        if (keychain.locked) return errSecInteractionNotAllowed;
        // An untrusted program reads the secret only when the user's consent switch,
        // userAllowsAccess, is set.
        if (!Trusts(item.trusted, ProgramPath()) && !Keychains().userAllowsAccess) return errSecAuthFailed;
    }
    if (itemClass) *itemClass = item.itemClass;
    for (UInt32 i = 0; attrList && i < attrList->count; ++i) {
        SecKeychainAttribute& attribute = attrList->attr[i];
        const std::string* value = item.Attribute(attribute.tag);
        attribute.length = value ? static_cast<UInt32>(value->size()) : 0;
        // The caller's tags choose the attributes; a missing or empty one comes back with length 0
        // and null data.
        attribute.data = value && !value->empty() ? CopyBytes(*value) : nullptr;
    }
    if (outData) {
        *outData = CopyBytes(item.secret);
        if (length) *length = static_cast<UInt32>(item.secret.size());
    }
    return errSecSuccess;
}

OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data) {
    for (UInt32 i = 0; attrList && i < attrList->count; ++i) {
        // Resets each pointer so that freeing the same list again does nothing more.
        std::free(attrList->attr[i].data);
        attrList->attr[i].data = nullptr;
    }
    std::free(data);
    return errSecSuccess;
}

OSStatus SecKeychainItemModifyContent(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                      UInt32 length, const void* data) {
    if (!itemRef || (length && !data)) return errSecParam;
    if (auto status = Injected("SecKeychainItemModifyContent")) return *status;
    sim::MacKeychain keychain;
    sim::MacKeychainItem item;
    if (OSStatus status = SecKeychainLocate(itemRef, keychain, item)) return status;
    if (!Permitted(keychain)) return errSecWrPerm;
    if (keychain.locked) return errSecInteractionNotAllowed;
    // A supplied attribute overwrites every entry with its tag, or is appended when the item has
    // none.
    for (const auto& [tag, value] : Read(attrList)) {
        bool replaced = false;
        for (auto& [itemTag, itemValue] : item.attributes)
            if (itemTag == tag) {
                itemValue = value;
                replaced = true;
            }
        if (!replaced) item.attributes.emplace_back(tag, value);
    }
    // A null data pointer leaves the secret unchanged, and length is then ignored.
    if (data) item.secret.assign(static_cast<const char*>(data), length);
    OSStatus result = errSecSuccess;
    Keychains().Change(itemRef->path, [&](sim::MacKeychain& changed) {
        for (const sim::MacKeychainItem& other : changed.items)
            if (other.id != item.id && other.itemClass == item.itemClass && SameAccountAndService(other, item.attributes)) {
                result = errSecDuplicateItem;
                return;
            }
        for (sim::MacKeychainItem& stored : changed.items)
            if (stored.id == item.id) stored = item;
    });
    return result;
}

OSStatus SecKeychainItemSetAccess(SecKeychainItemRef itemRef, SecAccessRef access) {
    if (!itemRef || !access) return errSecParam;
    if (auto status = Injected("SecKeychainItemSetAccess")) return *status;
    sim::MacKeychain keychain;
    sim::MacKeychainItem item;
    if (OSStatus status = SecKeychainLocate(itemRef, keychain, item)) return status;
    if (!Permitted(keychain)) return errSecWrPerm;
    // Replaces only the trusted list, and the lock state is not checked.
    Keychains().Change(itemRef->path, [&](sim::MacKeychain& changed) {
        for (sim::MacKeychainItem& stored : changed.items)
            if (stored.id == item.id) stored.trusted = access->trusted;
    });
    return errSecSuccess;
}

OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef) {
    if (!itemRef) return errSecParam;
    if (auto status = Injected("SecKeychainItemDelete")) return *status;
    sim::MacKeychain keychain;
    sim::MacKeychainItem item;
    if (OSStatus status = SecKeychainLocate(itemRef, keychain, item)) return status;
    if (!Permitted(keychain)) return errSecWrPerm;
    if (keychain.locked) return errSecInteractionNotAllowed;
    Keychains().Change(itemRef->path, [&](sim::MacKeychain& changed) {
        // Removes by id, so every other ref to the item then answers errSecItemNotFound.
        std::erase_if(changed.items, [&](const sim::MacKeychainItem& stored) { return stored.id == item.id; });
    });
    return errSecSuccess;
}

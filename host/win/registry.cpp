/*
 * Registry calls over the machine's sim::Registry tree. A key handle is either one of the five
 * predefined roots or an OpenKey in the handle table. An OpenKey holds the key, the root it
 * descends from and the mask granted when it was opened. RegistryResolve turns both kinds into a
 * Target. An opened handle had its rights checked once, when it was opened, and afterwards is
 * checked only against its mask. A root carries a full mask but is checked against the key's deny
 * flags and the user's write rights on every operation. Calls that touch the tree hold the store's
 * mutex for the whole call.
 */
#include "host/win/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/handles.h"
#include "host/win/sync.h"

namespace hostwin {

namespace {

using sim::Registry;
using Root = sim::Registry::Root;

// Any of these bits in a request makes it a write, and a write needs both the key and the root to
// allow changes.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
// The longest single path component allowed, in UTF-16 units; anything longer gives
// ERROR_INVALID_PARAMETER.
constexpr size_t kMaxKeyNameLength = 255;

// The key is held by shared_ptr, so a handle outlives the key's removal from the tree. Operations
// then see the key's deleted flag.
struct OpenKey : KernelObject {
    std::shared_ptr<Registry::Key> key;
    Root root = Root::LocalMachine;
    REGSAM access = 0;
};

// What a key handle stands for during one call.
struct Target {
    std::shared_ptr<Registry::Key> key;
    Root root = Root::LocalMachine;
    REGSAM access = 0;
    // True for a root. Its rights are then checked on the key at each operation instead of once at
    // open.
    bool predefined = false;
};

Registry& RegistryStore() { return sim::Machine::Current().State<Registry>(); }

// Anything that is not one of the five constants gives nullopt and is treated as an opened handle.
std::optional<Root> PredefinedRoot(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return Root::ClassesRoot;
    if (key == HKEY_CURRENT_USER) return Root::CurrentUser;
    if (key == HKEY_LOCAL_MACHINE) return Root::LocalMachine;
    if (key == HKEY_USERS) return Root::Users;
    if (key == HKEY_CURRENT_CONFIG) return Root::CurrentConfig;
    return std::nullopt;
}

// Predefined roots always resolve, with KEY_ALL_ACCESS. Other handles resolve only while the
// handle table holds an OpenKey for them.
std::optional<Target> RegistryResolve(Registry& store, HKEY key) {
    if (auto root = PredefinedRoot(key)) return Target{store.SharedRoot(*root), *root, KEY_ALL_ACCESS, true};
    auto open = LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
    if (!open) return std::nullopt;
    return Target{open->key, open->root, open->access, false};
}

// A null name becomes an empty name.
std::u16string_view RegistryText(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

bool MayWrite(Root root) {
    // Keys shared by all users need an elevated administrator to change.
    if (root == Root::CurrentUser) return true;
    // Both flags must be set. An administrator who is not elevated can still write under
    // CurrentUser only.
    const auto& user = sim::Machine::Current().user;
    return user.isAdministrator && user.isElevated;
}

// Whether a key may be opened with the given rights.
LONG CheckRights(const Registry::Key& key, Root root, REGSAM access) {
    // denyRead blocks every open, even one that asks only for write rights.
    if (key.denyRead) return ERROR_ACCESS_DENIED;
    // Write restrictions apply only when the request holds a write bit. For example, KEY_READ
    // alone opens a denyWrite key.
    if ((access & kWriteRights) && (key.denyWrite || !MayWrite(root))) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// The rights needed for one operation, through the handle's mask and, for a root, the key's permissions.
LONG CheckOperation(const Target& target, REGSAM needed) {
    // A deleted key is reported ahead of a missing right.
    if (target.key->deleted) return ERROR_KEY_DELETED;
    if ((target.access & needed) != needed) return ERROR_ACCESS_DENIED;
    // Opened handles already passed CheckRights when opened. A root is checked now, and only for
    // the bits this operation needs.
    if (target.predefined) return CheckRights(*target.key, target.root, needed);
    return ERROR_SUCCESS;
}

REGSAM EffectiveAccess(const Registry::Key& key, Root root, REGSAM access) {
    // MAXIMUM_ALLOWED is replaced by what the key grants, and any explicit bits are kept. A
    // non-elevated user asking it on a LocalMachine key gets KEY_READ; a writable key gets
    // KEY_ALL_ACCESS as well.
    if (access & MAXIMUM_ALLOWED) {
        access &= ~MAXIMUM_ALLOWED;
        access |= KEY_READ;
        if (!key.denyWrite && MayWrite(root)) access |= KEY_ALL_ACCESS;
    }
    return access;
}

// The new OpenKey shares ownership of the key and records the granted mask for later
// CheckOperation calls.
HKEY NewHandle(const std::shared_ptr<Registry::Key>& key, Root root, REGSAM access) {
    auto open = std::make_shared<OpenKey>();
    open->key = key;
    open->root = root;
    open->access = access;
    return reinterpret_cast<HKEY>(InsertHandle(std::move(open)));
}

// The armed code is returned as the call's LONG result.
std::optional<LONG> RegistryInjected(const char* function) {
    if (auto error = sim::Machine::Current().failures().Take(function)) return static_cast<LONG>(*error);
    return std::nullopt;
}

// The parent must resolve and not be deleted. A path that SplitPath rejects gives
// ERROR_BAD_PATHNAME. Every component is length-checked before the walk starts, so an overlong
// name creates nothing.
LONG OpenOrCreate(HKEY parent, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition) {
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, parent);
    if (!target) return ERROR_INVALID_HANDLE;
    if (target->key->deleted) return ERROR_KEY_DELETED;
    auto parts = Registry::SplitPath(RegistryText(subKey));
    if (!parts) return ERROR_BAD_PATHNAME;
    for (auto& part : *parts)
        if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;

    Registry::Key* key = target->key.get();
    size_t walked = 0;
    // The walk follows the existing prefix of the path and stops at the first missing component.
    for (; walked < parts->size(); ++walked) {
        Registry::Key* next = key->FindSubkey((*parts)[walked]);
        if (!next) break;
        key = next;
    }
    bool created = false;
    if (walked < parts->size()) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        // The first missing key is made under the deepest existing one, which must allow it; directly
        // under an opened key the handle itself needs the right.
        if (!target->predefined && walked == 0 && !(target->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        // The check is made on the deepest existing key, which may be the parent itself.
        if (LONG denied = CheckRights(*key, target->root, KEY_CREATE_SUB_KEY)) return denied;
        // Each missing component is created in turn. For "A\B\C" where only A exists, walked
        // starts at 1 and B and then C are obtained.
        for (; walked < parts->size(); ++walked) key = key->ObtainSubkey((*parts)[walked]);
        created = true;
    }
    // The requested rights are checked on the final key with MAXIMUM_ALLOWED stripped, so only the
    // bits named explicitly are checked.
    if (LONG denied = CheckRights(*key, target->root, access & ~MAXIMUM_ALLOWED)) return denied;
    REGSAM effective = EffectiveAccess(*key, target->root, access);
    *result = NewHandle(key->shared_from_this(), target->root, effective);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Copies value bytes into a caller's buffer with the platform's size protocol.
LONG AnswerData(const Registry::Value& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    // The type is written even when the size check fails afterwards.
    if (type) *type = value.type;
    auto size = static_cast<DWORD>(value.data.size());
    // Without a buffer the call is a size query. It succeeds, and the size pointer may itself be
    // null.
    if (!data) {
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    }
    // For an 8-byte value and *dataSize of 4, the size becomes 8, the result is ERROR_MORE_DATA
    // and nothing is copied.
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // memcpy is skipped for an empty value.
    if (size) std::memcpy(data, value.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

}  // namespace

// Gives 0 for predefined roots and unknown handles, since neither is an OpenKey.
REGSAM RegistryHandleAccess(HKEY key) {
    auto open = LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
    return open ? open->access : 0;
}

}  // namespace hostwin

using namespace hostwin;

// *result is cleared before any failure, so a failed call leaves it null. The options argument is
// ignored.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (auto error = RegistryInjected("RegOpenKeyExW")) return *error;
    return OpenOrCreate(key, subKey, access, false, result, nullptr);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/, DWORD /*options*/,
                     REGSAM access, const SECURITY_ATTRIBUTES* /*security*/, PHKEY result, LPDWORD disposition) {
    // Creating rejects a null subKey; opening passes a null subKey on as empty text.
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (auto error = RegistryInjected("RegCreateKeyExW")) return *error;
    return OpenOrCreate(key, subKey, access, true, result, disposition);
}

// Predefined roots close successfully without effect. This call has no failure switch.
LONG RegCloseKey(HKEY key) {
    if (PredefinedRoot(key)) return ERROR_SUCCESS;
    if (!LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
    CloseHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    // Data without a size pointer is rejected; null data is allowed as a size query.
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    if (auto error = RegistryInjected("RegQueryValueExW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (LONG error = CheckOperation(*target, KEY_QUERY_VALUE)) return error;
    const Registry::Value* value = target->key->FindValue(RegistryText(valueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    return AnswerData(*value, type, data, dataSize);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize) {
    // Null data with size 0 stores an empty value.
    if (!data && dataSize) return ERROR_NOACCESS;
    if (auto error = RegistryInjected("RegSetValueExW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (LONG error = CheckOperation(*target, KEY_SET_VALUE)) return error;
    // The caller's bytes are copied, so the buffer may be reused after the call.
    std::vector<uint8_t> bytes(data, data + dataSize);
    target->key->SetValue(RegistryText(valueName), type, std::move(bytes));
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    if (auto error = RegistryInjected("RegDeleteValueW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    // Deleting a value needs the same KEY_SET_VALUE right as setting one.
    if (LONG error = CheckOperation(*target, KEY_SET_VALUE)) return error;
    return target->key->RemoveValue(RegistryText(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// The handle's mask is not consulted here. Rights are checked on the key being deleted, against
// DELETE.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    if (auto error = RegistryInjected("RegDeleteKeyW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (target->key->deleted) return ERROR_KEY_DELETED;
    Registry::Key* doomed = Registry::Walk(*target->key, RegistryText(subKey));
    // Distinguishes a missing key from a malformed path.
    if (!doomed) return Registry::SplitPath(RegistryText(subKey)) ? ERROR_FILE_NOT_FOUND : ERROR_BAD_PATHNAME;
    // A key with no parent is a root and cannot be deleted.
    if (!doomed->parent) return ERROR_ACCESS_DENIED;  // a root key
    if (LONG denied = CheckRights(*doomed, target->root, DELETE)) return denied;
    // Only leaf keys can be deleted; a key with subkeys gives ERROR_ACCESS_DENIED.
    if (!doomed->subkeys.empty()) return ERROR_ACCESS_DENIED;
    doomed->parent->RemoveSubkey(doomed->name);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD /*reserved*/, LPWSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWriteTime) {
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    if (auto error = RegistryInjected("RegEnumKeyExW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (LONG error = CheckOperation(*target, KEY_ENUMERATE_SUB_KEYS)) return error;
    // The index is a position in the subkey list; past the end gives ERROR_NO_MORE_ITEMS.
    if (index >= target->key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::u16string& found = target->key->subkeys[index]->name;
    // On input *nameSize counts the terminator; on output it does not. "Run" needs at least 4, and
    // the call then sets *nameSize to 3. On ERROR_MORE_DATA, *nameSize is not updated.
    if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::copy(found.begin(), found.end(), name);
    name[found.size()] = 0;
    *nameSize = static_cast<DWORD>(found.size());
    // The class is always reported as empty.
    if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWriteTime) {
        // The last write time is the machine clock's current time, split into low and high DWORDs.
        uint64_t now = sim::Machine::Current().clock().UtcFileTime();
        lastWriteTime->dwLowDateTime = static_cast<DWORD>(now);
        lastWriteTime->dwHighDateTime = static_cast<DWORD>(now >> 32);
    }
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD /*reserved*/, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
    if (!name || !nameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    if (auto error = RegistryInjected("RegEnumValueW")) return *error;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (LONG error = CheckOperation(*target, KEY_QUERY_VALUE)) return error;
    if (index >= target->key->values.size()) return ERROR_NO_MORE_ITEMS;
    const Registry::Value& value = target->key->values[index];
    // The name follows the same size protocol as RegEnumKeyExW, and then the data follows
    // AnswerData's protocol.
    if (value.name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::copy(value.name.begin(), value.name.end(), name);
    name[value.name.size()] = 0;
    *nameSize = static_cast<DWORD>(value.name.size());
    return AnswerData(value, type, data, dataSize);
}

LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD filter, HANDLE event, BOOL asynchronous) {
    if (auto error = RegistryInjected("RegNotifyChangeKeyValue")) return *error;
    // Only asynchronous watches on the key itself are served.
    if (watchSubtree || !asynchronous) return ERROR_INVALID_PARAMETER;
    uint32_t watched = 0;
    // REG_NOTIFY_CHANGE_ATTRIBUTES and REG_NOTIFY_CHANGE_SECURITY are accepted but add nothing to
    // the watch.
    if (filter & REG_NOTIFY_CHANGE_LAST_SET) watched |= Registry::kWatchValues;
    if (filter & REG_NOTIFY_CHANGE_NAME) watched |= Registry::kWatchSubkeys;
    if (filter & ~(REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                   REG_NOTIFY_CHANGE_SECURITY))
        return ERROR_INVALID_PARAMETER;
    // The event is resolved before the registry lock is taken.
    std::shared_ptr<KernelObject> signalled = LookupHandle(event);
    if (!signalled) return ERROR_INVALID_HANDLE;
    Registry& store = RegistryStore();
    std::lock_guard lock(store.mutex());
    auto target = RegistryResolve(store, key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (LONG error = CheckOperation(*target, KEY_NOTIFY)) return error;
    // The watch lives as long as the key handle; a predefined root has no handle to close.
    std::weak_ptr<OpenKey> holder;
    // Only a weak reference is held, so the watch does not keep the key handle open.
    if (!target->predefined) holder = LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
    bool predefined = target->predefined;
    std::weak_ptr<KernelObject> weakEvent = signalled;
    Registry::Watch watch;
    watch.filter = watched;
    // The watch stays alive while the event exists and, for an opened key, while its handle does.
    watch.alive = [holder, predefined, weakEvent] {
        return !weakEvent.expired() && (predefined || !holder.expired());
    };
    // When fired, the watch signals the event if it still exists.
    watch.fire = [weakEvent] {
        if (auto object = weakEvent.lock()) SignalEventObject(*object);
    };
    target->key->AddWatch(std::move(watch));
    return ERROR_SUCCESS;
}

/*
 * Implements the registry layer declared in the header. KeyHandle shares one open HKEY through a
 * counted block and closes it when the last copy goes. The free functions open a key through Open,
 * call the Win32 registry API and turn every failure into a default, an empty result, false or a
 * nonzero code; each path form hands a temporary handle to its handle form, and that handle closes
 * the key when the call returns. Readers first ask only for the type and size, then read into a
 * buffer of that size and check the type again. RegistryKey keeps the root, the path and the
 * handle in one shared state.
 */
#include "sxi/win/system/Registry.h"

#include <memory>
#include <new>
#include <vector>

namespace Sxi {

namespace Registry {

// ---- KeyHandle ----

KeyHandle::KeyHandle(HKEY key) {
    // A null key leaves block_ null, so a failed open allocates nothing; the count starts at one
    // for this owner.
    if (key) block_ = new Block{key, {1}};
}

KeyHandle::KeyHandle(const KeyHandle& other) noexcept : block_(other.block_) {
    // Relaxed ordering is enough here because the source already holds a reference that keeps the
    // block alive; only the final decrement needs ordering.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

KeyHandle& KeyHandle::operator=(const KeyHandle& other) noexcept {
    // Copies sharing one block make this a no-op; otherwise the new block gains its reference
    // before the old one is released.
    if (block_ != other.block_) {
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release();
        block_ = other.block_;
    }
    return *this;
}

KeyHandle::~KeyHandle() { Release(); }

void KeyHandle::Release() noexcept {
    // Only the owner whose decrement takes the count from 1 to 0 closes the key and frees the
    // block; acq_rel makes the other owners' earlier work visible to it first.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        RegCloseKey(block_->key);
        delete block_;
    }
    // Cleared in every case, so a second Release does nothing and IsNull reports true.
    block_ = nullptr;
}

// ---- Keys ----

namespace {

// Nonzero, so the path-form writers, which compare with ERROR_SUCCESS, report false for a key that
// failed to open.
constexpr DWORD kNullHandleResult = 1;
// Capacity in WCHARs: fixed for subkey names, and only the starting size for value names.
constexpr DWORD kNameBufferUnits = 256;

LPCWSTR Text(const String& s) { return s.Units(); }

}  // namespace

KeyHandle Open(HKEY root, const String& path, REGSAM access, bool create) {
    HKEY key = nullptr;
    LONG result = create ? RegCreateKeyExW(root, Text(path), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                           &key, nullptr)
                         : RegOpenKeyExW(root, Text(path), 0, access, &key);
    // Any failure code is dropped here, and callers can only test IsNull.
    return KeyHandle(result == ERROR_SUCCESS ? key : nullptr);
}

// Opened with query access only to test it; the handle closes at the end of the statement.
bool KeyExists(HKEY root, const String& path) { return !Open(root, path, KEY_QUERY_VALUE, false).IsNull(); }

bool CreateKey(HKEY root, const String& path) {
    // An existing key needs only query access; KEY_WRITE is requested only when the key has to be
    // created.
    return KeyExists(root, path) || !Open(root, path, KEY_WRITE, true).IsNull();
}

bool DeleteKeyTree(HKEY root, const String& path, bool recursive) {
    if (recursive) {
        // Depth first: EnumSubKeys collects every child name before any deletion, so deleting
        // children does not shift the indexes it enumerated.
        KeyHandle key = Open(root, path, kRecursiveDeleteAccess, false);
        if (key.IsNull()) return false;
        // The first failing child stops the walk, and the children already deleted stay deleted.
        for (const String& name : EnumSubKeys(key))
            if (!DeleteKeyTree(key.Get(), name, true)) return false;
    }
    // Without recursive, a key that still has subkeys is not deleted by RegDeleteKeyW, and the
    // result is false.
    return RegDeleteKeyW(root, Text(path)) == ERROR_SUCCESS;
}

Array<String> EnumSubKeys(const KeyHandle& key) {
    Array<String> names;
    if (key.IsNull()) return names;
    WCHAR name[kNameBufferUnits];
    for (DWORD index = 0;; ++index) {
        DWORD units = kNameBufferUnits;
        LONG result = RegEnumKeyExW(key.Get(), index, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Any other error, including ERROR_MORE_DATA for a name longer than the buffer, clears the
        // list; a partial list is never returned.
        if (result != ERROR_SUCCESS) {
            names.Clear();
            break;
        }
        // On success units holds the name's length without its terminator.
        names.Append(String(name, static_cast<int32_t>(units)));
    }
    return names;
}

Array<String> EnumSubKeys(HKEY root, const String& path) {
    return EnumSubKeys(Open(root, path, KEY_ENUMERATE_SUB_KEYS, false));
}

Array<String> EnumValueNames(const KeyHandle& key) {
    Array<String> names;
    if (key.IsNull()) return names;
    DWORD capacity = kNameBufferUnits;
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[capacity]);
    // The loop ends when an allocation fails (name is null), and the names found so far are kept.
    for (DWORD index = 0; name;) {
        DWORD units = capacity;
        LONG result = RegEnumValueW(key.Get(), index, name.get(), &units, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_MORE_DATA) {
            // A longer name: a bigger buffer for the same index; without memory, keep what was found.
            capacity *= 2;
            // The capacity doubles for each retry, for example 256, then 512, then 1024. The index
            // does not advance until that name is read.
            name.reset(new (std::nothrow) WCHAR[capacity]);
            continue;
        }
        if (result != ERROR_SUCCESS) {
            names.Clear();
            break;
        }
        names.Append(String(name.get(), static_cast<int32_t>(units)));
        ++index;
    }
    return names;
}

Array<String> EnumValueNames(HKEY root, const String& path) {
    return EnumValueNames(Open(root, path, KEY_QUERY_VALUE, false));
}

// ---- Values ----

bool ValueExists(const KeyHandle& key, const String& name) {
    // An empty name would query the key's default value, and this function reports false for it.
    if (key.IsNull() || name.IsEmpty()) return false;
    DWORD type = 0, size = 0;
    // No data buffer is passed, so the call succeeds for a value of any type.
    return RegQueryValueExW(key.Get(), Text(name), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool ValueExists(HKEY root, const String& path, const String& name) {
    return ValueExists(Open(root, path, KEY_QUERY_VALUE, false), name);
}

String ReadString(const KeyHandle& key, const String& name, const String& defaultValue) {
    if (key.IsNull()) return defaultValue;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return defaultValue;
    // The stored terminator is dropped; data stored without one loses its last unit.
    int64_t count = (static_cast<int64_t>(size) + 1) / 2 - 1;
    // Worked examples: "ab" stored as 6 bytes gives (6+1)/2-1 = 2 units; an empty string stored as
    // 2 bytes gives 0; a size of 0 gives -1. Both of the last two return the default.
    if (count <= 0) return defaultValue;
    // Count plus one units always covers size bytes: size 6 gives 3 units (6 bytes), and odd size
    // 5 also gives 3 units.
    std::vector<WCHAR> units(static_cast<size_t>(count) + 1);
    DWORD read = size;
    // The type is checked again because the value can change between the two calls; a value that
    // grew makes the read fail.
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, reinterpret_cast<BYTE*>(units.data()), &read) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return defaultValue;
    // Only count units are used, so the stored terminator is not part of the String.
    return String(units.data(), static_cast<int32_t>(count));
}

String ReadString(HKEY root, const String& path, const String& name, const String& defaultValue) {
    return ReadString(Open(root, path, KEY_QUERY_VALUE, false), name, defaultValue);
}

LONG WriteString(const KeyHandle& key, const String& name, const String& value) {
    if (key.IsNull()) return kNullHandleResult;
    // The size counts one unit beyond Length for the terminator: "abc" gives 8 bytes.
    auto bytes = static_cast<DWORD>(2 * value.Length() + 2);
    return RegSetValueExW(key.Get(), Text(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.Units()), bytes);
}

bool WriteString(HKEY root, const String& path, const String& name, const String& value) {
    // create is true, so writing through a path creates a missing key.
    return WriteString(Open(root, path, KEY_WRITE, true), name, value) == ERROR_SUCCESS;
}

DWORD ReadDword(const KeyHandle& key, const String& name, DWORD defaultValue) {
    if (key.IsNull()) return defaultValue;
    DWORD type = 0, value = 0, size = sizeof value;
    // A REG_DWORD whose data is not exactly 4 bytes yields the default. Larger data fails the
    // call, and shorter data fails the size check.
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return value;
}

DWORD ReadDword(HKEY root, const String& path, const String& name, DWORD defaultValue) {
    return ReadDword(Open(root, path, KEY_QUERY_VALUE, false), name, defaultValue);
}

LONG WriteDword(const KeyHandle& key, const String& name, DWORD value) {
    if (key.IsNull()) return kNullHandleResult;
    return RegSetValueExW(key.Get(), Text(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool WriteDword(HKEY root, const String& path, const String& name, DWORD value) {
    return WriteDword(Open(root, path, KEY_WRITE, true), name, value) == ERROR_SUCCESS;
}

ByteArray ReadBinary(const KeyHandle& key, const String& name) {
    if (key.IsNull()) return ByteArray();
    DWORD type = 0, size = 0;
    // An empty binary value is reported like a missing one, as an empty ByteArray.
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size == 0)
        return ByteArray();
    ByteArray bytes(static_cast<int32_t>(size));
    DWORD read = size;
    // A read that returns a different size means the value changed between the calls, and the
    // result is then empty.
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, bytes.MutableData(), &read) != ERROR_SUCCESS ||
        type != REG_BINARY || read != size)
        return ByteArray();
    return bytes;
}

ByteArray ReadBinary(HKEY root, const String& path, const String& name) {
    return ReadBinary(Open(root, path, KEY_QUERY_VALUE, false), name);
}

LONG WriteBinary(const KeyHandle& key, const String& name, const ByteArray& value) {
    if (key.IsNull()) return kNullHandleResult;
    return RegSetValueExW(key.Get(), Text(name), 0, REG_BINARY, value.Data(), static_cast<DWORD>(value.Size()));
}

bool WriteBinary(HKEY root, const String& path, const String& name, const ByteArray& value) {
    return WriteBinary(Open(root, path, KEY_WRITE, true), name, value) == ERROR_SUCCESS;
}

Array<String> ReadMultiString(const KeyHandle& key, const String& name) {
    Array<String> values;
    if (key.IsNull()) return values;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0)
        return values;
    // Half the byte size plus one unit always holds all the bytes, even when the byte count is
    // odd.
    std::vector<WCHAR> units(size / 2 + 1);
    DWORD read = size;
    if (RegQueryValueExW(key.Get(), Text(name), nullptr, &type, reinterpret_cast<BYTE*>(units.data()), &read) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return values;
    // Strings one after another up to the first empty one. A string counts only when its NUL lies
    // before the data's last unit (which belongs to the closing empty string), so a list stored
    // without the closing NUL loses its last string.
    const size_t end = read / 2;
    // Trace "a\0bc\0\0" (6 units, end 6): "a" ends at 1 and is kept, "bc" ends at 4 and is kept,
    // and then the empty string at 5 stops the scan.
    for (size_t start = 0; start < end;) {
        size_t nul = start;
        while (nul < end && units[nul] != 0) ++nul;
        // An empty string anywhere in the data ends the list, so any strings after it are never
        // read.
        if (nul == start || nul + 1 >= end) break;
        values.Append(String(units.data() + start, static_cast<int32_t>(nul - start)));
        start = nul + 1;
    }
    return values;
}

Array<String> ReadMultiString(HKEY root, const String& path, const String& name) {
    return ReadMultiString(Open(root, path, KEY_QUERY_VALUE, false), name);
}

LONG WriteMultiString(const KeyHandle& key, const String& name, const Array<String>& values) {
    if (key.IsNull()) return kNullHandleResult;
    std::vector<WCHAR> units;
    // Each value is followed by its own NUL, and one more NUL closes the list. An empty array
    // writes a single NUL (2 bytes). An empty string among the values makes later reads stop at
    // that string.
    for (const String& value : values) {
        units.insert(units.end(), value.Units(), value.Units() + value.Length());
        units.push_back(0);
    }
    units.push_back(0);
    return RegSetValueExW(key.Get(), Text(name), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(units.data()),
                          static_cast<DWORD>(units.size() * sizeof(WCHAR)));
}

bool WriteMultiString(HKEY root, const String& path, const String& name, const Array<String>& values) {
    return WriteMultiString(Open(root, path, KEY_WRITE, true), name, values) == ERROR_SUCCESS;
}

bool DeleteValue(const KeyHandle& key, const String& name) {
    if (key.IsNull()) return false;
    return RegDeleteValueW(key.Get(), Text(name)) == ERROR_SUCCESS;
}

bool DeleteValue(HKEY root, const String& path, const String& name) {
    // Opened with KEY_SET_VALUE only and without create, so a missing key gives false.
    return DeleteValue(Open(root, path, KEY_SET_VALUE, false), name);
}

}  // namespace Registry

// ---- RegistryKey ----

RegistryKey::RegistryKey(HKEY root, const String& path) {
    // state_ stays null, which makes this the null key.
    if (!root || path.IsEmpty()) return;
    // The state is made even when the open fails. The key is then not null, but its handle is
    // null, and root and path stay available to DeleteKey.
    state_.MakeNew();
    state_->handle = Registry::Open(root, path, Registry::kRegistryKeyAccess, true);
    state_->root = root;
    state_->path = path;
}

bool RegistryKey::ValueExists(const String& name) const { return Registry::ValueExists(Handle(), name); }

String RegistryKey::ReadString(const String& name) const { return Registry::ReadString(Handle(), name); }

// A default of 0 makes ReadBool of a missing value false.
DWORD RegistryKey::ReadDword(const String& name) const { return Registry::ReadDword(Handle(), name, 0); }

bool RegistryKey::WriteString(const String& name, const String& value) {
    // A key that failed to open, or a write the system refused, is not a success.
    return !IsNull() && Registry::WriteString(Handle(), name, value) == ERROR_SUCCESS;
}

bool RegistryKey::WriteDword(const String& name, DWORD value) {
    return !IsNull() && Registry::WriteDword(Handle(), name, value) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const String& name) { return !IsNull() && Registry::DeleteValue(Handle(), name); }

bool RegistryKey::DeleteKey() {
    if (IsNull()) return false;
    HKEY root = state_->root;
    String path = state_->path;
    // This object's reference to the open key is dropped before the tree is deleted; other copies
    // keep their own shared state.
    state_ = RefCounted<State>();
    return Registry::DeleteKeyTree(root, path, true);
}

}  // namespace Sxi

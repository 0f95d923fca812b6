#pragma once
// Typed access to the Windows registry for the whole program, in two layers:
//  - Sxi::Registry: free functions over a shared key handle, or over a root key plus a path (the
//    path form opens the key for the one call and closes it again);
//  - Sxi::RegistryKey: a shared object that remembers its root and path and offers the calls the
//    setup needs.
// Nothing here traces or throws: failures come back as the default, an empty value, false or the
// system's error code. Types handled: REG_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ.
#include <atomic>
#include <cstdint>

#include "host/win/registry.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"

namespace Sxi {

namespace Registry {

// One open key shared by its copies; the last copy closes it. Made from a null HKEY (a failed
// open) it is the null handle.
class KeyHandle {
public:
    KeyHandle() noexcept = default;
    // Takes over an open key.
    explicit KeyHandle(HKEY key);
    KeyHandle(const KeyHandle& other) noexcept;
    KeyHandle& operator=(const KeyHandle& other) noexcept;
    ~KeyHandle();

    bool IsNull() const { return block_ == nullptr; }
    HKEY Get() const { return block_ ? block_->key : nullptr; }

private:
    struct Block {
        HKEY key;
        std::atomic<int32_t> refs;
    };
    void Release() noexcept;

    Block* block_ = nullptr;
};

// Access masks of the calls below.
constexpr REGSAM kRecursiveDeleteAccess = 0x3000E;  // DELETE, READ_CONTROL, enumerate, create, set
constexpr REGSAM kRegistryKeyAccess = 0x2001F;      // KEY_READ, KEY_CREATE_SUB_KEY, KEY_SET_VALUE

// Opens (create false: RegOpenKeyExW) or opens and creates (RegCreateKeyExW, non-volatile) a key.
KeyHandle Open(HKEY root, const String& path, REGSAM access, bool create);
bool KeyExists(HKEY root, const String& path);
// True when the key exists or could be created.
bool CreateKey(HKEY root, const String& path);
// Deletes a key; recursive: its subkeys first. True when the key itself was deleted.
bool DeleteKeyTree(HKEY root, const String& path, bool recursive);

Array<String> EnumSubKeys(const KeyHandle& key);
Array<String> EnumSubKeys(HKEY root, const String& path);
Array<String> EnumValueNames(const KeyHandle& key);
Array<String> EnumValueNames(HKEY root, const String& path);

// A value of any type under the name; false for an empty name.
bool ValueExists(const KeyHandle& key, const String& name);
bool ValueExists(HKEY root, const String& path, const String& name);

// The writers' handle forms answer the system's result (0 on success, 1 for a null handle); the
// path forms answer whether the value was written.
String ReadString(const KeyHandle& key, const String& name, const String& defaultValue = String());
String ReadString(HKEY root, const String& path, const String& name, const String& defaultValue = String());
LONG WriteString(const KeyHandle& key, const String& name, const String& value);
bool WriteString(HKEY root, const String& path, const String& name, const String& value);

DWORD ReadDword(const KeyHandle& key, const String& name, DWORD defaultValue);
DWORD ReadDword(HKEY root, const String& path, const String& name, DWORD defaultValue);
LONG WriteDword(const KeyHandle& key, const String& name, DWORD value);
bool WriteDword(HKEY root, const String& path, const String& name, DWORD value);

ByteArray ReadBinary(const KeyHandle& key, const String& name);
ByteArray ReadBinary(HKEY root, const String& path, const String& name);
LONG WriteBinary(const KeyHandle& key, const String& name, const ByteArray& value);
bool WriteBinary(HKEY root, const String& path, const String& name, const ByteArray& value);

Array<String> ReadMultiString(const KeyHandle& key, const String& name);
Array<String> ReadMultiString(HKEY root, const String& path, const String& name);
LONG WriteMultiString(const KeyHandle& key, const String& name, const Array<String>& values);
bool WriteMultiString(HKEY root, const String& path, const String& name, const Array<String>& values);

bool DeleteValue(const KeyHandle& key, const String& name);
bool DeleteValue(HKEY root, const String& path, const String& name);

}  // namespace Registry

// A key by root and path, opened (and created when missing) with read, create-subkey and
// set-value access. Copies share one state. A key that could not be opened is not null: its reads
// give defaults and its writes answer false.
class RegistryKey {
public:
    RegistryKey() = default;
    // A null root or an empty path gives the null key.
    RegistryKey(HKEY root, const String& path);
    static RegistryKey Create(HKEY root, const String& path) { return RegistryKey(root, path); }

    bool IsNull() const { return state_.IsNull(); }
    HKEY Root() const { return state_.IsNull() ? nullptr : state_->root; }
    String Path() const { return state_.IsNull() ? String() : state_->path; }
    // The open key (null handle when the key could not be opened, or for the null key).
    Registry::KeyHandle Handle() const { return state_.IsNull() ? Registry::KeyHandle() : state_->handle; }

    bool ValueExists(const String& name) const;
    String ReadString(const String& name) const;
    DWORD ReadDword(const String& name) const;
    bool ReadBool(const String& name) const { return ReadDword(name) != 0; }
    // True when the value was written.
    bool WriteString(const String& name, const String& value);
    bool WriteDword(const String& name, DWORD value);
    bool WriteBool(const String& name, bool flag) { return WriteDword(name, flag ? 1 : 0); }
    bool DeleteValue(const String& name);
    // Deletes the key with everything under it; this object becomes the null key.
    bool DeleteKey();

private:
    struct State {
        Registry::KeyHandle handle;
        HKEY root = nullptr;
        String path;
    };
    RefCounted<State> state_;
};

}  // namespace Sxi

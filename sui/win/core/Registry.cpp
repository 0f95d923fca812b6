/*
 * Wraps the Win32 registry API. RegistryKey owns one open HKEY, released by Close or the
 * destructor, and each free function opens a temporary key through WithKey for a single call.
 * Every failure goes through RegistryFail, which sets the thread's last error and answers false.
 * String reads query the size first, then read into an output buffer, starting again when the
 * value grows in between. Value paths are split into a root, taken up to the first backslash, a
 * key path and a value name that follows a double backslash.
 */
#include "sui/win/core/Registry.h"

#include <cstring>

#include "sui/core/SuiText.h"

namespace {

bool RegistryFail(DWORD error) {
    SetLastError(error);
    return false;
}

// Answers the registry's result as the operation's: true on success, else its code as last error.
bool Check(LONG result) { return result == ERROR_SUCCESS ? true : RegistryFail(static_cast<DWORD>(result)); }

// How many times a string read starts again when the value grew between its size query and its read.
constexpr int kStringReadRetries = 3;

}  // namespace

// ---- RegistryKey ------------------------------------------------------------------------------

bool RegistryKey::Open(HKEY root, const WCHAR* subKey, REGSAM access, bool create) {
    // Closing first stops a reopened object from leaking its earlier handle and leaves it closed
    // if the open fails.
    Close();
    HKEY opened = nullptr;
    // Create turns a null subKey into an empty one; open passes it as given.
    LONG result = create ? RegCreateKeyExW(root, subKey ? subKey : u"", 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                           nullptr, &opened, nullptr)
                         : RegOpenKeyExW(root, subKey, 0, access, &opened);
    if (result != ERROR_SUCCESS) return RegistryFail(static_cast<DWORD>(result));
    key_ = opened;
    return true;
}

void RegistryKey::Close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

bool RegistryKey::EnumSubKeyNames(StringList& list) {
    list.Clear();
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    WCHAR name[256];
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW overwrites size with the name length, so it is reset to the buffer's 256
        // characters each round.
        DWORD size = 256;
        LONG result = RegEnumKeyExW(key_, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return true;
        if (result != ERROR_SUCCESS) {
            list.Clear();
            return RegistryFail(static_cast<DWORD>(result));
        }
        // The returned size excludes the terminator, so it is the exact name length.
        if (!list.Append(name, static_cast<int>(size))) {
            list.Clear();
            return RegistryFail(ERROR_OUTOFMEMORY);
        }
    }
}

bool RegistryKey::EnumValueNames(StringList& list) {
    list.Clear();
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    WCHAR onStack[256];
    SuiString onHeap;
    WCHAR* name = onStack;
    DWORD capacity = 256;
    for (DWORD index = 0;;) {
        DWORD size = capacity;
        LONG result = RegEnumValueW(key_, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return true;
        // Capacity doubles from 256 up to 32768 characters; ERROR_MORE_DATA at that size falls
        // through as a failure.
        if (result == ERROR_MORE_DATA && capacity < 0x8000) {
            // A longer name: twice the buffer, the same index again.
            capacity *= 2;
            SuiString::BufferWriter writer(onHeap, static_cast<int>(capacity));
            if (!writer.ok()) {
                list.Clear();
                return RegistryFail(ERROR_OUTOFMEMORY);
            }
            name = writer.Buffer();
            continue;
        }
        if (result != ERROR_SUCCESS) {
            list.Clear();
            return RegistryFail(static_cast<DWORD>(result));
        }
        if (!list.Append(name, static_cast<int>(size))) {
            list.Clear();
            return RegistryFail(ERROR_OUTOFMEMORY);
        }
        // The index advances only after a successful read, so a name that needed a bigger buffer
        // is read again at the same index.
        ++index;
    }
}

bool RegistryKey::ValueExists(const WCHAR* name) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    if (!name || !*name) return RegistryFail(ERROR_INVALID_PARAMETER);
    // A missing value fails with the registry's own code.
    return Check(RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, nullptr));
}

bool RegistryKey::GetString(const WCHAR* name, SuiString& out) {
    // A name inside the output string is read before the output is emptied.
    SuiString nameCopy;
    if (name && out.IsInside(name)) {
        if (!nameCopy.Assign(name)) return false;
        name = nameCopy.c_str();
    }
    out.Empty();
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    // Up to four attempts in all, each querying the size again.
    for (int attempt = 0; attempt <= kStringReadRetries; ++attempt) {
        DWORD type = 0, size = 0;
        LONG result = RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) return RegistryFail(static_cast<DWORD>(result));
        // Only REG_SZ is accepted; other string types fail with ERROR_INVALID_PARAMETER.
        if (type != REG_SZ) return RegistryFail(ERROR_INVALID_PARAMETER);
        // Whole characters only (an odd byte is ignored); room for one more unit covers that byte.
        int units = static_cast<int>(size / 2);
        // An empty value answers true with an empty output.
        if (units == 0) return true;
        SuiString::BufferWriter writer(out, units + 1);
        if (!writer.ok()) return false;
        DWORD read = static_cast<DWORD>(units + 1) * 2;
        result = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(writer.Buffer()), &read);
        // The value grew after the size query; the buffer is dropped and the size asked again.
        if (result == ERROR_MORE_DATA) {
            writer.SetLength(0);
            continue;
        }
        if (result != ERROR_SUCCESS || type != REG_SZ) {
            writer.SetLength(0);
            out.Empty();
            return RegistryFail(result != ERROR_SUCCESS ? static_cast<DWORD>(result) : ERROR_INVALID_PARAMETER);
        }
        // The stored terminator is not part of the text; a value stored without one loses nothing.
        int length = static_cast<int>(read / 2);
        // "abc" stored with its terminator reads 8 bytes, so length 4 drops to 3.
        if (length > 0 && writer.Buffer()[length - 1] == 0) --length;
        writer.SetLength(length);
        return true;
    }
    out.Empty();
    // Every attempt met a growing value.
    return RegistryFail(ERROR_MORE_DATA);
}

bool RegistryKey::SetString(const WCHAR* name, const WCHAR* text) { return SetText(name, text, -1); }

bool RegistryKey::SetText(const WCHAR* name, const WCHAR* text, int count) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    if (!text) text = u"";
    if (count < 0) count = TextLength(text);
    SuiString terminated;
    // The copy adds the terminator that text may lack after count characters.
    if (!terminated.Assign(text, count)) return false;
    // The byte count includes the terminator: "ab" stores 6 bytes.
    auto bytes = static_cast<DWORD>((terminated.GetLength() + 1) * 2);
    return Check(RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(terminated.c_str()), bytes));
}

bool RegistryKey::GetDword(const WCHAR* name, DWORD& out) {
    out = 0;
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) return RegistryFail(static_cast<DWORD>(result));
    if (type != REG_DWORD || size != 4) return RegistryFail(ERROR_INVALID_PARAMETER);
    DWORD value = 0;
    size = 4;
    result = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (result != ERROR_SUCCESS) return RegistryFail(static_cast<DWORD>(result));
    // The type and size are checked again because the value can change between the two queries.
    if (type != REG_DWORD || size != 4) return RegistryFail(ERROR_INVALID_PARAMETER);
    out = value;
    return true;
}

DWORD RegistryKey::GetDwordOr(const WCHAR* name, DWORD fallback) {
    DWORD value = 0;
    // Any failure, a wrong type included, answers the fallback.
    return GetDword(name, value) ? value : fallback;
}

bool RegistryKey::SetDword(const WCHAR* name, DWORD value) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    return Check(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
}

bool RegistryKey::GetBinary(const WCHAR* name, void* buffer, int size) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    if (!buffer || size <= 0) return RegistryFail(ERROR_INVALID_PARAMETER);
    DWORD type = 0, read = static_cast<DWORD>(size);
    // A value larger than `size` fails with ERROR_MORE_DATA; a smaller one fills only its own
    // bytes, and the count read is not returned.
    LONG result = RegQueryValueExW(key_, name, nullptr, &type, static_cast<BYTE*>(buffer), &read);
    if (result != ERROR_SUCCESS) return RegistryFail(static_cast<DWORD>(result));
    // The type is checked after the read, so on this failure the buffer already holds the value's
    // bytes.
    if (type != REG_BINARY) return RegistryFail(ERROR_INVALID_PARAMETER);
    return true;
}

bool RegistryKey::SetBinary(const WCHAR* name, const void* data, int size) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    // Null data is allowed only with a size of 0 or less, which stores an empty binary value.
    if (!data && size > 0) return RegistryFail(ERROR_INVALID_PARAMETER);
    DWORD bytes = size > 0 ? static_cast<DWORD>(size) : 0;
    return Check(RegSetValueExW(key_, name, 0, REG_BINARY, static_cast<const BYTE*>(data), bytes));
}

bool RegistryKey::DeleteValue(const WCHAR* name) {
    if (!key_) return RegistryFail(ERROR_INVALID_HANDLE);
    return Check(RegDeleteValueW(key_, name));
}

// ---- Free functions ---------------------------------------------------------------------------

namespace {

// Opens root\path for one operation; `operation` runs on the open key.
template <class Operation>
bool WithKey(HKEY root, const WCHAR* path, REGSAM access, bool create, Operation operation) {
    // The key is closed by RegistryKey's destructor when WithKey returns.
    RegistryKey key;
    if (!key.Open(root, path, access, create)) return false;
    return operation(key);
}

}  // namespace

bool RegistryKeyExists(HKEY root, const WCHAR* path) {
    // Any open failure, including denied access, answers false.
    return WithKey(root, path, KEY_QUERY_VALUE, false, [](RegistryKey&) { return true; });
}

bool EnsureRegistryKey(HKEY root, const WCHAR* path) {
    // Checking first means an existing key needs no write access.
    if (RegistryKeyExists(root, path)) return true;
    return WithKey(root, path, KEY_WRITE, true, [](RegistryKey&) { return true; });
}

bool DeleteRegistryKey(HKEY root, const WCHAR* path, bool recursive) {
    if (recursive) {
        // DELETE, READ_CONTROL, KEY_ENUMERATE_SUB_KEYS, KEY_CREATE_SUB_KEY, KEY_SET_VALUE.
        constexpr REGSAM kTreeAccess = 0x3000E;
        RegistryKey key;
        if (!key.Open(root, path, kTreeAccess, false)) return false;
        StringList names;
        if (!key.EnumSubKeyNames(names)) return false;
        // Each subkey is removed, depth first, through the open handle, before the key itself.
        for (int i = 0; i < names.GetCount(); ++i)
            if (!DeleteRegistryKey(key.GetHandle(), names.GetAt(i)->c_str(), true)) return false;
    }
    // The opened key has already closed at the end of the block; RegDeleteKeyW fails on a key that
    // still has subkeys, which is why recursion comes first.
    return Check(RegDeleteKeyW(root, path ? path : u""));
}

bool EnumRegistrySubKeys(HKEY root, const WCHAR* path, StringList& list) {
    // Clearing here leaves the list empty when the open fails as well.
    list.Clear();
    return WithKey(root, path, KEY_ENUMERATE_SUB_KEYS, false, [&](RegistryKey& key) { return key.EnumSubKeyNames(list); });
}

bool RegistryValueExists(HKEY root, const WCHAR* path, const WCHAR* name) {
    return WithKey(root, path, KEY_QUERY_VALUE, false, [&](RegistryKey& key) { return key.ValueExists(name); });
}

bool EnumRegistryValues(HKEY root, const WCHAR* path, StringList& list) {
    list.Clear();
    return WithKey(root, path, KEY_QUERY_VALUE, false, [&](RegistryKey& key) { return key.EnumValueNames(list); });
}

bool ReadRegistryString(HKEY root, const WCHAR* path, const WCHAR* name, SuiString& out) {
    SuiString nameCopy, pathCopy;
    // The output is emptied first; a name or path inside it is read before that.
    if (name && out.IsInside(name)) {
        if (!nameCopy.Assign(name)) return false;
        name = nameCopy.c_str();
    }
    if (path && out.IsInside(path)) {
        if (!pathCopy.Assign(path)) return false;
        path = pathCopy.c_str();
    }
    out.Empty();
    return WithKey(root, path, KEY_QUERY_VALUE, false, [&](RegistryKey& key) { return key.GetString(name, out); });
}

bool WriteRegistryString(HKEY root, const WCHAR* path, const WCHAR* name, const WCHAR* text) {
    // The write functions create missing keys along the path.
    return WithKey(root, path, KEY_WRITE, true, [&](RegistryKey& key) { return key.SetString(name, text); });
}

bool WriteRegistryText(HKEY root, const WCHAR* path, const WCHAR* name, const WCHAR* text, int count) {
    return WithKey(root, path, KEY_WRITE, true, [&](RegistryKey& key) { return key.SetText(name, text, count); });
}

bool ReadRegistryDword(HKEY root, const WCHAR* path, const WCHAR* name, DWORD& out) {
    // out is 0 as well when the key cannot be opened.
    out = 0;
    return WithKey(root, path, KEY_QUERY_VALUE, false, [&](RegistryKey& key) { return key.GetDword(name, out); });
}

DWORD ReadRegistryDwordOr(HKEY root, const WCHAR* path, const WCHAR* name, DWORD fallback) {
    DWORD value = 0;
    return ReadRegistryDword(root, path, name, value) ? value : fallback;
}

bool WriteRegistryDword(HKEY root, const WCHAR* path, const WCHAR* name, DWORD value) {
    return WithKey(root, path, KEY_WRITE, true, [&](RegistryKey& key) { return key.SetDword(name, value); });
}

bool ReadRegistryBinary(HKEY root, const WCHAR* path, const WCHAR* name, void* buffer, int size) {
    return WithKey(root, path, KEY_QUERY_VALUE, false,
                   [&](RegistryKey& key) { return key.GetBinary(name, buffer, size); });
}

bool WriteRegistryBinary(HKEY root, const WCHAR* path, const WCHAR* name, const void* data, int size) {
    return WithKey(root, path, KEY_WRITE, true, [&](RegistryKey& key) { return key.SetBinary(name, data, size); });
}

bool DeleteRegistryValue(HKEY root, const WCHAR* path, const WCHAR* name) {
    // Without create, a missing key fails.
    return WithKey(root, path, KEY_SET_VALUE, false, [&](RegistryKey& key) { return key.DeleteValue(name); });
}

// ---- Value paths ------------------------------------------------------------------------------

namespace {

struct RootName {
    const WCHAR* name;
    HKEY key;
};

// A null name ends the table; each root appears under its long and short name.
const RootName* RootNames() {
    static const RootName names[] = {
        {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},     {u"HKCU", HKEY_CURRENT_USER},
        {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {u"HKLM", HKEY_LOCAL_MACHINE},
        {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {u"HKCR", HKEY_CLASSES_ROOT},
        {u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {u"HKCC", HKEY_CURRENT_CONFIG},
        {nullptr, nullptr},
    };
    return names;
}

// key and value point into the caller's text and are not terminated; their lengths bound them.
struct SplitPath {
    HKEY root = nullptr;
    const WCHAR* key = nullptr;
    int keyLength = 0;
    const WCHAR* value = nullptr;
    int valueLength = 0;
};

// "HKCU\Software\App\\Size" gives root HKCU, key "Software\App" of length 12 and value "Size";
// "HKCU\\Size" gives no key and value "Size"; "HKCU" and "HKCU\" give only the root.
bool SplitRegistryValuePath(const WCHAR* text, SplitPath& split) {
    if (!text) return RegistryFail(ERROR_INVALID_PARAMETER);
    int length = TextLength(text);
    int slash = 0;
    while (slash < length && text[slash] != u'\\') ++slash;
    split.root = LookupRegistryRoot(text, slash);
    if (!split.root) return RegistryFail(ERROR_INVALID_PARAMETER);
    const WCHAR* rest = text + slash;
    int restLength = length - slash;
    if (restLength <= 1) return true;  // the root alone, or with one backslash
    if (rest[1] == u'\\') {
        split.value = rest + 2;
        split.valueLength = restLength - 2;
        return true;
    }
    split.key = rest + 1;
    int keyLength = restLength - 1;
    // The first double backslash ends the key; any later ones stay in the value name.
    for (int i = 0; i + 1 < keyLength; ++i) {
        if (split.key[i] == u'\\' && split.key[i + 1] == u'\\') {
            split.value = split.key + i + 2;
            split.valueLength = keyLength - i - 2;
            keyLength = i;
            break;
        }
    }
    split.keyLength = keyLength;
    return true;
}

}  // namespace

HKEY LookupRegistryRoot(const WCHAR* text, int length) {
    if (!text || length <= 0) return nullptr;
    for (const RootName* root = RootNames(); root->name; ++root)
        if (TextLength(root->name) == length && std::memcmp(root->name, text, static_cast<size_t>(length) * 2) == 0)
            return root->key;
    return nullptr;
}

HKEY LookupRegistryRootName(const WCHAR* text) { return text ? LookupRegistryRoot(text, TextLength(text)) : nullptr; }

bool ParseRegistryValuePath(const WCHAR* path, HKEY& rootOut, SuiString& keyOut, SuiString& valueOut) {
    SplitPath split;
    SuiString key, value;
    // Building into locals leaves the outputs untouched until success, even when path points into
    // one of them.
    bool ok = SplitRegistryValuePath(path, split) && key.Assign(split.key ? split.key : u"", split.keyLength) &&
              value.Assign(split.value ? split.value : u"", split.valueLength);
    if (!ok) {
        // The error is captured first so that emptying the outputs cannot replace it.
        DWORD error = GetLastError();
        rootOut = nullptr;
        keyOut.Empty();
        valueOut.Empty();
        return RegistryFail(error);
    }
    rootOut = split.root;
    key.TransferTo(keyOut);
    value.TransferTo(valueOut);
    return true;
}

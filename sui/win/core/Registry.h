#pragma once
// Reading and writing the registry: RegistryKey holds one open key; the free functions open a key
// for one operation and close it again. A registry value path names a value in one text:
// ROOT, ROOT\key\path or ROOT\key\path\\value name, ROOT one of HKEY_CURRENT_USER (HKCU),
// HKEY_LOCAL_MACHINE (HKLM), HKEY_CLASSES_ROOT (HKCR), HKEY_CURRENT_CONFIG (HKCC), matched
// case-sensitively. Every operation answers true on success and false with the thread's last
// error set (the registry's own error code where it failed).
#include "host/win/registry.h"
#include "host/win/types.h"
#include "sui/core/PtrArray.h"
#include "sui/core/SuiString.h"

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { Close(); }

    // Closes the held key, then opens (or with `create` opens or makes) root\subKey.
    bool Open(HKEY root, const WCHAR* subKey, REGSAM access, bool create);
    void Close();
    bool IsOpen() const { return key_ != nullptr; }
    HKEY GetHandle() const { return key_; }

    // Every subkey name (value name), in the registry's order; the list is cleared first and
    // cleared again on failure.
    bool EnumSubKeyNames(StringList& list);
    bool EnumValueNames(StringList& list);
    bool ValueExists(const WCHAR* name);
    // A REG_SZ value; a value stored without its terminator keeps its last character.
    bool GetString(const WCHAR* name, SuiString& out);
    bool SetString(const WCHAR* name, const WCHAR* text);
    // The first `count` characters (-1: up to the terminator) as REG_SZ, terminated.
    bool SetText(const WCHAR* name, const WCHAR* text, int count);
    // A REG_DWORD of exactly 4 bytes; out is 0 on failure.
    bool GetDword(const WCHAR* name, DWORD& out);
    DWORD GetDwordOr(const WCHAR* name, DWORD fallback);
    bool SetDword(const WCHAR* name, DWORD value);
    // A REG_BINARY value, at most `size` bytes of it.
    bool GetBinary(const WCHAR* name, void* buffer, int size);
    bool SetBinary(const WCHAR* name, const void* data, int size);
    bool DeleteValue(const WCHAR* name);

private:
    HKEY key_ = nullptr;
};

bool RegistryKeyExists(HKEY root, const WCHAR* path);
bool EnsureRegistryKey(HKEY root, const WCHAR* path);
// Without `recursive` a key that has subkeys is not deleted.
bool DeleteRegistryKey(HKEY root, const WCHAR* path, bool recursive);
bool EnumRegistrySubKeys(HKEY root, const WCHAR* path, StringList& list);
bool RegistryValueExists(HKEY root, const WCHAR* path, const WCHAR* name);
bool EnumRegistryValues(HKEY root, const WCHAR* path, StringList& list);
bool ReadRegistryString(HKEY root, const WCHAR* path, const WCHAR* name, SuiString& out);
bool WriteRegistryString(HKEY root, const WCHAR* path, const WCHAR* name, const WCHAR* text);
bool WriteRegistryText(HKEY root, const WCHAR* path, const WCHAR* name, const WCHAR* text, int count);
bool ReadRegistryDword(HKEY root, const WCHAR* path, const WCHAR* name, DWORD& out);
DWORD ReadRegistryDwordOr(HKEY root, const WCHAR* path, const WCHAR* name, DWORD fallback);
bool WriteRegistryDword(HKEY root, const WCHAR* path, const WCHAR* name, DWORD value);
bool ReadRegistryBinary(HKEY root, const WCHAR* path, const WCHAR* name, void* buffer, int size);
bool WriteRegistryBinary(HKEY root, const WCHAR* path, const WCHAR* name, const void* data, int size);
bool DeleteRegistryValue(HKEY root, const WCHAR* path, const WCHAR* name);

// The root key whose name has exactly `length` characters and starts the text; null when none.
HKEY LookupRegistryRoot(const WCHAR* text, int length);
HKEY LookupRegistryRootName(const WCHAR* text);
// Splits a value path; on failure (ERROR_INVALID_PARAMETER for an unknown root) the root is null
// and both texts are empty.
bool ParseRegistryValuePath(const WCHAR* path, HKEY& rootOut, SuiString& keyOut, SuiString& valueOut);

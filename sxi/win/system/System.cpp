/*
 * Answers questions about the running system and its user: the Windows kind, version and WOW64
 * state, user names and administrator rights, computer facts from WMI, a process's executable path
 * and the text of system error codes. The kind, version and WOW64 answers are cached process-wide
 * behind one mutex until ResetCachedFacts clears them. Detecting the kind itself calls IsWow64, so
 * one cache lookup can run inside another's computation. Each WMI query sets up and tears down COM
 * on its own.
 */
#include "sxi/core/System.h"
#include "sxi/win/system/Wmi.h"

#include <mutex>
#include <optional>
#include <string>

#include "host/win/com.h"
#include "host/win/files.h"
#include "host/win/formatmessage.h"
#include "host/win/library.h"
#include "host/win/memory.h"
#include "host/win/netapi.h"
#include "host/win/processes.h"
#include "host/win/security.h"
#include "host/win/sysinfo.h"
#include "host/win/wmi.h"
#include "sxi/win/system/ScopedVariant.h"

namespace Sxi::System {

namespace {

// The process-wide caches: computed on first use, kept until ResetCachedFacts.
struct Caches {
    // Guards all three slots, but is held only while a slot is read or stored, never while its
    // value is computed.
    std::mutex mutex;
    std::optional<int> kind;
    std::optional<Sxi::OsVersion> version;
    std::optional<bool> wow64;
};
Caches& Cached() {
    static Caches caches;
    return caches;
}

// Returns the slot's value, computing and storing it on the first call; slot is a
// pointer-to-member choosing which of the three caches to use.
template <class T, class Compute>
T CachedValue(std::optional<T> Caches::*slot, Compute compute) {
    {
        std::lock_guard lock(Cached().mutex);
        if (Cached().*slot) return *(Cached().*slot);
    }
    T value = compute();  // outside the lock: the computation may ask for another cached fact
    std::lock_guard lock(Cached().mutex);
    // When two threads compute at once, the first value stored wins and the later one is dropped,
    // so every caller sees the same answer.
    if (!(Cached().*slot)) Cached().*slot = value;
    return *(Cached().*slot);
}

// The record is zeroed and its size set first because GetVersionExW reads dwOSVersionInfoSize to
// learn which record layout it was given.
bool ReadVersionRecord(OSVERSIONINFOEXW& info) {
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) != FALSE;
}

// IsWow64Process is looked up at run time; a kernel32 without it, or a failed call, counts as not
// WOW64.
bool DetectWow64() {
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    if (!kernel) return false;
    bool result = false;
    if (auto isWow64 = ProcAs<BOOL(HANDLE, BOOL*)>(GetProcAddress(kernel, "IsWow64Process"))) {
        BOOL wow64 = FALSE;
        result = isWow64(GetCurrentProcess(), &wow64) && wow64;
    }
    FreeLibrary(kernel);
    return result;
}

// Entry 0 is the fallback for any kind outside the table's range.
const char16_t* const kOsNames[] = {u"Windows (unsupported version)", u"Windows 2000", u"Windows XP",
                                    u"Windows Server 2003", u"Windows Vista", u"Windows Server 2008",
                                    u"Windows 7", u"Windows 8"};

}  // namespace

// Checks the version pairs in a fixed order; a failed read or an unmatched pair such as 6.3 gives
// kOsUnknown.
int DetectOsKind() {
    OSVERSIONINFOEXW info;
    if (!ReadVersionRecord(info)) return kOsUnknown;
    const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    if (major == 6 && minor == 0) return info.wProductType == VER_NT_WORKSTATION ? kOsWindowsVista : kOsWindowsServer2008;
    // Version 5.2 is reported as XP when this process runs under WOW64, otherwise as Server 2003.
    if (major == 5 && minor == 2) return IsWow64() ? kOsWindowsXP : kOsWindowsServer2003;
    if (major == 5 && minor == 1) return kOsWindowsXP;
    if (major == 5 && minor == 0) return kOsWindows2000;
    if (major == 6 && minor == 1) return kOsWindows7;
    if (major == 6 && minor == 2) return kOsWindows8;
    return kOsUnknown;
}

Sxi::OsVersion ReadOsVersion() {
    OSVERSIONINFOEXW info;
    if (!ReadVersionRecord(info)) return {};
    // Only the low 16 bits of the build number are kept.
    return Sxi::OsVersion(info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor, info.wServicePackMinor,
                          info.dwBuildNumber & 0xFFFF);
}

int OsKind() { return CachedValue(&Caches::kind, DetectOsKind); }

Sxi::OsVersion OsVersion() { return CachedValue(&Caches::version, ReadOsVersion); }

bool IsWow64() { return CachedValue(&Caches::wow64, DetectWow64); }

// The next OsKind, OsVersion or IsWow64 call recomputes its fact.
void ResetCachedFacts() {
    std::lock_guard lock(Cached().mutex);
    Cached().kind.reset();
    Cached().version.reset();
    Cached().wow64.reset();
}

String OsNameText(int kind, const Sxi::OsVersion& version, bool is64Bit) {
    // A kind of 2 selects "Windows XP"; with is64Bit and service pack 3 the text becomes "Windows
    // XP (64-bit) SP 3". A service pack of 0 adds nothing.
    String name(kind >= 0 && kind <= 7 ? kOsNames[kind] : kOsNames[0]);
    if (is64Bit) name += String(" (64-bit)");
    if (version.ServicePackMajor() != 0) name += String::Format(String(" SP %1"), String::Number(version.ServicePackMajor()));
    return name;
}

String OsName() { return OsNameText(OsKind(), OsVersion(), IsWow64()); }

String UserName() {
    // A name that does not fit the 257 units makes GetUserNameW fail, and the empty string is
    // returned.
    WCHAR buffer[257];
    DWORD size = 257;
    if (!GetUserNameW(buffer, &size)) return {};
    return String(buffer);
}

String UserFullName() {
    String logon = UserName();
    BYTE* buffer = nullptr;
    String fullName;
    // Level 2 fills a USER_INFO_2; the buffer is freed only when the call succeeded. A failed
    // lookup or an empty full name falls back to the logon name.
    if (NetUserGetInfo(nullptr, logon.Units(), 2, &buffer) == NERR_Success && buffer) {
        fullName = String(reinterpret_cast<USER_INFO_2*>(buffer)->usri2_full_name);
        NetApiBufferFree(buffer);
    }
    return fullName.IsEmpty() ? logon : fullName;
}

bool IsUserAdmin() {
    // Builds the SID of the built-in Administrators group; a null token makes CheckTokenMembership
    // test the calling thread's effective token.
    SID_IDENTIFIER_AUTHORITY nt = {{0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE}};
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    bool result = CheckTokenMembership(nullptr, administrators, &member) && member;
    FreeSid(administrators);
    return result;
}

bool IsElevatedAdmin() {
    if (!IsUserAdmin()) return false;
    // Relies on the kind constants being ordered so that every kind up to Server 2003 compares at
    // or below it.
    if (OsKind() <= kOsWindowsServer2003) return true;  // no elevation before Vista
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD type = 0, length = 0;
    // A limited (split) token of an administrator reads as TokenElevationTypeLimited and so gives
    // false; only a full token counts.
    bool full = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &length) &&
                type == TokenElevationTypeFull;
    CloseHandle(token);
    return full;
}

String QueryWmiString(const String& query, const String& property) {
    // Each call pairs its own CoInitialize with CoUninitialize; a failed initialisation, such as
    // on a thread already in another apartment model, gives the empty string.
    if (FAILED(CoInitialize(nullptr))) return {};
    String result;
    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* rows = nullptr;
    IWbemClassObject* row = nullptr;
    BSTR space = SysAllocString(u"\\\\.\\root\\cimv2");
    BSTR language = SysAllocString(u"WQL");
    BSTR text = SysAllocString(query.Units());
    ScopedVariant value;
    // The single-pass loop lets any failed step break straight to the shared cleanup below.
    do {
        if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(&locator))))
            break;
        if (FAILED(locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services))) break;
        // Keep the proxy's authentication, impersonate, and cloak dynamically.
        DWORD authn = 0, authz = 0, level = 0, impersonation = 0, capabilities = 0;
        if (FAILED(CoQueryProxyBlanket(services, &authn, &authz, nullptr, &level, &impersonation, nullptr,
                                       &capabilities)))
            break;
        if (FAILED(CoSetProxyBlanket(services, authn, authz, nullptr, level, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                     EOAC_DYNAMIC_CLOAKING)))
            break;
        if (FAILED(services->ExecQuery(language, text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                       &rows)))
            break;
        ULONG count = 0;
        // Only the first row is read; a query with no rows leaves the result empty.
        if (FAILED(rows->Next(WBEM_INFINITE, 1, &row, &count)) || count == 0) break;
        if (FAILED(row->Get(property.Units(), 0, &value, nullptr, nullptr))) break;
        // A property that is not a string, or is a null string, leaves the result empty.
        if (value.Get().vt == VT_BSTR && value.Get().bstrVal) result = String(value.Get().bstrVal);
    } while (false);
    if (row) row->Release();
    if (rows) rows->Release();
    if (services) services->Release();
    if (locator) locator->Release();
    value.Clear();
    SysFreeString(space);
    SysFreeString(language);
    SysFreeString(text);
    CoUninitialize();
    return result;
}

String Manufacturer() {
    return QueryWmiString(String("SELECT Manufacturer FROM Win32_ComputerSystem"), String("Manufacturer"));
}

String Model() { return QueryWmiString(String("SELECT Model FROM Win32_ComputerSystem"), String("Model")); }

String SystemType() {
    return QueryWmiString(String("SELECT SystemType FROM Win32_ComputerSystem"), String("SystemType"));
}

String SerialNumber() {
    return QueryWmiString(String("SELECT SerialNumber FROM Win32_SystemEnclosure"), String("SerialNumber"));
}

uint32_t ProcessId() { return GetCurrentProcessId(); }

String ProcessPath(uint32_t processId) {
    // A process that cannot be opened with these rights, or whose path cannot be read, gives the
    // empty string; a null module handle asks for the main executable.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return {};
    WCHAR buffer[MAX_PATH];
    DWORD length = GetModuleFileNameExW(process, nullptr, buffer, MAX_PATH);
    CloseHandle(process);
    if (length == 0) return {};
    String path(buffer, static_cast<int32_t>(length));
    // The long form when the system can give it, else the path as the system named it.
    DWORD needed = GetLongPathNameW(path.Units(), nullptr, 0);
    if (needed == 0) return path;
    std::u16string longPath(needed, u'\0');
    DWORD written = GetLongPathNameW(path.Units(), longPath.data(), needed);
    if (written == 0 || written >= needed) return path;
    return String(longPath.c_str(), static_cast<int32_t>(written));
}

String SystemErrorText(uint32_t code, Locale locale) {
    LPWSTR buffer = nullptr;
    // A null locale asks for US English text (language 1033).
    DWORD language = locale.IsNull() ? 1033 : locale.Lcid();
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, language, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0 || !buffer) return {};
    // Trimmed drops the line break that system messages end with; the buffer came from LocalAlloc
    // because of FORMAT_MESSAGE_ALLOCATE_BUFFER.
    String text = String(buffer, static_cast<int32_t>(length)).Trimmed();
    LocalFree(buffer);
    return text;
}

}  // namespace Sxi::System

/*
 * Models the account and file-security calls a program makes against the simulated machine. SIDs
 * are heap Sid objects compared by authority and sub-authorities. Administrator membership and
 * elevation answers come from the machine's user flags through HoldsFullAdminToken, and a
 * thread-local flag can force CallerIsElevatedAdministrator to false. Security descriptors are
 * LocalAlloc'd SimSecurityDescriptor blocks recognised by a marker. The SDDL parser accepts a
 * narrow administrators-only form, GetSecurityInfo builds a descriptor from the file's disk
 * metadata, and the string converter writes the stored owner and access list back out. Most
 * exported calls can be made to fail through the injection hooks.
 */
#include "host/win/security.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/filepaths.h"
#include "host/win/files.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/memory.h"
#include "host/win/processes.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// A security identifier: an authority and up to eight sub-authorities.
struct Sid {
    // All six bytes are compared whenever authorities are matched.
    BYTE authority[6];
    // Holds exactly the count given to AllocateAndInitializeSid, between one and eight.
    std::vector<DWORD> subAuthorities;
};

class TokenObject : public KernelObject {
public:
    // Marks a handle as a token; processId is the process that opened it, which is always the
    // current one.
    explicit TokenObject(uint32_t processId) : processId(processId) {}
    const uint32_t processId;
};

bool IsNtAuthority(const Sid& sid) {
    static constexpr BYTE kNt[6] = {0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE};
    return std::memcmp(sid.authority, kNt, 6) == 0;
}

// A builtin alias has exactly two sub-authorities, the builtin domain followed by the alias rid;
// any other count never matches.
bool IsAlias(const Sid& sid, DWORD rid) {
    return IsNtAuthority(sid) && sid.subAuthorities.size() == 2 && sid.subAuthorities[0] == SECURITY_BUILTIN_DOMAIN_RID &&
           sid.subAuthorities[1] == rid;
}

// The administrators' group counts only in a full token.
bool HoldsFullAdminToken(const sim::Machine& machine) {
    // Where IsVistaOrLater does not hold, any administrator has the full token; otherwise only an
    // elevated one does.
    return machine.user.isAdministrator && (!machine.os.IsVistaOrLater() || machine.user.isElevated);
}

}  // namespace
}  // namespace hostwin

using namespace hostwin;

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("GetUserNameW")) return FALSE;
    std::u16string name = FromUtf8(sim::Machine::Current().user.name);
    // *size counts the terminating NUL on failure and on success alike: a 5-character name sets it
    // to 6 either way.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
    // A count of zero or more than eight is rejected before anything is allocated.
    if (!authority || !sid || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("AllocateAndInitializeSid")) return FALSE;
    // The PSID handed back is this Sid object, and only FreeSid releases it.
    auto* made = new Sid;
    std::memcpy(made->authority, authority->Value, 6);
    const DWORD all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    made->subAuthorities.assign(all, all + count);
    *sid = made;
    return TRUE;
}

PVOID FreeSid(PSID sid) {
    delete static_cast<Sid*>(sid);
    return nullptr;
}

BOOL EqualSid(PSID a, PSID b) {
    auto* x = static_cast<Sid*>(a);
    auto* y = static_cast<Sid*>(b);
    // A null on either side compares unequal.
    return x && y && std::memcmp(x->authority, y->authority, 6) == 0 && x->subAuthorities == y->subAuthorities;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember) {
    if (!sid || !isMember) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null token is accepted. A non-null one must be a token handle, but which token it is never
    // changes the answer.
    if (token && !LookupHandleAs<TokenObject>(token)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Injected("CheckTokenMembership")) return FALSE;
    const sim::Machine& machine = sim::Machine::Current();
    const Sid& group = *static_cast<Sid*>(sid);
    bool member = false;
    // Only the builtin Administrators and Users aliases are recognised. Administrators follows the
    // full-token rule and Users always holds. Any other SID gives FALSE in *isMember while the
    // call itself succeeds.
    if (IsAlias(group, DOMAIN_ALIAS_RID_ADMINS))
        member = HoldsFullAdminToken(machine);
    else if (IsAlias(group, DOMAIN_ALIAS_RID_USERS))
        member = true;
    *isMember = member ? TRUE : FALSE;
    return TRUE;
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("OpenProcessToken")) return FALSE;
    // The access mask is ignored.
    if (process != GetCurrentProcess()) {
        // Only the program's own token is modelled; other programs' tokens are not ours to read.
        SetLastError(LookupWaitable(process) ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *token = InsertHandle(std::make_shared<TokenObject>(GetCurrentProcessId()));
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD informationLength, DWORD* returnLength) {
    if (!LookupHandleAs<TokenObject>(token)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Injected("GetTokenInformation")) return FALSE;
    const sim::Machine& machine = sim::Machine::Current();
    // Only the two elevation classes exist, and only where IsVistaOrLater holds.
    if (!machine.os.IsVistaOrLater() ||
        (informationClass != TokenElevationType && informationClass != TokenElevation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The needed size is reported before the buffer is checked, so a failed first call tells the
    // caller how much to allocate.
    if (returnLength) *returnLength = sizeof(DWORD);
    if (!information || informationLength < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD value;
    if (informationClass == TokenElevation) {
        value = HoldsFullAdminToken(machine) ? 1 : 0;
    } else {
        // A non-administrator gets the default type, an elevated administrator gets full, and an
        // unelevated one gets limited.
        value = !machine.user.isAdministrator ? TokenElevationTypeDefault
                : machine.user.isElevated     ? TokenElevationTypeFull
                                              : TokenElevationTypeLimited;
    }
    std::memcpy(information, &value, sizeof value);
    return TRUE;
}

namespace hostwin {
namespace {

// Per-thread, so a ScopedUnelevatedCaller on one thread does not affect the answers on others.
thread_local bool t_unelevated = false;

// What ConvertStringSecurityDescriptorToSecurityDescriptorW and GetSecurityInfo make; the marker
// tells it from anything else handed to the calls that take a descriptor. The owner and the
// access list are kept as the descriptor language writes them.
struct SimSecurityDescriptor {
    uint32_t marker;
    bool administratorsOnly;
    bool administratorsOwner;
    char16_t owner[64];  // "BA" or a SID; empty: none given
    char16_t dacl[192];  // from its flags on, without "D:"
};
constexpr uint32_t kDescriptorMarker = 0x53445331;  // "SDS1"

// The simulated user's security identifier.
constexpr std::u16string_view kUserSid = u"S-1-5-21-1004336348-1177238915-682003330-1001";
// The protected list reported for a file marked administrators-only; the inherited one below is
// for files inside such a tree.
constexpr std::u16string_view kAdministratorsOnlyDacl = u"P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
constexpr std::u16string_view kInheritedAdministratorsDacl = u"AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)";

template <size_t N>
void CopyText(char16_t (&to)[N], std::u16string_view text) {
    // Truncates to N-1 units and always terminates: a 70-unit owner keeps 63.
    const size_t count = std::min(text.size(), N - 1);
    std::copy_n(text.data(), count, to);
    to[count] = 0;
}

PSECURITY_DESCRIPTOR NewDescriptor(bool administratorsOnly, bool administratorsOwner, std::u16string_view owner,
                                   std::u16string_view dacl) {
    // The block is LocalAlloc'd, so it pairs with LocalFree, like the strings the converter
    // returns. It is not zeroed, but CopyText terminates both strings.
    auto* made = static_cast<SimSecurityDescriptor*>(LocalAlloc(0, sizeof(SimSecurityDescriptor)));
    if (!made) return nullptr;
    made->marker = kDescriptorMarker;
    made->administratorsOnly = administratorsOnly;
    made->administratorsOwner = administratorsOwner;
    CopyText(made->owner, owner);
    CopyText(made->dacl, dacl);
    return made;
}

const SimSecurityDescriptor* AsDescriptor(const void* descriptor) {
    const auto* made = static_cast<const SimSecurityDescriptor*>(descriptor);
    // Null, or anything without the marker, yields null, so callers treat it as not a descriptor
    // made here.
    return made && made->marker == kDescriptorMarker ? made : nullptr;
}

// "(A;OICI;FA;;;SY)": an allow entry of full access for the system or the administrators,
// inherited by files and folders. Anything else is not kept.
bool IsKeptAce(std::u16string_view ace) {
    // Accepts exactly eight spellings: SY or BA, FA or GA, OICI or CIOI. Entries with other flags,
    // such as an inherited ID, never match.
    for (std::u16string_view sid : {u"SY", u"BA"})
        for (std::u16string_view rights : {u"FA", u"GA"})
            for (std::u16string_view flags : {u"OICI", u"CIOI"})
                if (ace == u"(A;" + std::u16string(flags) + u";" + std::u16string(rights) + u";;;" + std::u16string(sid) + u")")
                    return true;
    return false;
}

}  // namespace

bool IsAdministratorsOnlyDescriptor(const void* descriptor) {
    const SimSecurityDescriptor* made = AsDescriptor(descriptor);
    return made && made->administratorsOnly;
}

bool NamesAdministratorsAsOwner(const void* descriptor) {
    const SimSecurityDescriptor* made = AsDescriptor(descriptor);
    return made && made->administratorsOwner;
}

// False inside a ScopedUnelevatedCaller on this thread, even for an elevated administrator.
bool CallerIsElevatedAdministrator() { return !t_unelevated && HoldsFullAdminToken(sim::Machine::Current()); }

// Saves the previous value so scopes nest: leaving an inner scope restores the outer one's
// setting.
ScopedUnelevatedCaller::ScopedUnelevatedCaller() : previous_(t_unelevated) { t_unelevated = true; }
ScopedUnelevatedCaller::~ScopedUnelevatedCaller() { t_unelevated = previous_; }

}  // namespace hostwin

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, ULONG* size) {
    if (Injected("ConvertStringSecurityDescriptorToSecurityDescriptorW")) return FALSE;
    if (!text || !descriptor || revision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Optionally "O:BA", then "D:P" and one or more kept entries.
    std::u16string_view rest(text);
    // Only BA is recognised as an owner. Any other "O:" prefix stays in rest and fails the "D:P"
    // test below.
    const bool ownerGiven = rest.substr(0, 4) == u"O:BA";
    if (ownerGiven) rest.remove_prefix(4);
    // Taken before validation: the access list after "D:", starting with its P flag.
    const std::u16string_view dacl = rest.substr(std::min<size_t>(2, rest.size()));
    // "D:P" with no entries is rejected.
    bool valid = rest.substr(0, 3) == u"D:P" && rest.size() > 3;
    rest.remove_prefix(valid ? 3 : rest.size());
    // Each entry runs to the next ')' and must pass IsKeptAce; a missing ')' or any other entry
    // fails the whole string. For example, "D:P(A;OICI;FA;;;SY)" passes, while one ending ";;;WD)"
    // fails.
    while (valid && !rest.empty()) {
        const size_t end = rest.find(u')');
        valid = end != std::u16string_view::npos && IsKeptAce(rest.substr(0, end + 1));
        if (valid) rest.remove_prefix(end + 1);
    }
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Always marked administrators-only; the owner flag is set only when "O:BA" was given.
    PSECURITY_DESCRIPTOR made = NewDescriptor(true, ownerGiven, ownerGiven ? u"BA" : u"", dacl);
    if (!made) return FALSE;
    *descriptor = made;
    if (size) *size = sizeof(SimSecurityDescriptor);
    return TRUE;
}

DWORD GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION, PSID* owner, PSID* group,
                      PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
    // Only the descriptor may be requested. Any owner, group or list out-pointer, or a non-file
    // object type, fails. Errors are returned rather than set as the last error.
    if (objectType != SE_FILE_OBJECT || !descriptor || owner || group || dacl || sacl) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("GetSecurityInfo")) return *code;
    std::filesystem::path host;
    DWORD access = 0;
    if (!OpenFileFacts(handle, &host, &access)) return ERROR_INVALID_HANDLE;
    // The handle must carry read-control, generic-read or generic-all access.
    if (!(access & (READ_CONTROL | GENERIC_READ | GENERIC_ALL))) return ERROR_ACCESS_DENIED;
    const sim::Disk& disk = sim::Machine::Current().disk();
    const sim::FileMeta meta = disk.Meta(host);
    // A file marked administrators-only gets the protected list, and one inside such a tree gets
    // the inherited list. Any other file gets the inherited list plus a full-access entry for the
    // simulated user.
    std::u16string_view list = meta.administratorsOnly                  ? kAdministratorsOnlyDacl
                               : disk.InAdministratorsOnlyTree(host) ? kInheritedAdministratorsDacl
                                                                      : std::u16string_view();
    std::u16string usersList;
    if (list.empty()) {
        usersList = std::u16string(kInheritedAdministratorsDacl) + u"(A;OICIID;FA;;;" + std::u16string(kUserSid) + u")";
        list = usersList;
    }
    *descriptor = NewDescriptor(meta.administratorsOnly, meta.administratorsOwner,
                                meta.administratorsOwner ? u"BA" : kUserSid, list);
    return *descriptor ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

BOOL ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR descriptor, DWORD revision,
                                                          SECURITY_INFORMATION securityInfo, LPWSTR* text,
                                                          ULONG* length) {
    const SimSecurityDescriptor* made = AsDescriptor(descriptor);
    if (!made || !text || revision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("ConvertSecurityDescriptorToStringSecurityDescriptorW")) return FALSE;
    std::u16string written;
    // The owner is written only when requested and stored. The access list is written whenever it
    // is requested, even when it is empty.
    if ((securityInfo & OWNER_SECURITY_INFORMATION) && made->owner[0]) written += u"O:" + std::u16string(made->owner);
    if (securityInfo & DACL_SECURITY_INFORMATION) written += u"D:" + std::u16string(made->dacl);
    // *length, when given, counts the terminating NUL.
    auto* out = static_cast<WCHAR*>(LocalAlloc(0, (written.size() + 1) * sizeof(WCHAR)));
    if (!out) return FALSE;
    std::copy(written.begin(), written.end(), out);
    out[written.size()] = 0;
    *text = out;
    if (length) *length = static_cast<ULONG>(written.size() + 1);
    return TRUE;
}

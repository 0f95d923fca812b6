#include "host/win/security.h"

#include <cstring>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/processes.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// A security identifier: an authority and up to eight sub-authorities.
struct Sid {
    BYTE authority[6];
    std::vector<DWORD> subAuthorities;
};

class TokenObject : public KernelObject {
public:
    explicit TokenObject(uint32_t processId) : processId(processId) {}
    const uint32_t processId;
};

bool IsNtAuthority(const Sid& sid) {
    static constexpr BYTE kNt[6] = {0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE};
    return std::memcmp(sid.authority, kNt, 6) == 0;
}

bool IsAlias(const Sid& sid, DWORD rid) {
    return IsNtAuthority(sid) && sid.subAuthorities.size() == 2 && sid.subAuthorities[0] == SECURITY_BUILTIN_DOMAIN_RID &&
           sid.subAuthorities[1] == rid;
}

// The administrators' group counts only in a full token.
bool HoldsFullAdminToken(const sim::Machine& machine) {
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
    if (!authority || !sid || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("AllocateAndInitializeSid")) return FALSE;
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
    return x && y && std::memcmp(x->authority, y->authority, 6) == 0 && x->subAuthorities == y->subAuthorities;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember) {
    if (!sid || !isMember) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (token && !LookupHandleAs<TokenObject>(token)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Injected("CheckTokenMembership")) return FALSE;
    const sim::Machine& machine = sim::Machine::Current();
    const Sid& group = *static_cast<Sid*>(sid);
    bool member = false;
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
    if (!machine.os.IsVistaOrLater() ||
        (informationClass != TokenElevationType && informationClass != TokenElevation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (returnLength) *returnLength = sizeof(DWORD);
    if (!information || informationLength < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD value;
    if (informationClass == TokenElevation) {
        value = HoldsFullAdminToken(machine) ? 1 : 0;
    } else {
        value = !machine.user.isAdministrator ? TokenElevationTypeDefault
                : machine.user.isElevated     ? TokenElevationTypeFull
                                              : TokenElevationTypeLimited;
    }
    std::memcpy(information, &value, sizeof value);
    return TRUE;
}

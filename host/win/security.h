#pragma once
// The user and the process token as the Windows stand-in reports them: the logon name, membership
// of well-known groups, and the token's elevation. From Vista on, an administrator who runs
// without elevation holds a filtered token, which does not count as a member of Administrators.
//
// Security descriptors, as far as the program sets them on its own folders: the descriptor
// language's access list of allow entries for the system (SY) and the administrators (BA), with
// full access (FA or GA), inherited by files and folders (OI, CI), protected (P) from what the
// parent passes on, optionally after the owner "O:BA" (the administrators' group). A folder made
// with such a list (CreateDirectoryW) can then be changed, and what it holds, only by an elevated
// administrator; others get ERROR_ACCESS_DENIED (host/win/files.h). Naming the administrators as
// owner needs an elevated administrator's token (else ERROR_INVALID_OWNER); without it a new file or
// folder is owned by its maker: the administrators' group for an elevated administrator, else the
// user.
//
// Read back (GetSecurityInfo of an open file or folder, as text through
// ConvertSecurityDescriptorToStringSecurityDescriptorW): the owner ("BA" or the user's SID) and the
// access list: "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)" for a folder made administrators-only,
// "D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)" for what lies in one, and the same with an inherited
// entry for the user (the user's own folders) for anything else.
// Not kept: other entries, groups, audit lists, changing a descriptor, the owner and list pointers
// of GetSecurityInfo (pass null and read the descriptor).
#include "host/win/types.h"

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID = void*;

constexpr BYTE SECURITY_NT_AUTHORITY_VALUE = 5;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_DUPLICATE = 0x0002;

enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2, TokenElevationType = 18, TokenElevation = 20 };
enum TOKEN_ELEVATION_TYPE { TokenElevationTypeDefault = 1, TokenElevationTypeFull = 2, TokenElevationTypeLimited = 3 };
struct TOKEN_ELEVATION {
    DWORD TokenIsElevated;
};

// The logon name; *size in: the buffer's units, out: the units used with the NUL (or needed,
// with ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameW(LPWSTR buffer, DWORD* size);

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount, DWORD sub0,
                              DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                              PSID* sid);
PVOID FreeSid(PSID sid);
BOOL EqualSid(PSID sid1, PSID sid2);
// token null: the calling thread's effective token (the process token).
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember);

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// TokenElevationType and TokenElevation exist from Vista on; before, ERROR_INVALID_PARAMETER.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD informationLength, DWORD* returnLength);

using PSECURITY_DESCRIPTOR = void*;
constexpr DWORD SDDL_REVISION_1 = 1;
// The descriptor of the text (see the top for what is kept), freed with LocalFree; *size gets its
// size when not null. ERROR_INVALID_PARAMETER for a text or revision not kept.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, ULONG* size);

enum SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 };
using SECURITY_INFORMATION = DWORD;
constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;
struct ACL;
using PACL = ACL*;

// The descriptor of an open file or folder (SE_FILE_OBJECT; the handle needs READ_CONTROL or read
// access, else ERROR_ACCESS_DENIED), freed with LocalFree. Answers a system error code.
DWORD GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo, PSID* owner,
                      PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
// The owner and access-list parts asked for, as descriptor-language text freed with LocalFree;
// *length gets its length with the NUL when not null.
BOOL ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR descriptor, DWORD revision,
                                                          SECURITY_INFORMATION securityInfo, LPWSTR* text,
                                                          ULONG* length);

namespace hostwin {

// Whether a descriptor made above lets only administrators and the system change what it guards,
// and whether it names the administrators as owner.
bool IsAdministratorsOnlyDescriptor(const void* descriptor);
bool NamesAdministratorsAsOwner(const void* descriptor);
// Whether the calls of this thread act with an elevated administrator's token (the program's own,
// unless a ScopedUnelevatedCaller says otherwise).
bool CallerIsElevatedAdministrator();

// For tests: while it lives, the calls of this thread act as another program of the same user that
// runs without elevation.
class ScopedUnelevatedCaller {
public:
    ScopedUnelevatedCaller();
    ~ScopedUnelevatedCaller();
    ScopedUnelevatedCaller(const ScopedUnelevatedCaller&) = delete;
    ScopedUnelevatedCaller& operator=(const ScopedUnelevatedCaller&) = delete;

private:
    bool previous_;
};

}  // namespace hostwin

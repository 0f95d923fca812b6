#pragma once
// The user and the process token as the Windows stand-in reports them: the logon name, membership
// of well-known groups, and the token's elevation. From Vista on, an administrator who runs
// without elevation holds a filtered token, which does not count as a member of Administrators.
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

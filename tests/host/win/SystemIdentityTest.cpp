/*
 * Tests the simulated system identity calls: version records, WOW64 detection, administrator
 * membership and elevation, user names and account records, and system message texts. Each test
 * sets fields of the scoped machine's OS or user, then checks that the Win32 calls report them. It
 * also checks how the calls answer a too-small buffer, and that a failure switch makes the next
 * call fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/formatmessage.h"
#include "host/win/handles.h"
#include "host/win/memory.h"
#include "host/win/netapi.h"
#include "host/win/processes.h"
#include "host/win/security.h"
#include "host/win/sysinfo.h"

namespace {

TEST(WinSysInfo, VersionRecordsFollowTheMachine) {
    sim::ScopedMachine machine;
    machine->os.major = 5;
    machine->os.minor = 2;
    machine->os.build = 3790;
    machine->os.servicePackMajor = 2;
    machine->os.servicePackText = "Service Pack 2";
    // Product type 3 is reported as VER_NT_SERVER.
    machine->os.productType = 3;
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(&ex));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.dwMinorVersion, 2u);
    EXPECT_EQ(ex.dwBuildNumber, 3790u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::u16string(ex.szCSDVersion), u"Service Pack 2");
    EXPECT_EQ(ex.wServicePackMajor, 2);
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    // The size field tells which record is passed. Both the plain and the extended size are
    // accepted, while 100 matches neither and fails with insufficient buffer.
    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    EXPECT_TRUE(GetVersionExW(&plain));
    ex.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&ex));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    machine->failures().Fail("GetVersionExW", ERROR_ACCESS_DENIED, 1);
    ex.dwOSVersionInfoSize = sizeof ex;
    EXPECT_FALSE(GetVersionExW(&ex));
}

TEST(WinSysInfo, Wow64IsAThirtyTwoBitProgramOnASixtyFourBitSystem) {
    sim::ScopedMachine machine;
    // The default machine is a 64-bit release running a 32-bit program, which is what WOW64 means.
    // Clearing either bit makes the answer false.
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_TRUE(wow64);
    machine->os.is64Bit = false;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    machine->os.is64Bit = true;
    machine->process.is32Bit = false;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    // A value that is not an open handle fails with invalid handle.
    EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(0x1234), &wow64));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

bool IsAdminMember() {
    // Builds the well-known BUILTIN\Administrators SID from the NT authority, the builtin domain
    // RID and the administrators alias RID. A null token in CheckTokenMembership checks the
    // calling thread's own token.
    SID_IDENTIFIER_AUTHORITY nt = {{0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE}};
    PSID admins = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    BOOL member = FALSE;
    EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    FreeSid(admins);
    return member;
}

DWORD ElevationType() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    DWORD type = 0, length = 0;
    BOOL ok = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &length);
    // CloseHandle may change the last error, so it is saved first and restored for the caller's
    // check.
    DWORD error = GetLastError();
    CloseHandle(token);
    SetLastError(error);
    return ok ? type : 0;
}

TEST(WinSecurity, AdministratorsAndElevation) {
    sim::ScopedMachine machine;
    struct Case {
        uint32_t major;
        bool admin, elevated;
        bool member;
        DWORD elevation;  // 0: the query fails
    } cases[] = {
        {6, true, true, true, TokenElevationTypeFull},
        {6, true, false, false, TokenElevationTypeLimited},  // the filtered token of an administrator
        {6, false, false, false, TokenElevationTypeDefault},
        {5, true, false, true, 0},                           // no elevation before Vista
        {5, false, false, false, 0},
    };
    // On release 6, an administrator who is not elevated is not counted as a member. On release 5,
    // an administrator is a member, but the elevation query fails with invalid parameter.
    for (const Case& c : cases) {
        machine->os.major = c.major;
        machine->user.isAdministrator = c.admin;
        machine->user.isElevated = c.elevated;
        EXPECT_EQ(IsAdminMember(), c.member) << c.major << c.admin << c.elevated;
        EXPECT_EQ(ElevationType(), c.elevation) << c.major << c.admin << c.elevated;
        if (!c.elevation) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    machine->failures().Fail("OpenProcessToken", ERROR_ACCESS_DENIED, 1);
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(WinSecurity, UserNamesAndAccountInformation) {
    sim::ScopedMachine machine;
    machine->user.name = "anna";
    WCHAR name[257];
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"anna");
    EXPECT_EQ(size, 5u) << "the units used, with the NUL";
    size = 2;
    // Two units cannot hold the name, so the call fails and writes back the size it needs: 5,
    // which is four letters and the NUL.
    EXPECT_FALSE(GetUserNameW(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 5u);

    BYTE* buffer = nullptr;
    // The lookup matches the name regardless of case. Level 2 returns a USER_INFO_2 in a buffer
    // the caller frees with NetApiBufferFree.
    ASSERT_EQ(NetUserGetInfo(nullptr, u"ANNA", 2, &buffer), NERR_Success);
    auto* info = reinterpret_cast<USER_INFO_2*>(buffer);
    EXPECT_EQ(std::u16string(info->usri2_name), u"anna");
    EXPECT_EQ(std::u16string(info->usri2_full_name), u"") << "an account without a full name";
    EXPECT_EQ(std::u16string(info->usri2_comment), u"");
    NetApiBufferFree(buffer);
    machine->user.fullName = "Anna Lindqvist";
    ASSERT_EQ(NetUserGetInfo(nullptr, u"anna", 2, &buffer), NERR_Success);
    EXPECT_EQ(std::u16string(reinterpret_cast<USER_INFO_2*>(buffer)->usri2_full_name), u"Anna Lindqvist");
    NetApiBufferFree(buffer);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"nobody", 2, &buffer), NERR_UserNotFound);
    machine->failures().Fail("NetUserGetInfo", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"anna", 2, &buffer), ERROR_ACCESS_DENIED);
}

std::u16string SystemText(DWORD code, DWORD language, DWORD* error = nullptr) {
    LPWSTR text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, language, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // The error is read right after the call, before LocalFree can change it.
    if (error) *error = GetLastError();
    // The returned length excludes the NUL, so the string is built directly from text and length.
    if (!length) return u"<none>";
    std::u16string result(text, length);
    LocalFree(text);
    return result;
}

TEST(WinFormatMessage, SystemTexts) {
    sim::ScopedMachine machine;
    EXPECT_EQ(SystemText(5, 1033), u"Access is denied.\r\n");
    EXPECT_EQ(SystemText(2, 0), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(SystemText(static_cast<DWORD>(E_ACCESSDENIED), 1033), u"Access is denied.\r\n");
    DWORD error = 0;
    EXPECT_EQ(SystemText(0x12345, 1033, &error), u"<none>");
    EXPECT_EQ(error, ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(SystemText(5, 1041, &error), u"<none>") << "Japanese is not installed";
    EXPECT_EQ(error, ERROR_MUI_FILE_NOT_FOUND);

    WCHAR fixed[8];
    // Eight units are fewer than the 19 the text needs with its CR LF.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, fixed, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR out[64];
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"disk"), reinterpret_cast<DWORD_PTR>(u"full")};
    // The argument array holds one pointer per insert; %1 and %2 take them, %% gives one percent
    // sign and %n a CR LF. That makes 4 + 4 + 4 + 1 + 2 = 15 units.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1 is %2%%%n", 0, 0, out, 64,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args))),
              15u);
    EXPECT_EQ(std::u16string(out), u"disk is full%\r\n");
}

}  // namespace

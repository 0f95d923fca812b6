/*
 * Answers the current simulated machine's OS identity: the version record, whether a process runs
 * under Wow64, and the computer name. Both GetVersionExW overloads reject only a null record and
 * pass the caller's own size field to FillVersion. FillVersion builds a full extended record and
 * copies back just that many bytes. IsWow64Process and the version calls honour their failure
 * switches; GetComputerNameW has none.
 */
#include "host/win/sysinfo.h"

#include <cstring>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/processes.h"
#include "host/win/wide.h"

namespace {

BOOL FillVersion(void* record, DWORD size) {
    // Only the two exact record sizes pass, so a zeroed size field fails here, before the failure
    // switch is consulted.
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (hostwin::Injected("GetVersionExW")) return FALSE;
    const sim::OsIdentity& os = sim::Machine::Current().os;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = size;
    info.dwMajorVersion = os.major;
    info.dwMinorVersion = os.minor;
    info.dwBuildNumber = os.build;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::u16string text = hostwin::FromUtf8(os.servicePackText);
    // The record starts zeroed and at most 127 units are copied, so the 128-unit field always
    // keeps a terminator; a longer text is cut.
    std::memcpy(info.szCSDVersion, text.data(), std::min<size_t>(text.size(), 127) * sizeof(WCHAR));
    info.wServicePackMajor = static_cast<WORD>(os.servicePackMajor);
    info.wServicePackMinor = static_cast<WORD>(os.servicePackMinor);
    info.wSuiteMask = os.productType == VER_NT_WORKSTATION ? VER_SUITE_SINGLEUSERTS : 0;
    info.wProductType = static_cast<BYTE>(os.productType);
    std::memcpy(record, &info, size);
    return TRUE;
}

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* versionInformation) {
    if (!versionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return FillVersion(versionInformation, versionInformation->dwOSVersionInfoSize);
}

BOOL GetVersionExW(OSVERSIONINFOEXW* versionInformation) {
    if (!versionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return FillVersion(versionInformation, versionInformation->dwOSVersionInfoSize);
}

BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hostwin::Injected("IsWow64Process")) return FALSE;
    const bool own = process == GetCurrentProcess();
    // Another handle only has to name a waitable object in the handle table.
    if (!own && !hostwin::LookupWaitable(process)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    sim::Machine& machine = sim::Machine::Current();
    // Other programs are taken to be as wide as the system; ours is 32-bit unless told otherwise.
    bool thirtyTwoBit = own ? machine.process.is32Bit : false;
    *wow64 = machine.os.is64Bit && thirtyTwoBit ? TRUE : FALSE;
    return TRUE;
}

BOOL GetComputerNameW(LPWSTR buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = hostwin::FromUtf8(sim::Machine::Current().computer.name);
    // The size counts the terminator: for a three-letter name, a size of 3 fails and reports 4,
    // while 4 succeeds and reports 3.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

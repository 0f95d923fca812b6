#pragma once
// Process mitigations of the Windows stand-in (kernel32): data execution prevention and the
// termination of the process on heap corruption. Both are bound at run time by the programs that
// use them (host/win/exports.cpp), as older systems lack them.
//
// Kept from the platform: SetProcessDEPPolicy takes 0 or PROCESS_DEP_ENABLE, optionally with
// PROCESS_DEP_DISABLE_ATL_THUNK_EMULATION (anything else: ERROR_INVALID_PARAMETER); once DEP is on
// it stays on, so a later call fails with ERROR_ACCESS_DENIED. HeapSetInformation with
// HeapEnableTerminationOnCorruption takes no data and applies to every heap of the process (the
// heap handle may be null); other classes are refused with ERROR_INVALID_PARAMETER.
// The state is the machine's own process's, readable through hostwin::ProcessMitigationState.
// Failure switches: "SetProcessDEPPolicy", "HeapSetInformation".
#include "host/win/types.h"

constexpr DWORD PROCESS_DEP_ENABLE = 0x00000001;
constexpr DWORD PROCESS_DEP_DISABLE_ATL_THUNK_EMULATION = 0x00000002;

enum HEAP_INFORMATION_CLASS {
    HeapCompatibilityInformation = 0,
    HeapEnableTerminationOnCorruption = 1,
};

BOOL SetProcessDEPPolicy(DWORD flags);
BOOL HeapSetInformation(HANDLE heap, HEAP_INFORMATION_CLASS informationClass, void* information, SIZE_T length);

namespace hostwin {

struct ProcessMitigations {
    bool depEnabled = false;
    DWORD depFlags = 0;
    bool terminateOnHeapCorruption = false;
};
ProcessMitigations ProcessMitigationState();

}  // namespace hostwin

#pragma once
// MessageBeep of the Windows stand-in (USER): the machine has no speaker, so each beep is
// recorded with its sound type, for tests that a refusal was signalled (and signalled once).
#include <vector>

#include "host/win/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;

BOOL MessageBeep(UINT type);

namespace hostwin {

// The sound types of the beeps on the current machine since the last call, in order (taken).
std::vector<UINT> TakeBeeps();

}  // namespace hostwin

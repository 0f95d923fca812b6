#pragma once
// OutputDebugStringW of the Windows stand-in: a program writes text for an attached debugger. No
// debugger exists here, so each call's text is recorded on the machine (hostwin::DebugOutput), for
// tests and tools to read.
//
// Kept from the platform: the call answers nothing and cannot fail; a null text writes nothing.
#include <string>
#include <vector>

#include "host/win/types.h"

void OutputDebugStringW(LPCWSTR text);

namespace hostwin {

// The texts written on the current machine, one per call, in order.
std::vector<std::u16string> DebugOutput();
// Everything written on the current machine as one UTF-8 text.
std::string DebugOutputText();
void ClearDebugOutput();

}  // namespace hostwin

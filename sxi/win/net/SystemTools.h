#pragma once
// Running the system's command-line tools (netsh, ipconfig) from the system folder (Windows only).
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi::Networking {

// Runs the tool with its arguments, each passed as one argument; true when it started and exited
// with code 0.
bool RunSystemTool(const char* program, const Array<String>& arguments);

}  // namespace Sxi::Networking

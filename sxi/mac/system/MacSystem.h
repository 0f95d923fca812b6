#pragma once
// What the Mac build adds to Sxi::System: the Gestalt values behind the version, the computer's
// platform properties from the I/O registry, the root test and whether a debugger traces the
// process.
#include <cstdint>

#include "sxi/core/String.h"
#include "sxi/core/System.h"

namespace Sxi::System {

// The 32-bit answer of Gestalt for a four-character selector; 0 when Gestalt fails.
int32_t GestaltValue(uint32_t selector);
// A property of the platform's root entry of the I/O registry as text: a string as it is, data as
// UTF-8 up to its first NUL byte; empty when missing or of another type.
String PlatformProperty(const String& key);
// The platform's product name ("product-name").
String ProductName();
// The effective user is root.
bool IsRunningAsRoot();
// A debugger traces this process (the traced flag of its kernel record).
bool IsDebuggerAttached();

}  // namespace Sxi::System

#pragma once
// The command line with which Sxi::Io::Task starts a program on Windows: the program path in double
// quotes, then each argument after one space, quoted so that the program's C runtime splits the
// line back into exactly these arguments. An argument is enclosed in double quotes when it is empty
// or holds a space or a tab; inside any argument a double quote becomes \" and the backslashes
// right before it are doubled; in an enclosed argument the backslashes at its end are doubled too;
// every other backslash stays as it is. (C:\Windows\System32\ipconfig.exe with /flushdns gives
// "C:\Windows\System32\ipconfig.exe" /flushdns.)
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi::Io {

String TaskCommandLine(const String& program, const Array<String>& arguments);

}  // namespace Sxi::Io

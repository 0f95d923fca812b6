#pragma once
// Starting a new copy of the program: after a downloaded update, or after the user chose another
// UI language. The caller releases the single-instance mutex first.
#include <cstdint>

#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

// Starts `path` (empty: the running program's executable) with the switch "lcid" and the locale's
// LCID (the null locale: the current UI language), and the switch "isupdate" when `isUpdate`:
// `"C:\x\Setup.exe" -lcid 1031 -isupdate`. The new process may take the foreground. 0, or the
// HRESULT of the Win32 error (logged with its English text).
int32_t LaunchSetupExecutable(const Sxi::String& path, bool isUpdate, Sxi::Locale locale);

// The command line LaunchSetupExecutable starts `path` with.
Sxi::String SetupCommandLine(const Sxi::String& path, bool isUpdate, Sxi::Locale locale);

// Starts a program by its command line in `folder` (empty: the caller's), shown normally, and lets
// it take the foreground. 0, or the HRESULT of the Win32 error, logged after `failure` ("... - %1"
// gets the error's English text).
int32_t StartShownProcess(const Sxi::String& commandLine, const Sxi::String& folder, const char* failure);

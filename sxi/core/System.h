#pragma once
// Sxi::System: what the running computer is. The kind and version of the operating system and
// its display name, whether this 32-bit program runs under Wow64, the user and administrator
// rights, a few computer facts from the management service, the process and the text of a system
// error code. Everything answers quietly: kind 0, a zero version, false or an empty String when the
// system cannot tell.
//
// System is a namespace, so that the process services of other headers join it.
#include <cstdint>

#include "sxi/core/Locale.h"
#include "sxi/core/OsVersion.h"
#include "sxi/core/String.h"

namespace Sxi::System {

// Operating-system kinds of the Windows build (each platform numbers its own releases).
constexpr int kOsUnknown = 0;
constexpr int kOsWindows2000 = 1;
constexpr int kOsWindowsXP = 2;
constexpr int kOsWindowsServer2003 = 3;
constexpr int kOsWindowsVista = 4;
constexpr int kOsWindowsServer2008 = 5;
constexpr int kOsWindows7 = 6;
constexpr int kOsWindows8 = 7;
// Kinds of the Mac build: the minor number of Mac OS X 10.4 to 10.8 (later releases count as 10.8,
// earlier ones as unknown).
constexpr int kOsMac10_4 = 4;
constexpr int kOsMac10_5 = 5;
constexpr int kOsMac10_6 = 6;
constexpr int kOsMac10_7 = 7;
constexpr int kOsMac10_8 = 8;

// Kept for the life of the process once computed (see ResetCachedFacts).
int OsKind();
Sxi::OsVersion OsVersion();
bool IsWow64();
// The computations behind the caches, each asking the system again.
int DetectOsKind();
Sxi::OsVersion ReadOsVersion();

// "Windows 7 (64-bit) SP 1" and the like; a kind outside 0..7 is "Windows (unsupported version)".
String OsNameText(int kind, const Sxi::OsVersion& version, bool is64Bit);
String OsName();

String UserName();
// The account's full name, or the logon name when it has none.
String UserFullName();
// A member of the built-in Administrators group by the process token.
bool IsUserAdmin();
// An administrator, and from Vista on running with the full (elevated) token.
bool IsElevatedAdmin();

// Management-service facts of the computer (empty when unavailable or not a text).
String Manufacturer();
String Model();
String SystemType();
String SerialNumber();

uint32_t ProcessId();
// The executable path of a process in its long form; empty when it cannot be opened or asked.
String ProcessPath(uint32_t processId);
// The system's message for an error code, trimmed, in the locale's language (US English for the
// null locale); empty when there is none.
String SystemErrorText(uint32_t code, Locale locale);

// The "CipherDefaultKey" setting: the cipher key configured for this computer as hexadecimal text,
// empty when none is (the cipher then uses the key shipped with the build). The Windows build reads
// it from the setup's local-machine settings key; the Mac build has no such setting.
String CipherDefaultKeySetting();

// Forgets the cached kind, version and Wow64 answer, so the next question asks the system again
// (for tests that switch the simulated machine).
void ResetCachedFacts();

}  // namespace Sxi::System

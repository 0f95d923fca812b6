#pragma once
// The operating system's version as the framework tests it: read once with GetVersionExW while the
// framework runs (again after it has been shut down and started anew), then only read.
#include "host/win/sysinfo.h"

// The cached record (zeroed when the system would not answer).
const OSVERSIONINFOW& GetOsVersion();
// Major version above 4.
bool IsWin2000OrLater();
// Above 5, or 5.1 and later.
bool IsXpOrLater();
// Major version above 5.
bool IsVistaOrLater();
// The Windows 9x platform; 98 is its 4.10, Me its 4.90.
bool IsWin9x();
bool IsWin98();
bool IsWindowsMe();

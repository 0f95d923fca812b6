#pragma once
// Time of the Windows stand-in: every reading comes from the simulated machine's clock, so a test
// can stop, step or speed up time; Sleep waits on that clock.
#include "host/win/types.h"

void GetSystemTimeAsFileTime(FILETIME* systemTimeAsFileTime);
void GetSystemTime(SYSTEMTIME* systemTime);
void GetLocalTime(SYSTEMTIME* localTime);
// FALSE with ERROR_INVALID_PARAMETER for a FILETIME above 0x7FFFFFFFFFFFFFFF.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// FALSE with ERROR_INVALID_PARAMETER for a field out of range (the day of the week is ignored).
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// Both use the bias in force now (daylight or not), not the one at the converted moment.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
LONG CompareFileTime(const FILETIME* fileTime1, const FILETIME* fileTime2);

DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

#pragma once
// The Carbon Process Manager: serial numbers of the running processes, their ids and where they
// were started from.
// Kept from the platform: GetNextProcess walks the running processes from kNoProcess and answers
// procNotFound after the last (the serial number back at kNoProcess); GetProcessForPID fails with
// procNotFound for a process that does not run; the location of an application is its bundle
// folder (the ".app" that holds Contents/MacOS/<executable>), of any other program its executable;
// kCurrentProcess stands for the caller.
// Not kept: the kernel and launchd are not in the walk.
//
// Failure switches: "GetProcessForPID", "GetProcessBundleLocation".
#include "host/mac/types.h"

#include <sys/types.h>

#include "host/mac/Files.h"

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};

constexpr UInt32 kNoProcess = 0;
constexpr UInt32 kSystemProcess = 1;
constexpr UInt32 kCurrentProcess = 2;

OSErr GetNextProcess(ProcessSerialNumber* process);
OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* process);
OSStatus GetProcessPID(const ProcessSerialNumber* process, pid_t* pid);
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* process, FSRef* location);

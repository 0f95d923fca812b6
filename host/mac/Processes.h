#pragma once
// The Carbon Process Manager: serial numbers of the running processes, their ids and where they
// were started from.
// Kept from the platform: GetNextProcess walks the running processes from kNoProcess and answers
// procNotFound after the last (the serial number back at kNoProcess); GetProcessForPID fails with
// procNotFound for a process that does not run; the location of an application is its bundle
// folder (the ".app" that holds Contents/MacOS/<executable>), of any other program its executable;
// kCurrentProcess stands for the caller.
// GetCurrentProcess answers the caller's own serial number; SetFrontProcess makes a running process
// the front one (procNotFound for one that does not run), which GetFrontProcess answers (the
// program itself until another is brought forward); ProcessInformationCopyDictionary answers
// "CFBundleIdentifier" (kCFBundleIdentifierKey, from the bundle's Info.plist, absent for a program
// outside a bundle), "BundlePath" (the bundle folder or the executable) and "pid".
// Not kept: the kernel and launchd are not in the walk; activation of windows.
// The stand-in records every process brought to the front on the machine (hostmac::FrontProcesses).
//
// Failure switches: "GetProcessForPID", "GetProcessBundleLocation", "SetFrontProcess".
#include "host/mac/types.h"

#include <sys/types.h>

#include "host/mac/CFDictionary.h"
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
OSErr GetCurrentProcess(ProcessSerialNumber* process);
OSErr GetFrontProcess(ProcessSerialNumber* process);
OSErr SetFrontProcess(const ProcessSerialNumber* process);
OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result);

constexpr UInt32 kProcessDictionaryIncludeAllInformationMask = 0xFFFFFFFF;
extern const CFStringRef kCFBundleIdentifierKey;
// The Copy rule: one reference, the caller's; nil for a process that does not run.
CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* process, UInt32 infoToReturn);

#include <vector>
namespace hostmac {
// The ids of the processes brought to the front (SetFrontProcess), in order.
std::vector<uint32_t> FrontProcesses();
}  // namespace hostmac

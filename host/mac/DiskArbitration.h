#pragma once
// Disk Arbitration: a session that tells a program, through a run loop, of the disks (volumes)
// that appear, disappear or change their description on the machine's Mac disks.
// Kept from the platform: a session (DASessionCreate, a new reference) delivers nothing until it is
// scheduled with a run loop, and then only while that run loop runs; registering an appeared
// callback announces every disk present at that moment to it, then each disk mounted later; an
// unmounted volume's disk disappears; a volume moved to a new mount path changes its description's
// volume path, told to the description-changed callbacks watching that key (or all keys); a
// callback unregistered (DAUnregisterCallback) is called no more, even for what was already
// queued; DADiskCopyDescription answers a new dictionary with the media's BSD name ("disk2s1"),
// the volume's path as a folder URL and its name (no volume path for a disk that has none);
// DADiskGetBSDName answers the name, owned by the disk. Match dictionaries are not kept: every
// callback hears of every disk.
// Failure switch: "DASessionCreate" (NULL).
#include "host/mac/types.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFRunLoop.h"
#include "host/mac/CFString.h"

class DASession;
class DADisk;
using DASessionRef = DASession*;
using DADiskRef = DADisk*;

using DADiskAppearedCallback = void (*)(DADiskRef disk, void* context);
using DADiskDisappearedCallback = void (*)(DADiskRef disk, void* context);
using DADiskDescriptionChangedCallback = void (*)(DADiskRef disk, CFArrayRef keys, void* context);

extern const CFStringRef kDADiskDescriptionMediaBSDNameKey;
extern const CFStringRef kDADiskDescriptionVolumePathKey;
extern const CFStringRef kDADiskDescriptionVolumeNameKey;

DASessionRef DASessionCreate(CFAllocatorRef allocator);
void DASessionScheduleWithRunLoop(DASessionRef session, CFRunLoopRef runLoop, CFStringRef mode);
void DASessionUnscheduleFromRunLoop(DASessionRef session, CFRunLoopRef runLoop, CFStringRef mode);
void DARegisterDiskAppearedCallback(DASessionRef session, CFDictionaryRef match, DADiskAppearedCallback callback,
                                    void* context);
void DARegisterDiskDisappearedCallback(DASessionRef session, CFDictionaryRef match,
                                       DADiskDisappearedCallback callback, void* context);
void DARegisterDiskDescriptionChangedCallback(DASessionRef session, CFDictionaryRef match, CFArrayRef watch,
                                              DADiskDescriptionChangedCallback callback, void* context);
void DAUnregisterCallback(DASessionRef session, void* callback, void* context);
CFDictionaryRef DADiskCopyDescription(DADiskRef disk);
const char* DADiskGetBSDName(DADiskRef disk);
CFTypeID DASessionGetTypeID();
CFTypeID DADiskGetTypeID();

#pragma once
// The I/O Kit's registry as far as programs read it: the entry of a registry path and its
// properties as CoreFoundation values.
// Kept from the platform: IORegistryEntryFromPath answers MACH_PORT_NULL for a path it does not
// know; a property is a new reference (release it) or NULL when the entry lacks it; every entry
// object is released with IOObjectRelease. Only the platform's root entry "IOService:/" is known.
// Failure switch "IORegistryEntryFromPath": no entry.
#include "host/mac/types.h"

#include "host/mac/CFBase.h"
#include "host/mac/CFString.h"

using kern_return_t = int;
using mach_port_t = unsigned int;
using io_object_t = mach_port_t;
using io_registry_entry_t = io_object_t;
using IOOptionBits = UInt32;
constexpr mach_port_t MACH_PORT_NULL = 0;
constexpr mach_port_t kIOMasterPortDefault = 0;
constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;

io_registry_entry_t IORegistryEntryFromPath(mach_port_t masterPort, const char* path);
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);
kern_return_t IOObjectRelease(io_object_t object);

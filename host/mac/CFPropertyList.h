#pragma once
// XML property lists of CoreFoundation: reading one into CF objects, writing CF objects as one
// (the codec is the machine's, host/sim/PropertyList.h).
// Kept from the platform: the reader answers NULL and a new error text (release it) for data that
// is not an XML property list, containers nested too deep, or trailing garbage; trailing NUL bytes
// are accepted; kCFPropertyListImmutable gives immutable containers, the mutable options mutable
// ones; integers become SInt64 numbers, reals Float64, <true/> and <false/> the booleans. The writer
// takes strings, numbers, booleans, data, dates, arrays and dictionaries with string keys, and
// answers NULL for anything else.
// Not kept: the old ASCII and the binary forms.
// Failure switch "CFPropertyListCreateXMLData": NULL, as when memory runs out.
#include "host/mac/types.h"

#include "host/mac/CFData.h"
#include "host/mac/CFString.h"

using CFPropertyListRef = CFTypeRef;
enum CFPropertyListMutabilityOptions : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                                  CFStringRef* errorString);
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef list);

namespace sim {
struct PlistValue;
}

namespace hostmac {

// A property-list value as CF objects (one reference), and back (false for what a property list
// cannot hold).
CFPropertyListRef FromPlist(const sim::PlistValue& value, bool mutableContainers);
bool ToPlist(CFPropertyListRef list, sim::PlistValue& value);

}  // namespace hostmac

#pragma once
// NSLog: lines for the system log, kept per machine (the program's console as a test reads it).
// Kept from the platform: the format is a printf format with %@ for an object (its description:
// a string's text, a number's value, an array as "(\n    a,\n    b\n)", a dictionary as
// "{\n    key = value;\n}", nil as "(null)", any other object "<Class: 0xADDRESS>"), each call one
// entry of the log; the integer and text
// conversions of printf (%d %i %u %x %X %ld %lld %lu %s %c %p %f %%, with flags and widths).
// Not kept: the date, process name and id in front, the system log's levels, %S and %C.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFString.h"

void NSLog(const NSString* format, ...);

namespace hostmac {

// An object's description, as %@ writes it.
std::string Describe(const NSObject* object);
// The lines NSLog wrote on the current machine, oldest first: only the message (no name in front).
std::vector<std::string> MachineLog();

}  // namespace hostmac

#pragma once
// The simulated Mac's I/O registry as far as programs read it: the properties of the platform's
// root entry ("IOService:/"). Made on first use from the machine's computer identity, as a Mac
// reports them: "manufacturer", "model" and "product-name" as data holding NUL-ended text,
// "IOPlatformSerialNumber" as a string. Tests change, add or remove properties (a string or data
// value of sim::PlistValue) while setting a machine up.
//
// Attach it with machine.State<sim::MacRegistry>().
#include <map>
#include <string>

#include "host/sim/PropertyList.h"

namespace sim {

class Machine;

class MacRegistry {
public:
    explicit MacRegistry(Machine& machine);

    bool rootPresent = true;  // false: the path "IOService:/" finds no entry
    std::map<std::string, PlistValue> platform;
};

}  // namespace sim

/*
 * Fills the platform entries from the machine's computer identity: manufacturer, model and
 * product-name (the model again) as data ending in a NUL byte, and the serial number as a plain
 * string.
 */
#include "host/sim/MacRegistry.h"

#include "host/sim/Machine.h"

namespace sim {

MacRegistry::MacRegistry(Machine& machine) {
    const ComputerIdentity& computer = machine.computer;
    auto nulEnded = [](const std::string& text) { return PlistValue::Data(text + std::string(1, '\0')); };
    platform["manufacturer"] = nulEnded(computer.manufacturer);
    platform["model"] = nulEnded(computer.model);
    platform["product-name"] = nulEnded(computer.model);
    platform["IOPlatformSerialNumber"] = PlistValue::String(computer.serialNumber);
}

}  // namespace sim

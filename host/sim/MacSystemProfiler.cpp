// "/usr/sbin/system_profiler" on every simulated Mac: with "-xml" it prints the system report as
// an XML property list, an array with one dictionary per data type asked for (all it knows when
// none is named): SPHardwareDataType (the model and serial number of the computer) and
// SPSoftwareDataType (the system version and the user). A data type it does not know adds
// nothing, so its report is an empty array. Without "-xml" it prints the same facts as text.
#include <string>
#include <vector>

#include "host/sim/MacIdentity.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/PropertyList.h"

namespace sim {

namespace {

PlistValue Report(const std::string& type, std::vector<PlistEntry> item) {
    return PlistValue::Dictionary({{"_dataType", PlistValue::String(type)},
                                   {"_items", PlistValue::Array({PlistValue::Dictionary(std::move(item))})}});
}

int SystemProfiler(ProgramContext& context) {
    Machine& machine = context.machine();
    const MacIdentity& identity = machine.State<MacIdentity>();
    bool xml = false;
    std::vector<std::string> types;
    for (size_t i = 1; i < context.arguments().size(); ++i) {
        const std::string& argument = context.arguments()[i];
        if (argument == "-xml")
            xml = true;
        else if (!argument.empty() && argument[0] != '-')
            types.push_back(argument);
    }
    if (types.empty()) types = {"SPHardwareDataType", "SPSoftwareDataType"};

    const OsIdentity& os = machine.os;
    std::string version = "Mac OS X " + std::to_string(os.major) + "." + std::to_string(os.minor) + "." +
                          std::to_string(os.build);
    const MacUser& user = identity.Console();
    std::string userName = (user.fullName.empty() ? user.name : user.fullName) + " (" + user.name + ")";

    PlistValue reports = PlistValue::Array();
    std::string text;
    for (const std::string& type : types) {
        if (type == "SPHardwareDataType") {
            reports.items.push_back(Report(type, {{"_name", PlistValue::String("hardware_overview")},
                                                  {"machine_model", PlistValue::String(machine.computer.model)},
                                                  {"serial_number", PlistValue::String(machine.computer.serialNumber)}}));
            text += "Hardware:\n\n    Model Identifier: " + machine.computer.model +
                    "\n    Serial Number: " + machine.computer.serialNumber + "\n\n";
        } else if (type == "SPSoftwareDataType") {
            reports.items.push_back(Report(type, {{"_name", PlistValue::String("os_overview")},
                                                  {"os_version", PlistValue::String(version)},
                                                  {"user_name", PlistValue::String(userName)}}));
            text += "Software:\n\n    System Version: " + version + "\n    User Name: " + userName + "\n\n";
        }
    }
    context.Write(1, xml ? WritePlistXml(reports) : text);
    return 0;
}

[[maybe_unused]] const bool macSystemProfilerRegistered = [] {
    MacProcesses::AddStandardProgram("/usr/sbin/system_profiler", &SystemProfiler);
    return true;
}();

}  // namespace

}  // namespace sim

// "/usr/bin/xattr" on a Mac: the extended-attribute tool, as far as removing an attribute goes.
// `xattr -d [-r] NAME PATH...` (the update's dequarantine also spells the delete "-D") removes the
// attribute NAME from each path (and, with -r, everything under a folder); the disk keeps no
// extended attributes, so a removal succeeds for every existing path. A missing path writes
// "xattr: No such file: PATH" to standard error and the exit status is 1; any other option, or a
// call without a name and a path, writes the usage and ends with 2. Each run is logged
// (sim::MacToolLog) with its arguments.
#include <string>
#include <vector>

#include "host/sim/MacDisk.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"

namespace sim {

namespace {

int XattrProgram(ProgramContext& context) {
    const auto& all = context.arguments();
    std::vector<std::string> arguments = all.empty() ? std::vector<std::string>() : std::vector<std::string>(all.begin() + 1, all.end());
    MacProcesses& processes = context.machine().State<MacProcesses>();
    MacProcessFacts facts = processes.Facts(context.pid());
    context.machine().State<MacToolLog>().Add(MacToolRun{"/usr/bin/xattr", arguments, facts.euid});
    bool remove = false;
    size_t at = 0;
    for (; at < arguments.size() && arguments[at].size() > 1 && arguments[at][0] == '-'; ++at) {
        for (char option : arguments[at].substr(1)) {
            if (option == 'd' || option == 'D') {
                remove = true;
            } else if (option != 'r') {
                context.Write(2, std::string("xattr: option -") + option + " not recognized\nusage: xattr -d [-r] attr_name file [file ...]\n");
                return 2;
            }
        }
    }
    if (!remove || arguments.size() < at + 2) {
        context.Write(2, "usage: xattr -d [-r] attr_name file [file ...]\n");
        return 2;
    }
    int status = 0;
    MacDisk& disk = context.machine().State<MacDisk>();
    for (size_t i = at + 1; i < arguments.size(); ++i) {
        MacPath path = disk.Resolve(arguments[i], facts.Effective(), Follow::Last, facts.cwd);
        if (!path || !path.exists) {
            context.Write(2, "xattr: No such file: " + arguments[i] + "\n");
            status = 1;
        }
    }
    return status;
}

[[maybe_unused]] const bool xattrRegistered = [] {
    MacProcesses::AddStandardProgram("/usr/bin/xattr", &XattrProgram);
    return true;
}();

}  // namespace

}  // namespace sim

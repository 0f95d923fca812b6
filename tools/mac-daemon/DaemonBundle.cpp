/*
 * Writes the daemon's files into the simulated Mac's disk beside the running program and binds the
 * two program files to in-process entry points. ReadSourceFile pulls shipped text from the source
 * folder compiled in as SXI_DAEMON_SOURCE_DIR. DaemonFolderOf derives the target folder from an
 * executable path. PlaceDaemonBundle combines both: it writes every file owned by the console
 * user, then registers InstallToolMain and SetupDaemonMain through RunEntry, so that launching
 * either path calls its C entry.
 */
#include "tools/mac-daemon/DaemonBundle.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "apps/daemon/Daemon.h"
#include "apps/daemon/InstallTool.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace macdaemon {

namespace {

std::string ReadSourceFile(const std::string& name) {
    std::ifstream file(std::string(SXI_DAEMON_SOURCE_DIR) + "/" + name, std::ios::binary);
    // An unreadable file throws instead of yielding empty text, so a missing script or plist stops
    // placement rather than writing an empty file.
    if (!file) throw std::runtime_error("missing " + name + " in " SXI_DAEMON_SOURCE_DIR);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A program entry with the C entry's arguments.
template <int (*Entry)(int, char**)>
int RunEntry(sim::ProgramContext& context) {
    // The arguments are copied into a local vector so that argv can point at writable characters
    // that live through the call. The trailing nullptr keeps the C rule that argv[argc] is null.
    std::vector<std::string> arguments = context.arguments();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return Entry(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace

std::string DaemonFolderOf(const std::string& executablePath) {
    // rfind takes the last "/MacOS/". For example, "/A/X.app/Contents/MacOS/X" gives
    // "/A/X.app/Contents/Daemon", and a path without it, such as "/bin/x", gives "/bin/x.daemon".
    size_t macos = executablePath.rfind("/MacOS/");
    return macos == std::string::npos ? executablePath + ".daemon" : executablePath.substr(0, macos) + "/Daemon";
}

std::string DaemonInstallerScript() { return ReadSourceFile("daemoninstaller.sh"); }

std::string PlaceDaemonBundle(sim::Machine& machine) {
    sim::Processes& table = machine.State<sim::Processes>();
    auto own = table.Find(table.OwnId());
    // If the process table has no entry for the machine's own id, a fixed setup path stands in,
    // giving "/Applications/Setup.app/Contents/Daemon".
    const std::string folder = DaemonFolderOf(own ? own->path : "/Applications/Setup.app/Contents/MacOS/Setup");
    const sim::MacUser& user = machine.State<sim::MacIdentity>().Console();
    sim::MacDisk& disk = machine.State<sim::MacDisk>();
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    // Program files get mode 0755 and data files 0644, both with the console user's uid and gid.
    const sim::MacNodeOptions program{0755, user.uid, user.gid}, data{0644, user.uid, user.gid};
    disk.CreateFolder(folder, program);
    disk.WriteFile(folder + "/daemoninstaller.sh", DaemonInstallerScript(), program);
    disk.WriteFile(folder + "/com.corvane.corvaneconnect.daemon.plist", ReadSourceFile("com.corvane.corvaneconnect.daemon.plist"), data);
    // Bytes of their own, so that a copy the installer makes by reading and writing runs the same.
    disk.WriteFile(folder + "/InstallTool", "a simulated program: InstallTool\n", program);
    disk.WriteFile(folder + "/SetupDaemon", "a simulated program: SetupDaemon\n", program);
    // Binding is what makes each path runnable; the file contents are only marker text.
    processes.Bind(folder + "/InstallTool", &RunEntry<InstallToolMain>);
    processes.Bind(folder + "/SetupDaemon", &RunEntry<SetupDaemonMain>);
    return folder;
}

}  // namespace macdaemon

/*
 * Copies a host build's Setup.app onto the simulated Mac's disk, entry by entry, owned by the
 * console user. It then binds the bundle's daemon programs to their C entries and its executable
 * to the caller's program, so that starting those paths on the machine runs this process's code.
 */
#include "apps/mac/linux/MacBundleInstall.h"

#include <vector>

#include "apps/daemon/Daemon.h"
#include "apps/daemon/InstallTool.h"
#include "host/input/InputFile.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/Machine.h"

namespace setupmac {

namespace {

std::string BundleHostFile(const std::filesystem::path& path) {
    std::string bytes, why;
    // An empty file is accepted; any other read failure becomes BadBundle with the reader's
    // reason.
    if (!hostinput::ReadInputFile(path.string(), bytes, why, hostinput::EmptyFile::kAllowed))
        throw BadBundle(hostinput::CannotRead(path.string(), why));
    return bytes;
}

// A program entry with the C entry's arguments.
template <int (*Entry)(int, char**)>
int BundleRunEntry(sim::ProgramContext& context) {
    std::vector<std::string> arguments = context.arguments();
    std::vector<char*> argv;
    // argv points into the local copy, which outlives the call; the trailing null follows the C
    // convention for argv.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return Entry(static_cast<int>(arguments.size()), argv.data());
}

bool BundleIsProgram(const std::string& relative) {
    // rfind at position 0 is a prefix test, so every file under Contents/MacOS counts as a
    // program.
    return relative.rfind("Contents/MacOS/", 0) == 0 || relative == "Contents/Daemon/SetupDaemon" ||
           relative == "Contents/Daemon/InstallTool" || relative == "Contents/Daemon/daemoninstaller.sh";
}

}  // namespace

void InstallMacBundle(sim::Machine& machine, const std::filesystem::path& hostBundle, sim::MacProgram executable) {
    std::error_code error;
    // The error_code overload reports a missing path as false instead of throwing.
    if (!std::filesystem::is_directory(hostBundle, error)) throw BadBundle("no bundle at " + hostBundle.string());
    const sim::MacUser& user = machine.State<sim::MacIdentity>().Console();
    sim::MacDisk& disk = machine.State<sim::MacDisk>();
    const sim::MacNodeOptions folder{0755, user.uid, user.gid}, program{0755, user.uid, user.gid},
        data{0644, user.uid, user.gid};
    disk.CreateFolder(kMacBundlePath, folder);
    for (auto it = std::filesystem::recursive_directory_iterator(hostBundle); it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string relative = std::filesystem::relative(it->path(), hostBundle).generic_string();
        const std::string target = std::string(kMacBundlePath) + "/" + relative;
        // Checked before is_directory, because is_directory follows a link to its target.
        if (it->is_symlink()) throw BadBundle("the bundle holds a symbolic link: " + relative);
        // The recursive iterator yields a folder before what it holds, so each file's folder
        // exists by the time the file is written. Entries that are neither folders nor regular
        // files are skipped.
        if (it->is_directory())
            disk.CreateFolder(target, folder);
        else if (it->is_regular_file())
            disk.WriteFile(target, BundleHostFile(it->path()), BundleIsProgram(relative) ? program : data);
    }
    if (!disk.ReadFile(kMacExecutablePath)) throw BadBundle("the bundle lacks Contents/MacOS/Setup");
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    const std::string daemon = std::string(kMacBundlePath) + "/Contents/Daemon";
    processes.Bind(daemon + "/InstallTool", &BundleRunEntry<InstallToolMain>);
    processes.Bind(daemon + "/SetupDaemon", &BundleRunEntry<SetupDaemonMain>);
    processes.Bind(kMacExecutablePath, std::move(executable));
}

}  // namespace setupmac

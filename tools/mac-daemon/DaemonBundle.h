#pragma once
// The daemon's files in a simulated Mac's application bundle, as the build ships them: the folder
// Contents/Daemon beside Contents/MacOS holds InstallTool and SetupDaemon (machine files bound to
// their programs' entries, so that launchd, the installer and the tests run them as machine
// processes), daemoninstaller.sh and the launchd job's property list. They belong to the console
// user, as an application copied by its user does.
#include <string>

namespace sim {
class Machine;
}

namespace macdaemon {

// The folder for an executable path ".../X.app/Contents/MacOS/X": ".../X.app/Contents/Daemon".
std::string DaemonFolderOf(const std::string& executablePath);
// Places the files in the daemon folder of the machine's own program; answers the folder.
std::string PlaceDaemonBundle(sim::Machine& machine);
// The shipped script's text.
std::string DaemonInstallerScript();

}  // namespace macdaemon

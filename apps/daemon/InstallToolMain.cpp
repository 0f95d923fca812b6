#include "apps/daemon/InstallTool.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_paths.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_spawn.h"

namespace {

constexpr int kInstallScriptLimitMs = 60000;
const char* const kInstallJobFile = "com.corvane.corvaneconnect.daemon.plist";

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWithApp(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".app") == 0; }

// What a user other than root could change under a root run: the file, or a folder above it that
// group or others may write. Above the application bundle the system's own folders (such as
// /Applications, writable by the admin group) only may not be writable by others.
bool MayBeChangedByOthers(const std::string& path) {
    struct stat info {};
    if (posix::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 022)) return true;
    bool insideBundle = true;
    for (std::string folder = ParentOf(path);; folder = ParentOf(folder)) {
        if (posix::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return true;
        if (info.st_mode & (insideBundle ? 022 : 002)) return true;
        if (EndsWithApp(folder)) insideBundle = false;
        if (folder == "/") return false;
    }
}

// Runs a program as this process's child and waits up to `limitMs` of machine time for its end:
// its exit status, -1 when it could not start, ended by a signal or ran too long (it is ended).
// The child and what it starts hold the write end of a pipe: its end of file is the run's end.
int RunInstallStep(const std::vector<std::string>& arguments, int limitMs) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* environment[] = {const_cast<char*>("PATH=/usr/bin:/bin:/usr/sbin:/sbin"), nullptr};
    int running[2] = {-1, -1};
    if (posix::pipe(running) != 0) return -1;
    posix::fcntl(running[0], F_SETFD, FD_CLOEXEC);
    pid_t pid = 0;
    int error = posix::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment);
    posix::close(running[1]);
    if (error != 0) {
        posix::close(running[0]);
        return -1;
    }
    struct pollfd end = {running[0], POLLIN, 0};
    int ready = 0;
    do ready = posix::poll(&end, 1, limitMs);
    while (ready < 0 && errno == EINTR);
    posix::close(running[0]);
    if (ready == 0) posix::kill(pid, SIGKILL);
    int status = 0;
    while (posix::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ready > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReportInstallCode(int code) {
    std::string text = "<PRIVELEGEDEXITCODE>" + std::to_string(code) + "</PRIVELEGEDEXITCODE>\n";
    posix::write(1, text.data(), text.size());
}

}  // namespace

int InstallToolMain(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "/bin/bash" || std::string(argv[3]) != "-i") {
        ReportInstallCode(ERROR_DAEMON_INSTALL_PARAMS);
        return 1;
    }
    const std::string script = argv[2];
    const std::string folder = ParentOf(script);
    const std::vector<std::string> files = {script, folder + "/" + kDaemonProgramName, folder + "/" + kInstallJobFile};
    for (const std::string& file : files) {
        if (MayBeChangedByOthers(file)) {
            std::fprintf(stderr, "InstallTool: %s is missing or may be changed by others than its owner\n", file.c_str());
            ReportInstallCode(ERROR_DAEMON_INSTALL_MISSINGFILE);
            return 1;
        }
    }
    // Only copies in a folder of root's run as root: the bundle may change meanwhile.
    const std::string staging = kDaemonStagingFolder;
    RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
    if (posix::mkdir(staging.c_str(), 0755) != 0 || posix::chmod(staging.c_str(), 0755) != 0) {
        ReportInstallCode(ERROR_DAEMON_INSTALL_MKDIR);
        return 1;
    }
    for (const std::string& file : files) {
        if (RunInstallStep({"/bin/cp", file, staging + "/"}, kInstallScriptLimitMs) != 0) {
            RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
            ReportInstallCode(ERROR_DAEMON_INSTALL_FILECOPY);
            return 1;
        }
    }
    const std::string staged = staging + "/" + kDaemonScriptName;
    int code = RunInstallStep({"/bin/bash", staged, "-i"}, kInstallScriptLimitMs);
    RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
    if (code < 0) {
        std::fprintf(stderr, "InstallTool: the installer script did not finish\n");
        return 1;
    }
    ReportInstallCode(code);
    return 0;
}

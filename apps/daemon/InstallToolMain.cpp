#include "apps/daemon/InstallTool.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/posix.h"
#include "sxi/mac/system/OwnershipRules.h"
#include "sxi/mac/system/RootFolders.h"

namespace {

constexpr int kInstallScriptLimitMs = 60000;
const char* const kInstallJobFile = "com.corvane.corvaneconnect.daemon.plist";

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The depth (components below "/") of the innermost application bundle on a folder's path; 0 when
// there is none.
size_t BundleDepth(const std::string& folder) {
    size_t depth = 0, bundle = 0;
    for (size_t start = 1; start < folder.size();) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string name = folder.substr(start, end - start);
        if (!name.empty() && name != ".") ++depth;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0) bundle = depth;
        start = end + 1;
    }
    return bundle;
}

size_t DepthOf(const std::string& path) { return path == "/" ? 0 : static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

// The folder beside the script, opened through folders that nobody but the user who asked for the
// installation may change: the bundle and what is in it owner-only, the system's folders above it
// (which the administrators may write) not writable by everyone. -1 when one is refused.
int OpenSourceFolder(const std::string& folder) {
    const size_t bundle = BundleDepth(folder);
    std::string refused;
    const int fd = Sxi::MacOsX::OpenFolderChecked(
        folder,
        [bundle](const std::string& path, const struct stat& info) {
            return DepthOf(path) < bundle ? Sxi::MacOsX::IsNotWorldWritable(info) : Sxi::MacOsX::IsOwnerOnly(info);
        },
        &refused);
    if (fd < 0 && !refused.empty())
        std::fprintf(stderr, "InstallTool: %s may be changed by others than its owner\n", refused.c_str());
    return fd;
}

// A file of the source folder, opened once (a link is refused) and checked as it is open: a regular
// file that only its owner may write. The descriptor that the copy then reads, or -1.
int OpenSourceFile(int folder, const std::string& name) {
    const int fd = posix::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Sxi::MacOsX::IsOwnerOnly(info)) return fd;
    if (fd >= 0) posix::close(fd);
    std::fprintf(stderr, "InstallTool: %s is missing, no file, or may be changed by others than its owner\n", name.c_str());
    return -1;
}

// /Library/PrivilegedHelperTools, where the daemon is kept: made root:wheel 0755 when it is missing,
// refused when anyone but root may change it. Its descriptor, or -1 with the code to report.
int OpenHelperToolsFolder(int& code) {
    const std::string path = ParentOf(kDaemonInstallFolder);
    const std::string name = NameOf(path);
    code = ERROR_DAEMON_INSTALL_MKDIR;
    const int library = Sxi::MacOsX::OpenFolderAsRoot(Sxi::String::FromUtf8(ParentOf(path).c_str()), false);
    if (library < 0) return -1;
    struct stat info {};
    const bool made = posix::fstatat(library, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                      posix::mkdirat(library, name.c_str(), 0755) == 0;
    const int fd = posix::openat(library, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    posix::close(library);
    if (fd < 0 || posix::fstat(fd, &info) != 0 || info.st_uid != 0) {
        std::fprintf(stderr, "InstallTool: %s is missing or not root's\n", path.c_str());
        if (fd >= 0) posix::close(fd);
        return -1;
    }
    if (!made)
        code = Sxi::MacOsX::IsRootOnly(info) ? 0 : ERROR_DAEMON_INSTALL_MKDIR;
    else if (posix::fchown(fd, 0, 0) != 0)
        code = ERROR_DAEMON_INSTALL_CHOWN;
    else if (posix::fchmod(fd, 0755) != 0)
        code = ERROR_DAEMON_INSTALL_CHMOD;
    else
        code = 0;
    if (code == 0) return fd;
    std::fprintf(stderr, "InstallTool: %s could not be made root's alone\n", path.c_str());
    posix::close(fd);
    return -1;
}

// Copies an open file into a new file of the folder (never through anything already there), with
// the source's permission bits: false when any step fails.
bool CopyInto(int source, int folder, const std::string& name) {
    struct stat info {};
    if (posix::fstat(source, &info) != 0 || posix::lseek(source, 0, SEEK_SET) != 0) return false;
    const int target = posix::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0755);
    if (target < 0) return false;
    bool ok = posix::fchmod(target, info.st_mode & 0755) == 0;
    char buffer[16384];
    while (ok) {
        const ssize_t got = posix::read(source, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t written = posix::write(target, buffer + done, static_cast<size_t>(got - done));
            ok = written > 0;
            if (ok) done += written;
        }
    }
    return posix::close(target) == 0 && ok;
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
    const std::vector<std::string> names = {NameOf(script), kDaemonProgramName, kInstallJobFile};
    // Each file is opened once and copied from that same descriptor, so the file that was checked
    // is the file that runs as root, whatever happens to the bundle meanwhile.
    std::vector<int> sources;
    auto closeSources = [&sources] {
        for (int fd : sources) posix::close(fd);
        sources.clear();
    };
    const int folder = OpenSourceFolder(ParentOf(script));
    for (size_t i = 0; folder >= 0 && i < names.size(); ++i) {
        const int fd = OpenSourceFile(folder, names[i]);
        if (fd < 0) break;
        sources.push_back(fd);
    }
    if (folder >= 0) posix::close(folder);
    if (sources.size() != names.size()) {
        closeSources();
        ReportInstallCode(ERROR_DAEMON_INSTALL_MISSINGFILE);
        return 1;
    }
    int code = 0;
    const int helpers = OpenHelperToolsFolder(code);
    if (helpers < 0) {
        closeSources();
        ReportInstallCode(code);
        return 1;
    }
    // Only copies in a folder of root's run as root.
    const std::string staging = kDaemonStagingFolder;
    const std::string stagingName = NameOf(staging);
    RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
    int staged = -1;
    if (posix::mkdirat(helpers, stagingName.c_str(), 0755) == 0)
        staged = posix::openat(helpers, stagingName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    posix::close(helpers);
    if (staged < 0 || posix::fchmod(staged, 0755) != 0) {
        if (staged >= 0) posix::close(staged);
        closeSources();
        ReportInstallCode(ERROR_DAEMON_INSTALL_MKDIR);
        return 1;
    }
    // The script runs under its own name; the others under the names the script copies.
    bool copied = true;
    for (size_t i = 0; copied && i < names.size(); ++i)
        copied = CopyInto(sources[i], staged, i == 0 ? std::string(kDaemonScriptName) : names[i]);
    posix::close(staged);
    closeSources();
    if (!copied) {
        RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
        ReportInstallCode(ERROR_DAEMON_INSTALL_FILECOPY);
        return 1;
    }
    code = RunInstallStep({"/bin/bash", staging + "/" + kDaemonScriptName, "-i"}, kInstallScriptLimitMs);
    RunInstallStep({"/bin/rm", "-rf", staging}, kInstallScriptLimitMs);
    if (code < 0) {
        std::fprintf(stderr, "InstallTool: the installer script did not finish\n");
        return 1;
    }
    ReportInstallCode(code);
    return 0;
}

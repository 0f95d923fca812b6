#pragma once
// launchd of the simulated Mac: the jobs loaded from their property lists (such as those in
// /Library/LaunchDaemons), each job's listening sockets, and its program started on demand.
//
// A job's "Sockets" dictionary names sockets by "SockPathName" with "SockPathOwner",
// "SockPathGroup" (ids) and "SockPathMode" (an integer, e.g. 432 for 0660); loading creates each
// listener and its node. A connection that finds no running instance starts the job's program
// ("ProgramArguments", else "Program") as root in a session of its own, a child of launchd (pid
// 1). The program checks in (host/mac/launch.h) to receive its sockets as descriptors and the
// job's "TimeOut". A program that exits leaves the job loaded: the next connection starts it
// again, and so does one that came while the instance was ending (it waits in the backlog). Unloading sends SIGTERM to the running instance's process group and removes the nodes.
//
// "/bin/launchctl" is a program of every Mac: `launchctl load PLIST` (root only), `launchctl
// unload PLIST`, `launchctl start LABEL`; it prints its refusals to standard error and exits 1.
//
// Attach it with machine.State<sim::MacLaunchd>().
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/PropertyList.h"

namespace sim {

class Machine;
class MacSocketFile;

struct MacLaunchSocket {
    std::string name;  // the key in "Sockets" ("MasterSocket")
    std::string path;
    uint32_t uid = 0, gid = 0, mode = 0666;
    std::shared_ptr<MacSocketFile> listener;
};

struct MacLaunchJob {
    std::string plistPath;
    std::string label;
    std::vector<std::string> arguments;  // the program first
    PlistValue definition;
    std::vector<MacLaunchSocket> sockets;
    bool hasSockets = false;
    std::optional<int64_t> timeOut;
    uint32_t pid = 0;  // the last instance started (0: none yet)
    int starts = 0;    // instances started so far
};

class MacLaunchd {
public:
    explicit MacLaunchd(Machine& machine);
    ~MacLaunchd();
    MacLaunchd(const MacLaunchd&) = delete;
    MacLaunchd& operator=(const MacLaunchd&) = delete;

    // Loads the job a property list describes: "" or what launchctl would say about it.
    std::string Load(const std::string& plistPath);
    // Unloads the job loaded from that file (the running instance's group gets SIGTERM from
    // `sender`): "" or the refusal.
    std::string Unload(const std::string& plistPath, uint32_t sender);
    // Starts the job's program now unless an instance runs: "" or the refusal.
    std::string Start(const std::string& label);

    std::vector<MacLaunchJob> Jobs() const;
    std::optional<MacLaunchJob> Job(const std::string& label) const;
    // The running instance of the label's job, 0 when none runs.
    uint32_t RunningPid(const std::string& label);

    // What check-in answers a process: its job's sockets (installed into its descriptor table)
    // and time-out. False when the process runs for no job.
    struct CheckIn {
        bool hasSockets = false;
        std::vector<std::pair<std::string, int>> sockets;  // name and descriptor
        std::optional<int64_t> timeOut;
    };
    bool CheckInFor(uint32_t pid, CheckIn& answer);

private:
    void StartOnDemand(const std::string& label);
    bool RunningLocked(const MacLaunchJob& job);
    // A process ended: when it was a job's instance and connections wait on the job's sockets, the
    // job starts again for them.
    void InstanceEnded(uint32_t pid);

    Machine& machine_;
    mutable std::mutex mutex_;
    std::vector<MacLaunchJob> jobs_;
    std::shared_ptr<MacLaunchd*> self_;  // the process table's end listener holds it weakly
};

}  // namespace sim

/*
 * Simulates launchd: Load parses a job's property list, opens its listening sockets and registers
 * a connect callback that starts the job on demand. Start spawns the program as a child of pid 1
 * in a new session, and CheckInFor later hands that process its sockets as descriptors. A
 * process-end hook restarts a job whose sockets still hold waiting connections. Unload removes the
 * sockets and signals the running instance's group. The jobs table is guarded by mutex_. Socket
 * and process calls that may re-enter Start run with the lock released, except the spawn inside
 * Start itself.
 */
#include "host/sim/MacLaunchd.h"

#include <signal.h>

#include <algorithm>

#include "host/sim/MacDisk.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/MacSockets.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace sim {

namespace {

// Parent pid given to Spawn for every job instance.
constexpr uint32_t kLaunchdPid = 1;

// Reads an integer plist value, falling back when the key is missing or holds another kind.
int64_t IntegerOr(const PlistValue* value, int64_t fallback) {
    return value && value->kind == PlistValue::Kind::Integer ? value->integer : fallback;
}

int Launchctl(ProgramContext& context) {
    const auto& arguments = context.arguments();
    MacLaunchd& launchd = context.machine().State<MacLaunchd>();
    const std::string verb = arguments.size() > 1 ? arguments[1] : "";
    // Expects exactly "launchctl VERB OPERAND", so arguments[2] is always the plist path or the
    // label.
    if (arguments.size() != 3 || (verb != "load" && verb != "unload" && verb != "start")) {
        context.Write(2, "usage: launchctl load|unload PLIST | launchctl start LABEL\n");
        return 1;
    }
    const MacProcessFacts facts = context.machine().State<MacProcesses>().Facts(context.pid());
    // Every verb needs effective uid 0 in the calling process, not only load.
    if (facts.euid != 0) {
        context.Write(2, "launchctl: " + verb + ": permission denied (root only)\n");
        return 1;
    }
    // Unload passes the caller's pid so the SIGTERM is sent from launchctl's process.
    std::string refusal = verb == "load"     ? launchd.Load(arguments[2])
                          : verb == "unload" ? launchd.Unload(arguments[2], context.pid())
                                             : launchd.Start(arguments[2]);
    if (refusal.empty()) return 0;
    context.Write(2, "launchctl: " + refusal + "\n");
    return 1;
}

// Runs during static initialization, registering the program before any machine is made.
[[maybe_unused]] const bool kLaunchctlInstalled = [] {
    MacProcesses::AddStandardProgram("/bin/launchctl", &Launchctl);
    return true;
}();

}  // namespace

// self_ holds a pointer to this object, and the end listener keeps only a weak copy. Once the
// destructor resets self_, lock() fails and a late end notice does nothing instead of touching a
// destroyed object.
MacLaunchd::MacLaunchd(Machine& machine) : machine_(machine), self_(std::make_shared<MacLaunchd*>(this)) {
    std::weak_ptr<MacLaunchd*> weak = self_;
    machine.State<Processes>().OnEnd([weak](uint32_t pid) {
        if (auto self = weak.lock()) (*self)->InstanceEnded(pid);
    });
}

MacLaunchd::~MacLaunchd() { self_.reset(); }

void MacLaunchd::InstanceEnded(uint32_t pid) {
    std::string label;
    std::vector<std::shared_ptr<MacSocketFile>> listeners;
    {
        std::lock_guard lock(mutex_);
        // Only the job whose last recorded instance has this pid reacts; other processes return at
        // once.
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const MacLaunchJob& j) { return j.pid == pid; });
        if (it == jobs_.end()) return;
        label = it->label;
        for (const MacLaunchSocket& socket : it->sockets) listeners.push_back(socket.listener);
    }
    // The lock is released first because Start takes mutex_ itself, and std::mutex is not
    // recursive.
    MacSockets& sockets = machine_.State<MacSockets>();
    for (const auto& listener : listeners)
        if (listener && sockets.HasPendingConnections(*listener)) {
            // One start serves all waiting connections, so the loop stops at the first listener
            // with a backlog.
            Start(label);
            return;
        }
}

std::string MacLaunchd::Load(const std::string& plistPath) {
    MacDisk& disk = machine_.State<MacDisk>();
    auto bytes = disk.ReadFile(plistPath);
    if (!bytes) return "no such file: " + plistPath;
    PlistReadResult read = ReadPlistXml(*bytes);
    if (!read.value || read.value->kind != PlistValue::Kind::Dictionary) return "not a job definition: " + plistPath;
    MacLaunchJob job;
    job.plistPath = plistPath;
    job.definition = *read.value;
    const PlistValue* label = job.definition.Find("Label");
    if (!label || label->kind != PlistValue::Kind::String || label->text.empty()) return "no Label in " + plistPath;
    job.label = label->text;
    // Only string items are kept; other kinds in the array are dropped silently.
    if (const PlistValue* arguments = job.definition.Find("ProgramArguments");
        arguments && arguments->kind == PlistValue::Kind::Array) {
        for (const PlistValue& item : arguments->items)
            if (item.kind == PlistValue::Kind::String) job.arguments.push_back(item.text);
    }
    // Program replaces the first argument. ProgramArguments ["/usr/bin/x", "-v"] with Program
    // "/bin/y" gives ["/bin/y", "-v"]; Program alone gives ["/bin/y"].
    if (const PlistValue* program = job.definition.Find("Program"); program && program->kind == PlistValue::Kind::String) {
        if (job.arguments.empty()) job.arguments.push_back(program->text);
        else job.arguments.front() = program->text;
    }
    if (job.arguments.empty()) return "no program in " + plistPath;
    if (const PlistValue* timeOut = job.definition.Find("TimeOut"); timeOut && timeOut->kind == PlistValue::Kind::Integer)
        job.timeOut = timeOut->integer;
    {
        // Checked before any socket is opened, so a duplicate label creates no listeners or nodes.
        std::lock_guard lock(mutex_);
        for (const MacLaunchJob& loaded : jobs_)
            if (loaded.label == job.label) return job.label + ": already loaded";
    }
    if (const PlistValue* sockets = job.definition.Find("Sockets"); sockets && sockets->kind == PlistValue::Kind::Dictionary) {
        job.hasSockets = true;
        for (const PlistEntry& entry : sockets->entries) {
            const PlistValue* path = entry.value.Find("SockPathName");
            // Entries without a string SockPathName are skipped and get no socket.
            if (!path || path->kind != PlistValue::Kind::String) continue;
            MacLaunchSocket socket;
            socket.name = entry.key;
            socket.path = path->text;
            socket.uid = static_cast<uint32_t>(IntegerOr(entry.value.Find("SockPathOwner"), 0));
            socket.gid = static_cast<uint32_t>(IntegerOr(entry.value.Find("SockPathGroup"), 0));
            // An absent mode defaults to 0666; a plist gives it in decimal, so 432 means 0660.
            socket.mode = static_cast<uint32_t>(IntegerOr(entry.value.Find("SockPathMode"), 0666));
            if (int error = machine_.State<MacSockets>().Listen(socket.path, socket.uid, socket.gid, socket.mode, socket.listener)) {
                // Closes the listeners this job already opened, so a failed load leaves no socket
                // nodes behind.
                for (MacLaunchSocket& made : job.sockets) machine_.State<MacSockets>().Unlisten(made.path);
                return socket.path + ": address in use (" + std::to_string(error) + ")";
            }
            const std::string jobLabel = job.label;
            // The callback captures the label by value and this raw; it looks the job up by label
            // when a connection arrives.
            machine_.State<MacSockets>().OnConnect(socket.path, [this, jobLabel] { StartOnDemand(jobLabel); });
            job.sockets.push_back(std::move(socket));
        }
    }
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    return {};
}

std::string MacLaunchd::Unload(const std::string& plistPath, uint32_t sender) {
    MacLaunchJob job;
    {
        std::lock_guard lock(mutex_);
        // Jobs are matched by plist path here, but by label in Start and Load's duplicate check.
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const MacLaunchJob& j) { return j.plistPath == plistPath; });
        if (it == jobs_.end()) return "no job loaded from " + plistPath;
        // Moved out and erased under the lock, so the sockets and the process are handled without
        // holding it.
        job = std::move(*it);
        jobs_.erase(it);
    }
    for (MacLaunchSocket& socket : job.sockets) machine_.State<MacSockets>().Unlisten(socket.path);
    MacProcesses& processes = machine_.State<MacProcesses>();
    if (job.pid && processes.StateOf(job.pid) == MacProcesses::State::Running)
        processes.Kill(sender, -static_cast<int>(processes.GroupOf(job.pid)), SIGTERM);
    return {};
}

// Called with mutex_ held; pid 0 means the job never started.
bool MacLaunchd::RunningLocked(const MacLaunchJob& job) {
    return job.pid && machine_.State<MacProcesses>().StateOf(job.pid) == MacProcesses::State::Running;
}

void MacLaunchd::StartOnDemand(const std::string& label) { Start(label); }

std::string MacLaunchd::Start(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const MacLaunchJob& j) { return j.label == label; });
    if (it == jobs_.end()) return "no job " + label;
    // An instance that is still running counts as success and no second one is spawned.
    if (RunningLocked(*it)) return {};
    SpawnRequest request;
    request.path = it->arguments.front();
    request.arguments = it->arguments;
    // The instance gets only this PATH, none of the caller's environment, and no inherited
    // descriptors.
    request.environment = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    request.closeOthers = true;
    request.newSession = true;
    uint32_t pid = 0;
    if (int error = machine_.State<MacProcesses>().Spawn(kLaunchdPid, request, pid))
        return label + ": cannot start " + request.path + " (" + std::to_string(error) + ")";
    // pid and starts change only after a successful spawn; a failed start leaves the previous pid.
    it->pid = pid;
    ++it->starts;
    return {};
}

// Returns a copy, so callers can read it without the lock.
std::vector<MacLaunchJob> MacLaunchd::Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

std::optional<MacLaunchJob> MacLaunchd::Job(const std::string& label) const {
    std::lock_guard lock(mutex_);
    for (const MacLaunchJob& job : jobs_)
        if (job.label == label) return job;
    return std::nullopt;
}

uint32_t MacLaunchd::RunningPid(const std::string& label) {
    std::lock_guard lock(mutex_);
    for (const MacLaunchJob& job : jobs_)
        if (job.label == label) return RunningLocked(job) ? job.pid : 0;
    return 0;
}

bool MacLaunchd::CheckInFor(uint32_t pid, CheckIn& answer) {
    std::vector<std::pair<std::string, std::shared_ptr<MacSocketFile>>> sockets;
    {
        std::lock_guard lock(mutex_);
        // Only the job's last started instance can check in; an earlier pid is not recognized.
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const MacLaunchJob& j) { return j.pid == pid; });
        if (it == jobs_.end()) return false;
        // hasSockets reflects the plist's Sockets dictionary even when none of its entries
        // produced a socket.
        answer.hasSockets = it->hasSockets;
        answer.timeOut = it->timeOut;
        for (const MacLaunchSocket& socket : it->sockets) sockets.emplace_back(socket.name, socket.listener);
    }
    MacProcesses& processes = machine_.State<MacProcesses>();
    for (auto& [name, listener] : sockets) {
        int fd = processes.Install(pid, listener);
        // A listener that cannot be installed is left out of the answer instead of failing the
        // whole check-in.
        if (fd >= 0) answer.sockets.emplace_back(name, fd);
    }
    return true;
}

}  // namespace sim

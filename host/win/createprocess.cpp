/*
 * Starts a program of the current machine as a child process that runs on its own thread.
 * CreateProcessW finds the executable on disk, checks that Tools knows it as a program, routes its
 * output and error writes to inherited pipe ends and registers it in sim::Processes. It hands back
 * process and thread handles that are signalled once that process stops running. ChildProcesses,
 * one per machine, owns the threads, and its Inner list is reached by weak pointer from the
 * Processes end callback, so an end from outside closes the child's pipes. ChildIo is shared by
 * the write callback, the waiter and End.
 */
#include "host/win/createprocess.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Processes.h"
#include "host/sim/Tools.h"
#include "host/win/handleinfo.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/pipes.h"
#include "host/win/processes.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// What a running child holds: the pipe ends it inherited and whether it has ended.
struct ChildIo {
    // Null when the stream was not inherited; writes to it are then dropped.
    std::shared_ptr<InheritedPipeEnd> output, error;
    // Read without the lock in the write callback, but set under the mutex so that a waiter cannot
    // check it and then miss the notify.
    std::atomic<bool> ended{false};
    std::mutex mutex;
    std::condition_variable endedChanged;

    // Called both by the child's thread and by the end callback of Processes.
    void End() {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        endedChanged.notify_all();
        if (output) output->Close();
        if (error) error->Close();
    }
};

// finished is set last by the thread, so Reap joins only threads that have nothing left to do.
struct Child {
    uint32_t processId = 0;
    std::shared_ptr<ChildIo> io;
    std::thread thread;
    std::atomic<bool> finished{false};
};

// The children of one machine. A child's thread is joined when a later child starts or when the
// machine goes away (which ends children still running).
class ChildProcesses {
public:
    explicit ChildProcesses(sim::Machine& machine) : machine_(machine), processes_(machine.State<sim::Processes>()) {
        // The states the programs use are made first, so that they outlive the threads.
        machine.State<sim::Tools>();
        machine.State<sim::Network>();
        // The callback registered with Processes may outlive this object; once inner_ is gone,
        // lock fails and it does nothing.
        std::weak_ptr<Inner> weak = inner_;
        processes_.OnEnd([weak](uint32_t processId) {
            if (auto inner = weak.lock()) inner->Ended(processId);
        });
    }
    ~ChildProcesses() {
        // Children still running are ended with exit code 1 before every thread is joined.
        for (auto& child : inner_->Children())
            if (!child->finished) processes_.End(child->processId, 1);
        inner_->JoinAll();
    }

    void Start(uint32_t processId, std::shared_ptr<ChildIo> io, sim::ToolRun run) {
        // Finished threads are joined here, so they do not pile up while the machine lives.
        inner_->Reap();
        auto child = std::make_shared<Child>();
        child->processId = processId;
        child->io = io;
        sim::Tools* tools = &machine_.State<sim::Tools>();
        sim::Processes* processes = &processes_;
        // Listed before its thread runs, so that an end from outside finds it at once; the thread
        // is stored under the lock, so that nobody joins it half made.
        std::lock_guard lock(inner_->mutex);
        inner_->children.push_back(child);
        child->thread = std::thread([tools, processes, child, run = std::move(run)]() mutable {
            sim::ProcessScope scope(child->processId);
            uint32_t exitCode = tools->Run(run);
            // The process ends (unless it was ended from outside already), and what it inherited
            // closes with it.
            processes->End(child->processId, exitCode);
            child->io->End();
            child->finished = true;
        });
    }

private:
    struct Inner {
        std::mutex mutex;
        std::list<std::shared_ptr<Child>> children;

        // Answers a copy, so callers walk the list without holding the lock while End notifies and
        // closes pipes.
        std::list<std::shared_ptr<Child>> Children() {
            std::lock_guard lock(mutex);
            return children;
        }
        void Ended(uint32_t processId) {
            for (auto& child : Children())
                if (child->processId == processId) child->io->End();
        }
        void Reap() {
            std::list<std::shared_ptr<Child>> done;
            {
                std::lock_guard lock(mutex);
                for (auto it = children.begin(); it != children.end();) {
                    if ((*it)->finished) {
                        done.push_back(*it);
                        it = children.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            // Joins happen outside the lock, so a child's thread can still reach the list while it
            // winds down.
            for (auto& child : done) child->thread.join();
        }
        void JoinAll() {
            std::list<std::shared_ptr<Child>> all;
            {
                std::lock_guard lock(mutex);
                // The list is swapped out under the lock and joined afterwards; joinable skips a
                // thread that was never made.
                all.swap(children);
            }
            for (auto& child : all)
                if (child->thread.joinable()) child->thread.join();
        }
    };

    sim::Machine& machine_;
    sim::Processes& processes_;
    std::shared_ptr<Inner> inner_ = std::make_shared<Inner>();
};

// The child's main thread: signalled when its process has ended.
class ThreadObject : public Waitable {
public:
    ThreadObject(std::shared_ptr<SyncDomain> domain, uint32_t processId)
        : Waitable(std::move(domain)), processId_(processId) {}
    // The wait arguments are ignored; a process no longer listed counts as ended.
    bool SignalledLocked(DWORD, uint64_t) override {
        auto process = sim::Machine::Current().State<sim::Processes>().Find(processId_);
        return !process || !process->running;
    }

private:
    uint32_t processId_;
};

// Each child gets the next id, stepping by 4: 0x2A00, 0x2A04, and so on.
std::atomic<DWORD> nextChildThreadId{0x2A00};

// The full machine path of the program a command line starts, or empty (with the error set).
std::string FindProgram(sim::Machine& machine, std::string name) {
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    // Only the part after the last backslash is checked for a dot, so "a.b\\tool" still gets
    // ".exe".
    std::string fileName = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
    if (fileName.find('.') == std::string::npos) name += ".exe";
    std::vector<std::string> candidates;
    // A name with a backslash or drive colon is tried as given; a bare name is tried in the
    // current directory, then the system folder, then the windows folder.
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) {
        candidates.push_back(name);
    } else {
        for (const std::string& folder : {machine.CurrentDirectory(), machine.Folder("system"), machine.Folder("windows")})
            candidates.push_back(folder + "\\" + name);
    }
    for (auto& candidate : candidates) {
        sim::ResolvedPath path = machine.disk().Resolve(candidate, machine.CurrentDirectory());
        // The first candidate that resolves and exists wins.
        if (path && machine.disk().Exists(path.machine)) return path.machine;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
}

// The pipe end a child gets for one standard handle, when it may inherit it.
std::shared_ptr<InheritedPipeEnd> Inherited(HANDLE handle, BOOL inheritHandles) {
    // Both the inheritHandles argument and the handle's own HANDLE_FLAG_INHERIT are needed.
    if (!inheritHandles || !handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!(HandleFlags(handle) & HANDLE_FLAG_INHERIT)) return nullptr;
    return InheritPipeEnd(handle);
}

}  // namespace
}  // namespace hostwin

using namespace hostwin;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD, LPVOID, LPCWSTR, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
    // A startup record smaller than STARTUPINFOW is refused.
    if ((!applicationName && !commandLine) || !startupInfo || !processInformation ||
        startupInfo->cb < sizeof(STARTUPINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("CreateProcessW")) return FALSE;
    sim::Machine& machine = sim::Machine::Current();
    std::string line = commandLine ? ToUtf8(commandLine) : "";
    std::vector<std::string> words = sim::SplitCommandLine(line);
    // When an application name is given it decides the program; otherwise the first word of the
    // command line does.
    std::string path = FindProgram(machine, applicationName ? ToUtf8(applicationName) : words.front());
    if (path.empty()) return FALSE;
    sim::Tools& tools = machine.State<sim::Tools>();
    if (!tools.IsProgram(path)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return FALSE;
    }

    auto io = std::make_shared<ChildIo>();
    if (startupInfo->dwFlags & STARTF_USESTDHANDLES) {
        io->output = Inherited(startupInfo->hStdOutput, inheritHandles);
        io->error = Inherited(startupInfo->hStdError, inheritHandles);
    }
    // The program gets the whole line and, as its arguments, the words after the first.
    sim::ToolRun run{machine, path, line, std::vector<std::string>(words.begin() + 1, words.end()), {}, {}};
    run.write = [io](int stream, std::string_view bytes) {
        // Stream 2 goes to the error end and any other stream to the output end; a write answers
        // false once the child has ended or when it has no end for that stream.
        const auto& end = stream == 2 ? io->error : io->output;
        return end && !io->ended && end->Write(bytes, io->ended);
    };
    run.waitUntilEnded = [io] {
        std::unique_lock lock(io->mutex);
        io->endedChanged.wait(lock, [&] { return io->ended.load(); });
    };

    auto& processes = machine.State<sim::Processes>();
    auto& children = machine.State<ChildProcesses>();
    // The process and both handles exist before the thread starts, so the caller can wait on them
    // at once.
    uint32_t processId = processes.Start(path, ProcessId());
    auto domain = Domain();
    processInformation->hProcess = InsertHandle(ProcessWaitable(domain, processId, PROCESS_ALL_ACCESS));
    processInformation->hThread = InsertHandle(std::make_shared<ThreadObject>(domain, processId));
    processInformation->dwProcessId = processId;
    processInformation->dwThreadId = nextChildThreadId.fetch_add(4);
    children.Start(processId, io, std::move(run));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

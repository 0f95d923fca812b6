#pragma once
// The Mac side of the simulated machine's processes (the process table is host/sim/Processes.h):
// each process's user and group ids, umask, current folder and environment, its descriptor table
// over open files and pipes, and how it ended (a wait status: an exit status or a signal) until its
// parent collects it.
//
// Programs: a function bound to an executable file of the Mac disk runs when a process spawns that
// file, on a thread of its own, as a new machine process with the descriptors the spawn gave it; it
// ends with the status it returns, or by a signal (kill, or ProgramContext::Die). A process ended by
// a signal stops at its next call into the machine (its descriptors are closed at once, so readers
// of its pipes see their end).
//
// Attach it with machine.State<sim::MacProcesses>(); the first use makes the machine a Mac (see
// host/sim/MacIdentity.h). The machine stops every program before any of its areas goes.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/MacDisk.h"

namespace sim {

class Machine;
class MacOpenFile;
class ProgramContext;

struct MacProcessFacts {
    uint32_t uid = 0, euid = 0;  // real and effective user
    uint32_t gid = 0, egid = 0;  // real and effective group
    std::vector<uint32_t> groups;
    uint32_t umask = 022;
    std::string cwd = "/";
    std::vector<std::string> environment;  // "NAME=value"
    bool traced = false;                    // a debugger is attached (sysctl's P_TRACED)
    std::string login;                      // getlogin's answer; empty: the console user's name

    MacCredentials Effective() const { return MacCredentials{euid, egid, groups}; }
};

using MacProgram = std::function<int(ProgramContext&)>;

struct SpawnFileAction {
    enum class Kind { Dup2, Close } kind = Kind::Close;
    int fd = -1;
    int newFd = -1;
};

struct SpawnRequest {
    std::string path;
    bool searchPath = false;  // a name without "/" is looked up in the PATH of the environment
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<SpawnFileAction> actions;
    bool closeOthers = false;  // only the descriptors the actions make are passed on
    bool newSession = false;   // the child leads a session and process group of its own (setsid)
    bool effectiveRoot = false;  // the child runs with effective user and group 0 (a privileged tool)
    std::string cwd{};           // the child's current folder; empty: the parent's
};

// Thrown inside a program's thread when its process has ended (killed, or the machine stopping),
// so that the program unwinds; the thread that runs the program catches it.
struct ProcessEnded {};

class MacProcesses {
public:
    explicit MacProcesses(Machine& machine);
    ~MacProcesses();
    MacProcesses(const MacProcesses&) = delete;
    MacProcesses& operator=(const MacProcesses&) = delete;

    static constexpr size_t kPipeCapacity = 16384;  // what a pipe holds before writers wait
    static constexpr size_t kPipeAtomic = 512;      // writes up to this size are never split
    static constexpr int kMaxDescriptors = 256;

    // A process's facts (made on first use: the own program and processes started by tests run as
    // the console user, the system's as root).
    MacProcessFacts Facts(uint32_t pid);
    void SetFacts(uint32_t pid, const MacProcessFacts& facts);

    // Descriptors: the lowest free number from `lowest`, or -EMFILE.
    int Install(uint32_t pid, std::shared_ptr<MacOpenFile> file, bool closeOnExec = false, int lowest = 0);
    std::shared_ptr<MacOpenFile> Get(uint32_t pid, int fd);
    int Close(uint32_t pid, int fd);  // 0 or EBADF
    std::optional<bool> CloseOnExec(uint32_t pid, int fd);
    bool SetCloseOnExec(uint32_t pid, int fd, bool on);
    std::vector<int> Descriptors(uint32_t pid);
    // A new pipe: its read end and its write end as descriptors of the process, or an errno value.
    int MakePipe(uint32_t pid, int fds[2]);
    // Opens a named pipe (a FIFO) of the disk, one end per open: for reading or for writing (not
    // both: EINVAL). The open waits (on the machine) until the other side has an end, unless
    // O_NONBLOCK: then a reader's returns at once and a writer's fails with ENXIO while there is
    // no reader. The disk calls it (MacDisk::SetFifoOpener).
    std::pair<int, std::shared_ptr<MacOpenFile>> OpenFifo(const MacNode& node, int flags);
    // Read and write any descriptor; pipes wait (on the machine) for bytes or room, or fail with
    // EAGAIN where they would wait on an end with O_NONBLOCK. A count or a negative errno value.
    int64_t Read(uint32_t pid, int fd, void* buffer, size_t size);
    int64_t Write(uint32_t pid, int fd, const void* data, size_t size);
    // poll(2) over the process's descriptors; timeout in ms, -1 without limit. The ready count or a
    // negative errno value.
    int Poll(uint32_t pid, struct pollfd* fds, size_t count, int timeoutMs);

    // Programs, bound to an existing file (by its identity: the binding follows the file). A file
    // that holds the very bytes of a bound file runs its program as well, as a copy of a program
    // does, unless files of the same bytes were bound to two programs.
    void Bind(std::string_view path, MacProgram program);
    // Writes an executable file (0755, root's) and binds a program to it.
    void Install(std::string_view path, MacProgram program);
    // Binds the program of one file to another (a copy of a program runs the same program); false
    // when `from` has none or `to` is no file.
    bool CopyBinding(std::string_view from, std::string_view to);
    // Starts a program as a child of `parent`: 0 and the new id, or an errno value (ENOENT, EACCES
    // without the execute bit or for a folder, ENOEXEC for a file no program is bound to, EBADF for
    // an action on a closed descriptor). Nothing is left behind when it fails.
    int Spawn(uint32_t parent, const SpawnRequest& request, uint32_t& pid);

    enum class State { None, Running, Ended };  // Ended: a zombie, waiting to be collected
    State StateOf(uint32_t pid);
    // waitpid(2) for a child of `parent` (-1: any): 0 with the child and its status (a child id of
    // 0 with noHang while they all run), or an errno value (ECHILD).
    int Wait(uint32_t parent, int pid, bool noHang, uint32_t& child, int& status);
    // kill(2) from `sender`: 0 or an errno value. Signal 0 only checks. Signals that end a process
    // by default end processes that run no program as well; the own program only notes them. A
    // negative id signals every living process of that group (ESRCH when there is none).
    int Kill(uint32_t sender, int pid, int signal);
    std::vector<int> SignalsNoted(uint32_t pid);
    // A process's group: its own id for a session leader (SpawnRequest::newSession), else its
    // parent's group when it was spawned, else its own id.
    uint32_t GroupOf(uint32_t pid);
    // Every argument list a spawn was given, in order, with the new process's id: what a process
    // listing would have shown while they ran.
    std::vector<std::pair<uint32_t, std::vector<std::string>>> SpawnedArguments();
    // Processes running a program now.
    int RunningPrograms();
    // Waits in real time, until `deadline`, for a process to end (its program returned, or it was
    // ended): for one outside the machine's programs that must know a child is done before it
    // reads what the child left. False when the process still runs at the deadline.
    bool AwaitEnded(uint32_t pid, std::chrono::steady_clock::time_point deadline);
    // Ends a process with a wait status (an exit status shifted left by 8, or a signal number).
    void End(uint32_t pid, int status);
    // Sleeps on the machine clock (a clock that advances on sleep just moves on); a program's
    // process that ends meanwhile unwinds (ProcessEnded).
    void Sleep(uint32_t pid, uint64_t milliseconds);

    // Threads now waiting in the machine's Mac calls (pipes, poll, wait, sleep, run loops), so that
    // tests may step a manual clock once their deadlines are fixed.
    int Asleep() const { return asleep_.load(); }
    // Counts a waiting thread for its lifetime.
    class Sleeper {
    public:
        explicit Sleeper(MacProcesses& processes) : processes_(processes) { ++processes_.asleep_; }
        ~Sleeper() { --processes_.asleep_; }
        Sleeper(const Sleeper&) = delete;
        Sleeper& operator=(const Sleeper&) = delete;

    private:
        MacProcesses& processes_;
    };

    // Programs every new Mac machine has (such as system tools), installed when the area is made.
    static void AddStandardProgram(std::string path, MacProgram program);

    Machine& machine() { return machine_; }
    // A number that tells this machine's processes from every other machine's, and the area that
    // has it while its machine lasts: a stream that outlives its machine then fails cleanly.
    uint64_t Serial() const { return serial_; }
    static MacProcesses* WithSerial(uint64_t serial);

private:
    friend class ProgramContext;
    friend class MacPipeEnd;
    struct Pipe;
    struct Entry {
        std::shared_ptr<MacOpenFile> file;
        bool closeOnExec = false;
    };
    struct Record {
        MacProcessFacts facts;
        uint32_t parent = 0;
        std::map<int, Entry> descriptors;
        std::optional<int> status;  // how it ended
        bool collected = false;
        bool runsProgram = false;
        uint32_t group = 0;  // 0: the process's own id
        std::vector<int> caught, pending, noted;
    };
    struct Run {
        uint32_t pid = 0;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    Record& RecordLocked(uint32_t pid);
    MacProcessFacts DefaultFacts(uint32_t pid);
    // The calling thread is the program of `pid` and that process has ended.
    bool Unwinding(uint32_t pid) const;
    void CheckAlive(uint32_t pid) const;
    // Marks a process ended and takes its descriptors; false when it had ended before.
    bool EndLocked(uint32_t pid, int status, std::vector<std::shared_ptr<MacOpenFile>>& closing);
    void Shutdown();
    void Ended(uint32_t pid);
    void JoinFinished();
    int64_t Transfer(uint32_t pid, int fd, void* bytes, size_t size, bool writing);
    int64_t PipeRead(std::unique_lock<std::mutex>& lock, uint32_t pid, Pipe& pipe, void* buffer, size_t size,
                     bool nonBlocking);
    int64_t PipeWrite(std::unique_lock<std::mutex>& lock, uint32_t pid, Pipe& pipe, const void* data, size_t size,
                      bool nonBlocking);
    void WaitLocked(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready);

    Machine& machine_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, Record> records_;
    std::map<std::pair<uint32_t, uint64_t>, std::weak_ptr<Pipe>> fifos_;  // named pipes by device and inode
    std::map<std::pair<uint64_t, uint64_t>, MacProgram> programs_;  // by the file's device and inode
    // The bytes of each bound file and its program; none when two bindings shared the bytes.
    std::map<std::string, std::optional<MacProgram>> images_;
    // Only small files are programs here: a simulated program's file holds a line of text.
    static constexpr uintmax_t kMostImageBytes = 4096;
    static std::optional<std::string> ImageOf(const std::filesystem::path& host);
    std::vector<Run> runs_;
    std::vector<std::pair<uint32_t, std::vector<std::string>>> spawned_;
    std::atomic<int> asleep_{0};
    bool stopping_ = false;
    std::shared_ptr<MacProcesses*> self_;  // listeners of the process table hold it weakly
    uint64_t serial_ = 0;
};

// What a running program sees of its process.
class ProgramContext {
public:
    ProgramContext(MacProcesses& processes, uint32_t pid, std::vector<std::string> arguments,
                   std::vector<std::string> environment);

    Machine& machine() { return processes_.machine(); }
    uint32_t pid() const { return pid_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::vector<std::string>& environment() const { return environment_; }

    // Descriptor I/O: a count or a negative errno value; Write writes everything (false when it
    // could not).
    int64_t Read(int fd, void* buffer, size_t size);
    std::string ReadAll(int fd);
    bool Write(int fd, std::string_view bytes);
    void Sleep(uint64_t milliseconds);
    // Ends the process by a signal, as if it had sent it to itself; never returns.
    [[noreturn]] void Die(int signal);
    // Signals the program handles itself instead of ending (SIGKILL cannot be caught), and the next
    // one that arrived.
    void Catch(int signal);
    std::optional<int> NextSignal();
    // Unwinds (ProcessEnded) when the process has ended; a program that computes long calls it.
    void CheckAlive();

private:
    MacProcesses& processes_;
    uint32_t pid_;
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
};

// The machine a program's thread belongs to, or null on other threads (which use the current
// machine).
Machine* ProgramMachine();

}  // namespace sim

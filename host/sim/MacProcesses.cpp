/*
 * Simulates the Mac's processes: per-process records of credentials, environment, descriptors,
 * wait status and signals under one mutex, pipes and named pipes, and programs bound to files,
 * each spawned one run on its own thread. Spawn resolves and checks the file, finds its program by
 * host inode or by its bytes, builds the child's record and descriptor table, then starts a thread
 * whose ProgramContext calls back into Read, Write, Poll, Sleep and the signal methods. Blocking
 * waits share one condition variable and recheck on each notify; once a process has ended, its own
 * thread's next blocking call throws ProcessEnded to unwind it.
 */
#include "host/sim/MacProcesses.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacOpenFile.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace sim {

namespace {

// Set only on the thread that runs a spawned program, naming its machine and pid; elsewhere they
// stay null and 0, so Unwinding is false there and such threads are never thrown out of a wait.
thread_local Machine* programMachine = nullptr;
thread_local uint32_t programPid = 0;

// Guards the standard program list, which each MacProcesses copies when constructed, so a program
// added later reaches only machines built after it.
std::mutex macProcessesStandardMutex;
std::vector<std::pair<std::string, MacProgram>>& StandardPrograms() {
    static std::vector<std::pair<std::string, MacProgram>> programs;
    return programs;
}

// Signals whose default action ends the process (the others are ignored by default, or stop it,
// which the machine does not model).
bool EndsByDefault(int signal) {
    // Checked only for a signal that the target has not caught; a false result means Kill accepts
    // the signal and changes nothing.
    switch (signal) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGFPE:
    case SIGKILL: case SIGBUS: case SIGSEGV: case SIGSYS: case SIGPIPE: case SIGALRM: case SIGTERM:
    case SIGUSR1: case SIGUSR2: case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF:
        return true;
    default:
        return false;
    }
}

// An exit status for the process table's readers: the status, or 128 and the signal.
uint32_t ExitCodeOf(int status) { return (status & 0x7F) ? 128u + (status & 0x7F) : (status >> 8) & 0xFF; }

// Both registry objects are allocated once and never destroyed, so WithSerial and Shutdown can
// still reach them during static destruction.
std::mutex& WorldsMutex() {
    static auto* mutex = new std::mutex;  // lives to the end of the program, as streams may
    return *mutex;
}

// Maps each live MacProcesses' serial to it; entries are added in the constructor and removed
// first thing in Shutdown.
std::map<uint64_t, MacProcesses*>& Worlds() {
    static auto* worlds = new std::map<uint64_t, MacProcesses*>;
    return *worlds;
}

// An empty path counts as a system one; prefixes need their trailing slash, so "/sbin/x" matches
// but "/sbinx" does not.
bool IsSystemPath(const std::string& path) {
    return path.empty() || path.rfind("/sbin/", 0) == 0 || path.rfind("/usr/sbin/", 0) == 0 ||
           path.rfind("/usr/libexec/", 0) == 0;
}

}  // namespace

// The shared buffer of a pipe: bytes in order of writing, and how many read and write ends are
// open. All fields are read and changed under the owner's mutex; waiters recheck them whenever
// changed_ is notified.
struct MacProcesses::Pipe {
    std::deque<char> bytes;
    int readers = 0;
    int writers = 0;
};

// One end of a pipe or named pipe. Its constructor and destructor keep the Pipe's reader or writer
// count, so a MacPipeEnd must never be created or destroyed while the owner's mutex is held.
class MacPipeEnd : public MacOpenFile {
public:
    // An end of a pipe; `named`, the node of a named pipe as it was opened (its status is fstat's).
    MacPipeEnd(MacProcesses& owner, std::shared_ptr<MacProcesses::Pipe> pipe, bool writeEnd, int statusFlags = 0,
               std::optional<MacNode> named = std::nullopt)
        : MacOpenFile((writeEnd ? O_WRONLY : O_RDONLY) | statusFlags),
          owner_(owner),
          pipe_(std::move(pipe)),
          writeEnd_(writeEnd),
          named_(std::move(named)) {
        // Counting the new end and notifying lets a reader or writer blocked on the other side see
        // it.
        std::lock_guard lock(owner_.mutex_);
        ++(writeEnd_ ? pipe_->writers : pipe_->readers);
        owner_.changed_.notify_all();
    }
    // The last release of an end lowers the count, which wakes readers to end-of-file or writers
    // to EPIPE.
    ~MacPipeEnd() override {
        std::lock_guard lock(owner_.mutex_);
        --(writeEnd_ ? pipe_->writers : pipe_->readers);
        owner_.changed_.notify_all();
    }

    MacPipeEnd* AsPipe() override { return this; }
    // An anonymous pipe reports a FIFO of mode 0600; a named one its node as opened; either way
    // the size is the bytes now queued.
    int Stat(MacNode& node) const override {
        node = named_.value_or(MacNode{});
        if (!named_) node.mode = S_IFIFO | 0600;
        node.size = pipe_->bytes.size();
        return 0;
    }

    MacProcesses::Pipe& pipe() { return *pipe_; }
    bool writeEnd() const { return writeEnd_; }

private:
    MacProcesses& owner_;
    std::shared_ptr<MacProcesses::Pipe> pipe_;
    bool writeEnd_;
    std::optional<MacNode> named_;
};

Machine* ProgramMachine() { return programMachine; }

// self_ holds a pointer to this object, and every callback given to the machine holds only a weak
// reference to it, so once the destructor resets self_ any later callback does nothing.
MacProcesses::MacProcesses(Machine& machine) : machine_(machine), self_(std::make_shared<MacProcesses*>(this)) {
    static std::atomic<uint64_t> nextSerial{1};
    serial_ = nextSerial++;
    {
        std::lock_guard lock(WorldsMutex());
        Worlds()[serial_] = this;
    }
    // Makes sure the identity and disk states exist before they are used below and in
    // DefaultFacts.
    machine.State<MacIdentity>();
    machine.State<MacDisk>();
    std::weak_ptr<MacProcesses*> weak = self_;
    machine.State<Processes>().OnEnd([weak](uint32_t pid) {
        if (auto self = weak.lock()) (*self)->Ended(pid);
    });
    machine.OnShutdown([weak] {
        if (auto self = weak.lock()) (*self)->Shutdown();
    });
    machine.State<MacDisk>().SetFifoOpener(
        [weak](const MacNode& node, int flags) -> std::pair<int, std::shared_ptr<MacOpenFile>> {
            if (auto self = weak.lock()) return (*self)->OpenFifo(node, flags);
            return {ENXIO, nullptr};
        });
    // The standard programs are copied under their mutex and installed after it is let go, since
    // Install writes to the disk.
    std::vector<std::pair<std::string, MacProgram>> standard;
    {
        std::lock_guard lock(macProcessesStandardMutex);
        standard = StandardPrograms();
    }
    for (auto& [path, program] : standard) Install(path, program);
    Processes& table = machine.State<Processes>();
    // Gives the process under test a program file at its own path.
    if (auto own = table.Find(table.OwnId())) MakeMacProgramFile(machine.State<MacDisk>(), own->path);
}

// Shutdown may already have run from the machine's shutdown hook; a second call finds nothing left
// to end or join.
MacProcesses::~MacProcesses() {
    Shutdown();
    self_.reset();
}

void MacProcesses::AddStandardProgram(std::string path, MacProgram program) {
    std::lock_guard lock(macProcessesStandardMutex);
    StandardPrograms().emplace_back(std::move(path), std::move(program));
}

MacProcessFacts MacProcesses::DefaultFacts(uint32_t pid) {
    const MacIdentity& identity = machine_.State<MacIdentity>();
    auto process = machine_.State<Processes>().Find(pid);
    // System daemons run as root, everything else as the user at the console.
    const MacUser& user = process && IsSystemPath(process->path) ? identity.users.front() : identity.Console();
    MacProcessFacts facts;
    facts.uid = facts.euid = user.uid;
    facts.gid = facts.egid = user.gid;
    facts.groups = identity.GroupsOf(user);
    facts.environment = {"HOME=" + user.home, "LOGNAME=" + user.name, "PATH=/usr/bin:/bin:/usr/sbin:/sbin",
                         "SHELL=" + user.shell, "TMPDIR=" + MacUserTempFolder(machine_, user) + "/",
                         "USER=" + user.name};
    return facts;
}

// Returns the pid's record, creating it on first use; the caller holds mutex_. A new record gets
// default facts, the parent from the process table if known, and descriptors 0 to 2 each set to
// its own open of /dev/null, not close-on-exec.
MacProcesses::Record& MacProcesses::RecordLocked(uint32_t pid) {
    auto it = records_.find(pid);
    if (it != records_.end()) return it->second;
    Record record;
    record.facts = DefaultFacts(pid);
    if (auto process = machine_.State<Processes>().Find(pid)) record.parent = process->parentId;
    // What a process started by the system has as its standard descriptors.
    for (int fd = 0; fd < 3; ++fd) {
        auto [error, null] = machine_.State<MacDisk>().Open("/dev/null", O_RDWR, 0, MacCredentials{}, 0);
        record.descriptors[fd] = Entry{null, false};
    }
    return records_.emplace(pid, std::move(record)).first->second;
}

MacProcessFacts MacProcesses::Facts(uint32_t pid) {
    std::lock_guard lock(mutex_);
    return RecordLocked(pid).facts;
}

void MacProcesses::SetFacts(uint32_t pid, const MacProcessFacts& facts) {
    std::lock_guard lock(mutex_);
    RecordLocked(pid).facts = facts;
}

// Only true on the thread running that pid's program, and then when the machine is stopping or the
// record already has a wait status. Callers hold mutex_. Each blocking wait below includes it in
// its condition so that an ended process's thread wakes and throws ProcessEnded.
bool MacProcesses::Unwinding(uint32_t pid) const {
    if (programPid != pid || programMachine != &machine_) return false;
    if (stopping_) return true;
    auto it = records_.find(pid);
    return it != records_.end() && it->second.status.has_value();
}

void MacProcesses::CheckAlive(uint32_t pid) const {
    std::lock_guard lock(mutex_);
    if (Unwinding(pid)) throw ProcessEnded{};
}

// Every blocking wait in this area goes through here; the machine's clock decides when deadline
// (in its tick milliseconds, or kInfinite) has passed, and ready is evaluated with the lock held.
void MacProcesses::WaitLocked(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready) {
    Sleeper sleeper(*this);
    machine_.clock().WaitUntil(lock, changed_, deadline, ready);
}

// Puts the file at the lowest free descriptor no lower than lowest (a negative lowest counts as
// 0); with none free below kMaxDescriptors it returns -EMFILE and the file is not kept.
int MacProcesses::Install(uint32_t pid, std::shared_ptr<MacOpenFile> file, bool closeOnExec, int lowest) {
    std::lock_guard lock(mutex_);
    Record& record = RecordLocked(pid);
    for (int fd = std::max(lowest, 0); fd < kMaxDescriptors; ++fd) {
        if (record.descriptors.count(fd)) continue;
        record.descriptors[fd] = Entry{std::move(file), closeOnExec};
        return fd;
    }
    return -EMFILE;
}

std::shared_ptr<MacOpenFile> MacProcesses::Get(uint32_t pid, int fd) {
    std::lock_guard lock(mutex_);
    Record& record = RecordLocked(pid);
    auto it = record.descriptors.find(fd);
    return it == record.descriptors.end() ? nullptr : it->second.file;
}

// Returns 0, or EBADF as a positive value when fd is not open.
int MacProcesses::Close(uint32_t pid, int fd) {
    // closing is declared before the lock, so it is destroyed after the lock is released, as the
    // pipe end's destructor needs.
    std::shared_ptr<MacOpenFile> closing;  // released after the lock: a pipe end's last close takes it
    std::lock_guard lock(mutex_);
    Record& record = RecordLocked(pid);
    auto it = record.descriptors.find(fd);
    if (it == record.descriptors.end()) return EBADF;
    closing = std::move(it->second.file);
    record.descriptors.erase(it);
    return 0;
}

std::optional<bool> MacProcesses::CloseOnExec(uint32_t pid, int fd) {
    std::lock_guard lock(mutex_);
    Record& record = RecordLocked(pid);
    auto it = record.descriptors.find(fd);
    if (it == record.descriptors.end()) return std::nullopt;
    return it->second.closeOnExec;
}

bool MacProcesses::SetCloseOnExec(uint32_t pid, int fd, bool on) {
    std::lock_guard lock(mutex_);
    Record& record = RecordLocked(pid);
    auto it = record.descriptors.find(fd);
    if (it == record.descriptors.end()) return false;
    it->second.closeOnExec = on;
    return true;
}

std::vector<int> MacProcesses::Descriptors(uint32_t pid) {
    std::lock_guard lock(mutex_);
    std::vector<int> fds;
    for (auto& [fd, entry] : RecordLocked(pid).descriptors) fds.push_back(fd);
    return fds;
}

// Returns 0 or a positive errno. If the write end finds no descriptor, the read end already
// installed is closed again, so a failure leaves the table as before.
int MacProcesses::MakePipe(uint32_t pid, int fds[2]) {
    auto pipe = std::make_shared<Pipe>();
    int readFd = Install(pid, std::make_shared<MacPipeEnd>(*this, pipe, false));
    if (readFd < 0) return -readFd;
    int writeFd = Install(pid, std::make_shared<MacPipeEnd>(*this, pipe, true));
    if (writeFd < 0) {
        Close(pid, readFd);
        return -writeFd;
    }
    fds[0] = readFd;
    fds[1] = writeFd;
    return 0;
}

// Called by the disk when a named pipe is opened. Ends of the same node share one Pipe through
// fifos_, keyed by device and inode.
std::pair<int, std::shared_ptr<MacOpenFile>> MacProcesses::OpenFifo(const MacNode& node, int flags) {
    const int access = flags & O_ACCMODE;
    // Opening a named pipe for both reading and writing is refused here with EINVAL.
    if (access == O_RDWR) return {EINVAL, nullptr};
    const bool writing = access == O_WRONLY, nonBlocking = (flags & O_NONBLOCK) != 0;
    std::shared_ptr<Pipe> pipe;
    {
        std::lock_guard lock(mutex_);
        // The bytes live while an end is open; a named pipe opened again later starts empty.
        std::erase_if(fifos_, [](const auto& entry) { return entry.second.expired(); });
        // The weak slot is found or made; a live pipe is joined, otherwise a new empty one takes
        // the slot.
        std::weak_ptr<Pipe>& slot = fifos_[{node.device, node.ino}];
        pipe = slot.lock();
        if (!pipe) slot = pipe = std::make_shared<Pipe>();
    }
    // An end counts from here, so that an end waiting at the other side is let go.
    auto end = std::make_shared<MacPipeEnd>(*this, pipe, writing, flags & MacOpenFile::kStatusFlags, node);
    std::unique_lock lock(mutex_);
    const int& others = writing ? pipe->readers : pipe->writers;
    // A non-blocking writer with no reader fails with ENXIO; the lock is released first so the
    // end's destructor can take it. A non-blocking reader opens at once without waiting.
    if (writing && nonBlocking && others == 0) {
        lock.unlock();
        return {ENXIO, nullptr};  // no reader: the end goes at once
    }
    if (!nonBlocking) {
        // The calling thread's pid; on a thread that runs no program it is 0 and Unwinding stays
        // false, so such a caller waits only for the other side.
        const uint32_t pid = programPid;
        WaitLocked(lock, Clock::kInfinite, [&] { return others > 0 || Unwinding(pid); });
        // An ended process's end is released after unlocking, then the thread unwinds.
        if (Unwinding(pid)) {
            lock.unlock();
            end.reset();
            throw ProcessEnded{};
        }
    }
    return {0, std::move(end)};
}

// Caller holds the lock. Returns 0 for an empty request, or once the pipe is empty and no writer
// remains (end of file); otherwise up to size bytes, as many as are queued, after waiting for any.
int64_t MacProcesses::PipeRead(std::unique_lock<std::mutex>& lock, uint32_t pid, Pipe& pipe, void* buffer, size_t size,
                               bool nonBlocking) {
    if (size == 0) return 0;
    if (nonBlocking && pipe.bytes.empty() && pipe.writers > 0) return -EAGAIN;
    WaitLocked(lock, Clock::kInfinite, [&] { return !pipe.bytes.empty() || pipe.writers == 0 || Unwinding(pid); });
    // Checked after the wait and before copying, so an ended process reads nothing more.
    if (Unwinding(pid)) throw ProcessEnded{};
    size_t count = std::min(size, pipe.bytes.size());
    std::copy_n(pipe.bytes.begin(), count, static_cast<char*>(buffer));
    pipe.bytes.erase(pipe.bytes.begin(), pipe.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    changed_.notify_all();
    return static_cast<int64_t>(count);
}

// Caller holds the lock. Returns the total written, or -EAGAIN or -EPIPE when nothing was written
// yet; a write already partly done returns its count instead of the error.
int64_t MacProcesses::PipeWrite(std::unique_lock<std::mutex>& lock, uint32_t pid, Pipe& pipe, const void* data,
                                size_t size, bool nonBlocking) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // A small write goes in whole; a large one in pieces as room appears.
        size_t needed = size - done <= kPipeAtomic ? size - done : 1;
        // A non-blocking write with no reader does not return here; the wait below ends at once
        // and it gets -EPIPE.
        if (nonBlocking && pipe.readers > 0 && kPipeCapacity - pipe.bytes.size() < needed)
            return done ? static_cast<int64_t>(done) : -EAGAIN;
        WaitLocked(lock, Clock::kInfinite, [&] {
            return pipe.readers == 0 || kPipeCapacity - pipe.bytes.size() >= needed || Unwinding(pid);
        });
        if (Unwinding(pid)) throw ProcessEnded{};
        if (pipe.readers == 0) return done ? static_cast<int64_t>(done) : -EPIPE;
        size_t chunk = std::min(kPipeCapacity - pipe.bytes.size(), size - done);
        pipe.bytes.insert(pipe.bytes.end(), bytes + done, bytes + done + chunk);
        done += chunk;
        changed_.notify_all();
    }
    return static_cast<int64_t>(done);
}

int64_t MacProcesses::Read(uint32_t pid, int fd, void* buffer, size_t size) { return Transfer(pid, fd, buffer, size, false); }

int64_t MacProcesses::Write(uint32_t pid, int fd, const void* data, size_t size) {
    return Transfer(pid, fd, const_cast<void*>(data), size, true);
}

// Holds mutex_ to find the descriptor. Pipe ends are read and written under that lock by PipeRead
// and PipeWrite; other files are called after unlocking, so their own Read and Write may block or
// take other locks freely.
int64_t MacProcesses::Transfer(uint32_t pid, int fd, void* bytes, size_t size, bool writing) {
    std::shared_ptr<MacOpenFile> file;  // outlives the lock: a pipe end's last release takes it
    std::unique_lock lock(mutex_);
    if (Unwinding(pid)) throw ProcessEnded{};
    Record& record = RecordLocked(pid);
    auto it = record.descriptors.find(fd);
    if (it == record.descriptors.end()) return -EBADF;
    file = it->second.file;
    if (MacPipeEnd* end = file->AsPipe()) {
        // Reading a write end, or writing a read end, is -EBADF.
        if (end->writeEnd() != writing) return -EBADF;
        const bool nonBlocking = end->NonBlocking();
        return writing ? PipeWrite(lock, pid, end->pipe(), bytes, size, nonBlocking)
                       : PipeRead(lock, pid, end->pipe(), bytes, size, nonBlocking);
    }
    lock.unlock();
    return writing ? file->Write(bytes, size) : file->Read(bytes, size);
}

// The files are looked up once, before any wait, and held, so closing a descriptor meanwhile does
// not change what this call reports. An fd below zero is skipped with revents 0; an unopened one
// gets POLLNVAL.
int MacProcesses::Poll(uint32_t pid, struct pollfd* fds, size_t count, int timeoutMs) {
    std::vector<std::shared_ptr<MacOpenFile>> files(count);
    std::unique_lock lock(mutex_);
    if (Unwinding(pid)) throw ProcessEnded{};
    Record& record = RecordLocked(pid);
    for (size_t i = 0; i < count; ++i) {
        auto it = record.descriptors.find(fds[i].fd);
        if (fds[i].fd >= 0 && it != record.descriptors.end()) files[i] = it->second.file;
    }
    auto evaluate = [&] {
        int ready = 0;
        for (size_t i = 0; i < count; ++i) {
            short events = fds[i].events, revents = 0;
            if (fds[i].fd < 0) {
                fds[i].revents = 0;
                continue;
            }
            if (!files[i]) {
                revents = POLLNVAL;
            } else if (MacPipeEnd* end = files[i]->AsPipe()) {
                Pipe& pipe = end->pipe();
                if (!end->writeEnd()) {
                    if (!pipe.bytes.empty()) revents |= events & (POLLIN | POLLRDNORM);
                    // A read end whose writers are all gone reports POLLHUP, and POLLIN too if
                    // asked, since a read would return end of file at once.
                    if (pipe.writers == 0) revents |= POLLHUP | (events & (POLLIN | POLLRDNORM));
                } else if (pipe.readers == 0) {
                    revents |= POLLERR;
                } else if (pipe.bytes.size() < kPipeCapacity) {
                    revents |= events & (POLLOUT | POLLWRNORM);
                }
            } else {
                // Files other than pipes are always reported ready for whichever of reading and
                // writing was asked.
                revents = events & (POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM);
            }
            fds[i].revents = revents;
            if (revents) ++ready;
        }
        return ready;
    };
    int ready = evaluate();
    // A timeout of 0 never waits; a negative one waits without limit; otherwise until the clock's
    // tick count passes now plus timeoutMs. It returns 0 when the deadline passes with nothing
    // ready.
    if (ready == 0 && timeoutMs != 0) {
        uint64_t deadline = timeoutMs < 0 ? Clock::kInfinite : machine_.clock().TickCountMs() + timeoutMs;
        WaitLocked(lock, deadline, [&] { return evaluate() > 0 || Unwinding(pid); });
        if (Unwinding(pid)) throw ProcessEnded{};
        ready = evaluate();
    }
    return ready;
}

// The file's whole contents, or nothing if its size cannot be had, exceeds kMostImageBytes, or
// fewer bytes can be read.
std::optional<std::string> MacProcesses::ImageOf(const std::filesystem::path& host) {
    std::error_code error;
    const auto size = std::filesystem::file_size(host, error);
    if (error || size > kMostImageBytes) return std::nullopt;
    std::ifstream file(host, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

// Binds the program to the file's host device and inode, so hard links to it run it and a rename
// keeps it; the bytes are remembered too, so a byte-for-byte copy can be recognised in Spawn.
void MacProcesses::Bind(std::string_view path, MacProgram program) {
    MacPath file = machine_.State<MacDisk>().Resolve(path, MacCredentials{}, Follow::Last);
    struct stat info {};
    if (!file.exists || !file.node.IsFile() || ::lstat(file.host.c_str(), &info) != 0)
        throw std::invalid_argument("no file to bind a program to: " + std::string(path));
    std::optional<std::string> bytes = ImageOf(file.host);
    std::lock_guard lock(mutex_);
    if (bytes) {
        // Two programs in files of the same bytes: neither is known by its bytes alone.
        auto [image, added] = images_.try_emplace(*bytes, program);
        // The entry stays but empty, so Spawn finds the bytes and returns ENOEXEC. As Install
        // writes the same text to each file, a second Install makes that text ambiguous, and a
        // plain byte copy of any installed program then fails to run.
        if (!added) image->second.reset();
    }
    programs_[{info.st_dev, info.st_ino}] = std::move(program);
}

// Gives the target file the program bound to the source's inode; false if either path is missing,
// the target is not a regular file, or the source has no binding.
bool MacProcesses::CopyBinding(std::string_view from, std::string_view to) {
    MacDisk& disk = machine_.State<MacDisk>();
    MacPath source = disk.Resolve(from, MacCredentials{}, Follow::Last);
    MacPath target = disk.Resolve(to, MacCredentials{}, Follow::Last);
    struct stat sourceInfo {}, targetInfo {};
    if (!source.exists || !target.exists || !target.node.IsFile() || ::lstat(source.host.c_str(), &sourceInfo) != 0 ||
        ::lstat(target.host.c_str(), &targetInfo) != 0)
        return false;
    std::optional<std::string> bytes = ImageOf(target.host);
    std::lock_guard lock(mutex_);
    auto bound = programs_.find({sourceInfo.st_dev, sourceInfo.st_ino});
    if (bound == programs_.end()) return false;
    programs_[{targetInfo.st_dev, targetInfo.st_ino}] = bound->second;
    // The copy's bytes name its program too (a copy of a copy); bytes known already stay as they are.
    if (bytes) images_.try_emplace(*bytes, bound->second);
    return true;
}

void MacProcesses::Install(std::string_view path, MacProgram program) {
    // The file's contents are a placeholder; it is what Spawn resolves and checks for execute
    // permission, while the binding supplies the code.
    machine_.State<MacDisk>().WriteFile(path, "a simulated program\n", MacNodeOptions{0755, 0, 0});
    Bind(path, std::move(program));
}

// Returns 0 with pid set, or a positive errno with no process started. The child inherits the
// parent's facts, except for its environment, working folder and, on request, root effective ids.
int MacProcesses::Spawn(uint32_t parent, const SpawnRequest& request, uint32_t& pid) {
    MacProcessFacts facts = Facts(parent);
    MacCredentials who = facts.Effective();
    MacDisk& disk = machine_.State<MacDisk>();
    if (request.path.empty()) return ENOENT;
    MacPath file;
    // Searched only for a name without a slash. The last "PATH=" in the parent's environment wins;
    // without one, "/usr/bin:/bin" is used.
    if (request.searchPath && request.path.find('/') == std::string::npos) {
        std::string search = "/usr/bin:/bin";
        for (const std::string& variable : facts.environment)
            if (variable.rfind("PATH=", 0) == 0) search = variable.substr(5);
        int error = ENOENT;
        // Each ':' ends an entry and the loop runs while start <= size, so "/a::/b" searches "/a",
        // "." and "/b", and a trailing ':' adds a last "." entry. It stops at the first executable
        // regular file.
        for (size_t start = 0; start <= search.size() && !file.exists;) {
            size_t end = std::min(search.find(':', start), search.size());
            std::string folder = search.substr(start, end - start);
            start = end + 1;
            MacPath candidate = disk.Resolve((folder.empty() ? "." : folder) + "/" + request.path, who, Follow::Last, facts.cwd);
            if (!candidate.exists) continue;
            if (candidate.node.IsFile() && MacDisk::Allowed(candidate.node, who, kMacExecute))
                file = candidate;
            else
                error = EACCES;  // remembered, as the search goes on
        }
        // ENOENT if no entry had the name at all; EACCES if one existed but was not an executable
        // regular file.
        if (!file.exists) return error;
    } else {
        file = disk.Resolve(request.path, who, Follow::Last, facts.cwd);
        if (!file) return file.error;
        if (!file.exists) return ENOENT;
    }
    if (!file.node.IsFile() || !MacDisk::Allowed(file.node, who, kMacExecute)) return EACCES;
    struct stat info {};
    if (::lstat(file.host.c_str(), &info) != 0) return ENOENT;

    MacProgram program;
    std::map<int, Entry> table;
    {
        std::lock_guard lock(mutex_);
        auto bound = programs_.find({info.st_dev, info.st_ino});
        if (bound != programs_.end()) {
            program = bound->second;
        } else {
            // A copy of a bound program's bytes (made by reading and writing them) runs it too.
            std::optional<std::string> bytes = ImageOf(file.host);
            auto image = bytes ? images_.find(*bytes) : images_.end();
            // A file with no binding, or whose bytes are unknown or shared by two programs, cannot
            // run.
            if (image == images_.end() || !image->second) return ENOEXEC;
            program = *image->second;
        }
        // The child's descriptors start as the parent's entries, sharing the same open files.
        table = RecordLocked(parent).descriptors;
    }
    uint32_t parentGroup = GroupOf(parent);
    // With closeOthers every inherited descriptor is marked to close, so only the targets of the
    // actions below, which are never close-on-exec, survive.
    if (request.closeOthers)
        for (auto& [fd, entry] : table) entry.closeOnExec = true;
    // Actions apply in order to the copy. Close drops fd; the other kind copies fd's file to
    // newFd, replacing what was there. A missing fd or a newFd out of range stops the spawn with
    // EBADF.
    for (const SpawnFileAction& action : request.actions) {
        if (action.kind == SpawnFileAction::Kind::Close) {
            table.erase(action.fd);
            continue;
        }
        auto source = table.find(action.fd);
        if (source == table.end() || action.newFd < 0 || action.newFd >= kMaxDescriptors) return EBADF;
        Entry copy{source->second.file, false};
        table[action.newFd] = std::move(copy);
    }
    std::erase_if(table, [](const auto& item) { return item.second.closeOnExec; });

    pid = machine_.State<Processes>().Start(file.path, parent);
    {
        std::lock_guard lock(mutex_);
        Record record;
        record.facts = facts;
        record.facts.environment = request.environment;
        if (!request.cwd.empty()) record.facts.cwd = request.cwd;
        if (request.effectiveRoot) record.facts.euid = record.facts.egid = 0;
        record.parent = parent;
        record.descriptors = std::move(table);
        record.runsProgram = true;
        // A new session leads its own group, numbered by its pid; otherwise the child joins the
        // parent's group.
        record.group = request.newSession ? pid : parentGroup;
        records_[pid] = std::move(record);
        spawned_.emplace_back(pid, request.arguments);
    }
    // Threads of programs already finished are joined before a new one starts, so runs_ does not
    // keep growing.
    JoinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, child = pid, program, arguments = request.arguments, environment = request.environment, done] {
        programMachine = &machine_;
        programPid = child;
        ProcessScope scope(child);
        int status = -1;
        try {
            ProgramContext context(*this, child, arguments, environment);
            // The program's return value, low byte only, becomes the exit code in the wait status:
            // returning 3 gives 0x0300.
            status = (program(context) & 0xFF) << 8;
        } catch (const ProcessEnded&) {
        } catch (...) {
            status = SIGABRT;  // a program that throws has crashed
        }
        if (status >= 0) End(child, status);
        *done = true;
    });
    std::unique_lock lock(mutex_);
    if (stopping_) {
        // The machine is shutting down and no longer joins what starts now (launchd may restart a
        // job as its instance ends): the program unwinds at once, and is joined here.
        lock.unlock();
        thread.join();
        return 0;
    }
    runs_.push_back(Run{pid, std::move(thread), done});
    return 0;
}

// Finished runs are moved out under the lock and joined after it is released, since joining takes
// no lock and a thread may still need mutex_ on its way out.
void MacProcesses::JoinFinished() {
    std::vector<Run> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = runs_.begin(); it != runs_.end();) {
            if (*it->done) {
                finished.push_back(std::move(*it));
                it = runs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Run& run : finished) run.thread.join();
}

// Caller holds mutex_. Only the first end counts: it records status, hands every descriptor's file
// to closing for release after the lock, and wakes waiters. Returns whether this call ended the
// process.
bool MacProcesses::EndLocked(uint32_t pid, int status, std::vector<std::shared_ptr<MacOpenFile>>& closing) {
    Record& record = RecordLocked(pid);
    if (record.status) return false;
    record.status = status;
    for (auto& [fd, entry] : record.descriptors) closing.push_back(std::move(entry.file));
    record.descriptors.clear();
    changed_.notify_all();
    return true;
}

// The wait status is set before the process table hears of the end, which StateOf and
// RunningPrograms allow for.
void MacProcesses::End(uint32_t pid, int status) {
    std::vector<std::shared_ptr<MacOpenFile>> closing;  // released after the lock: pipe ends take it
    bool ended;
    {
        std::lock_guard lock(mutex_);
        ended = EndLocked(pid, status, closing);
    }
    closing.clear();
    if (ended) machine_.State<Processes>().End(pid, ExitCodeOf(status));
}

// The process table says a process ended (a test ended it, or this area did).
void MacProcesses::Ended(uint32_t pid) {
    // Runs as the process table's end callback. A process already ended through End keeps its
    // first status; otherwise the table's exit code becomes the wait status, 2 giving 0x0200.
    // closing is declared before the lock so its files go after the lock is released.
    auto process = machine_.State<Processes>().Find(pid);
    if (!process) return;
    std::vector<std::shared_ptr<MacOpenFile>> closing;
    std::lock_guard lock(mutex_);
    EndLocked(pid, static_cast<int>((process->exitCode & 0xFF) << 8), closing);
}

// None for a pid unknown to the table or already collected; Running while the table runs it and no
// wait status is set; otherwise Ended, a zombie, only if its parent is in the table, running, and
// not pid 1.
MacProcesses::State MacProcesses::StateOf(uint32_t pid) {
    Processes& table = machine_.State<Processes>();
    auto process = table.Find(pid);
    if (!process) return State::None;
    auto parent = table.Find(process->parentId);
    std::lock_guard lock(mutex_);
    auto it = records_.find(pid);
    // The wait status is set (and may be collected) a moment before the process table hears of the
    // end: from then on the process has ended, whatever the table still says.
    if (it != records_.end() && it->second.collected) return State::None;
    const bool ended = it != records_.end() && it->second.status.has_value();
    if (process->running && !ended) return State::Running;
    // Orphans go to launchd, which collects them at once.
    bool parentWaits = parent && parent->running && parent->id > 1;
    return parentWaits ? State::Ended : State::None;
}

// Returns ECHILD when parent has no uncollected child matching pid; with noHang and none ended
// yet, 0 with child set to 0. A positive pid names one child, which must be in the table with this
// parent; any other pid means any child.
int MacProcesses::Wait(uint32_t parent, int pid, bool noHang, uint32_t& child, int& status) {
    Processes& table = machine_.State<Processes>();
    std::unique_lock lock(mutex_);
    // Children of `parent` not yet collected; the ended one, if any.
    auto look = [&](bool& any) -> std::optional<uint32_t> {
        any = false;
        if (pid > 0) {
            auto process = table.Find(static_cast<uint32_t>(pid));
            if (!process || process->parentId != parent) return std::nullopt;
            Record& record = RecordLocked(static_cast<uint32_t>(pid));
            if (record.collected) return std::nullopt;
            any = true;
            if (record.status) return static_cast<uint32_t>(pid);
            return std::nullopt;
        }
        for (auto& [id, record] : records_) {
            if (record.parent != parent || record.collected || id == parent) continue;
            any = true;
            if (record.status) return id;
        }
        return std::nullopt;
    };
    bool any = false;
    auto found = look(any);
    if (!found && any && !noHang) {
        // Wakes when a child has ended, when no uncollected child is left, or when the waiting
        // process itself has ended.
        WaitLocked(lock, Clock::kInfinite, [&] { return look(any).has_value() || !any || Unwinding(parent); });
        if (Unwinding(parent)) throw ProcessEnded{};
        found = look(any);
    }
    if (!found) {
        if (!any) return ECHILD;
        child = 0;
        return 0;
    }
    Record& record = records_[*found];
    // A collected child is skipped by later waits, and StateOf reports it as None.
    record.collected = true;
    child = *found;
    status = *record.status;
    return 0;
}

// A process without a record, or with group 0, is its own group.
uint32_t MacProcesses::GroupOf(uint32_t pid) {
    std::lock_guard lock(mutex_);
    auto it = records_.find(pid);
    return it == records_.end() || it->second.group == 0 ? pid : it->second.group;
}

std::vector<std::pair<uint32_t, std::vector<std::string>>> MacProcesses::SpawnedArguments() {
    std::lock_guard lock(mutex_);
    return spawned_;
}

// Waits in real time, not on the machine's clock. True once the pid has a wait status, has no
// record at all, or the machine is stopping; false if the deadline passes first.
bool MacProcesses::AwaitEnded(uint32_t pid, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] {
        auto it = records_.find(pid);
        return stopping_ || it == records_.end() || it->second.status.has_value();
    });
}

// Counts spawned programs only: those without a wait status, plus those whose status is set while
// the process table still shows them running.
int MacProcesses::RunningPrograms() {
    int count = 0;
    std::vector<uint32_t> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto& [pid, record] : records_) {
            if (!record.runsProgram) continue;
            if (!record.status)
                ++count;
            else
                ended.push_back(pid);
        }
    }
    // The wait status is set a moment before the process table takes the exit code: a program
    // counts as running until both have heard of its end.
    Processes& table = machine_.State<Processes>();
    for (uint32_t pid : ended)
        if (auto process = table.Find(pid); process && process->running) ++count;
    return count;
}

// Returns 0 or a positive errno; signals outside 0 to 31 are EINVAL. The target's thread is not
// interrupted: once ended, its next blocking call or CheckAlive sees Unwinding and throws.
int MacProcesses::Kill(uint32_t sender, int pid, int signal) {
    if (signal < 0 || signal >= 32) return EINVAL;
    if (pid < 0) {
        std::vector<uint32_t> members;
        {
            std::lock_guard lock(mutex_);
            // Negated through 64 bits so that the most negative int does not overflow; pid -42
            // means group 42.
            const uint32_t group = static_cast<uint32_t>(-static_cast<int64_t>(pid));
            for (auto& [id, record] : records_)
                if (!record.status && (record.group == 0 ? id : record.group) == group) members.push_back(id);
        }
        if (members.empty()) return ESRCH;
        // first takes each member's result until one returns 0, then keeps 0: the result is 0 if
        // any member was signalled, else the last member's error.
        int first = ESRCH;
        for (uint32_t member : members) {
            int error = Kill(sender, static_cast<int>(member), signal);
            if (first != 0) first = error;
        }
        return first;
    }
    // Pid 0 has no meaning of "own group" here and is ESRCH.
    if (pid == 0) return ESRCH;
    Processes& table = machine_.State<Processes>();
    auto process = table.Find(static_cast<uint32_t>(pid));
    // A zombie still takes signals (to no effect); a process collected or gone does not.
    if (!process || StateOf(static_cast<uint32_t>(pid)) == State::None) return ESRCH;
    const uint32_t target = static_cast<uint32_t>(pid);
    std::vector<std::shared_ptr<MacOpenFile>> closing;
    {
        std::lock_guard lock(mutex_);
        const MacProcessFacts& from = RecordLocked(sender).facts;
        const MacProcessFacts& to = RecordLocked(target).facts;
        // Allowed when the sender's effective uid is 0 or its real or effective uid equals the
        // target's real uid.
        if (from.euid != 0 && from.uid != to.uid && from.euid != to.uid) return EPERM;
        Record& record = RecordLocked(target);
        // Signal 0, or a zombie, only checks that the target exists and may be signalled.
        if (!process->running || record.status || signal == 0) return 0;
        // A signal the spawned program caught is queued for NextSignal instead of acting; SIGKILL
        // cannot be caught.
        if (record.runsProgram && signal != SIGKILL &&
            std::find(record.caught.begin(), record.caught.end(), signal) != record.caught.end()) {
            record.pending.push_back(signal);
            changed_.notify_all();
            return 0;
        }
        if (target == table.OwnId()) {
            record.noted.push_back(signal);  // the program under test is never ended from inside
            return 0;
        }
        if (!EndsByDefault(signal)) return 0;
        // The wait status is the signal number itself, so the table gets 128 plus it: SIGTERM (15)
        // gives 143.
        EndLocked(target, signal, closing);
    }
    closing.clear();
    table.End(target, ExitCodeOf(signal));
    return 0;
}

std::vector<int> MacProcesses::SignalsNoted(uint32_t pid) {
    std::lock_guard lock(mutex_);
    return RecordLocked(pid).noted;
}

// With a clock that advances on sleep, a finite sleep just moves the clock forward. Otherwise the
// thread waits until the deadline, returning normally, or until its process ends, throwing
// ProcessEnded.
void MacProcesses::Sleep(uint32_t pid, uint64_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (Unwinding(pid)) throw ProcessEnded{};
    if (milliseconds == 0) return;
    Clock& clock = machine_.clock();
    if (clock.AdvancesOnSleep() && milliseconds != Clock::kInfinite) {
        lock.unlock();
        clock.Sleep(milliseconds);  // moves the clock and returns
        return;
    }
    // The deadline is fixed before the thread counts as asleep, so that a test may step the clock
    // as soon as it sees the sleeper.
    uint64_t deadline = milliseconds == Clock::kInfinite ? Clock::kInfinite : clock.TickCountMs() + milliseconds;
    WaitLocked(lock, deadline, [&] { return Unwinding(pid); });
    if (Unwinding(pid)) throw ProcessEnded{};
}

// Null for a serial never issued or whose MacProcesses has shut down.
MacProcesses* MacProcesses::WithSerial(uint64_t serial) {
    std::lock_guard lock(WorldsMutex());
    auto it = Worlds().find(serial);
    return it == Worlds().end() ? nullptr : it->second;
}

// Leaving the registry first means WithSerial no longer finds this object. Every spawned program
// gets a SIGKILL wait status and, with stopping_ set, every program thread unwinds at its next
// check; the threads are joined after the lock is released and the ended files are released.
void MacProcesses::Shutdown() {
    {
        std::lock_guard lock(WorldsMutex());
        Worlds().erase(serial_);
    }
    std::vector<Run> runs;
    std::vector<std::shared_ptr<MacOpenFile>> closing;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [pid, record] : records_)
            if (record.runsProgram) EndLocked(pid, SIGKILL, closing);
        runs.swap(runs_);
        changed_.notify_all();
    }
    closing.clear();
    for (Run& run : runs) run.thread.join();
}

ProgramContext::ProgramContext(MacProcesses& processes, uint32_t pid, std::vector<std::string> arguments,
                               std::vector<std::string> environment)
    : processes_(processes), pid_(pid), arguments_(std::move(arguments)), environment_(std::move(environment)) {}

int64_t ProgramContext::Read(int fd, void* buffer, size_t size) { return processes_.Read(pid_, fd, buffer, size); }

// Reads until a read returns 0 or an error; an error is not reported, and what was read so far is
// returned.
std::string ProgramContext::ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    int64_t count;
    while ((count = Read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(count));
    return bytes;
}

// Repeats partial writes until all bytes are written; false as soon as a write returns 0 or an
// error.
bool ProgramContext::Write(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        int64_t count = processes_.Write(pid_, fd, bytes.data(), bytes.size());
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

void ProgramContext::Sleep(uint64_t milliseconds) { processes_.Sleep(pid_, milliseconds); }

// The signal's low seven bits are the wait status, so Die(15) gives an exit code of 143. The throw
// unwinds the program's thread, which then skips its own End.
void ProgramContext::Die(int signal) {
    processes_.End(pid_, signal & 0x7F);
    throw ProcessEnded{};
}

// Marks the signal as caught, so Kill queues it for NextSignal instead of acting on it (SIGKILL
// excepted).
void ProgramContext::Catch(int signal) {
    std::lock_guard lock(processes_.mutex_);
    processes_.RecordLocked(pid_).caught.push_back(signal);
}

// Pending signals come out in the order Kill queued them; nothing when none is pending.
std::optional<int> ProgramContext::NextSignal() {
    std::lock_guard lock(processes_.mutex_);
    auto& pending = processes_.RecordLocked(pid_).pending;
    if (pending.empty()) return std::nullopt;
    int signal = pending.front();
    pending.erase(pending.begin());
    return signal;
}

void ProgramContext::CheckAlive() { processes_.CheckAlive(pid_); }

}  // namespace sim

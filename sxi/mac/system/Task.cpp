// Sxi::Io::Task on the Mac: posix_spawn of the program (or of an application bundle's executable),
// with both standard outputs captured through pipes that are drained together. A started child is
// collected when it ends (waitpid), so that its exit status is known and no zombie stays behind.
#include "sxi/core/Task.h"

#include <signal.h>
#include <sys/wait.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/mac/Foundation.h"
#include "host/mac/posix.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/SystemProcesses.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::Io {

namespace {

void CloseIfOpen(int& fd) {
    if (fd >= 0) posix::close(fd);
    fd = -1;
}

// The executable inside an application bundle; empty when the bundle names none.
String BundleExecutable(const String& bundle) {
    MacOsX::ScopedPool pool;
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(bundle.Units()),
                                                    bundle.Length());
    if (!text) return {};
    NSBundle* found = NSBundle::bundleWithPath(text);
    CFRelease(text);
    NSString* executable = found ? found->executablePath() : nullptr;
    return executable ? MacOsX::FromSystemPath(hostmac::Utf8(executable).c_str()) : String();
}

// Reads both pipes to their ends at once, so a child that fills one while we would be reading the
// other to its end cannot make each side wait for the other.
void DrainBoth(int& outRead, int& errRead, std::string& output, std::string& error) {
    char buffer[4096];
    while (outRead >= 0 || errRead >= 0) {
        struct pollfd fds[2] = {{outRead, POLLIN, 0}, {errRead, POLLIN, 0}};
        if (posix::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        struct Target {
            int& fd;
            std::string& text;
            short events;
        } targets[2] = {{outRead, output, fds[0].revents}, {errRead, error, fds[1].revents}};
        for (Target& target : targets) {
            if (target.fd < 0 || !(target.events & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
            ssize_t count = posix::read(target.fd, buffer, sizeof buffer);
            if (count > 0)
                target.text.append(buffer, static_cast<size_t>(count));
            else if (count == 0 || errno != EINTR)
                CloseIfOpen(target.fd);
        }
    }
}

String DecodeOutput(const std::string& bytes) {
    return String::FromUtf8(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The exit code of a wait status: the exit status, or -1 for a child a signal ended.
int32_t ExitCodeOf(int status) { return (status & 0x7F) != 0 ? -1 : (status >> 8) & 0xFF; }

// A started child until it is collected. One thread at a time collects it; a thread that would
// wait while another already waits waits for that one.
class StartedChild {
public:
    explicit StartedChild(pid_t pid) : pid_(pid) {}
    // A child that ended while nobody asked is collected when the task goes.
    ~StartedChild() { Collect(false); }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;

    // Collects the child: waiting for its end, or only when it has ended. True once it is
    // collected (or can no longer be, when waitpid refuses), with its exit code.
    bool Collect(bool wait, int32_t* exitCode = nullptr) {
        std::unique_lock lock(mutex_);
        if (!collected_ && reaping_ && wait) collectedSignal_.wait(lock, [this] { return collected_; });
        if (!collected_ && !reaping_) {
            reaping_ = true;
            int status = 0;
            pid_t got = 0;
            lock.unlock();
            do got = posix::waitpid(pid_, &status, wait ? 0 : WNOHANG);
            while (got < 0 && errno == EINTR);
            lock.lock();
            reaping_ = false;
            if (got == pid_) {
                exitCode_ = ExitCodeOf(status);
                collected_ = true;
            } else if (got < 0) {
                exitCode_ = -1;  // not ours to collect any more: nothing will ever tell its end
                collected_ = true;
            }
            collectedSignal_.notify_all();
        }
        if (collected_ && exitCode) *exitCode = exitCode_;
        return collected_;
    }

private:
    const pid_t pid_;
    std::mutex mutex_;
    std::condition_variable collectedSignal_;
    bool reaping_ = false;
    bool collected_ = false;
    int32_t exitCode_ = 0;
};

// Collects the record's started child, waiting for its end or not; true when nothing runs any more.
bool CollectStarted(Task::Record& record, bool wait) {
    std::shared_ptr<void> held;
    {
        std::lock_guard lock(record.processLock);
        held = record.child;
    }
    if (!held) return !record.running;
    int32_t exitCode = 0;
    if (!static_cast<StartedChild*>(held.get())->Collect(wait, &exitCode)) return false;
    std::lock_guard lock(record.processLock);
    if (record.running) {
        record.exitCode = exitCode;
        record.running = false;
        record.terminating = false;
    }
    return true;
}

}  // namespace

uint32_t Task::Run(bool capture) {
    // A child started before that has ended by now no longer keeps the task running.
    CollectStarted(*Current(), false);
    RefCounted<Record> record = BeginRun();
    if (record.IsNull()) return 0;
    const String program = record->program;
    const bool bundle = Path::Extension(program).ToLowerAscii() == String(u"app") && FileSystem::IsDirectory(program);
    if (!bundle && !File::Exists(program)) return 0;
    record->running = true;
    const String executable = bundle ? BundleExecutable(program) : program;

    // argv: the executable, then each argument, in UTF-8.
    std::vector<ByteArray> texts{MacOsX::SystemPath(executable)};
    for (const String& argument : record->arguments) texts.push_back(MacOsX::SystemPath(argument));
    std::vector<char*> argv;
    for (ByteArray& text : texts) argv.push_back(const_cast<char*>(MacOsX::Chars(text)));
    argv.push_back(nullptr);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    auto finish = [&](uint32_t result) {
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) CloseIfOpen(*fd);
        record->running = false;
        record->terminating = false;
        return result;
    };
    if (executable.IsEmpty()) return finish(0);
    if (capture && (posix::pipe(outPipe) != 0 || posix::pipe(errPipe) != 0)) return finish(0);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        if (fd >= 0) posix::fcntl(fd, F_SETFD, FD_CLOEXEC);

    // The child gets descriptors 0 to 2 and nothing else of ours: with capture its outputs are the
    // pipes' write ends; otherwise it keeps what we have there.
    posix::posix_spawn_file_actions_t actions = nullptr;
    posix::posix_spawnattr_t attributes = nullptr;
    posix::posix_spawn_file_actions_init(&actions);
    posix::posix_spawnattr_init(&attributes);
    posix::posix_spawnattr_setflags(&attributes, posix::POSIX_SPAWN_CLOEXEC_DEFAULT);
    for (int fd = 0; fd <= 2; ++fd) {
        const int source = capture && fd == 1 ? outPipe[1] : capture && fd == 2 ? errPipe[1] : fd;
        if (source == fd && posix::fcntl(fd, F_GETFD) < 0) continue;  // not open here: nothing to pass
        posix::posix_spawn_file_actions_adddup2(&actions, source, fd);
    }
    pid_t pid = 0;
    const int spawned = posix::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), *posix::_NSGetEnviron());
    posix::posix_spawn_file_actions_destroy(&actions);
    posix::posix_spawnattr_destroy(&attributes);
    if (spawned != 0 || pid <= 0) return finish(0);
    record->processId = static_cast<uint32_t>(pid);

    if (!capture) {
        // Running until the child is collected.
        {
            std::lock_guard lock(record->processLock);
            record->child = std::make_shared<StartedChild>(pid);
        }
        return record->processId;
    }
    {
        // Only the child holds the write ends now, so the pipes end when it does.
        CloseIfOpen(outPipe[1]);
        CloseIfOpen(errPipe[1]);
        std::string output, error;
        DrainBoth(outPipe[0], errPipe[0], output, error);
        int status = 0;
        pid_t waited = posix::waitpid(pid, &status, 0);
        record->standardOutput = DecodeOutput(output);
        record->standardError = DecodeOutput(error);
        if (waited != pid || (status & 0x7F) != 0) {
            record->exitCode = -1;
            record->processId = 0;
        } else {
            record->exitCode = (status >> 8) & 0xFF;
        }
    }
    return finish(record->processId);
}

void Task::Terminate() {
    RefCounted<Record> record = Current();
    if (!record->running || record->terminating || record->processId == 0) return;
    record->terminating = true;
    posix::kill(static_cast<pid_t>(record->processId), SIGTERM);
}

bool Task::Wait() {
    RefCounted<Record> record = Current();
    if (!record->running) return true;
    bool started = false;
    {
        std::lock_guard lock(record->processLock);
        started = record->child != nullptr;
    }
    if (started) return CollectStarted(*record, true);
    // A captured run in progress on another thread: it collects its child itself.
    const uint32_t pid = record->processId;
    if (pid == 0 || MacOsX::ProcessLocation(pid) != record->program) return true;
    return System::WaitForProcessExit(pid, UINT64_MAX);
}

// Start-menu shortcuts are Windows' own.
String Task::FindProgram(const String&) { return {}; }

}  // namespace Sxi::Io

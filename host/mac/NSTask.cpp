/*
 * Starts child programs as processes of the current machine and keeps a list of every launch
 * attempt. NSTask collects a path, arguments, a directory and pipes. launch checks them, spawns
 * the child through the machine's process table and records the attempt in a per-machine list
 * guarded by a mutex, which LaunchedTasks copies out. An NSPipe owns two descriptors in the
 * calling process; launch maps a pipe's write end onto the child's descriptor 1 or 2 and then
 * closes the parent's copy, so ReadToEnd sees end of file once the child's copies go.
 * waitUntilExit blocks and isRunning polls the same wait call, and each stores the status the
 * first time the child is reaped; terminationStatus reads that stored status.
 */
#include "host/mac/NSTask.h"

#include <sys/wait.h>

#include <mutex>

#include "host/mac/NSException.h"
#include "host/mac/world.h"

const NSString* const NSInvalidArgumentException = CFSTR("NSInvalidArgumentException");

namespace {

// The launch list lives in the current machine's state. The mutex serialises launches that record
// into it and LaunchedTasks copying it out.
struct TaskLaunches {
    std::mutex mutex;
    std::vector<hostmac::TaskLaunch> launches;
};

void TaskRecord(hostmac::TaskLaunch launch) {
    TaskLaunches& table = hostmac::CurrentMachine().State<TaskLaunches>();
    std::lock_guard lock(table.mutex);
    table.launches.push_back(std::move(launch));
}

[[noreturn]] void TaskRaise(const NSString* name, const char* reason) {
    NSException::exceptionWithName(name, NSString::stringWithUTF8String(reason))->raise();
}

// Retaining the new pipe before releasing the old one keeps it alive when the same pipe is set
// twice. Passing nil just releases the old one.
void TaskRetain(NSPipe*& slot, NSPipe* pipe) {
    if (pipe) pipe->retain();
    if (slot) slot->release();
    slot = pipe;
}

}  // namespace

NSPipe* NSPipe::pipe() {
    int fds[2] = {-1, -1};
    // When the pipe cannot be made, the answer is nil and nothing is raised.
    if (hostmac::Processes().MakePipe(hostmac::Pid(), fds) != 0) return nullptr;
    return static_cast<NSPipe*>((new NSPipe(fds[0], fds[1]))->autorelease());
}

NSPipe::~NSPipe() {
    // The read end is closed only here. The write end may already be closed by launch, which
    // CloseWriteEnd tolerates.
    if (read_ >= 0) hostmac::Processes().Close(hostmac::Pid(), read_);
    CloseWriteEnd();
}

void NSPipe::CloseWriteEnd() {
    // -1 marks the end as closed, so closing it a second time does nothing.
    if (write_ < 0) return;
    hostmac::Processes().Close(hostmac::Pid(), write_);
    write_ = -1;
}

std::string NSPipe::ReadToEnd() {
    std::string text;
    char buffer[4096];
    for (;;) {
        // Read blocks while any writer holds the write end. A result of 0 (end of file) or a
        // negative one (error) both end the loop with the text gathered so far.
        int64_t got = hostmac::Processes().Read(hostmac::Pid(), read_, buffer, sizeof buffer);
        if (got <= 0) return text;
        text.append(buffer, static_cast<size_t>(got));
    }
}

NSTask::NSTask() = default;

NSTask::~NSTask() {
    // Releases the retained pipes.
    TaskRetain(output_, nullptr);
    TaskRetain(error_, nullptr);
}

void NSTask::setLaunchPath(const NSString* path) { path_ = path ? hostmac::Utf8(path) : std::string(); }

void NSTask::setArguments(const NSArray* arguments) {
    arguments_.clear();
    // A nil array leaves the argument list empty. Any other array replaces the whole list.
    if (!arguments) return;
    for (NSUInteger i = 0; i < arguments->count(); ++i)
        arguments_.push_back(hostmac::Utf8(static_cast<const NSString*>(arguments->objectAtIndex(i))));
}

void NSTask::setCurrentDirectoryPath(const NSString* path) { cwd_ = path ? hostmac::Utf8(path) : std::string(); }
void NSTask::setStandardOutput(NSPipe* pipe) { TaskRetain(output_, pipe); }
void NSTask::setStandardError(NSPipe* pipe) { TaskRetain(error_, pipe); }

void NSTask::launch() {
    // A second launch raises before anything is recorded.
    if (launched_) TaskRaise(NSInternalInconsistencyException, "task already launched");
    // The record is built before the checks, so failed attempts are listed too, with started false
    // and pid 0.
    hostmac::TaskLaunch record{path_, arguments_, cwd_, false, 0};
    sim::MacProcesses& processes = hostmac::Processes();
    sim::MacProcessFacts facts = hostmac::Facts();
    // With no directory set, the child gets the parent's current directory.
    if (record.directory.empty()) record.directory = facts.cwd;
    if (path_.empty()) {
        TaskRecord(record);
        TaskRaise(NSInvalidArgumentException, "launch path not set");
    }
    // The directory is resolved as the effective user, following a final symbolic link, relative
    // to the parent's current directory.
    sim::MacPath folder = hostmac::Disk().Resolve(record.directory, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (!folder || !folder.exists || !folder.node.IsFolder()) {
        TaskRecord(record);
        TaskRaise(NSInvalidArgumentException, "working directory doesn't exist.");
    }
    sim::SpawnRequest request;
    request.path = path_;
    // The child's first argument is the launch path itself.
    request.arguments.push_back(path_);
    request.arguments.insert(request.arguments.end(), arguments_.begin(), arguments_.end());
    request.environment = facts.environment;
    request.cwd = folder.path;
    // A pipe whose write end is already closed is not attached, so the child inherits the parent's
    // descriptor instead.
    if (output_ && output_->WriteDescriptor() >= 0)
        request.actions.push_back({sim::SpawnFileAction::Kind::Dup2, output_->WriteDescriptor(), 1});
    if (error_ && error_->WriteDescriptor() >= 0)
        request.actions.push_back({sim::SpawnFileAction::Kind::Dup2, error_->WriteDescriptor(), 2});
    uint32_t pid = 0;
    // The failure switch acts like EACCES. Any spawn error is reported as "launch path not
    // accessible".
    int error = hostmac::Injected("NSTask launch") ? EACCES : processes.Spawn(hostmac::Pid(), request, pid);
    if (error != 0) {
        TaskRecord(record);
        TaskRaise(NSInvalidArgumentException, "launch path not accessible");
    }
    // launched_ is set only on success, so a failed launch leaves the task free to launch again.
    launched_ = true;
    pid_ = pid;
    record.started = true;
    record.pid = pid;
    TaskRecord(record);
    // The child holds the write ends now; the parent's copies would keep readers waiting.
    if (output_) output_->CloseWriteEnd();
    if (error_) error_->CloseWriteEnd();
}

void NSTask::waitUntilExit() {
    if (!launched_ || ended_) return;
    uint32_t child = 0;
    int status = 0;
    // When the wait fails, the task stays not ended and the status is unchanged.
    if (hostmac::Processes().Wait(hostmac::Pid(), static_cast<int>(pid_), false, child, status) != 0) return;
    ended_ = true;
    // The status is the exit code, or the signal number when a signal ended the child: exit(3)
    // gives 3 and SIGKILL gives 9.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
}

bool NSTask::isRunning() {
    if (!launched_ || ended_) return false;
    uint32_t child = 0;
    int status = 0;
    // This wait does not block; a child id of 0 means the child has not ended yet.
    if (hostmac::Processes().Wait(hostmac::Pid(), static_cast<int>(pid_), true, child, status) != 0) return false;
    if (child == 0) return true;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
    return false;
}

int NSTask::terminationStatus() {
    // A task that was never launched raises here too.
    if (isRunning() || !launched_) TaskRaise(NSInvalidArgumentException, "task still running");
    return status_;
}

std::vector<hostmac::TaskLaunch> hostmac::LaunchedTasks() {
    TaskLaunches& table = CurrentMachine().State<TaskLaunches>();
    std::lock_guard lock(table.mutex);
    // The list is copied under the lock, so the caller gets a snapshot.
    return table.launches;
}

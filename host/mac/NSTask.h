#pragma once
// NSTask and NSPipe: a child program started from the program, as a process of the machine.
// Kept from the platform: launch starts the launch path with the arguments (the program's name is
// the path) in the current directory (the parent's when none is set), the parent's environment
// and its standard input, output and error unless pipes were set; launch raises
// NSInvalidArgumentException when the path is not set, names no launchable file ("launch path not
// accessible") or the current directory does not exist ("working directory doesn't exist"), and
// NSInternalInconsistencyException when the task was launched before; waitUntilExit waits for the
// end; terminationStatus is the exit status (raising before the end); isRunning;
// processIdentifier. A pipe's write end goes to the child and is closed in the parent once the
// child started; its read end stays with the parent until the pipe goes.
// The stand-in records every launch attempt on the machine (hostmac::LaunchedTasks), started or not.
// Not kept: termination handlers, the task's own environment, interrupt/suspend, file handles
// other than pipes.
// Failure switch: "NSTask launch" makes launch raise as for a path that cannot be launched.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/CFString.h"

extern const NSString* const NSInvalidArgumentException;

class NSPipe : public NSObject {
public:
    // +pipe: autoreleased.
    static NSPipe* pipe();
    // The descriptors of the two ends in the program's process (-1 once closed).
    int ReadDescriptor() const { return read_; }
    int WriteDescriptor() const { return write_; }
    // Reads what is there until every writer has gone.
    std::string ReadToEnd();
    // For NSTask: the write end was handed on.
    void CloseWriteEnd();

private:
    NSPipe(int read, int write) : read_(read), write_(write) {}
    ~NSPipe() override;
    int read_;
    int write_;
};

class NSTask : public NSObject {
public:
    // [[NSTask alloc] init]: one reference, the caller's.
    NSTask();
    void setLaunchPath(const NSString* path);
    void setArguments(const NSArray* arguments);
    void setCurrentDirectoryPath(const NSString* path);
    void setStandardOutput(NSPipe* pipe);
    void setStandardError(NSPipe* pipe);
    void launch();
    void waitUntilExit();
    bool isRunning();
    int terminationStatus();
    int processIdentifier() const { return static_cast<int>(pid_); }

protected:
    ~NSTask() override;

private:
    std::string path_;
    std::vector<std::string> arguments_;
    std::string cwd_;
    NSPipe* output_ = nullptr;  // retained
    NSPipe* error_ = nullptr;   // retained
    bool launched_ = false;
    uint32_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;
};

namespace hostmac {

struct TaskLaunch {
    std::string path;
    std::vector<std::string> arguments;
    std::string directory;  // as the child got it
    bool started = false;
    uint32_t pid = 0;
};
// The launches of the current machine, in order.
std::vector<TaskLaunch> LaunchedTasks();

}  // namespace hostmac

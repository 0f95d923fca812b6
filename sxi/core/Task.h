#pragma once
// Sxi::Io::Task: runs another program as a child process without a window, either started and left
// alone (Start) or run to its end with its standard output and standard error captured as text
// (Windows keeps the seven-bit bytes; the Mac decodes UTF-8) and its exit code kept (RunAndWait). The network code runs the system's command-line tools
// through it; the Mac build runs its scripts and relaunches the application the same way. Each
// platform implements it over its own process interface (sxi/win/system/Task.cpp,
// sxi/mac/system/Task.cpp).
//
// A task is a handle to a shared record; copies share it. Every run gives the task a fresh record
// holding the same program and arguments, so copies made before keep the results they saw.
//
// Results: a run answers the process id, 0 when nothing was started (a running or terminating
// task, an empty or missing program, a failure to create the pipes or the process); then
// ExitCode 0 means success and the outputs carry what the program printed.
//
// Threads: a run blocks the calling thread. Terminate (Kill) and Wait are meant for a second thread
// while the first is inside a run; that thread must use the same Task object (not a copy made
// before the run), and keep it alive meanwhile.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "sxi/core/Array.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"

namespace Sxi::Io {

class Task {
public:
    // A task without a program: every run answers 0.
    Task();
    Task(const String& program, const Array<String>& arguments);
    Task(const Task& other);
    Task& operator=(const Task& other);
    virtual ~Task();

    // Run with capture: starts the program, reads both outputs to their ends, waits for the end and
    // keeps the exit code.
    uint32_t RunAndWait() { return Run(true); }
    // Run without capture and without waiting. On the Mac the task then runs until its child has
    // ended and been collected (by Wait; an ended child also by the next run and when the last
    // copy of the task goes), so that Wait answers at the child's real end with its exit code.
    uint32_t Start() { return Run(false); }
    uint32_t Run(bool capture);

    String Program() const;
    Array<String> Arguments() const;
    int32_t ExitCode() const;
    String StandardOutput() const;
    String StandardError() const;
    uint32_t ProcessId() const;
    bool IsRunning() const;
    bool IsTerminating() const;
    bool KillRequested() const { return IsTerminating(); }

    // Ends the running child (its exit code becomes -1 on Windows); nothing when no run is in
    // progress or an end was already asked for.
    void Terminate();
    void Kill() { Terminate(); }
    // Waits for the running child to end; true when it ended or nothing runs.
    bool Wait();

    // The program that a Start-menu shortcut of this name (without ".lnk", compared without
    // regard to ASCII case) starts; empty when none is found.
    static String FindProgram(const String& shortcutName);

    struct Record {
        String program;
        Array<String> arguments;
        std::atomic<bool> running{false};
        std::atomic<bool> terminating{false};
        int32_t exitCode = 0;
        String standardOutput;
        String standardError;
        uint32_t processId = 0;
        // The platform's handles of the running child (null when none), guarded by processLock.
        void* processInformation = nullptr;
        std::mutex processLock;
        // What a platform keeps of a started child for as long as the record lives (the Mac: how to
        // collect it once it has ended).
        std::shared_ptr<void> child;
    };

private:
    // The current record, copied under the handle's own lock (a run replaces it while another
    // thread may look at it).
    RefCounted<Record> Current() const;
    // The first steps of every run: refuses (null) while the task runs or terminates or when it
    // has no program; otherwise gives the task a fresh record holding the same program and
    // arguments, and answers it.
    RefCounted<Record> BeginRun();

    mutable std::mutex handleLock_;
    RefCounted<Record> record_;
};

}  // namespace Sxi::Io

#pragma once
// The programs of the simulated machine. A program that the Windows stand-in starts
// (CreateProcessW) does not run on the host: it is a function of ours, run on a thread of its own
// as a process of the machine, that reads its command line, writes its standard output and error,
// changes the machine and ends with an exit code. The system's own tools (netsh.exe, ipconfig.exe,
// arp.exe, ping.exe in the system folder) are registered from the start, with stub files on the
// disk so that they exist as files; tests may register other programs by path.
//
// Every run is logged (path, command line, arguments) so that a test can see what was started.
// A scenario's "tools" section can change how a tool behaves (by file name):
//   "tools": {"netsh.exe": {"exitCode": 1, "hang": true, "stdoutBytes": 70000, "stderrBytes": 65536}}
// exitCode: the tool only exits with that code; hang: it waits until the process is ended from
// outside; stdoutBytes/stderrBytes: it first writes that many bytes to the stream (error first).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Machine;

// Splits a command line into its arguments by the rules of the platform's C runtime: the program
// name is everything up to the first space or tab, or between the first pair of quotes; after it,
// arguments are separated by spaces and tabs outside quotes, 2n backslashes before a quote become
// n backslashes and the quote opens or closes a quoted part, 2n+1 become n backslashes and a
// literal quote, other backslashes stay as they are, and "" inside a quoted part is a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// What a running program sees of its process.
struct ToolRun {
    Machine& machine;
    std::string path;                    // the program's full machine path
    std::string commandLine;             // as given to the process
    std::vector<std::string> arguments;  // the command line split, without the program name
    // Writes to standard output (1) or standard error (2); false once the output cannot be
    // delivered (nobody reads it any more, or the process was ended). Blocks while a pipe is full.
    std::function<bool(int stream, std::string_view bytes)> write;
    // Blocks until the process has been ended from outside.
    std::function<void()> waitUntilEnded;

    bool Out(std::string_view text) { return write(1, text); }
    bool Err(std::string_view text) { return write(2, text); }
};

// A program: its exit code.
using ToolProgram = std::function<uint32_t(ToolRun&)>;

struct ToolBehaviour {
    std::optional<uint32_t> exitCode;
    bool hang = false;
    uint64_t stdoutBytes = 0;
    uint64_t stderrBytes = 0;
};

struct ToolLogEntry {
    std::string path;
    std::string commandLine;
    std::vector<std::string> arguments;
};

class Tools {
public:
    explicit Tools(Machine& machine);
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

    // A program at a machine path (its stub file is written when missing).
    void Register(std::string_view path, ToolProgram program);
    // A program for every file of that name ("Setup.exe") that has none of its own, wherever it
    // lies (a program unpacked into a folder nobody knew beforehand); the file must exist.
    void RegisterByFileName(std::string_view fileName, ToolProgram program);
    bool IsProgram(std::string_view path) const;
    // How the tool of this file name ("netsh.exe") behaves from now on.
    void SetBehaviour(std::string_view fileName, ToolBehaviour behaviour);

    // Runs the program of run.path on the calling thread; its exit code. Logged first.
    uint32_t Run(ToolRun& run);

    std::vector<ToolLogEntry> Log() const;
    void ClearLog();

private:
    std::string Key(std::string_view path) const;
    // The program of a path (its own, else its file name's, when the file exists); null when none.
    // Called with the lock held.
    const ToolProgram* FindLocked(std::string_view path) const;

    Machine& machine_;
    mutable std::mutex mutex_;
    std::map<std::string, ToolProgram> programs_;       // by upper-case full path
    std::map<std::string, ToolProgram> byFileName_;     // by upper-case file name
    std::map<std::string, ToolBehaviour> behaviours_;   // by upper-case file name
    std::vector<ToolLogEntry> log_;
};

// The system's network tools (host/sim/NetTools.cpp).
uint32_t RunNetsh(ToolRun& run);
uint32_t RunIpconfig(ToolRun& run);
uint32_t RunArp(ToolRun& run);
uint32_t RunPing(ToolRun& run);

}  // namespace sim

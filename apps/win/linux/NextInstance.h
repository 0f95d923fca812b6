#pragma once
// The program starting itself again: after an update (the unpacked Setup.exe with -isupdate) or a
// change of language (its own Setup.exe with -lcid N). A start of any "Setup.exe" of the simulated
// computer is recorded as a process that waits; once the running instance has ended, the next one
// runs as a fresh WinMain with that command line on the same computer, its executable the started
// path (so an update runs with the resources from its own folder).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace sim {
class Machine;
}

namespace setupapp {

class EntryInstances {
public:
    // Registers the program; the running program's Setup.exe is put on the disk when missing, as
    // the first release (1.0.0.0).
    explicit EntryInstances(sim::Machine& machine);
    ~EntryInstances();
    EntryInstances(const EntryInstances&) = delete;
    EntryInstances& operator=(const EntryInstances&) = delete;

    // Runs `runOne` (a WinMain over the switches) with the first command line, then every instance
    // started before the previous one ended, in turn (at most kMostInstances in all); `beforeNext`
    // is told the executable path of each next instance first. The last instance's exit code.
    static constexpr int kMostInstances = 8;
    int Run(const std::u16string& switches, const std::function<int(std::u16string&)>& runOne,
            const std::function<void(const std::string& executable)>& beforeNext);

    // "relaunch: COMMAND LINE" per start, "marked for deletion: PATH" per deletion the computer's
    // next start would perform (the program leaves none), and "left for a later start: PATH" per
    // folder in <Temp>\Corvane, which the program's next start removes when it made it.
    void Report(std::ostream& out) const;

    // The switches of a command line: what follows the program's name.
    static std::string SwitchesOf(const std::string& commandLine);

private:
    struct Start {
        std::string path;
        std::string commandLine;
    };

    sim::Machine& machine_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Start> pending_;
    std::vector<std::string> relaunches_;
    // The instance that started them has ended: the waiting processes hand over.
    uint64_t released_ = 0;
    uint64_t generation_ = 0;
    int waiting_ = 0;  // processes waiting for their turn
    bool closing_ = false;
};

}  // namespace setupapp

#pragma once
// Files and empty folders the system deletes when the computer next starts (what a program asks
// for with a delayed move without a target). The list survives until Machine::Reboot performs it:
// each path still present is removed then (a folder only when it is empty); a path that is gone or
// cannot be removed is dropped silently, as the system's start-up does.
//
// Attach it with machine.State<sim::PendingDeletions>().
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class Machine;

class PendingDeletions {
public:
    // A full machine path ("C:\Temp\a.zip"), kept in the order given; a path already listed is
    // listed again, as the system keeps every request.
    void Add(std::string machinePath);
    std::vector<std::string> List() const;
    // Removes what is still there and empties the list; answers the paths that were removed.
    std::vector<std::string> Perform(Machine& machine);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace sim

/*
 * Keeps a mutex-guarded list of machine paths and removes each one from the host folder behind the
 * simulated disk. Perform swaps the list out under the lock, so Adds made during removal land in a
 * fresh list, and it does the file work unlocked.
 */
#include "host/sim/PendingDeletions.h"

#include <filesystem>
#include <system_error>

#include "host/sim/Machine.h"

namespace sim {

namespace fs = std::filesystem;

void PendingDeletions::Add(std::string machinePath) {
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(machinePath));
}

std::vector<std::string> PendingDeletions::List() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

std::vector<std::string> PendingDeletions::Perform(Machine& machine) {
    std::vector<std::string> paths;
    {
        std::lock_guard lock(mutex_);
        paths.swap(paths_);
    }
    std::vector<std::string> removed;
    for (const std::string& path : paths) {
        ResolvedPath resolved = machine.disk().Resolve(path);
        std::error_code error;
        // The error_code overloads throw nothing. A path that fails to resolve or no longer exists
        // is dropped.
        if (!resolved || !fs::exists(resolved.host, error)) continue;
        // fs::remove takes a file or an empty folder and refuses a folder with content.
        if (!fs::remove(resolved.host, error) || error) continue;
        machine.disk().Forget(resolved.host);
        // Reports the resolved machine form, which may differ from the text that was added.
        removed.push_back(resolved.machine);
    }
    return removed;
}

}  // namespace sim

/*
 * Keeps the simulated Setup.exe starts and runs them one after another. The tool callback runs on
 * the starting process's thread: it records the start and then blocks. Run, on the program's
 * thread, raises generation_ and released_ together each time an instance ends, which lets the
 * processes started during that instance return. All shared fields are guarded by mutex_.
 */
#include "apps/win/linux/NextInstance.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/sim/PendingDeletions.h"
#include "host/sim/Processes.h"
#include "host/sim/Tools.h"
#include "host/win/wide.h"

namespace setupapp {

EntryInstances::EntryInstances(sim::Machine& machine) : machine_(machine) {
    const std::string own = machine.ExecutablePath();
    if (!machine.disk().Exists(own)) machine.disk().WriteFile(own, sim::MakeExecutableImage(sim::MakeVersionResource({1, 0, 0, 0})));
    // The tool is registered by file name alone, so a start of any path ending in Setup.exe lands
    // here.
    machine.State<sim::Tools>().RegisterByFileName("Setup.exe", [this](sim::ToolRun& run) -> uint32_t {
        std::unique_lock lock(mutex_);
        pending_.push_back(Start{run.path, run.commandLine});
        relaunches_.push_back(run.commandLine);
        // The new process lives until the instance that started it has ended, and then becomes
        // the next instance (run by Run on the program's thread).
        const uint64_t generation = generation_;
        ++waiting_;
        changed_.wait(lock, [&] { return closing_ || released_ > generation; });
        --waiting_;
        // Wakes the destructor, which waits for waiting_ to reach zero.
        changed_.notify_all();
        return 0;
    });
}

EntryInstances::~EntryInstances() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    // The waiting processes still read this object as they wake: it goes only once they have left.
    changed_.wait(lock, [&] { return waiting_ == 0; });
}

std::string EntryInstances::SwitchesOf(const std::string& commandLine) {
    size_t at = 0;
    // A quoted program name ends after its closing quote: "\"C:\a b\Setup.exe\" -lcid 1031" gives
    // "-lcid 1031". An unclosed quote takes the whole line, leaving no switches.
    if (!commandLine.empty() && commandLine[0] == '"') {
        at = commandLine.find('"', 1);
        at = at == std::string::npos ? commandLine.size() : at + 1;
    } else {
        // An unquoted name ends at the first space or tab. A line with neither gives no switches.
        at = commandLine.find_first_of(" \t");
        if (at == std::string::npos) at = commandLine.size();
    }
    at = commandLine.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : commandLine.substr(at);
}

int EntryInstances::Run(const std::u16string& switches, const std::function<int(std::u16string&)>& runOne,
                        const std::function<void(const std::string&)>& beforeNext) {
    std::u16string line = switches;
    int exitCode = runOne(line);
    // The first instance counts as one of the kMostInstances, so this loop runs at most seven
    // more.
    for (int instance = 1; instance < kMostInstances; ++instance) {
        Start next;
        {
            std::lock_guard lock(mutex_);
            // The release comes before pending_ is checked, so the processes of the instance that
            // just ended return even when no next instance follows.
            released_ = ++generation_;
            if (pending_.empty()) break;
            next = pending_.front();
            // Only the first start is run. The rest are dropped here, but relaunches_ still lists
            // them in the report.
            pending_.clear();
        }
        changed_.notify_all();
        beforeNext(next.path);
        // The own path is set before runOne, so the next instance's executable, and the resources
        // beside it, are those of the started path.
        machine_.State<sim::Processes>().SetOwnPath(next.path);
        line = hostwin::FromUtf8(SwitchesOf(next.commandLine));
        exitCode = runOne(line);
    }
    {
        std::lock_guard lock(mutex_);
        // A final release frees the processes started by the last instance run, including any left
        // over when the limit was reached.
        released_ = ++generation_;
    }
    changed_.notify_all();
    return exitCode;
}

void EntryInstances::Report(std::ostream& out) const {
    {
        std::lock_guard lock(mutex_);
        for (const std::string& line : relaunches_) out << "relaunch: " << line << "\n";
    }
    for (const std::string& path : machine_.State<sim::PendingDeletions>().List()) out << "marked for deletion: " << path << "\n";
    // What a later start of the program finds there (and removes when the program made it).
    const std::string corvane = machine_.Folder("temp") + "\\Corvane";
    const sim::ResolvedPath folder = machine_.disk().Resolve(corvane);
    std::error_code error;
    std::vector<std::string> left;
    // A folder that does not resolve or does not exist lists nothing. Filesystem errors go to
    // error instead of throwing.
    if (folder && std::filesystem::is_directory(folder.host, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.host, error))
            if (entry.is_directory(error)) left.push_back(corvane + "\\" + entry.path().filename().string());
    }
    // Sorted, so the report does not depend on the host's directory order.
    std::sort(left.begin(), left.end());
    for (const std::string& path : left) out << "left for a later start: " << path << "\n";
}

}  // namespace setupapp

#pragma once
// The Windows program's own events of a scenario, acted out while it runs: the user logs off
// ("logoff": every top-level window is asked and told the session ends), the program is told to
// end ("close": WM_CLOSE to its listener window, as the system asks a program to end), or it is
// started a second time ("instance", SecondInstance.h), each at a time of the run on the machine's
// clock or once a page is shown.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}

namespace setupapp {

class EntryEvents {
public:
    // `machineSections`: the scenario's computer, which a second instance is started on.
    EntryEvents(sim::Machine& machine, std::vector<setuprun::ProgramEvent> events, nlohmann::json machineSections);
    ~EntryEvents();
    EntryEvents(const EntryEvents&) = delete;
    EntryEvents& operator=(const EntryEvents&) = delete;

    // A page was shown (called on the UI thread; the events of that page follow on their own
    // thread, so that the page's handling is never held up).
    void OnPage(const std::string& name);
    // Every event still waiting is dropped; the thread ends.
    void Stop();
    // One line per event acted out, and whether the Wi-Fi pop-up settings are as they were before
    // the run (only when the scenario has events).
    void Report(std::ostream& out) const;

private:
    void Watch();
    void Act(const setuprun::ProgramEvent& event);
    std::vector<std::string> PopupSettings() const;
    bool SetupThreadWasLeft() const;

    sim::Machine& machine_;
    std::vector<setuprun::ProgramEvent> events_;
    nlohmann::json machineSections_;
    std::vector<bool> done_;
    std::vector<std::string> pagesShown_;
    std::vector<std::string> acted_;
    std::vector<std::string> popupsBefore_;
    uint64_t startMs_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace setupapp

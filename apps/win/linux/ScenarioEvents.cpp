/*
 * Acts out a scenario's program events on a watcher thread. The constructor records the pop-up
 * registry values and the machine-clock start, and it starts Watch only when there are events.
 * Watch wakes on each shown page or every 20 ms and fires each event whose time has come or whose
 * page has appeared since its last pass. It drops the lock while acting. Act records one line per
 * event, and Report prints those lines, whether the pop-up values match the start, and whether the
 * program's logs say its setup thread was left running.
 */
#include "apps/win/linux/ScenarioEvents.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/win/WinApplication.h"
#include "apps/win/linux/SecondInstance.h"
#include "host/sim/Disk.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/messages.h"
#include "host/win/session.h"
#include "host/win/windows.h"

namespace setupapp {

namespace {

// The values the program switches off while it runs and must give back, however it ends.
struct EventsPopupValue {
    sim::Registry::Root root;
    const char* path;
    const char* name;
};
// PopupSettings reads these in this order, so two of its results compare value by value.
const EventsPopupValue kEventsPopupValues[] = {
    {sim::Registry::Root::CurrentUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Network\\NwCategoryWizard", "Show"},
    {sim::Registry::Root::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "EnableBalloonTips"},
    {sim::Registry::Root::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\NlaSvc\\Parameters\\Internet",
     "EnableActiveProbing"},
};

// The longest Watch sleeps between looks at the clock and the pages.
constexpr auto kEventsPoll = std::chrono::milliseconds(20);
// The pause before a page-triggered event, so the page is on screen first.
constexpr auto kEventsPageSettle = std::chrono::milliseconds(600);

}  // namespace

EntryEvents::EntryEvents(sim::Machine& machine, std::vector<setuprun::ProgramEvent> events, nlohmann::json machineSections)
    : machine_(machine), events_(std::move(events)), machineSections_(std::move(machineSections)), done_(events_.size(), false) {
    // The settings are read before the thread starts, so Report compares against the state at
    // construction.
    popupsBefore_ = PopupSettings();
    startMs_ = machine.clock().TickCountMs();
    // With no events no thread runs, and Stop skips the join.
    if (!events_.empty()) thread_ = std::thread(&EntryEvents::Watch, this);
}

EntryEvents::~EntryEvents() { Stop(); }

void EntryEvents::OnPage(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        pagesShown_.push_back(name);
    }
    changed_.notify_all();
}

void EntryEvents::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void EntryEvents::Watch() {
    std::unique_lock lock(mutex_);
    // pagesSeen marks how far pagesShown_ has been checked, so a page triggers events only in the
    // pass that first sees it.
    size_t pagesSeen = 0;
    for (;;) {
        if (stopping_) return;
        const uint64_t now = machine_.clock().TickCountMs() - startMs_;
        for (size_t i = 0; i < events_.size(); ++i) {
            if (done_[i]) continue;
            const setuprun::ProgramEvent& event = events_[i];
            // A timed event fires once the machine clock since the start passes atMs; for example,
            // atMs 5000 fires on the first pass at or after 5000 ms. An untimed one fires when a
            // page of its name is among the pages new since the last pass.
            bool due = event.atMs && now >= *event.atMs;
            for (size_t p = pagesSeen; !due && p < pagesShown_.size(); ++p) due = pagesShown_[p] == event.page;
            if (!due) continue;
            // The event is marked done before unlocking, so it is acted on once. The lock is
            // released for the pause and Act, since Act takes the lock itself and OnPage must not
            // wait on an event.
            done_[i] = true;
            lock.unlock();
            // The person at the computer has seen the page before it happens.
            if (!event.atMs) std::this_thread::sleep_for(kEventsPageSettle);
            Act(event);
            lock.lock();
        }
        pagesSeen = pagesShown_.size();
        // OnPage and Stop wake the wait early; otherwise it ends after kEventsPoll, so timed
        // events are still noticed.
        changed_.wait_for(lock, kEventsPoll);
    }
}

void EntryEvents::Act(const setuprun::ProgramEvent& event) {
    std::string line;
    // The program ending gives its setup thread a bounded wait on the machine's clock; from here on
    // that clock runs as a person's, so the bound is not shortened to a loaded host's scheduling.
    if (event.what == "logoff" || event.what == "close") machine_.clock().UseRealTime();
    if (event.what == "logoff") {
        // A difference from the values at construction means the pop-ups were switched off when
        // the logoff came.
        const bool switchedOff = PopupSettings() != popupsBefore_;
        line = "event logoff: " + std::to_string(hostwin::LogOffSession()) + " windows told, Wi-Fi pop-ups " +
               (switchedOff ? "switched off" : "as before") + " at the time";
    } else if (event.what == "instance") {
        line = StartSecondInstance(machineSections_, event.switches);
    } else if (event.what == "close") {
        HWND listener = FindWindowW(WinApplication::kListenerClass, nullptr);
        // Without a listener window nothing is posted, and the line says "no program".
        line = std::string("event close: ") + (listener && PostMessageW(listener, WM_CLOSE, 0, 0) ? "asked" : "no program");
    }
    std::lock_guard lock(mutex_);
    acted_.push_back(line);
}

std::vector<std::string> EntryEvents::PopupSettings() const {
    auto& registry = machine_.State<sim::Registry>();
    std::vector<std::string> values;
    for (const EventsPopupValue& value : kEventsPopupValues) {
        // "-" stands for a missing value, so a value added or removed during the run also counts
        // as a change.
        std::string text = "-";
        if (auto found = registry.GetValue(value.root, value.path, value.name))
            text = std::to_string(found->type) + ":" + std::string(found->data.begin(), found->data.end());
        values.push_back(text);
    }
    return values;
}

bool EntryEvents::SetupThreadWasLeft() const {
    // The program's own log says so when shutting down gave up waiting for its setup thread.
    const sim::ResolvedPath logs = machine_.disk().Resolve(machine_.Folder("commonAppData") + "\\Corvane");
    std::error_code error;
    if (!logs) return false;
    // Any error while iterating ends the search, and the result is false.
    for (auto it = std::filesystem::recursive_directory_iterator(logs.host, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".log") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str().find("The setup thread did not end") != std::string::npos) return true;
    }
    return false;
}

void EntryEvents::Report(std::ostream& out) const {
    // A scenario without events prints nothing.
    if (events_.empty()) return;
    std::lock_guard lock(mutex_);
    for (const std::string& line : acted_) out << line << "\n";
    out << "Wi-Fi pop-up settings: " << (PopupSettings() == popupsBefore_ ? "as before the run" : "changed") << "\n";
    out << "setup thread: " << (SetupThreadWasLeft() ? "left running" : "ended") << "\n";
}

}  // namespace setupapp

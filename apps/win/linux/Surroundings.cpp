/*
 * Gathers around one run of the program the update service, the instances it starts of itself and
 * the scenario's events of the program. The constructor publishes the events object in a
 * process-wide pointer so that the static PageShown, called from the page observer, reaches it;
 * the destructor withdraws it before stopping the events. Run hands each instance's executable to
 * the update service before that instance starts.
 */
#include "apps/win/linux/Surroundings.h"

#include <atomic>

#include "apps/win/WinApplication.h"
#include "host/win/wide.h"
#include "setup/engine/Setup.h"
#include "setup/router/Hotspot.h"

namespace setupapp {

namespace {

// Null while no surroundings exist; PageShown then drops the page.
std::atomic<EntryEvents*> surroundingsEvents{nullptr};

std::string SurroundingsUtf8(const Sxi::String& text) {
    return hostwin::ToUtf8(std::u16string_view(text.Units(), static_cast<size_t>(text.Length())));
}

// "C:\\App\\Setup.exe" gives "C:\\App"; a path without a backslash gives an empty string.
std::string SurroundingsFolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

EntrySurroundings::EntrySurroundings(sim::Machine& machine, const setuprun::Scenario& scenario, const std::string& shippedTree,
                                     bool freePorts)
    : instances_(machine), events_(machine, scenario.programEvents, scenario.machine) {
    if (scenario.updateService)
        updates_.emplace(machine, *scenario.updateService, shippedTree, scenario.model, freePorts);
    // Published only once every member is built.
    surroundingsEvents.store(&events_);
}

EntrySurroundings::~EntrySurroundings() {
    // Withdrawn first, so a late page finds null rather than events being stopped.
    surroundingsEvents.store(nullptr);
    events_.Stop();
}

int EntrySurroundings::Run(const std::u16string& switches) {
    const int exitCode = instances_.Run(
        switches, [](std::u16string& line) { return WinMain(nullptr, nullptr, line.data(), 1); },
        [this](const std::string& executable) {
            // A new process starts with the router object as it is made; this process still holds
            // the one the ended instance let go of (its device deleted as the wizard closed).
            Hotspot::Instance().Reset();
            if (updates_) updates_->PrepareUnpackedUpdate(SurroundingsFolderOf(executable));
        });
    // The events stop once the last instance has ended, before Report reads them; the destructor
    // stops them again.
    events_.Stop();
    return exitCode;
}

void EntrySurroundings::PageShown(int32_t page) {
    if (EntryEvents* events = surroundingsEvents.load()) events->OnPage(SurroundingsUtf8(Setup::GetPageName(page)));
}

// Printed in this order: the update service's line when there is one, then the instances, then the
// events.
void EntrySurroundings::Report(std::ostream& out) {
    if (updates_) updates_->Report(out);
    instances_.Report(out);
    events_.Report(out);
}

}  // namespace setupapp

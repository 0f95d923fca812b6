// Setup on Linux: the Windows program on a simulated computer.
//
//   Setup --scenario FILE [--present] [--user PLAN] [--pages DIR] [-- SWITCHES]
//
// builds the computer of a setup-run scenario (machine, adapters, air, routers, internet), puts the
// shipped resources beside the simulated Setup.exe and runs WinMain with the switches. With --user
// a scripted person acts on each page and pop-up from the plan (EntryPerson.h); with --pages each
// page, pop-up and message box shown is printed and pictured into DIR once painted
// (EntryPictures.h); with --present the windows show on the X display (Present.h). At the end it
// prints the routers' states and the desktop's and checks the scenario's "expect" (EntryReport.h);
// the exit codes are in EntryOptions.h.
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "apps/win/WinSetup.h"
#include "apps/win/linux/EntryOptions.h"
#include "apps/win/linux/EntryPageEvents.h"
#include "apps/win/linux/EntryPerson.h"
#include "apps/win/linux/EntryReport.h"
#include "apps/win/linux/EntryScenario.h"
#include "apps/win/linux/FreePorts.h"
#include "apps/win/linux/PersonWatch.h"
#include "apps/win/linux/PopupEvents.h"
#include "apps/win/linux/Present.h"
#include "apps/win/linux/SecondInstance.h"
#include "apps/win/linux/Surroundings.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/win/messagebox.h"
#include "host/win/sync.h"
#include "host/win/wide.h"
#include "setup/engine/Setup.h"
#include "setup/engine/UpdateSigningKey.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/setup-run/lib/OutputFolder.h"
#include "tools/setup-run/lib/UpdateServiceConfig.h"
#include "host/input/InputFile.h"

namespace {

// A plan names only pages of the wizard and its pop-ups, and answers message boxes with buttons
// they can have: anything else is a plan that cannot be acted out (BadPlan).
void EntryCheckPlan(const setupapp::UserPlanPages& plan) {
    for (const auto& [key, answers] : plan) {
        if (Setup::FindPageIndex(Sxi::String(key.c_str())) < 0 && !setupapp::IsWizardPopupFile(key))
            throw setupapp::BadPlan("'" + key + "' is neither a page of the wizard nor one of its pop-ups");
        for (const auto& acts : answers)
            for (const setupapp::UserAct& act : acts)
                if (act.verb == "answer" && hostwin::MessageBoxButtonAnswer(act.element) == 0)
                    throw setupapp::BadPlan(key + ": 'answer' names no button of a message box: '" + act.element + "'");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--second-instance") return setupapp::RunSecondInstance(argc, argv);
    setupapp::EntryOptions options;
    if (std::optional<int> end = setupapp::ParseEntryOptions(argc, argv, options, std::cout, std::cerr)) return *end;

    setupapp::EntryScenario scenario;
    setupapp::UserPlanPages plan;
    try {
        scenario = setupapp::LoadEntryScenario(options.scenario);
        if (!options.user.empty())
            plan = hostinput::ParseInputFile<setupapp::BadPlan>(options.user, &setupapp::ParseUserPlan);
        EntryCheckPlan(plan);
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return setupapp::kEntryExitBadInput;
    }
    if (!options.pages.empty()) {
        // The earlier run's manifest names its pictures, which go; this run's replaces it.
        if (const std::string fault = setuprun::PrepareOutputFolder(options.pages, setupapp::kPictureManifest);
            !fault.empty()) {
            std::cerr << "Setup: --pages: " << fault << "\n";
            return setupapp::kEntryExitBadInput;
        }
    }
    setupapp::PictureFolder pictures(options.pages);

    // Without the privilege to serve the usual web ports (outside a network namespace of its own),
    // the world serves its addresses on free ports and the program is told where (FreePorts.h).
    const setuprun::Scenario& run = scenario.scenario;
    const bool freePorts = !setupapp::EntryWebPortsInReach(setupapp::EntryProbeAddress(run.machine));
    if (freePorts) {
        routersim::RouterWorld::OverrideScenarioPort(0);
        std::cerr << "Setup: ports 80 and 443 are out of reach: the routers, the internet and the update service "
                     "listen on free ports\n";
    }
    sim::ScopedMachine machine;
    try {
        sim::ApplyScenario(*machine, run.machine, sim::ScenarioContext{run.folder});
    } catch (const sim::ScenarioError& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return setupapp::kEntryExitBadInput;
    }
    if (freePorts) setupapp::EntryRedirectWorldPorts(*machine);
    // Time runs faster than a person's, so that reboots and joins pass quickly; for a person at
    // the display it runs as theirs does.
    if (options.present && options.user.empty()) machine->clock().UseRealTime();
    else machine->clock().RunFaster(setupapp::kEntryClockPace);
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    if (routersim::InternetServer* internet = world.Internet())
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                                  "Software\\Corvane\\Corvane Connect Setup Debug", "RedirDomainOverride",
                                                  freePorts ? internet->Address() : internet->Host());
    setupapp::PutEntryResources(*machine, SETUP_SHIPPED_TREE, run.model);
    // The update service, the instances the program starts of itself, the program's events.
    std::optional<setupapp::EntrySurroundings> surroundings;
    try {
        surroundings.emplace(*machine, run, SETUP_SHIPPED_TREE, freePorts);
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return setupapp::kEntryExitBadInput;
    }

    // A scenario that offers an update to a program that will never ask for one says so first.
    if (run.updateService)
        if (const std::string why = setuprun::UpdateServiceUnaskedWhy(ConfiguredUpdateSigningPublicKey().Size() > 0,
                                                                      IsDevelopmentBuild());
            !why.empty())
            std::cerr << "Setup: " << why << "\n";

    setupapp::EntryPageEvents& events = setupapp::PageEvents();
    events.picturing = pictures.Enabled();
    WinSetup::SetPageObserver(&setupapp::ObserveEntryPage);
    WinSetup::SetPopupObserver(&setupapp::ObserveEntryPopup);
    std::shared_ptr<void> presenter;
    if (options.present) {
        std::string error;
        presenter = setupapp::StartPresenting(*machine, error);
        if (!presenter) std::cerr << "Setup: --present: " << error << "; running headless\n";
    }
    // Every wait of the person is bounded: far longer than any step takes on a loaded machine, far
    // shorter than the test's timeout.
    setupapp::PersonWatch personWatch(std::chrono::seconds(120));
    setupapp::EntryPersonReport personReport;
    std::optional<setupapp::PersonWatcher> watcher(std::in_place, personWatch);
    std::thread person(setupapp::RunEntryPerson, std::ref(*machine), GetCurrentThreadId(), std::cref(plan),
                       std::ref(pictures), options.present && presenter != nullptr, std::ref(personWatch),
                       std::ref(personReport));
    const int exitCode = surroundings->Run(hostwin::FromUtf8(options.switches));
    {
        std::lock_guard lock(events.mutex);
        events.ended = true;
        events.changed.notify_all();
    }
    person.join();
    watcher.reset();
    WinSetup::SetPageObserver(nullptr);
    WinSetup::SetPopupObserver(nullptr);
    presenter.reset();

    const int result =
        setupapp::ReportEntryRun(std::cout, exitCode, scenario, world, events.shown, events.popupsShown, personReport);
    surroundings->Report(std::cout);
    return result;
}

// SetupMac on Linux: the Mac program on a simulated Mac.
//
//   SetupMac --scenario FILE [--user PLAN] [--pages DIR] [--present] [-- MAC SWITCHES]
//
// builds the Mac of a setup-run scenario (a shipped Mac machine named by "base", with the
// scenario's sections over it: adapters, air, routers, internet, "authorization", ...), installs the
// build's Setup.app in "/Applications" and runs the program's main as the machine's own process
// with the switches. A start of the bundle's executable while it runs (a relaunch) is recorded and
// run as the next start once the program has ended. With --user a scripted person acts on each
// page and sheet from the plan (apps/mac/linux/MacUserPlan.h); with --pages each page and sheet
// shown is printed and pictured into DIR; with --present the windows are mirrored on X11. At the
// end it prints what setup-run --mac prints and checks the scenario's "expect" and "expectMac":
// exit 1 on a difference, 2 for a bad scenario, plan, bundle or command line, or a plan that could
// not be acted out; otherwise as setup-run --mac.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectMainMenu.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "apps/mac/Darwin/Source/Application/ShowAllGallery.h"
#include "apps/mac/linux/MacBundleInstall.h"
#include "apps/mac/linux/MacDrawingCheckMode.h"
#include "apps/mac/linux/MacHeapHighWater.h"
#include "apps/mac/linux/MacPerson.h"
#include "apps/mac/linux/MacUpdateService.h"
#include "apps/mac/linux/MacUserPlan.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSMenu.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSPasteboard.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSTask.h"
#include "host/mac/NSThread.h"
#include "host/mac/Processes.h"
#include "host/sim/Display.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Scenario.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SoftwareUpdate.h"
#include "setup/engine/UpdateSigningKey.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/Hotspot.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Library.h"
#include "sxi/core/NamedMutex.h"
#include "sxi/core/System.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/setup-run/lib/OutputFolder.h"
#include "tools/setup-run/lib/UpdateServiceConfig.h"
#include "tools/setup-run/mac/MacScenarioRun.h"
#include "tools/support/CommandLine.h"
#include "host/input/InputFile.h"

#include <nlohmann/json.hpp>
#if SETUP_MAC_PRESENTER
#include "host/mac/present.h"
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define SETUP_MAC_ENTRY_LSAN 1
#endif
#endif

namespace {

constexpr const char* kUsage =
    "usage: SetupMac --scenario FILE [--user PLAN] [--pages DIR] [--present] [--log FILE]\n"
    "                [--gallery DIR [--pseudo none|random|1.5|2|3]] [-- MAC SWITCHES]\n"
    "Runs the Mac program on the scenario's simulated Mac (setup-run's Mac scenarios). --user: a plan\n"
    "of what the person does on each page and sheet (by element Id or shown text); --pages: print each\n"
    "page and sheet shown and write its picture into DIR; --present: mirror the windows on X11 (DISPLAY);\n"
    "--log: write the program's log (every start's) to FILE. --gallery: picture every page state of the\n"
    "bundle's ShowAll.xml into DIR (pseudo-localized by --pseudo), list what does not fit (\"gallery\n"
    "clipped: \", \"gallery text does not fit: \") or shows no value, then quit.\n"
    "Without a plan the person accepts the licence and presses Next (with --present, you do).\n"
    "Exit: 1 when the run differs from the scenario's \"expect\"/\"expectMac\" or the gallery found\n"
    "something wrong; 2 for a bad scenario, plan or command line, or a plan that cannot be acted out;\n"
    "otherwise as setup-run --mac.\n";

// How much faster than real time the machine's clock runs, so that joins and reboots pass quickly.
constexpr double kEntryClockFactor = 20;

// How many starts of the program one run follows (the first and its relaunches).
constexpr int kMostStarts = 4;

struct EntryOptions {
    std::string scenario;
    std::string user;
    std::string pages;
    std::string log;
    std::string gallery;
    std::string pseudo = "none";
    bool present = false;
    std::vector<std::string> switches;
};

std::string EntryUtf8(const Sxi::String& text) {
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The scenario file: setup-run's sections, plus what only the program's run checks, taken out
// first: "expect": {"routerState": {"ID": ["TEXT", ...]}}, texts the router's final state must hold
// (as `ssid "Fernweh"`, what the person typed).
using EntryRouterTexts = setuprun::ExpectedRouterTexts;

// "instance": "second" (taken out as well): a copy of the program already runs when this one
// starts; it holds the single-instance mutex until this one has ended.
// "firstStart": true (taken out as well): the program's first start for this user, whose folder in
// Application Support does not exist: the entry writes no debug.plist there (the metrics then go to
// the maker's host, for which the simulated internet stands as the proxy).
setuprun::Scenario EntryLoadScenario(const std::string& path, EntryRouterTexts& routerTexts, bool& secondInstance,
                                     bool& firstStart) {
    nlohmann::json document = setuprun::ReadScenarioDocument(path);
    if (document.is_object()) {
        if (auto instance = document.find("instance"); instance != document.end()) {
            if (*instance != "second") throw setuprun::BadScenario("section 'instance': is \"second\"");
            secondInstance = true;
            document.erase(instance);
        }
        if (auto first = document.find("firstStart"); first != document.end()) {
            if (!first->is_boolean()) throw setuprun::BadScenario("section 'firstStart': is true or false");
            firstStart = first->get<bool>();
            document.erase(first);
        }
    }
    routerTexts = setuprun::TakeExpectedRouterTexts(document);
    const std::filesystem::path file(path);
    return setuprun::ParseScenario(document.dump(), file.stem().string(), file.parent_path());
}

// The page names the wizard knows.
std::set<std::string> EntryPageNames() {
    std::set<std::string> names;
    for (int32_t page = 0; page < SetupPage::Count; ++page) names.insert(EntryUtf8(Setup::GetPageName(page)));
    return names;
}

// A scenario's own user (the headless plan, by page and element Id) as the person's plan: what
// setup-run --mac --pages acts out.
setupmac::MacUserPlan EntryPlanFromScenario(const headless::UserPlan& user) {
    setupmac::MacUserPlan plan;
    for (const auto& [page, answers] : user.answers) {
        std::vector<std::vector<setupmac::MacUserAct>> visits;
        for (const headless::UserAnswer& answer : answers) {
            std::vector<setupmac::MacUserAct> acts;
            bool closed = false;
            for (const headless::UserAct& act : answer) {
                switch (act.kind) {
                case headless::UserAct::Type: acts.push_back({"type", act.element, act.text}); break;
                case headless::UserAct::Tick: acts.push_back({"tick", act.element, {}}); break;
                case headless::UserAct::Untick: acts.push_back({"click", act.element, {}}); break;
                case headless::UserAct::Select: acts.push_back({"selectrow", "AvailableHotspots", std::to_string(act.row)}); break;
                case headless::UserAct::Next: acts.push_back({"click", "NextButton", {}}), closed = true; break;
                case headless::UserAct::Back: acts.push_back({"click", "BackButton", {}}), closed = true; break;
                case headless::UserAct::Cancel: acts.push_back({"click", "CancelButton", {}}), closed = true; break;
                }
            }
            if (!closed) acts.push_back({"click", "NextButton", {}});
            visits.push_back(std::move(acts));
        }
        plan[EntryUtf8(Setup::GetPageName(page))] = std::move(visits);
    }
    return plan;
}

// The starts of the bundle's executable the program asked for (relaunches), run after it ends.
struct EntryLaunches {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::string>> pending;
    bool otherStarted = false;
    bool otherHolds = false;
    std::atomic<bool> otherMayEnd{false};
};

// Test only (SETUPMAC_START_DELAY_MS): each start of the bundle's executable the program asks for
// takes this long, in real time, before it is recorded, as a process that starts on a busy machine
// may; the entry must still find every relaunch.
std::chrono::milliseconds EntryStartDelay() {
    const char* text = std::getenv("SETUPMAC_START_DELAY_MS");
    if (!text || !*text) return std::chrono::milliseconds(0);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return std::chrono::milliseconds(*end == 0 && value > 0 ? value : 0);
}

// Test only (SETUPMAC_UPDATE_QUERY_SECONDS): the update query's time limit in place of the
// program's five seconds, for runs that do not check that limit. The query's TLS handshake and its
// answer run in this process beside the program, which on a loaded machine may take longer.
std::optional<int32_t> EntryUpdateQuerySeconds() {
    const char* text = std::getenv("SETUPMAC_UPDATE_QUERY_SECONDS");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != 0 || value <= 0 || value > 3600) return std::nullopt;
    return static_cast<int32_t>(value);
}

// How long, in real time, the processes a start spawned have to end once the start has ended.
constexpr std::chrono::seconds kEntryChildrenBound{10};

// The processes that `parent` spawned among the machine's spawns from `since` on: each records
// itself (a relaunch) on a thread of its own, so each must have ended before the entry reads what
// they recorded. The first still running at the bound (its id and arguments), or none.
std::optional<std::pair<uint32_t, std::vector<std::string>>> EntryJoinChildren(sim::Machine& machine, uint32_t parent,
                                                                                size_t since) {
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    const sim::Processes& table = machine.State<sim::Processes>();
    const auto spawned = processes.SpawnedArguments();
    const auto deadline = std::chrono::steady_clock::now() + kEntryChildrenBound;
    for (size_t i = since; i < spawned.size(); ++i) {
        const std::optional<sim::Process> process = table.Find(spawned[i].first);
        if (!process || process->parentId != parent) continue;
        if (!processes.AwaitEnded(spawned[i].first, deadline)) return spawned[i];
    }
    return std::nullopt;
}

// The copy of the program that runs already ("instance": "second"): a process of the bundle's
// executable that holds the single-instance mutex until the entry lets it go.
constexpr const char* kEntryOtherInstanceSwitch = "-psn_0_4242";
constexpr const char* kEntryInstanceGuid = "720FB1FF-9101-4CFE-A7AE-E1421B05918A";

int EntryOtherInstance(sim::ProgramContext& context, EntryLaunches& launches) {
    Sxi::SystemMutex mutex(Sxi::Guid::Parse(Sxi::String(kEntryInstanceGuid)));
    const bool held = mutex.TryCreate();
    {
        std::lock_guard lock(launches.mutex);
        launches.otherHolds = held;
        launches.otherStarted = true;
    }
    launches.changed.notify_all();
    while (!launches.otherMayEnd.load()) context.Sleep(50);
    if (held) mutex.Unlock();
    return 0;
}

// Runs one start of the program as the machine's own process; its exit status.
int EntryRunProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A process that ends inside its application loop leaves main's pool undrained: this one takes
    // what it holds while the machine still lives, as the process's end would drop it.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
#ifdef SETUP_MAC_ENTRY_LSAN
    // What the program's process holds when it ends inside its loop (a relaunch unwinds through
    // the element that asked for it) is the system's to take back, not a leak of this entry.
    __lsan::ScopedDisabler processMemory;
#endif
    int status = 0;
    try {
        status = SetupMacMain(static_cast<int>(words.size()), argv.data()) & 0xFF;
    } catch (const hostmac::ProcessExit& exit) {
        status = exit.status & 0xFF;
    }
    pool->drain();
    return status;
}

// What a new process would start without: the process-wide memories of the one before.
void EntryForgetProcess() {
    Sxi::System::ResetCachedFacts();
    Hotspot::Instance().Reset();
    ForgetCaptiveNetworkSsidsForTesting();
    ForgetSuspendedAutosaveForTesting();
    SetAdapterRestoreRecordFile(Sxi::String());
}

// The most resident memory the process has had, in kB (Linux counts ru_maxrss in kB).
long EntryPeakMemoryKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

std::vector<bool> EntryAutosaveStates() {
    const bool started = Sxi::Initialize();
    std::vector<bool> states = setuprun::MacAutosaveStates();
    if (started) Sxi::Uninitialize();
    return states;
}

}  // namespace

int main(int argc, char** argv) {
    EntryOptions options;
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("SetupMac", what); };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolsupport::IsHelpOption(arg)) return toolsupport::PrintUsage(kUsage);
        if (arg == "--") {
            for (++i; i < argc; ++i) options.switches.push_back(argv[i]);
            break;
        }
        if (arg == "--present") {
            options.present = true;
            continue;
        }
        if (arg.rfind("-", 0) != 0) return mistake("unexpected argument '" + arg + "'");
        if (std::string fault = toolsupport::OptionMistake(
                arg, i + 1 < argc, {"--scenario", "--user", "--pages", "--log", "--gallery", "--pseudo"});
            !fault.empty())
            return mistake(fault);
        (arg == "--scenario"  ? options.scenario
         : arg == "--user"    ? options.user
         : arg == "--pages"   ? options.pages
         : arg == "--gallery" ? options.gallery
         : arg == "--pseudo"  ? options.pseudo
                              : options.log) = argv[++i];
    }
    if (options.scenario.empty()) return mistake("no --scenario FILE given");
    const int pseudoMode = ShowAllPseudoModeForFactor(options.pseudo);
    if (pseudoMode < 0) return mistake("--pseudo takes none, random, 1.5, 2 or 3, not '" + options.pseudo + "'");
    if (!options.gallery.empty() && !options.user.empty()) return mistake("--gallery takes no --user");

    setuprun::Scenario scenario;
    EntryRouterTexts routerTexts;
    bool secondInstance = false, firstStart = false;
    setuprun::MacScenarioMachine loaded;
    setupmac::MacUserPlan plan;
    try {
        scenario = EntryLoadScenario(options.scenario, routerTexts, secondInstance, firstStart);
        loaded = setuprun::LoadMacMachine(scenario);
        if (!options.user.empty()) {
            plan = hostinput::ParseInputFile<setupmac::BadMacPlan>(options.user, &setupmac::ParseMacUserPlan);
            const std::set<std::string> pages = EntryPageNames();
            for (const auto& [key, answers] : plan)
                if (!setupmac::IsSheetKey(key) && !pages.count(key)) throw setupmac::BadMacPlan("'" + key + "' names no page");
        } else {
            plan = EntryPlanFromScenario(scenario.user);
        }
        if (loaded.crashPage || !loaded.crashWord.empty())
            throw setuprun::BadScenario("section 'crashAt': only headless runs end the program there");
    } catch (const std::exception& error) {
        std::cerr << "SetupMac: " << error.what() << "\n";
        return 2;
    }
    for (const auto& [option, folder] : {std::pair{"--pages", &options.pages}, std::pair{"--gallery", &options.gallery}}) {
        if (folder->empty()) continue;
        if (const std::string fault = setuprun::PrepareOutputFolder(*folder, setupmac::kMacPictureManifest); !fault.empty()) {
            std::cerr << "SetupMac: " << option << ": " << fault << "\n";
            return 2;
        }
    }

    auto machine = std::make_shared<sim::Machine>();
    sim::ScopedMachine scoped(machine);
    NSThread::currentThread();  // the entry's thread is the program's main thread
    try {
        sim::ApplyScenario(*machine, loaded.sections, sim::ScenarioContext{loaded.folder});
    } catch (const sim::ScenarioError& error) {
        std::cerr << "SetupMac: " << error.what() << "\n";
        return 2;
    }
    machine->clock().RunFaster(kEntryClockFactor);
    if (options.present) machine->State<sim::Display>().Change([](sim::DisplaySettings& display) { display.presenter = "x11"; });

    // The bundle, its executable standing for every start of the program the program asks for.
    auto launches = std::make_shared<EntryLaunches>();
    try {
        setupmac::InstallMacBundle(*machine, SETUP_MAC_BUNDLE, [launches, delay = EntryStartDelay()](sim::ProgramContext& context) {
            if (context.arguments().size() == 2 && context.arguments()[1] == kEntryOtherInstanceSwitch)
                return EntryOtherInstance(context, *launches);
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
            std::lock_guard lock(launches->mutex);
            launches->pending.push_back(context.arguments());
            return 0;
        });
        // A scenario's own files inside the bundle (a planted broken copy) take the place of the
        // shipped ones; not the information property list, which the shipped machines carry for
        // tests without a bundle (it lacks the bundle's name, which the menus show).
        if (auto files = loaded.sections.find("macFiles"); files != loaded.sections.end() && files->is_object()) {
            nlohmann::json planted = nlohmann::json::object();
            const std::string bundle = std::string(setupmac::kMacBundlePath) + "/";
            for (const auto& [path, file] : files->items())
                if (path.rfind(bundle, 0) == 0 && path != bundle + "Contents/Info.plist") planted[path] = file;
            if (!planted.empty())
                sim::ApplyScenario(*machine, nlohmann::json{{"macFiles", planted}}, sim::ScenarioContext{loaded.folder});
        }
    } catch (const setupmac::BadBundle& error) {
        std::cerr << "SetupMac: " << error.what() << "\n";
        return 2;
    } catch (const sim::ScenarioError& error) {
        std::cerr << "SetupMac: " << error.what() << "\n";
        return 2;
    }
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    const sim::MacUser& user = machine->State<sim::MacIdentity>().Console();
    if (routersim::InternetServer* internet = world.Internet()) {
        // The metrics go to the simulated internet (a developer's override the program reads).
        if (!firstStart)
            machine->State<sim::MacDisk>().WriteFile(
                "/Users/" + machine->user.name + "/Library/Application Support/Corvane/Corvane Connect Setup/debug.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>RedirDomainOverride</key>"
                "<string>" + internet->Host() + "</string></dict></plist>\n",
                {0644, user.uid, user.gid});
        // The internet check asks the maker's host by name, which the Mac program's settings never
        // point elsewhere: the simulated internet stands for every outside host as the HTTP proxy
        // curl takes from the environment; routers and services on loopback are reached directly.
        setenv("http_proxy", ("http://" + internet->Host()).c_str(), 1);
        setenv("no_proxy", "127.0.0.0/8,localhost", 1);
    }
    // The scenario's update service, served in this process; a program that will never ask it says
    // so first.
    std::unique_ptr<setupmac::MacUpdateService> updates;
    if (scenario.updateService)
        if (const std::string why = setuprun::UpdateServiceUnaskedWhy(ConfiguredUpdateSigningPublicKey().Size() > 0,
                                                                      IsDevelopmentBuild());
            !why.empty())
            std::cerr << "SetupMac: " << why << "\n";
    if (scenario.updateService) {
        try {
            updates = std::make_unique<setupmac::MacUpdateService>(
                *machine, *scenario.updateService, SETUP_MAC_BUNDLE, scenario.model,
                "/Users/" + machine->user.name + "/Library/Application Support/Corvane/Corvane Connect Setup/debug.plist");
        } catch (const setuprun::BadScenario& error) {
            std::cerr << "SetupMac: " << error.what() << "\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "SetupMac: " << error.what() << "\n";
            return 1;
        }
    }
    if (const std::optional<int32_t> seconds = EntryUpdateQuerySeconds()) {
        UpdateLimits limits = GetUpdateLimits();
        limits.queryTimeoutSeconds = *seconds;
        SetUpdateLimits(limits);
    }
    {
        const std::string model = std::string(setupmac::kMacResourcesPath) + "/model.txt";
        machine->State<sim::MacDisk>().WriteFile(model, scenario.model, {0644, user.uid, user.gid});
    }
    hostmac::SetMainNib(&LoadCorvaneConnectMainNib);

    setuprun::MacRunReport report;
    report.run.scenario = scenario.name;
    report.run.waitsFor = scenario.waitsFor;
    report.expect = loaded.expect;
    report.autosaveBefore = EntryAutosaveStates();
    const uint64_t startMs = machine->clock().TickCountMs();

#if SETUP_MAC_PRESENTER
    std::shared_ptr<void> presenter;
    if (options.present) {
        NSApplication::sharedApplication();
        presenter = hostmac::StartPresenter();
    }
#else
    if (options.present) std::cerr << "SetupMac: built without the X11 presenter: headless\n";
#endif
    uint32_t otherPid = 0;
    if (secondInstance) {
        sim::SpawnRequest request;
        request.path = setupmac::kMacExecutablePath;
        request.arguments = {setupmac::kMacExecutablePath, kEntryOtherInstanceSwitch};
        sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
        std::unique_lock lock(launches->mutex);
        if (processes.Spawn(machine->State<sim::Processes>().OwnId(), request, otherPid) != 0 ||
            !launches->changed.wait_for(lock, std::chrono::seconds(20), [&] { return launches->otherStarted; }) ||
            !launches->otherHolds) {
            std::cerr << "SetupMac: the program's other copy could not be started\n";
            return 2;
        }
        std::cout << "another copy of the program runs (process " << otherPid << ")" << std::endl;
    }
    setupmac::MacPerson person(plan, options.pages);
    person.LookOnlyWithoutPlan(options.present && options.user.empty());
    if (!options.gallery.empty()) {
        person.Gallery(options.gallery, pseudoMode);
    }
    person.Begin();
    setupmac::MacHeapHighWater heap;
    const bool heapSampled = setupmac::MacHeapHighWaterRequested();
    if (heapSampled) heap.Begin();
    std::unique_ptr<setupmac::MacDrawingCheckMode> drawingCheck;
    if (setupmac::MacDrawingCheckRequested()) {
        drawingCheck = std::make_unique<setupmac::MacDrawingCheckMode>(machine->clock(), kEntryClockFactor,
                                                                       options.gallery.empty() ? options.pages : options.gallery);
        drawingCheck->Begin();
    }
    std::vector<std::string> arguments{setupmac::kMacExecutablePath};
    arguments.insert(arguments.end(), options.switches.begin(), options.switches.end());
    bool threadsEnded = true;
    bool childrenEnded = true;
    for (int start = 0; start < kMostStarts; ++start) {
        // Each start is the program the relaunch named (an unpacked update runs from its own
        // bundle, whose daemon it installs).
        if (!arguments.empty() && arguments[0].rfind('/', 0) == 0) machine->State<sim::Processes>().SetOwnPath(arguments[0]);
        const size_t spawnsBefore = machine->State<sim::MacProcesses>().SpawnedArguments().size();
        const int status = EntryRunProgram(arguments);
        threadsEnded = person.StopProgramThreads() && threadsEnded;
        if (start == 0) report.exitCode = status;
        std::cout << "start " << start + 1 << ":";
        for (size_t i = 1; i < arguments.size(); ++i) std::cout << " " << arguments[i];
        std::cout << " -> exit " << status << std::endl;
        if (auto running = EntryJoinChildren(*machine, machine->State<sim::Processes>().OwnId(), spawnsBefore)) {
            std::cout << "start " << start + 1 << " left process " << running->first << " running " << kEntryChildrenBound.count()
                      << " s after its end:";
            for (const std::string& word : running->second) std::cout << " " << word;
            std::cout << std::endl;
            childrenEnded = false;
        }
        EntryForgetProcess();
        if (!childrenEnded) break;
        std::lock_guard lock(launches->mutex);
        if (launches->pending.empty()) break;
        arguments = launches->pending.front();
        launches->pending.erase(launches->pending.begin());
    }
    person.End();
    if (drawingCheck) drawingCheck->End();
    heap.End();
    hostmac::SetMainNib(nullptr);
    if (otherPid) {
        for (uint32_t front : hostmac::FrontProcesses())
            if (front == otherPid) std::cout << "the other copy was brought to the front" << std::endl;
        launches->otherMayEnd = true;
    }

    // The daemon's uninstallation finishes after its reply: let the machine's programs end.
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    for (int i = 0; i < 3000 && processes.RunningPrograms() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    report.autosaveAfter = EntryAutosaveStates();

    const setupmac::MacPersonReport& seen = person.Report();
    report.run.pages = seen.pages;
    report.run.errorPage = seen.errorPage;
    report.run.result = seen.errorPage ? seen.errorCode : 0;
    report.run.acts = seen.acts;
    report.run.internetConnected = seen.internetConnected;
    std::string logText;
    std::set<std::string> logs;
    for (const std::string& path : seen.logPaths)
        if (logs.insert(path).second) logText += machine->State<sim::MacDisk>().ReadFile(path).value_or("");
    setuprun::CollectMacReport(*machine, scenario, logText, startMs, report);
    for (const setuprun::RouterReport& router : report.run.routers)
        for (const std::string& text : routerTexts[router.id])
            if (router.state.find(text) == std::string::npos)
                report.run.mismatches.push_back("router " + router.id + ": expected its state to hold " + text);
    int result = report.ExitCode();
    if (!childrenEnded) result = std::max(result, 1);
    std::cout << setuprun::FormatMacReport(report);
    if (!options.log.empty()) {
        std::ofstream log(options.log, std::ios::binary);
        for (const std::string& line : report.run.log) log << line << "\n";
        if (!log) std::cerr << "SetupMac: cannot write " << options.log << "\n";
    }
    if (updates) {
        updates->Report(std::cout);
        // The program's task starts: the dequarantine and the relaunch.
        for (const hostmac::TaskLaunch& task : hostmac::LaunchedTasks()) {
            std::cout << "task: " << task.path;
            for (const std::string& argument : task.arguments) std::cout << " " << argument;
            std::cout << " (in " << task.directory << ")" << (task.started ? "" : " not started") << "\n";
        }
    }
    for (const std::string& sheet : seen.sheets) std::cout << "sheet shown: " << sheet << "\n";
    // What the program keeps from one visit of a page to the next (a pass back through the wizard).
    if (const std::string kept = setupmac::ObjectsKeptPerVisit(seen); !kept.empty()) std::cout << "objects kept per visit: " << kept << "\n";
    // What the person copied (the error details).
    if (NSString* copied = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString))
        std::cout << "pasteboard: " << hostmac::Utf8(copied) << "\n";
    // The menu bar's titles and the menus' items as the program titled them at its last start, and
    // any item it found no text for.
    if (NSMenu* menu = NSApplication::sharedApplication()->mainMenu()) {
        std::cout << "menu bar:";
        const char* separator = " ";
        for (const NSMenuItem* top : menu->itemArray())
            std::cout << std::exchange(separator, ", ") << hostmac::Utf8(top->title());
        std::cout << "\nmenus:";
        for (const NSMenuItem* top : menu->itemArray()) {
            if (!top->submenu()) continue;
            const char* separator = " ";
            for (const NSMenuItem* item : top->submenu()->itemArray()) {
                if (item->isSeparatorItem()) continue;
                std::cout << separator << hostmac::Utf8(item->title());
                separator = ", ";
            }
            std::cout << ";";
        }
        std::cout << "\n";
    }
    for (const std::string& line : report.run.log)
        if (line.find("Missing or empty localized menu text") != std::string::npos) std::cout << "menu text missing: " << line << "\n";
    if (!options.gallery.empty()) {
        for (const std::string& picture : seen.galleryPictures) std::cout << "gallery: " << picture << "\n";
        std::cout << "gallery: " << seen.galleryStates << " states, " << seen.galleryPictures.size() << " pictures\n";
        for (const std::string& finding : seen.galleryFindings) std::cout << "gallery " << finding << "\n";
        // A state that shows something wrong is a failed check, as a difference from "expect" is.
        if (!seen.galleryFindings.empty()) result = std::max(result, 1);
        if (seen.galleryStates < 0 || !seen.galleryError.empty()) {
            std::cout << "gallery could not run: " << (seen.galleryError.empty() ? "the licence page never waited" : seen.galleryError) << "\n";
            result = 2;
        }
    }
    if (drawingCheck) {
        std::cout << "drawing check: " << drawingCheck->Comparisons() << " comparisons\n";
        if (drawingCheck->Difference()) {
            std::cout << "drawing differs: " << *drawingCheck->Difference() << "\n";
            result = std::max(result, 1);
        }
    }
    // The process's peak resident memory, and, when the run asked for it, the most heap it held
    // after a pass of its run loop, which runs that differ only in the passes back compare. The
    // plan's problems stay the report's last lines.
    std::cout << "peak memory: " << EntryPeakMemoryKb() << " kB\n";
    if (heapSampled) std::cout << "peak heap after a pass: " << heap.HighestKb() << " kB\n";
    // The plan could not be acted out (an element it names is not there, or cannot take the act).
    for (const std::string& problem : seen.problems) {
        std::cout << "user could not act: " << problem << "\n";
        result = 2;
    }
    std::cout.flush();
    // A setup thread that would not stop ends with the process, as the system ends it.
    if (!threadsEnded) std::_Exit(result);
    return result;
}

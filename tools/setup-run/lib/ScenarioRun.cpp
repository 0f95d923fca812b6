/*
 * Runs one setup scenario on a simulated machine and reports what happened. RunScenario applies
 * the scenario's machine, installs the program's services for the run and puts the resources on
 * the simulated disk. It also registers an EventAgent on the manual clock, so router events fire
 * as machine time moves. The application's ui callback then drives setup with a scripted user
 * until it ends. Afterwards the routers, desktop, settings file, browser launches, metrics
 * requests and log are gathered into a RunReport and compared with the scenario's expectations,
 * and FormatReport and FormatRequests turn that report into text.
 */
#include "tools/setup-run/lib/ScenarioRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

#include "host/input/InputFile.h"
#include "host/sim/Clock.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/win/com.h"
#include "host/win/shellexecute.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/headless/HeadlessApplication.h"
#include "setup/headless/InterimSteps.h"
#include "setup/headless/RecordingSetup.h"
#include "setup/headless/ScriptedUser.h"
#include "setup/router/Hotspot.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/win/WinSetupPlatform.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tools/routersim/world/RouterWorld.h"

#ifndef SETUP_RUN_RESOURCES
// Empty unless the build names a folder; ResourcesFolder tries it last.
#define SETUP_RUN_RESOURCES ""
#endif

namespace setuprun {

namespace {

using headless::Utf8;

// Its RedirDomainOverride value is set to the simulated internet's host, so metrics go there.
constexpr char kDebugKeyPath[] = "Software\\Corvane\\Corvane Connect Setup Debug";
constexpr char kSettingsFileName[] = "Corvane Skyport.txt";
// PutResources copies these from the resources' lcid/1033 folder onto the machine; a list that
// cannot be read ends the run as a bad scenario.
const char* const kWordLists[] = {"ssid.first.words.dict", "ssid.second.words.dict",
                                  "guest.password.first.words.dict", "guest.password.second.words.dict"};

// The scenario's events, acted on as the machine's clock moves (on the thread that moves it).
class EventAgent : public sim::ClockAgent {
public:
    // fired_ keeps one flag per event, so each event fires at most once; startMs is the tick the
    // run began at, the zero for timed events and notes.
    EventAgent(routersim::RouterWorld& world, std::vector<RunEvent> events, uint64_t startMs)
        : world_(world), events_(std::move(events)), fired_(events_.size(), false), startMs_(startMs) {}

    // Restores due at or before this tick put their routers back on the air before any event is
    // checked, so a drop of 0 ms only comes back on the next tick.
    void CatchUp(uint64_t tickMs) override {
        std::lock_guard lock(mutex_);
        for (auto restore = restores_.begin(); restore != restores_.end();) {
            if (restore->first > tickMs) {
                ++restore;
                continue;
            }
            world_.SetOnAir(restore->second, true);
            Note(tickMs, "router " + restore->second + " back on the air");
            restore = restores_.erase(restore);
        }
        for (size_t i = 0; i < events_.size(); ++i) {
            if (fired_[i] || !Due(events_[i], tickMs)) continue;
            fired_[i] = true;
            Fire(events_[i], tickMs);
        }
    }

    // Returns a copy taken under the lock, since CatchUp appends on the clock's thread.
    std::vector<std::string> Happened() {
        std::lock_guard lock(mutex_);
        return happened_;
    }

private:
    bool Due(const RunEvent& event, uint64_t tickMs) {
        // A timed event is due once the clock reaches its offset: with startMs 1000 and atMs 500
        // it fires at the first tick of 1500 or more. An event tied to an action waits until its
        // router has recorded count requests of that action, whatever their results.
        if (event.afterAction.empty()) return tickMs >= startMs_ + event.atMs;
        routersim::Router* router = world_.FindRouter(event.router);
        if (!router) return false;
        int answered = 0;
        for (const routersim::RequestRecord& request : router->Requests()) answered += request.action == event.afterAction;
        return answered >= event.count;
    }

    // Any value other than restart and drop-wifi is taken as a WAN cable change: plug-wan plugs
    // the cable and every other value unplugs it.
    void Fire(const RunEvent& event, uint64_t tickMs) {
        if (event.what == "restart") {
            world_.Restart(event.router);
        } else if (event.what == "drop-wifi") {
            world_.SetOnAir(event.router, false);
            // Queues the return to the air durationMs after this tick, for a later CatchUp to
            // apply.
            restores_.emplace_back(tickMs + event.durationMs, event.router);
        } else {
            world_.SetWanCable(event.router, event.what == "plug-wan");
        }
        Note(tickMs, event.what + " router " + event.router +
                         (event.durationMs ? " for " + std::to_string(event.durationMs) + " ms" : ""));
    }

    // Times are counted from the run's start; every caller already holds mutex_.
    void Note(uint64_t tickMs, const std::string& what) {
        happened_.push_back("at " + std::to_string(tickMs - startMs_) + " ms: " + what);
    }

    routersim::RouterWorld& world_;
    std::mutex mutex_;
    std::vector<RunEvent> events_;
    std::vector<bool> fired_;
    std::vector<std::pair<uint64_t, std::string>> restores_;
    std::vector<std::string> happened_;
    uint64_t startMs_;
};

// The program's services for one run, given back when it ends.
class InstalledServices {
public:
    // The library, step factories, router and platform are global, so they are reset and installed
    // before the application is built. The destructor takes them down in reverse order, so each
    // run starts fresh.
    InstalledServices() {
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        Hotspot::Instance().Reset();
        SetupSteps::ResetFactories();
        headless::RegisterHeadlessSteps();
        SetupRouter::Install(&HotspotSetupRouter::ForInstance());
        SetupPlatform::Install(&WinSetupPlatform::Instance());
    }
    ~InstalledServices() {
        SetupPlatform::Install(nullptr);
        SetupRouter::Install(nullptr);
        SetupSteps::ResetFactories();
        Hotspot::Instance().Reset();
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }
};

// The option comes first, then a non-empty SETUP_RUN_RESOURCES environment variable, then the
// build's folder.
std::string ResourcesFolder(const RunOptions& options) {
    if (!options.resources.empty()) return options.resources;
    if (const char* folder = std::getenv("SETUP_RUN_RESOURCES"); folder && *folder) return folder;
    return SETUP_RUN_RESOURCES;
}

// The program's resources on the machine: the English word lists and the model name.
void PutResources(sim::Machine& machine, headless::HeadlessApplication& app, const Scenario& scenario,
                  const RunOptions& options) {
    const std::filesystem::path source = std::filesystem::path(ResourcesFolder(options)) / "lcid" / "1033";
    const std::string language = Utf8(app.GetLocaleResourcesFolder(Sxi::Locale())) + "\\1033";
    for (const char* name : kWordLists) {
        std::string bytes, why;
        if (!hostinput::ReadInputFile((source / name).string(), bytes, why, hostinput::EmptyFile::kAllowed))
            throw BadScenario("the word list " + hostinput::CannotRead((source / name).string(), why));
        const std::string target = language + "\\" + name;
        // Files already on the disk are kept, so a word list or model the scenario placed itself
        // takes precedence.
        if (!machine.disk().Exists(target)) machine.disk().WriteFile(target, bytes);
    }
    const std::string model = Utf8(app.GetResourcesFolder()) + "\\model.txt";
    if (!machine.disk().Exists(model)) machine.disk().WriteFile(model, scenario.model);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops a carriage return so CRLF and LF text give the same lines; a final line break adds
        // no empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The settings file against the routers: its name, key and password lines (after their labels)
// equal one router's Wi-Fi name, key and administrator password.
std::string CheckSettingsFile(const std::optional<std::string>& before, const std::optional<std::string>& after,
                              routersim::RouterWorld& world) {
    // "missing" when the file is gone after the run, "kept" when it is unchanged, and otherwise it
    // is checked against every router.
    if (!after) return "missing";
    if (before && *before == *after) return "kept";
    std::string text = *after;
    // Skips a UTF-8 byte order mark, so the labels are matched at the start of their lines.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    const std::vector<std::string> lines = Lines(text);
    // The name, key and password are on the fifth to seventh lines, so a shorter file cannot
    // match.
    if (lines.size() < 7) return "differs";
    // Each value follows its label and the padding that lines the values up.
    auto value = [](const std::string& line, const std::string& label) {
        // A line without its label yields a one-character control string instead of a value, so
        // only a router holding exactly that string could match.
        if (line.rfind(label, 0) != 0) return std::string("\x01");
        size_t start = label.size();
        while (start < line.size() && line[start] == ' ') ++start;
        return line.substr(start);
    };
    const std::string ssid = value(lines[4], "Network name");
    const std::string key = value(lines[5], "Network password");
    const std::string admin = value(lines[6], "Router password");
    for (const std::string& id : world.Ids()) {
        const routersim::RouterState state = world.FindRouter(id)->State();
        // Only a router's first radio is compared, and routers without radios are skipped.
        if (state.radios.empty()) continue;
        if (state.radios[0].ssid == ssid && state.radios[0].passphrase == key && state.adminPassword == admin)
            return "matches";
    }
    return "differs";
}

std::vector<std::string> FilesIn(sim::Machine& machine, const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Errors go into error and are not reported, so a missing or unreadable folder lists nothing;
    // the names are sorted so reports compare in a fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(machine.disk().Resolve(folder).host, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string RequestLine(const routersim::RequestRecord& request, uint64_t startMs) {
    // A request stamped before the start is clamped to 0 instead of wrapping the unsigned
    // subtraction.
    const uint64_t at = request.atMs > startMs ? request.atMs - startMs : 0;
    return "at " + std::to_string(at) + " ms: " + request.action + " -> " + request.result +
           (request.authorized ? "" : " (not authorized)");
}

// Each expectation is checked only when the scenario gives it, and an expected router the world
// lacks is reported as its own mismatch.
void Compare(const Expectations& expect, RunReport& report) {
    auto differs = [&](const std::string& what, const std::string& wanted, const std::string& got) {
        report.mismatches.push_back(what + ": expected " + wanted + ", got " + got);
    };
    if (expect.result && *expect.result != report.resultName) differs("result", *expect.result, report.resultName);
    if (expect.pages && *expect.pages != report.pages) differs("pages", Join(*expect.pages), Join(report.pages));
    for (const auto& [id, wanted] : expect.routers) {
        auto found = std::find_if(report.routers.begin(), report.routers.end(),
                                  [&id = id](const RouterReport& router) { return router.id == id; });
        if (found == report.routers.end()) {
            report.mismatches.push_back("router " + id + ": there is no such router");
            continue;
        }
        const std::string got = found->factory ? "factory" : "configured";
        if (got != wanted) differs("router " + id, wanted, got);
    }
    if (expect.browser && *expect.browser != report.browser) differs("browser", Join(*expect.browser), Join(report.browser));
    if (expect.desktop && *expect.desktop != report.desktopFiles)
        differs("desktop", Join(*expect.desktop), Join(report.desktopFiles));
    if (expect.completeEvents && *expect.completeEvents != report.completeEvents)
        differs("complete events", std::to_string(*expect.completeEvents), std::to_string(report.completeEvents));
    if (expect.internetConnected && expect.internetConnected != report.internetConnected)
        differs("InternetConnected", BoolText(expect.internetConnected), BoolText(report.internetConnected));
    if (expect.settingsFile && *expect.settingsFile != report.settingsFile)
        differs("settings file", *expect.settingsFile, report.settingsFile);
}

}  // namespace

int RunReport::ExitCode() const {
    // A hang, an error page or a non-zero result always fails; mismatches fail only when the
    // scenario waits for nothing, so a waiting scenario lists them and still passes.
    if (hung || errorPage || result != 0) return 1;
    if (!mismatches.empty() && waitsFor.empty()) return 1;
    return 0;
}

RunReport RunScenario(const Scenario& scenario, const RunOptions& options) {
    RunReport report;
    report.scenario = scenario.name;
    report.waitsFor = scenario.waitsFor;

    sim::ScopedMachine machine;
    // Time moves only when driven, and a sleep in the program advances it instead of waiting.
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    try {
        sim::ApplyScenario(*machine, scenario.machine, sim::ScenarioContext{scenario.folder});
    } catch (const sim::ScenarioError& error) {
        // Scenario errors are rethrown as BadScenario, the one error type the caller catches for a
        // bad scenario.
        throw BadScenario(error.what());
    }
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    // Rejected before the run, since an action-tied event with an unknown router would never fire.
    for (const RunEvent& event : scenario.events)
        if (!world.FindRouter(event.router)) throw BadScenario("section 'events': unknown router '" + event.router + "'");
    // The metrics service is the simulated internet's.
    if (routersim::InternetServer* internet = world.Internet())
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kDebugKeyPath, "RedirDomainOverride",
                                                  internet->Host());

    // Declared before the application, so as locals they are destroyed after it.
    InstalledServices services;
    headless::HeadlessApplication app;
    PutResources(*machine, app, scenario, options);
    const std::string desktop = machine->Folder("desktop");
    const std::string settingsPath = desktop + "\\" + kSettingsFileName;
    // Read before the run so CheckSettingsFile can tell a file left alone from one that was
    // rewritten.
    const std::optional<std::string> settingsBefore = machine->disk().ReadFile(settingsPath);

    const uint64_t startMs = machine->clock().TickCountMs();
    auto agent = std::make_shared<EventAgent>(world, scenario.events, startMs);
    machine->clock().AddAgent(agent);

    std::string logPath;
    // Runs inside app.Execute: it captures the log path, drives setup until it ends or hangs, and
    // fills the report from what the host recorded; the references it captures stay valid because
    // Execute returns before they go.
    app.ui = [&] {
        logPath = Utf8(app.Log().Path());
        headless::RecordingSetup host;
        headless::ScriptedUser user(host, scenario.user);
        // The setup thread runs in a COM apartment, which the desktop shortcut needs (in the program
        // an earlier step starts it).
        host.threadBegin = [] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); };
        host.threadEnd = [] { CoUninitialize(); };
        host.Initialize();
        host.Start();
        const bool ended = host.RunUntilDone();
        host.StopThreads();
        report.hung = !ended;
        for (int32_t page : host.PagesShown()) {
            // A page shown again while it shows is one visit.
            const std::string name = Utf8(Setup::GetPageName(page));
            // Consecutive repeats collapse, so pages A, A, B, A give A, B, A.
            if (report.pages.empty() || report.pages.back() != name) report.pages.push_back(name);
            report.errorPage = report.errorPage || page == SetupPage::Error;
        }
        const int32_t threadResult = host.Thread() ? host.Thread()->RunResult() : 0;
        // An error page with a recorded error code reports that code; otherwise the result is the
        // setup thread's run result, or 0 when there is no thread.
        report.result = report.errorPage && host.LastErrorCode() != 0 ? host.LastErrorCode() : threadResult;
        report.internetConnected = host.BoolProperty("InternetConnected");
        report.acts = user.Acts();
        report.elementCalls = host.Calls();
        // Queries are appended after all calls, not interleaved by time.
        report.elementCalls.insert(report.elementCalls.end(), host.Queries().begin(), host.Queries().end());
        return 0;
    };
    app.Execute(Sxi::String());

    // 0 is named S_OK; any other code takes its error name.
    report.resultName = report.result == 0 ? "S_OK" : Utf8(ErrorCodeName(report.result));
    report.machineMs = machine->clock().TickCountMs() - startMs;
    report.events = agent->Happened();
    for (const std::string& id : world.Ids()) {
        routersim::Router& simulated = *world.FindRouter(id);
        // A router counts as factory when it reports no changes from its factory state.
        RouterReport router{id, world.FindServer(id)->StateText(), simulated.ChangesFromFactory().empty(), {}};
        for (const routersim::RequestRecord& request : simulated.Requests())
            router.requests.push_back(RequestLine(request, startMs));
        report.routerRequests += static_cast<int>(router.requests.size());
        report.routers.push_back(std::move(router));
    }
    report.desktopFiles = FilesIn(*machine, desktop);
    report.settingsFile = CheckSettingsFile(settingsBefore, machine->disk().ReadFile(settingsPath), world);
    for (const hostwin::ShellExecuteRecord& record : hostwin::ShellExecutions()) report.browser.push_back(record.file);
    if (routersim::InternetServer* internet = world.Internet()) {
        for (const routersim::InternetRequest& request : internet->Requests()) {
            if (request.path.find("/redir/metrics/") == std::string::npos) continue;
            report.metricsRequests.push_back(request.path + (request.query.empty() ? "" : "?" + request.query));
            // Only metrics paths are kept, and a complete event needs phase=complete in the query
            // and a 200 status.
            if (request.query.find("phase=complete") != std::string::npos && request.status == 200) ++report.completeEvents;
        }
    }
    report.metricsKeyLeft = machine->State<sim::Registry>().KeyExists(sim::Registry::Root::LocalMachine, kMetricsKeyPath);
    if (!logPath.empty()) {
        // A log with a byte order mark is split without it.
        if (auto log = machine->disk().ReadFile(logPath)) report.log = Lines(log->rfind("\xEF\xBB\xBF", 0) == 0 ? log->substr(3) : *log);
    }
    // Comes last, once every field the expectations read has been filled.
    Compare(scenario.expect, report);
    return report;
}

std::string FormatReport(const RunReport& report) {
    std::ostringstream out;
    out << "scenario: " << report.scenario << "\n";
    if (!report.waitsFor.empty())
        out << "waits for the " << report.waitsFor << ": the run goes as far as the program does today\n";
    out << "pages: " << Join(report.pages) << "\n";
    out << "result: " << report.resultName << (report.errorPage ? " (error page)" : "") << (report.hung ? " (the run hung)" : "")
        << "\n";
    out << "machine time: " << report.machineMs << " ms, " << report.routerRequests << " ORLA round trips\n";
    for (const std::string& act : report.acts) out << "user: " << act << "\n";
    for (const std::string& event : report.events) out << "event: " << event << "\n";
    for (const RouterReport& router : report.routers) {
        out << "router " << router.id << " (" << (router.factory ? "factory state" : "configured") << "):\n";
        for (const std::string& line : Lines(router.state)) out << "  " << line << "\n";
    }
    out << "desktop: " << (report.desktopFiles.empty() ? "(nothing)" : Join(report.desktopFiles)) << "\n";
    out << "settings file: " << report.settingsFile << "\n";
    // InternetConnected is printed only when it is set.
    if (report.internetConnected) out << "InternetConnected: " << BoolText(report.internetConnected) << "\n";
    for (const std::string& url : report.browser) out << "browser: " << url << "\n";
    for (const std::string& request : report.metricsRequests) out << "metrics: " << request << "\n";
    out << "metrics key: " << (report.metricsKeyLeft ? "kept" : "gone") << "\n";
    // A scenario that waits for something marks its mismatches as not yet as expected instead of
    // unexpected.
    for (const std::string& mismatch : report.mismatches)
        out << (report.waitsFor.empty() ? "unexpected: " : "not yet as expected: ") << mismatch << "\n";
    return out.str();
}

std::string FormatRequests(const RunReport& report) {
    std::ostringstream out;
    for (const RouterReport& router : report.routers) {
        out << "requests of router " << router.id << " (" << router.requests.size() << "):\n";
        for (const std::string& line : router.requests) out << "  " << line << "\n";
    }
    return out.str();
}

}  // namespace setuprun

/*
 * Runs one scenario against the Mac setup program inside a simulated machine and reports what
 * happened. LoadMacMachine takes the run controls (base, crashAt, expectMac) out of the scenario's
 * machine sections and merges the rest over a shipped base machine. RunMacScenario applies them,
 * plants the bundle files and starts the program once through MacServices, MacHeadlessApplication
 * and MacRecordingSetup, then starts it a second time only when the first start crashed.
 * CollectMacReport reads the machine, the log and the daemon's leftovers into the same
 * MacRunReport and records each mismatch with expect and expectMac. FormatMacReport turns that
 * report into text.
 */
#include "tools/setup-run/mac/MacScenarioRun.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <thread>
#include <filesystem>
#include <sstream>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "apps/mac/Darwin/Source/DaemonAdapterCommands.h"
#include "apps/mac/Darwin/Source/MacShortcut.h"
#include "host/input/InputFile.h"
#include "host/mac/CaptiveNetwork.h"
#include "host/mac/NSWorkspace.h"
#include "host/sim/MacAuthorization.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacLaunchd.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/headless/InterimSteps.h"
#include "setup/headless/RecordingSetup.h"
#include "setup/headless/ScriptedUser.h"
#include "setup/mac/MacSetupPlatform.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/Hotspot.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/router/PrivilegedAdapterCommands.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tools/mac-daemon/DaemonBundle.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/setup-run/mac/MacHeadlessApplication.h"
#include "tools/setup-run/mac/MacRecordingSetup.h"
#include "host/mac/NSThread.h"

#ifndef SETUP_RUN_RESOURCES
#define SETUP_RUN_RESOURCES ""
#endif
#ifndef SETUP_RUN_MAC_RESOURCES
#define SETUP_RUN_MAC_RESOURCES ""
#endif

namespace setuprun {

namespace {

using headless::Utf8;
using json = nlohmann::json;

// The simulated bundle's resource folder: the run copies its two host resources here and hands it
// to the application, whose GetResourcesFolder returns it for model.txt.
const char kBundleResources[] = "/Applications/Setup.app/Contents/Resources";
const char kUserAppFolder[] = "Library/Application Support/Corvane/Corvane Connect Setup";
// At each start these are copied from the host's lcid/1033 folder into the application's locale
// folder, unless the file is already on the simulated disk.
const char* const kMacWordLists[] = {"ssid.first.words.dict", "ssid.second.words.dict", "guest.password.first.words.dict",
                                     "guest.password.second.words.dict"};
// The daemon's files on the simulated disk; filesGone holds only when none of the three exists.
const char* const kDaemonFiles[] = {"/Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist",
                                    "/Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon",
                                    "/Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon.staging"};

// Every scenario error names its section: MacBad("crashAt", "count is 1 to 1000") throws
// BadScenario("section 'crashAt': count is 1 to 1000"). It never returns, which lets PageByName
// end without a return.
[[noreturn]] void MacBad(const std::string& where, const std::string& what) { throw BadScenario("section '" + where + "': " + what); }

// Reads a file of the host's own file system, not of the simulated disk. An empty file is
// accepted; an unreadable one becomes a BadScenario naming the path and the reason.
std::string HostFile(const std::filesystem::path& path) {
    std::string bytes, why;
    if (!hostinput::ReadInputFile(path.string(), bytes, why, hostinput::EmptyFile::kAllowed))
        throw BadScenario("the resource " + hostinput::CannotRead(path.string(), why));
    return bytes;
}

// Returns the first of: the run's resources option, a non-empty SETUP_RUN_RESOURCES environment
// variable, or the build's SETUP_RUN_RESOURCES definition.
std::string MacResourcesFolder(const RunOptions& options) {
    if (!options.resources.empty()) return options.resources;
    if (const char* folder = std::getenv("SETUP_RUN_RESOURCES"); folder && *folder) return folder;
    return SETUP_RUN_RESOURCES;
}

// An empty array counts as a list of texts, so "commands": [] expects no daemon command apart from
// heartbeats.
bool IsListOfTexts(const json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& item) { return item.is_string(); });
}

// A shipped machine's name: letters, digits, '-' and '_' (a name never reaches another folder).
bool IsMachineName(const std::string& name) {
    // Checked byte by byte: "mac107-wifi" passes, while an empty name fails and "../x" fails on
    // its '.' and '/'.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Each key must have its own type, or the whole section is refused: {"exitCode": "0"} fails as a
// wrong type, and {"exitcode": 0} fails as an unknown key. A key left out keeps its optional
// empty, and CollectMacReport checks only the keys that are set.
MacExpectations LoadMacExpect(const json& section) {
    MacExpectations expect;
    if (!section.is_object()) MacBad("expectMac", "is an object");
    for (const auto& [key, value] : section.items()) {
        if (key == "exitCode" && value.is_number_integer()) expect.exitCode = value.get<int>();
        else if (key == "prompts" && value.is_number_integer()) expect.prompts = value.get<int>();
        else if (key == "daemonGone" && value.is_boolean()) expect.daemonGone = value.get<bool>();
        else if (key == "autosaveAfter" && value.is_boolean()) expect.autosaveAfter = value.get<bool>();
        else if (key == "captiveCleared" && value.is_boolean()) expect.captiveCleared = value.get<bool>();
        else if (key == "commands" && IsListOfTexts(value)) expect.commands = value.get<std::vector<std::string>>();
        else if (key == "restored" && IsListOfTexts(value)) expect.restored = value.get<std::vector<std::string>>();
        else MacBad("expectMac", "unknown key or wrong type: '" + key + "'");
    }
    return expect;
}

int32_t PageByName(const std::string& name) {
    // A linear search over page numbers 0 to SetupPage::Count - 1 that matches the UTF-8 page name
    // exactly. No match ends in MacBad, so the call never falls through.
    for (int32_t page = 0; page < SetupPage::Count; ++page)
        if (Utf8(Setup::GetPageName(page)) == name) return page;
    MacBad("crashAt", "no page is named '" + name + "'");
}

std::vector<bool> MacAutosaveStatesNow() {
    // One flag per wireless adapter in enumeration order, and an empty list when the machine has
    // none.
    std::vector<bool> states;
    for (const Sxi::Networking::WirelessIpAdapter& adapter : Sxi::Networking::WirelessIpAdapter::EnumerateWirelessAdapters())
        states.push_back(adapter.IsAutosaveEnabled());
    return states;
}

std::vector<std::string> MacLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits on '\n' and a trailing '\r' is dropped, so "a\r\nb\r\n" gives {"a", "b"}: a
    // final line break adds no empty line.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The daemon commands of the application's log: each "Command is: ..." with the code that answered it.
std::vector<std::string> DaemonCommands(const std::vector<std::string>& log) {
    static const std::string kSent = "sendDaemonCommand(): Command is: ", kCode = "Daemon responded with code: ";
    std::vector<std::string> commands;
    std::string pending;
    // The line "...Command is: POWER en0 (1)" leaves "POWER en0" pending, cut at its last " (".
    // The next "...Daemon responded with code: 0" then makes it "POWER en0 -> 0". A second command
    // before any answer closes the first as "-> no answer", and a code line with nothing pending
    // is ignored.
    for (const std::string& line : log) {
        if (size_t at = line.find(kSent); at != std::string::npos) {
            if (!pending.empty()) commands.push_back(pending + " -> no answer");
            pending = line.substr(at + kSent.size());
            if (size_t cut = pending.rfind(" ("); cut != std::string::npos) pending.erase(cut);
        } else if (size_t code = line.find(kCode); code != std::string::npos && !pending.empty()) {
            commands.push_back(pending + " -> " + line.substr(code + kCode.size()));
            pending.clear();
        }
    }
    // A command still pending when the log ends also had no answer.
    if (!pending.empty()) commands.push_back(pending + " -> no answer");
    return commands;
}

// {"a", "b"} gives "a, b"; an empty list gives an empty text.
std::string MacJoin(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// {true, false} gives "on, off"; no flag at all is shown as "(no Wi-Fi adapter)".
std::string Flags(const std::vector<bool>& flags) {
    std::string text;
    for (bool flag : flags) text += (text.empty() ? "" : ", ") + std::string(flag ? "on" : "off");
    return text.empty() ? "(no Wi-Fi adapter)" : text;
}

// The daemon commands of a program that ends just before it sends the count-th command of a word:
// from then on nothing more reaches the daemon (each change fails), until the run notices.
class CrashingCommands : public PrivilegedAdapterCommands {
public:
    // With word "POWER" and count 2, the first POWER reaches the daemon and the second does not.
    CrashingCommands(PrivilegedAdapterCommands& inner, std::string word, int count)
        : inner_(inner), word_(std::move(word)), left_(count) {}
    bool Crashed() const { return crashed_.load(); }

    int32_t FlushDnsCache(const Sxi::String& id) override { return Gate("FLUSHDNSCACHE") ? inner_.FlushDnsCache(id) : kDead; }
    int32_t Enable(const Sxi::String& id, bool on) override { return Gate("ENABLE") ? inner_.Enable(id, on) : kDead; }
    int32_t EnableDhcp(const Sxi::String& id) override { return Gate("ENABLEDHCP") ? inner_.EnableDhcp(id) : kDead; }
    int32_t RefreshDhcp(const Sxi::String& id) override { return Gate("REFRESHDHCP") ? inner_.RefreshDhcp(id) : kDead; }
    int32_t SetAutosave(const Sxi::String& id, bool on) override {
        return Gate("SETAUTOSAVE") ? inner_.SetAutosave(id, on) : kDead;
    }
    int32_t Power(const Sxi::String& id, bool on) override { return Gate("POWER") ? inner_.Power(id, on) : kDead; }
    int32_t Disconnect(const Sxi::String& id) override { return Gate("DISCONNECT") ? inner_.Disconnect(id) : kDead; }
    int32_t DeleteProfile(const Sxi::String& id, const Sxi::String& ssid) override {
        return Gate("DELETEPROFILE") ? inner_.DeleteProfile(id, ssid) : kDead;
    }
    int32_t SaveProfile(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int32_t auth, int32_t cipher,
                        int32_t index) override {
        return Gate("SAVEPROFILE") ? inner_.SaveProfile(id, ssid, key, auth, cipher, index) : kDead;
    }
    int32_t Connect(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int32_t auth, int32_t cipher,
                    bool save) override {
        return Gate("CONNECT") ? inner_.Connect(id, ssid, key, auth, cipher, save) : kDead;
    }
    // The captive list never counts toward the crash word; it is refused only after the crash.
    bool SetCaptiveNetworkSsids(const Sxi::Array<Sxi::String>& ssids) override {
        return !crashed_ && inner_.SetCaptiveNetworkSsids(ssids);
    }

private:
    // What every blocked command returns in place of the daemon's answer.
    static constexpr int32_t kDead = -1;
    // Only commands of the crash word count left_ down. Once crashed_ is set, every command of any
    // word fails, and Crashed() lets the run's crashWhen notice it.
    bool Gate(const char* word) {
        if (crashed_) return false;
        if (word_ == word && --left_ == 0) crashed_ = true;
        return !crashed_;
    }
    PrivilegedAdapterCommands& inner_;
    std::string word_;
    int left_;
    std::atomic<bool> crashed_{false};
};

// The program's services for one start of the program, given back when it ends.
class MacServices {
public:
    // Puts the program's process-wide pieces in place in this order: cached facts cleared, the Sxi
    // library initialized, the hotspot and step factories reset, the headless steps registered,
    // then the router, platform and daemon commands installed.
    explicit MacServices(DaemonClient& client) : commands_(client) {
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        Hotspot::Instance().Reset();
        SetupSteps::ResetFactories();
        headless::RegisterHeadlessSteps();
        SetupRouter::Install(&HotspotSetupRouter::ForInstance());
        SetupPlatform::Install(&MacSetupPlatform::Instance());
        PrivilegedAdapterCommands::Install(&commands_);
    }
    // Undoes the constructor in reverse and also clears createShortcut, which runOnce sets. This
    // way the second start of a run begins from the same process state as the first.
    ~MacServices() {
        PrivilegedAdapterCommands::Install(nullptr);
        MacSetupPlatform::Instance().createShortcut = nullptr;
        SetupPlatform::Install(nullptr);
        SetupRouter::Install(nullptr);
        SetupSteps::ResetFactories();
        Hotspot::Instance().Reset();
        // A process of its own would start with neither.
        ForgetCaptiveNetworkSsidsForTesting();
        SetAdapterRestoreRecordFile(Sxi::String());
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    // RunMacScenario wraps these in CrashingCommands when the scenario crashes at a command.
    DaemonAdapterCommands& Commands() { return commands_; }

private:
    // Sends through the DaemonClient given to the constructor, which must outlive this object;
    // runOnce declares the client first so it is destroyed last.
    DaemonAdapterCommands commands_;
};

}  // namespace

// Returns the machine sections ready for sim::ApplyScenario, plus the run controls taken out of
// them. base defaults to mac107-wifi, and every malformed control is a BadScenario naming its
// section.
MacScenarioMachine LoadMacMachine(const Scenario& scenario) {
    MacScenarioMachine loaded;
    json sections = scenario.machine;
    std::string base = "mac107-wifi";
    if (auto v = sections.find("base"); v != sections.end()) {
        if (!v->is_string() || !IsMachineName(v->get<std::string>())) MacBad("base", "names a shipped machine");
        base = v->get<std::string>();
        // Run controls are erased so that only machine sections are merged over the base below.
        sections.erase("base");
    }
    if (auto v = sections.find("crashAt"); v != sections.end()) {
        // There are two forms. A page name sets crashPage. An object such as {"command": "POWER",
        // "count": 3} sets crashWord and crashCount; the count defaults to 1 and must lie within 1
        // to 1000.
        if (v->is_string()) {
            loaded.crashPage = PageByName(v->get<std::string>());
        } else if (v->is_object() && v->contains("command") && (*v)["command"].is_string()) {
            loaded.crashWord = (*v)["command"].get<std::string>();
            loaded.crashCount = 1;
            if (auto count = v->find("count"); count != v->end()) {
                if (!count->is_number_integer() || count->get<int64_t>() < 1 || count->get<int64_t>() > 1000)
                    MacBad("crashAt", "count is 1 to 1000");
                loaded.crashCount = static_cast<int>(count->get<int64_t>());
            }
        } else {
            MacBad("crashAt", "names a page, or is {\"command\": WORD, \"count\": N}");
        }
        sections.erase("crashAt");
    }
    if (auto v = sections.find("expectMac"); v != sections.end()) {
        loaded.expect = LoadMacExpect(*v);
        sections.erase("expectMac");
    }

    // The shipped machine with the scenario's sections in place of its own.
    const std::filesystem::path baseFile = sim::NamedScenarioFile(base);
    std::string baseText, why;
    // parse is called without exceptions, so text that is no JSON yields a discarded value. Like
    // the null given for an unreadable file, it is no object and is refused below.
    json machineSections = hostinput::ReadInputFile(baseFile.string(), baseText, why)
                               ? json::parse(baseText, nullptr, false, /*ignore_comments=*/true)
                               : json();
    if (!machineSections.is_object()) MacBad("base", "'" + base + "' is no shipped machine");
    // A section replaces the base's, but the files and the Mac's facts add to them.
    for (const auto& [key, value] : sections.items()) {
        // With a base "macFiles": {"a": ...} and a scenario's {"b": ...}, both files are kept, and
        // a key in both takes the scenario's value. Any other section, or a non-object value,
        // replaces the base's. operator[] adds a null for a key the base lacks; that null is no
        // object, so the key is simply assigned.
        const bool merged = (key == "macFiles" || key == "mac") && value.is_object() && machineSections[key].is_object();
        if (merged)
            machineSections[key].update(value);
        else
            machineSections[key] = value;
    }
    loaded.sections = std::move(machineSections);
    // The base file's folder becomes the ScenarioContext that RunMacScenario passes to
    // ApplyScenario.
    loaded.folder = baseFile.parent_path();
    return loaded;
}

std::vector<bool> MacAutosaveStates() { return MacAutosaveStatesNow(); }

// Checked in order. Mismatches fail the run unless the scenario waits for something. A non-zero
// exit code fails unless expectMac sets exitCode. With exitCode set the run passes, because its
// value was already checked as a mismatch. Otherwise a hang, the error page or a non-zero result
// fails. Example: exit 1 with exitCode 1 and no mismatch gives 0.
int MacRunReport::ExitCode() const {
    if (!run.mismatches.empty() && run.waitsFor.empty()) return 1;
    if (exitCode != 0 && !expect.exitCode) return 1;
    if (expect.exitCode) return 0;
    return run.hung || run.errorPage || run.result != 0 ? 1 : 0;
}

// Fills the report in two phases. This function drives the program and gathers what only the run
// knows (pages, result, exit code, autosave flags, log); CollectMacReport then reads the machine
// and compares.
MacRunReport RunMacScenario(const Scenario& scenario, const RunOptions& options) {
    MacRunReport report;
    report.run.scenario = scenario.name;
    report.run.waitsFor = scenario.waitsFor;
    MacScenarioMachine loaded = LoadMacMachine(scenario);
    report.expect = loaded.expect;
    const std::optional<int32_t> crashPage = loaded.crashPage;
    const std::string crashWord = loaded.crashWord;
    const int crashCount = loaded.crashCount;
    auto machine = std::make_shared<sim::Machine>();
    sim::ScopedMachine scoped(machine);
    NSThread::currentThread();  // the run's thread is the program's main thread
    try {
        // The simulator's own errors become BadScenario, the error the other loading steps throw.
        sim::ApplyScenario(*machine, loaded.sections, sim::ScenarioContext{loaded.folder});
    } catch (const sim::ScenarioError& error) {
        throw BadScenario(error.what());
    }
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    sim::MacDisk& disk = machine->State<sim::MacDisk>();
    // The folder handed to each start's DaemonClient.
    const std::string daemonFolder = macdaemon::PlaceDaemonBundle(*machine);
    const std::filesystem::path macResources = SETUP_RUN_MAC_RESOURCES;
    // The bundle files come from the build's Mac resource folder on the host; a missing one stops
    // the run as a BadScenario through HostFile.
    disk.WriteFile(std::string(kBundleResources) + "/CorvaneSkyport.webloc", HostFile(macResources / "CorvaneSkyport.webloc"),
                   {0644, 0, 80});
    disk.WriteFile(std::string(kBundleResources) + "/images/vudo.icns", HostFile(macResources / "images" / "vudo.icns"),
                   {0644, 0, 80});
    const std::string appFolder = "/Users/" + machine->user.name + "/" + kUserAppFolder;
    // The metrics service is the simulated internet's (a developer's override, read at each use).
    if (routersim::InternetServer* internet = world.Internet())
        disk.WriteFile(appFolder + "/debug.plist",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>RedirDomainOverride</key>"
                       "<string>" + internet->Host() + "</string><key>InternetCheckHostOverride</key><string>" + internet->Host() +
                           "</string></dict></plist>\n",
                       {0644, 501, 20});

    // Machine time at the start; CollectMacReport reports the difference as machineMs.
    const uint64_t startMs = machine->clock().TickCountMs();
    std::string logText;
    // One start of the program; `crashAt` only on the first.
    auto runOnce = [&](bool first) {
        // Each start gets a fresh client and services. services is declared after client, so it is
        // destroyed first, while the client it sends through still exists.
        DaemonClient client(Sxi::LogFile(), Sxi::String::FromUtf8(daemonFolder.c_str()));
        MacServices services(client);
        std::unique_ptr<CrashingCommands> crashing;
        // Only the first start crashes at a command. The wrapper replaces the commands MacServices
        // installed and forwards to them until the crash.
        if (first && !crashWord.empty()) {
            crashing = std::make_unique<CrashingCommands>(services.Commands(), crashWord, crashCount);
            PrivilegedAdapterCommands::Install(crashing.get());
        }
        // Read before the program runs, and only on the first start; autosaveAfter is read once
        // after both starts.
        if (first) report.autosaveBefore = MacAutosaveStatesNow();
        MacHeadlessApplication app(client, kBundleResources);
        MacSetupPlatform::Instance().createShortcut = [] {
            macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(Sxi::String(kBundleResources)));
        };
        // The engine's own resources where it looks for them: the word lists and the model name.
        const std::filesystem::path words = std::filesystem::path(MacResourcesFolder(options)) / "lcid" / "1033";
        for (const char* name : kMacWordLists) {
            const std::string target = Utf8(app.GetLocaleResourcesFolder(Sxi::Locale())) + "/1033/" + name;
            // A file already on the simulated disk is kept, so the second start finds what the
            // first wrote.
            if (!disk.ReadFile(target)) disk.WriteFile(target, HostFile(words / name));
        }
        const std::string model = Utf8(app.GetResourcesFolder()) + "/model.txt";
        // The scenario's model name is planted the same way.
        if (!disk.ReadFile(model)) disk.WriteFile(model, scenario.model);
        std::string logPath;
        // Called by HeadlessApplication::RunUi inside app.Execute, after
        // MacHeadlessApplication::RunUi has installed the daemon. logPath is captured here so the
        // log can be read after Execute returns.
        app.ui = [&] {
            logPath = Utf8(app.Log().Path());
            MacRecordingSetup host;
            // The second start adds nothing to report.run; only its log and the machine's state
            // reach the report.
            if (!first) {
                // The next start: the user closes the wizard on the licence page.
                host.Initialize();
                host.Start();
                host.CloseWizard();
                return 0;
            }
            headless::ScriptedUser user(host, scenario.user);
            // A page crash marks the report, keeps MacHeadlessApplication::RunUi from calling
            // MacShutdown, and stops the setup thread without answering anything more.
            if (crashPage)
                host.OnPage(*crashPage, [&] {
                    report.crashed = true;
                    app.skipShutdown = true;
                    host.Crash();
                });
            // A command crash is noticed through NextNotification's poll of crashWhen, which then
            // calls Crash itself.
            if (crashing)
                host.crashWhen = [&] {
                    if (!crashing->Crashed()) return false;
                    report.crashed = true;
                    app.skipShutdown = true;
                    return true;
                };
            host.Initialize();
            host.Start();
            // RunUntilDone returning false counts as a hang; the threads are stopped either way
            // before the pages are read.
            const bool ended = host.RunUntilDone();
            host.StopThreads();
            report.run.hung = !ended;
            // Consecutive repeats of a page are recorded once: pages shown as A, A, B are recorded
            // as A, B. errorPage is true if any shown page was the error page.
            for (int32_t page : host.PagesShown()) {
                const std::string name = Utf8(Setup::GetPageName(page));
                if (report.run.pages.empty() || report.run.pages.back() != name) report.run.pages.push_back(name);
                report.run.errorPage = report.run.errorPage || page == SetupPage::Error;
            }
            const int32_t threadResult = host.RunResult();
            // A non-zero error code on the error page wins over the thread's result. A crashed
            // run's result is set to 0, so ExitCode does not fail it on the result alone.
            report.run.result = report.run.errorPage && host.LastErrorCode() != 0 ? host.LastErrorCode() : threadResult;
            if (report.crashed) report.run.result = 0;
            report.run.internetConnected = host.BoolProperty("InternetConnected");
            report.run.acts = user.Acts();
            return 0;
        };
        const int32_t exit = app.Execute(Sxi::String());
        // A crashed program's daemon stays installed (the next start finds it answering), and
        // nothing of its memory survives.
        if (report.crashed && first) {
            client.SetInstalled(false);
            ForgetSuspendedAutosaveForTesting();
        }
        // Only the low eight bits are kept, as for a process exit status: -1 becomes 255. The
        // second start's exit code is not recorded.
        if (first) report.exitCode = exit & 0xFF;
        // Each start's log is appended in order, so the second start's lines follow the first's.
        if (!logPath.empty()) logText += disk.ReadFile(logPath).value_or("");
    };
    runOnce(true);
    // The second start happens only when the first crashed.
    if (report.crashed) runOnce(false);
    report.autosaveAfter = MacAutosaveStatesNow();
    // The uninstall finishes after its reply, in a session of its own: let the machine's programs end.
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    // At most 3000 steps of 100 ms machine time, each with 1 ms of real sleep, ending as soon as
    // no simulated program runs.
    for (int i = 0; i < 3000 && processes.RunningPrograms() != 0; ++i) {
        machine->clock().Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    CollectMacReport(*machine, scenario, logText, startMs, report);
    return report;
}

// Reads the finished machine and the joined log into report, then adds one mismatch text for each
// expectation that is set and differs; an expectation left out is not compared.
void CollectMacReport(sim::Machine& machine, const Scenario& scenario, const std::string& logText, uint64_t startMs,
                      MacRunReport& report) {
    sim::MacDisk& disk = machine.State<sim::MacDisk>();
    routersim::RouterWorld& world = machine.State<routersim::RouterWorld>();
    for (const sim::MacAuthorizationPrompt& prompt : machine.State<sim::MacAuthorization>().Prompts())
        report.prompts.push_back(prompt.user + ": " + prompt.tool);
    std::string text = logText;
    // Three marker bytes at the very start of the log are dropped, so the first line matches like
    // the others.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    report.run.log = MacLines(text);
    report.commands = DaemonCommands(report.run.log);
    for (const std::string& line : report.run.log)
        if (size_t at = line.find("RestoreRecordedAdapterSettings: "); at != std::string::npos)
            report.restoredAtNextStart.push_back(line.substr(at + 32));
    report.captiveLists = hostmac::CaptiveNetworkLists();
    // What the browser was handed: the addresses the workspace opened (documents opened as files and
    // the system's update program are no address).
    for (const hostmac::WorkspaceRequest& request : hostmac::WorkspaceRequests())
        if (request.call == "openURL:") report.run.browser.push_back(request.text);
    {
        // A missing desktop leaves the list empty. Sorting makes the comparison with
        // expect.desktop independent of order.
        const sim::MacPath desktop =
            disk.Resolve("/Users/" + machine.user.name + "/Desktop", sim::MacCredentials{0, 0, {0}}, sim::Follow::Last);
        if (desktop.exists) report.run.desktopFiles = disk.Entries(desktop.host);
        std::sort(report.run.desktopFiles.begin(), report.run.desktopFiles.end());
    }
    sim::MacLaunchd& launchd = machine.State<sim::MacLaunchd>();
    // Each of the four daemon checks is reported on its own; a RunningPid of 0 counts as no
    // process.
    report.jobGone = !launchd.Job(kDaemonLabel).has_value();
    report.processGone = launchd.RunningPid(kDaemonLabel) == 0;
    report.socketGone = !disk.Resolve(kDaemonSocketPath, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).exists;
    report.filesGone = std::none_of(std::begin(kDaemonFiles), std::end(kDaemonFiles), [&](const char* path) {
        return disk.Resolve(path, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).exists;
    });

    // Result 0 is shown as S_OK, and any other code by its ErrorCodeName.
    report.run.resultName = report.run.result == 0 ? "S_OK" : Utf8(ErrorCodeName(report.run.result));
    report.run.machineMs = machine.clock().TickCountMs() - startMs;
    for (const std::string& id : world.Ids()) {
        routersim::Router& simulated = *world.FindRouter(id);
        // A router counts as factory when it has no changes from its factory state; its requests
        // add up into routerRequests.
        report.run.routers.push_back({id, world.FindServer(id)->StateText(), simulated.ChangesFromFactory().empty(), {}});
        report.run.routerRequests += static_cast<int>(simulated.Requests().size());
    }

    // The scenario's "expect" and "expectMac".
    auto differs = [&](const std::string& what, const std::string& wanted, const std::string& got) {
        // Gives texts such as "exit code: expected 0, got 1".
        report.run.mismatches.push_back(what + ": expected " + wanted + ", got " + got);
    };
    const Expectations& expect = scenario.expect;
    if (expect.result && *expect.result != report.run.resultName) differs("result", *expect.result, report.run.resultName);
    if (expect.pages && *expect.pages != report.run.pages) differs("pages", MacJoin(*expect.pages), MacJoin(report.run.pages));
    for (const auto& [id, wanted] : expect.routers) {
        auto found = std::find_if(report.run.routers.begin(), report.run.routers.end(),
                                  [&id = id](const RouterReport& router) { return router.id == id; });
        // A router the scenario names but the world lacks reads "missing"; otherwise it reads
        // "factory" or "configured", as set above.
        const std::string got = found == report.run.routers.end() ? "missing" : found->factory ? "factory" : "configured";
        if (got != wanted) differs("router " + id, wanted, got);
    }
    if (expect.desktop && *expect.desktop != report.run.desktopFiles)
        differs("desktop", MacJoin(*expect.desktop), MacJoin(report.run.desktopFiles));
    if (expect.browser && *expect.browser != report.run.browser)
        differs("browser", MacJoin(*expect.browser), MacJoin(report.run.browser));
    if (expect.internetConnected && expect.internetConnected != report.run.internetConnected)
        differs("InternetConnected", BoolText(expect.internetConnected), BoolText(report.run.internetConnected));
    const MacExpectations& mac = report.expect;
    if (mac.exitCode && *mac.exitCode != report.exitCode)
        differs("exit code", std::to_string(*mac.exitCode), std::to_string(report.exitCode));
    if (mac.prompts && *mac.prompts != static_cast<int>(report.prompts.size()))
        differs("prompts", std::to_string(*mac.prompts), std::to_string(report.prompts.size()));
    // The daemon counts as gone only when its job, socket, files and process are all gone.
    const bool gone = report.jobGone && report.socketGone && report.filesGone && report.processGone;
    if (mac.daemonGone && *mac.daemonGone != gone) differs("daemon gone", *mac.daemonGone ? "yes" : "no", gone ? "yes" : "no");
    if (mac.autosaveAfter) {
        // Every adapter must match the expected state; with no adapter at all the check passes.
        const bool all = std::all_of(report.autosaveAfter.begin(), report.autosaveAfter.end(), [&](bool on) { return on == *mac.autosaveAfter; });
        if (!all) differs("autosave after", *mac.autosaveAfter ? "on" : "off", Flags(report.autosaveAfter));
    }
    if (mac.captiveCleared) {
        // Cleared means the last list handed over was empty; when no list was handed over, it
        // counts as not cleared.
        const bool cleared = !report.captiveLists.empty() && report.captiveLists.back().empty();
        if (cleared != *mac.captiveCleared) differs("captive list cleared", *mac.captiveCleared ? "yes" : "no", cleared ? "yes" : "no");
    }
    if (mac.restored) {
        std::vector<std::string> kinds;  // "autosave" or "ppp" of each "KIND ID restored"
        for (const std::string& line : report.restoredAtNextStart)
            if (line.size() > 9 && line.compare(line.size() - 9, 9, " restored") == 0) kinds.push_back(line.substr(0, line.find(' ')));
        if (kinds != *mac.restored) differs("restored at the next start", MacJoin(*mac.restored), MacJoin(kinds));
    }
    if (mac.commands) {
        std::vector<std::string> words;
        // The heartbeats that frame every command are left out.
        for (const std::string& command : report.commands)
            if (command.rfind("HEARTBEAT", 0) != 0) words.push_back(command.substr(0, command.find(' ')));
        if (words != *mac.commands) differs("daemon commands", MacJoin(*mac.commands), MacJoin(words));
    }
}

// Lines come in a fixed order, with the mismatches last.
std::string FormatMacReport(const MacRunReport& report) {
    std::ostringstream out;
    const RunReport& run = report.run;
    out << "scenario: " << run.scenario << " (Mac)\n";
    if (!run.waitsFor.empty()) out << "waits for the " << run.waitsFor << ": the run goes as far as the program does today\n";
    out << "exit code: " << report.exitCode << "\n";
    for (const std::string& prompt : report.prompts) out << "authorization prompt: " << prompt << "\n";
    out << "pages: " << (run.pages.empty() ? "(none)" : MacJoin(run.pages)) << "\n";
    out << "result: " << run.resultName << (run.errorPage ? " (error page)" : "") << (run.hung ? " (the run hung)" : "") << "\n";
    if (report.crashed) out << "the program ended without its shut-down where the scenario asked; then the next start\n";
    for (const std::string& restored : report.restoredAtNextStart) out << "next start: " << restored << "\n";
    out << "machine time: " << run.machineMs << " ms, " << run.routerRequests << " ORLA round trips\n";
    for (const std::string& act : run.acts) out << "user: " << act << "\n";
    for (const std::string& command : report.commands) out << "daemon: " << command << "\n";
    for (const std::vector<std::string>& list : report.captiveLists)
        out << "captive list handed over: " << (list.empty() ? "(empty)" : MacJoin(list)) << "\n";
    out << "autosave before: " << Flags(report.autosaveBefore) << "; after: " << Flags(report.autosaveAfter) << "\n";
    out << "daemon job " << (report.jobGone ? "gone" : "loaded") << ", socket " << (report.socketGone ? "gone" : "left")
        << ", files " << (report.filesGone ? "gone" : "left") << ", process " << (report.processGone ? "gone" : "running") << "\n";
    for (const RouterReport& router : run.routers) {
        out << "router " << router.id << " (" << (router.factory ? "factory state" : "configured") << "):\n";
        for (const std::string& line : MacLines(router.state)) out << "  " << line << "\n";
    }
    for (const std::string& url : run.browser) out << "browser: " << url << "\n";
    out << "desktop: " << (run.desktopFiles.empty() ? "(nothing)" : MacJoin(run.desktopFiles)) << "\n";
    if (run.internetConnected) out << "InternetConnected: " << BoolText(run.internetConnected) << "\n";
    // A waiting scenario's mismatches are printed as not yet as expected, in line with ExitCode,
    // which does not fail on them.
    for (const std::string& mismatch : run.mismatches)
        out << (run.waitsFor.empty() ? "unexpected: " : "not yet as expected: ") << mismatch << "\n";
    return out.str();
}

}  // namespace setuprun

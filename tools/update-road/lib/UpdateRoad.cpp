/*
 * Sets up the self-update road and runs program instances on it. The constructor loads the
 * scenario and makes its machine current. It then applies the update limits, starts the update
 * service simulator and writes its redirect domain into the simulated registry. Any failure stores
 * a reason in error_ and returns early, leaving the later members empty. The destructor stops the
 * server and restores the earlier limits. RunInstance runs one application with a fresh
 * RoadApplication and gathers its report. RunRelaunched steps the clock, runs the relaunched
 * instance in its process and then ends that process.
 */
#include "tools/update-road/lib/UpdateRoad.h"

#include <algorithm>
#include <system_error>

#include "host/sim/Processes.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tools/update-road/lib/RoadApplication.h"

namespace updateroad {

namespace {

// The key lives under LocalMachine in the simulated registry, where the constructor stores
// RedirDomainOverride.
const char kDebugKey[] = "Software\\Corvane\\Corvane Connect Setup Debug";

}  // namespace

// The earlier limits are read in the initializer list, before SetUpdateLimits changes them, so the
// destructor can put them back.
UpdateRoad::UpdateRoad(RoadOptions options)
    : previousLimits_(GetUpdateLimits()), hooks_(options.hooks), hangAfter_(options.hangAfter) {
    try {
        // An empty scenario path selects the named "update-road" file.
        machine_ = sim::LoadScenarioFile(options.scenario.empty() ? sim::NamedScenarioFile("update-road")
                                                                  : options.scenario);
    } catch (const std::exception& problem) {
        error_ = std::string("the scenario did not load: ") + problem.what();
        return;
    }
    // The scope keeps this machine current for as long as the road exists.
    scope_ = std::make_unique<sim::ScopedMachine>(machine_);
    // The system facts are kept per process: they must be this computer's.
    Sxi::System::ResetCachedFacts();
    SetUpdateLimits(options.limits);

    updatesim::ServiceConfig config;
    config.offerVersion = options.offer;
    config.filesBaseUrl = options.filesBaseUrl;
    // An oversize archive goes one byte past the program's limit, lowered or not.
    config.oversizeBytes = static_cast<uint64_t>(options.limits.maxArchiveBytes) + 1;
    // The faults are applied in order, and the first one ApplyFault rejects ends construction with
    // its reason.
    for (const std::string& fault : options.faults) {
        std::string problem;
        if (!updatesim::ApplyFault(config.faults, fault, &problem)) {
            error_ = "fault '" + fault + "': " + problem;
            return;
        }
    }
    service_ = std::make_unique<updatesim::UpdateService>(config);
    server_ = std::make_unique<updatesim::UpdateServer>(*service_, options.serverIdentity);
    if (!server_->Start(options.address, 0)) {
        error_ = "the update service simulator did not start on " + options.address;
        return;
    }
    // The redirect service is wherever the simulator listens.
    machine_->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kDebugKey, "RedirDomainOverride",
                                               server_->RedirDomain());
}

// The destructor also runs after an early return in the constructor, so server_ may be null. The
// limits are restored and the cached facts are reset in either case.
UpdateRoad::~UpdateRoad() {
    if (server_) server_->Stop();
    SetUpdateLimits(previousLimits_);
    Sxi::System::ResetCachedFacts();
}

InstanceReport UpdateRoad::RunInstance(const std::string& arguments, uint32_t processId, const UserScript& user) {
    std::optional<sim::ProcessScope> scope;
    // Without a process id, no ProcessScope is entered and the instance runs as the program
    // itself.
    if (processId) scope.emplace(processId);
    InstanceReport report;
    RoadApplication application(user, hooks_, hangAfter_);
    report.exitCode = application.Execute(Sxi::String::FromUtf8(arguments.c_str()));
    // Only the newest file under "<data folder>\Log" is read, so this relies on each instance
    // creating a file that sorts newest.
    report.log = setuptest::ReadLogLines(
        setuptest::NewestLogFile(setuptest::Utf8(application.GetDataFolder()) + "\\Log"));
    report.steps = application.Steps();
    report.globalWrites = application.GlobalWrites();
    report.pagesShown = application.PagesShown();
    report.relaunch = application.Relaunched();
    return report;
}

InstanceReport UpdateRoad::RunRelaunched(const Relaunch& relaunch) {
    // Each instance writes a log file of its own, named by the second it starts in.
    machine_->clock().Advance(1000);
    InstanceReport report = RunInstance(relaunch.arguments, relaunch.processId);
    // The simulated process is ended with the instance's exit code, converted to unsigned.
    machine_->State<sim::Processes>().End(relaunch.processId, static_cast<uint32_t>(report.exitCode));
    return report;
}

std::string UpdateRoad::UpdateFolder() const { return machine_->Folder("temp") + "\\Corvane"; }

std::vector<std::string> UpdateRoad::FilesUnder(const std::string& machineFolder) const {
    std::vector<std::string> names;
    // The machine folder is mapped to a host path. An unresolved or missing folder yields an empty
    // list rather than an error.
    const sim::ResolvedPath folder = machine_->disk().Resolve(machineFolder);
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(folder.host, error)) return names;
    // The error_code overloads keep the filesystem calls from throwing, and the loop stops at the
    // first error.
    for (auto it = std::filesystem::recursive_directory_iterator(folder.host, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string name = std::filesystem::relative(it->path(), folder.host, error).string();
        // A host name "sub/a.txt" becomes "sub\a.txt", and a folder "sub" is listed as "sub\".
        std::replace(name.begin(), name.end(), '/', '\\');
        if (it->is_directory(error)) name += "\\";
        names.push_back(name);
    }
    // The list is sorted so it does not depend on the order the directory is enumerated in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace updateroad

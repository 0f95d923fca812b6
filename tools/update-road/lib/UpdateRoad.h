#pragma once
// The self-update road on a simulated computer: the scenario "update-road" (Setup.exe 1.0.0.0 with
// its resources; the redirect service pointed at the update service simulator, whose authority the
// computer trusts), the simulator served in-process over HTTPS, and the program run as the
// Windows program runs it: ApplicationBase::Execute with the real prepare step, headless (the
// engine tests' recording host, the other six steps scripted to succeed at once). The relaunch of
// a downloaded update is recorded (image and command line, as the Windows program starts it) with
// a simulated process for it, in which the new instance can then be run.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SoftwareUpdate.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace headless {
class RecordingSetup;
}

namespace updateroad {

// A started program: its image, its whole command line and the part after the image.
struct Relaunch {
    std::string image;
    std::string commandLine;
    std::string arguments;
    uint32_t processId = 0;
};

// What one instance did.
struct InstanceReport {
    int32_t exitCode = 0;
    std::vector<std::string> log;            // its log file's messages, "2 message"
    std::vector<std::string> steps;          // the scripted steps that ran ("WiringInstructions#1")
    std::vector<std::string> globalWrites;   // "IsUpdate=true"
    std::vector<int32_t> pagesShown;
    std::optional<Relaunch> relaunch;
};

// The user's part in a run: called with the host before it starts (to act on pages).
using UserScript = std::function<void(headless::RecordingSetup& host)>;

// Points of a run where a test may act as another program of the same user would.
struct RoadHooks {
    // On the setup thread, after the prepare step unpacked an update into this folder and before
    // the run checks its files.
    std::function<void(const std::string& updateFolder)> afterUnpack;
    // When the program starts the update's program (this image), before its process exists.
    std::function<void(const std::string& image)> atRelaunch;
    // On the setup thread, at every call it makes to the system (each point a stand-in consults,
    // host/sim/Failures.h), from the start of the prepare step until the run ends: every moment at
    // which another program could act between two of its steps.
    std::function<void()> atEachCall;
};

struct RoadOptions {
    std::filesystem::path scenario;          // default: the shipped "update-road"
    std::string address = "127.2.0.1";
    std::string offer = "2.0.0.7";
    std::vector<std::string> faults;
    updatesim::Identity serverIdentity;      // default: issued by the development authority
    std::string filesBaseUrl;                // where the offer points (default: the server itself)
    UpdateLimits limits;  // the "oversize" fault streams one byte past limits.maxArchiveBytes
    RoadHooks hooks;
    // How long, in real time, a run may go without a word from its setup thread before it counts
    // as hung and ends (the headless host's bound). The prepare step downloads, checks and unpacks
    // the update without one, which on a loaded machine may take longer than this default.
    std::chrono::milliseconds hangAfter = std::chrono::seconds(20);
};

class UpdateRoad {
public:
    explicit UpdateRoad(RoadOptions options = RoadOptions());
    ~UpdateRoad();
    UpdateRoad(const UpdateRoad&) = delete;
    UpdateRoad& operator=(const UpdateRoad&) = delete;

    // False (with a reason) when the scenario did not load or the simulator did not start.
    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    sim::Machine& Machine() { return *machine_; }
    updatesim::UpdateService& Service() { return *service_; }
    updatesim::UpdateServer& Server() { return *server_; }

    // Runs an instance of the program with these arguments (after the image), as the program
    // itself or, with a process id, as that simulated process.
    InstanceReport RunInstance(const std::string& arguments, uint32_t processId = 0, const UserScript& user = {});
    // Runs the relaunched program in its process, which then ends.
    InstanceReport RunRelaunched(const Relaunch& relaunch);

    // <Temp>\Corvane of the computer's user, and the names found below a machine folder (relative,
    // folders ending in '\'; empty when it does not exist).
    std::string UpdateFolder() const;
    std::vector<std::string> FilesUnder(const std::string& machineFolder) const;

private:
    std::shared_ptr<sim::Machine> machine_;
    std::unique_ptr<sim::ScopedMachine> scope_;
    std::unique_ptr<updatesim::UpdateService> service_;
    std::unique_ptr<updatesim::UpdateServer> server_;
    UpdateLimits previousLimits_;
    RoadHooks hooks_;
    std::chrono::milliseconds hangAfter_;
    std::string error_;
};

}  // namespace updateroad

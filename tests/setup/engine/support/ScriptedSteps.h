#pragma once
// Scripted steps, router object and metrics store for driving whole runs from a test.
//  - ScriptedSteps fills the step table: each step's worker runs a script (by default it succeeds
//    at once), and each step's controller registers the step's pages, records the notifications
//    it gets and, for the codes it was told to take, keeps them pending until the user presses
//    Next on one of its pages.
//  - FakeRouter and FakeMetrics record what the run asks of them and answer from a script.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"

class UnpackedUpdate;

namespace setuptest {

// An update "unpacked" by the test: the folder made new and held as the prepare step makes it (it
// must not exist; its parent is made), the files written into it on the simulated machine (name
// relative to the folder, bytes) and recorded with their digests, as the prepare step records what
// it unpacks.
std::shared_ptr<const UnpackedUpdate> MakeUnpackedUpdate(const Sxi::String& folder,
                                                         const std::vector<std::pair<std::string, std::string>>& files);

// What a step's script sees and may set.
struct StepContext {
    SetupThread& thread;
    int32_t pass;  // 1 for the first pass of the run, 2 after one Back...
    std::shared_ptr<const UnpackedUpdate> update;
    bool routerConfigured = false;
    bool wirelessSecured = false;
};
using StepScript = std::function<int32_t(StepContext&)>;

const char* StepName(SetupStep step);

class ScriptedSteps {
public:
    // Installs the factories of all seven steps (removed again by the destructor).
    ScriptedSteps();
    ~ScriptedSteps();
    ScriptedSteps(const ScriptedSteps&) = delete;
    ScriptedSteps& operator=(const ScriptedSteps&) = delete;

    // Puts the scripted worker and controller of a step back into the table (after the real steps
    // were registered, for a run that exercises only some of them).
    void Script(SetupStep step);
    void Set(SetupStep step, StepScript script);
    // The step's controller takes these notification codes and keeps them pending until Next.
    void TakeNotifications(SetupStep step, std::set<int32_t> codes);
    // The step's controller lets the wizard close while one of its pages shows (as the finalize
    // step's controller does on its closing success page).
    void AcceptClose(SetupStep step);
    // The workers run, in order: "Prepare#1", "WiringInstructions#1", ...
    std::vector<std::string> Executed();
    // Notification codes each step's controller was given (whether or not it took them).
    std::vector<int32_t> ControllerNotifications(SetupStep step);

    // Called from the workers and controllers.
    int32_t Run(SetupStep step, StepContext& context);
    bool Takes(SetupStep step, int32_t code);
    bool AcceptsClose(SetupStep step);
    void NoteControllerNotification(SetupStep step, int32_t code);

private:
    std::mutex mutex_;
    std::map<SetupStep, StepScript> scripts_;
    std::map<SetupStep, std::set<int32_t>> taken_;
    std::set<SetupStep> acceptClose_;
    std::map<SetupStep, std::vector<int32_t>> controllerNotifications_;
    std::vector<std::string> executed_;
    int32_t pass_ = 0;
};

class FakeRouter : public SetupRouter {
public:
    FakeRouter() { Install(this); }
    ~FakeRouter() override { Install(nullptr); }

    void SetSetupThread(ThreadInterface* thread) override;
    void DeleteFactoryProfile() override { Record("DeleteFactoryProfile"); }
    int32_t UndoChanges() override;
    int32_t UndoChangesAndReconnect() override;
    void DeleteDevice() override { Record("DeleteDevice"); }
    bool HasDeviceInfo() override { return hasDeviceInfo; }
    bool IsAdminPasswordAccepted() override { return adminPasswordAccepted; }
    Sxi::String GetModelNumber() override { return modelNumber; }
    Sxi::String GetSerialNumber() override;
    Sxi::String GetFirmwareVersion() override { return firmwareVersion; }
    Sxi::String GetSsid() override { return ssid; }
    Sxi::String GetPassphrase() override { return passphrase; }
    int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) override;
    int32_t DiscoverDevice() override;
    bool FlushDnsCache() override;
    int32_t ReconnectToHotspotAfterReboot(const Sxi::String& ssid, const Sxi::String& passphrase,
                                          bool saveProfile) override;

    std::vector<std::string> Calls();
    int Count(const std::string& call);

    bool hasDeviceInfo = true;
    bool adminPasswordAccepted = true;
    Sxi::String modelNumber = "C7000";
    Sxi::String firmwareVersion = "1.0.2.3";
    Sxi::String ssid = "Corvane-Home";
    Sxi::String passphrase = "secret-key";
    // The serial number before the first discovery, and the one each discovery finds (the last
    // entry repeats).
    Sxi::String serialNumber = "SN-1";
    std::vector<Sxi::String> discoveredSerials;
    std::vector<int32_t> discoverResults;  // each discovery's result (the last repeats; none: 0)
    // Each status reading: {result, status, type} (the last repeats).
    struct WanReading {
        int32_t result;
        int32_t status;
        int32_t type;
    };
    std::vector<WanReading> wanReadings{{0, 4, 0}};
    int32_t reconnectResult = 0;
    // Runs inside UndoChangesAndReconnect (on the setup thread), to act while the run undoes a pass.
    std::function<void()> onUndoChangesAndReconnect;
    // Simulated milliseconds each status reading and discovery takes.
    uint64_t requestMilliseconds = 0;
    ThreadInterface* thread = nullptr;

private:
    void Record(std::string call);

    std::mutex mutex_;
    std::vector<std::string> calls_;
    size_t discoveries_ = 0;
    size_t readings_ = 0;
};

class FakeMetrics : public SetupMetrics {
public:
    FakeMetrics() { Install(this); }
    ~FakeMetrics() override { Install(nullptr); }

    void SetString(int32_t key, const Sxi::String& text) override;
    void SetNumber(int32_t key, int32_t value) override;
    bool GetBool(int32_t key) override;
    void RecordError(const Sxi::String& name) override;
    bool SendEvent(int32_t event) override;

    // Stored values by key (numbers in decimal).
    std::map<int32_t, std::string> Values();
    std::vector<std::string> Errors();
    std::vector<int32_t> Events();

private:
    std::mutex mutex_;
    std::map<int32_t, std::string> values_;
    std::vector<std::string> errors_;
    std::vector<int32_t> events_;
};

}  // namespace setuptest

/*
 * Lets a test script each setup step. The constructor points every step's worker and controller
 * factory at this object. Each worker hands its step to Run, which counts passes, logs the step
 * and calls its script. Each controller consults the shared tables of taken codes and closable
 * steps. One mutex guards that state, since workers run on the setup thread while the test sets
 * and reads it. The fake router and metrics record calls the same way.
 */
#include "tests/setup/engine/support/ScriptedSteps.h"

#include <algorithm>
#include <memory>

#include "host/sim/Machine.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupUI.h"
#include "setup/engine/SetupWorker.h"
#include "setup/engine/UnpackedUpdate.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Hash.h"
#include "sxi/core/Path.h"
#include "sxi/core/ProtectedFolder.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace setuptest {

namespace {

class ScriptedWorker : public SetupWorker {
public:
    ScriptedWorker(SetupThread* thread, ScriptedSteps& steps, SetupStep step)
        : SetupWorker(thread), steps_(steps), step_(step) {}

    int32_t Execute() override {
        // Starts with pass 0, no update and both flags false. Run fills in the pass, and whatever
        // the script leaves in update and the flags is copied out afterwards, so the engine reads
        // it through the three accessors.
        StepContext context{*setupThread_, 0, nullptr, false, false};
        const int32_t result = steps_.Run(step_, context);
        update_ = context.update;
        routerConfigured_ = context.routerConfigured;
        wirelessSecured_ = context.wirelessSecured;
        return result;
    }
    std::shared_ptr<const UnpackedUpdate> Update() const override { return update_; }
    bool RouterConfigured() const override { return routerConfigured_; }
    bool WirelessSecured() const override { return wirelessSecured_; }

private:
    ScriptedSteps& steps_;
    SetupStep step_;
    std::shared_ptr<const UnpackedUpdate> update_;
    bool routerConfigured_ = false;
    bool wirelessSecured_ = false;
};

class ScriptedController : public SetupUI {
public:
    ScriptedController(Setup* setup, ScriptedSteps& steps, SetupStep step)
        : SetupUI(setup), steps_(steps), step_(step) {}

    void RegisterPages() override {
        // Every page index from the step's first to its last, inclusive, is tied to the step's
        // controller key.
        for (int32_t page = SetupSteps::FirstPage(step_); page <= SetupSteps::LastPage(step_); ++page)
            setup_->AssociatePage(SetupSteps::ControllerKey(step_), page);
    }
    bool HandleNotification(int32_t code, void*) override {
        steps_.NoteControllerNotification(step_, code);
        // A taken notification waits for the user's Next.
        return steps_.Takes(step_, code);
    }
    bool HandleClose(bool* accept) override {
        // Returning false leaves the close unhandled. Only a step marked by AcceptClose, and only
        // while one of its own pages shows, answers and accepts it.
        if (!steps_.AcceptsClose(step_) || !OnOwnPage()) return false;
        *accept = true;
        return true;
    }
    // Next on one of the step's pages answers the pending notification.
    bool HandleNext() override {
        // A pending code of 0 means nothing waits, so Next is left unhandled.
        if (!OnOwnPage() || setup_->PendingNotificationCode() == 0) return false;
        setup_->CompleteNotification();
        return true;
    }

private:
    bool OnOwnPage() const {
        const int32_t page = setup_->GetCurrentPageIndex();
        return page >= SetupSteps::FirstPage(step_) && page <= SetupSteps::LastPage(step_);
    }

    ScriptedSteps& steps_;
    SetupStep step_;
};

}  // namespace

const char* StepName(SetupStep step) {
    static const char* const names[] = {
        "Prepare",      "WiringInstructions", "ConnectToHotspot", "ValidateHotspotSettings",
        "ConfigureWan", "ConfigureLan",       "FinalizeSetup"};
    // Indexes by the enum's value, so step must be one of the seven values and the names must stay
    // in SetupStep's order.
    return names[static_cast<int32_t>(step)];
}

ScriptedSteps::ScriptedSteps() {
    // The factories capture this, so the object must outlive every worker and controller they
    // create.
    for (int32_t i = 0; i < kSetupStepCount; ++i) Script(static_cast<SetupStep>(i));
}

void ScriptedSteps::Script(SetupStep step) {
    SetupSteps::SetWorkerFactory(
        step, [this, step](SetupThread* thread) { return std::make_unique<ScriptedWorker>(thread, *this, step); });
    SetupSteps::SetControllerFactory(
        step, [this, step](Setup* setup) { return std::make_unique<ScriptedController>(setup, *this, step); });
}

// Resets the step table's factories, which point at this object, when it goes away.
ScriptedSteps::~ScriptedSteps() { SetupSteps::ResetFactories(); }

void ScriptedSteps::Set(SetupStep step, StepScript script) {
    std::lock_guard lock(mutex_);
    scripts_[step] = std::move(script);
}

void ScriptedSteps::TakeNotifications(SetupStep step, std::set<int32_t> codes) {
    std::lock_guard lock(mutex_);
    taken_[step] = std::move(codes);
}

void ScriptedSteps::AcceptClose(SetupStep step) {
    std::lock_guard lock(mutex_);
    acceptClose_.insert(step);
}

bool ScriptedSteps::AcceptsClose(SetupStep step) {
    std::lock_guard lock(mutex_);
    return acceptClose_.count(step) != 0;
}

std::vector<std::string> ScriptedSteps::Executed() {
    std::lock_guard lock(mutex_);
    return executed_;
}

std::vector<int32_t> ScriptedSteps::ControllerNotifications(SetupStep step) {
    std::lock_guard lock(mutex_);
    // operator[] adds an empty entry for a step that got no notifications, so such a step yields
    // an empty list.
    return controllerNotifications_[step];
}

int32_t ScriptedSteps::Run(SetupStep step, StepContext& context) {
    StepScript script;
    {
        std::lock_guard lock(mutex_);
        // Only Prepare advances the pass, so every later step in the same pass reports the Prepare
        // count. Prepare, then Wiring, then Prepare after a Back log as Prepare#1,
        // WiringInstructions#1, Prepare#2.
        if (step == SetupStep::Prepare) ++pass_;
        context.pass = pass_;
        executed_.push_back(std::string(StepName(step)) + "#" + std::to_string(pass_));
        auto found = scripts_.find(step);
        // The script is copied out under the lock and run after the lock is released. A script may
        // therefore call back into this object (Set, Executed) without deadlocking, and the test
        // thread is not blocked while it runs.
        if (found != scripts_.end()) script = found->second;
    }
    return script ? script(context) : 0;
}

bool ScriptedSteps::Takes(SetupStep step, int32_t code) {
    std::lock_guard lock(mutex_);
    auto found = taken_.find(step);
    return found != taken_.end() && found->second.count(code) != 0;
}

void ScriptedSteps::NoteControllerNotification(SetupStep step, int32_t code) {
    std::lock_guard lock(mutex_);
    controllerNotifications_[step].push_back(code);
}

// --- FakeRouter ------------------------------------------------------------------------------------

void FakeRouter::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> FakeRouter::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeRouter::Count(const std::string& call) {
    std::lock_guard lock(mutex_);
    int count = 0;
    // Counts exact matches of the recorded text, so calls with arguments need the full string,
    // such as ReconnectToHotspotAfterReboot(ssid,key,true).
    for (const std::string& made : calls_) count += made == call;
    return count;
}

void FakeRouter::SetSetupThread(ThreadInterface* setupThread) {
    Record("SetSetupThread");
    thread = setupThread;
}

int32_t FakeRouter::UndoChanges() {
    Record("UndoChanges");
    return 0;
}

int32_t FakeRouter::UndoChangesAndReconnect() {
    Record("UndoChangesAndReconnect");
    // Record has released the mutex by now, so the callback may itself call Calls() or Count().
    if (onUndoChangesAndReconnect) onUndoChangesAndReconnect();
    return 0;
}

Sxi::String FakeRouter::GetSerialNumber() {
    std::lock_guard lock(mutex_);
    // Before any discovery, or with no list, the fixed serial is used. After n discoveries it is
    // entry n-1, clamped to the last: with two serials, the third discovery still reports the
    // second.
    if (discoveries_ == 0 || discoveredSerials.empty()) return serialNumber;
    return discoveredSerials[std::min(discoveries_, discoveredSerials.size()) - 1];
}

int32_t FakeRouter::GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) {
    Record("GetWanStatus");
    // The simulated clock moves before the mutex is taken, so a slow reading costs time without
    // holding the lock.
    if (requestMilliseconds) sim::Machine::Current().clock().Advance(requestMilliseconds);
    std::lock_guard lock(mutex_);
    // The index clamps to the last reading, which repeats, and the list must hold at least one
    // entry (the default has one). With readings {a, b}, calls return a, b, b, and so on.
    const WanReading& reading = wanReadings[std::min(readings_, wanReadings.size() - 1)];
    ++readings_;
    detecting = false;
    wanStatus = reading.status;
    wanType = reading.type;
    return reading.result;
}

int32_t FakeRouter::DiscoverDevice() {
    Record("DiscoverDevice");
    if (requestMilliseconds) sim::Machine::Current().clock().Advance(requestMilliseconds);
    std::lock_guard lock(mutex_);
    const int32_t result =
        discoverResults.empty() ? 0 : discoverResults[std::min(discoveries_, discoverResults.size() - 1)];
    // Counted even when no results are scripted, which moves GetSerialNumber on to the next
    // discovered serial.
    ++discoveries_;
    return result;
}

bool FakeRouter::FlushDnsCache() {
    Record("FlushDnsCache");
    return true;
}

int32_t FakeRouter::ReconnectToHotspotAfterReboot(const Sxi::String& ssidToJoin, const Sxi::String& key,
                                                  bool saveProfile) {
    Record("ReconnectToHotspotAfterReboot(" + Utf8(ssidToJoin) + "," + Utf8(key) + "," +
           (saveProfile ? "true" : "false") + ")");
    return reconnectResult;
}

// --- FakeMetrics -----------------------------------------------------------------------------------

void FakeMetrics::SetString(int32_t key, const Sxi::String& text) {
    std::lock_guard lock(mutex_);
    values_[key] = Utf8(text);
}

void FakeMetrics::SetNumber(int32_t key, int32_t value) {
    std::lock_guard lock(mutex_);
    // Numbers and strings share one map, so a later write to a key replaces the earlier one
    // whatever its kind.
    values_[key] = std::to_string(value);
}

bool FakeMetrics::GetBool(int32_t key) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // Only a stored string of exactly "true" reads as true; a number written by SetNumber never
    // does.
    return found != values_.end() && found->second == "true";
}

void FakeMetrics::RecordError(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    errors_.push_back(Utf8(name));
}

bool FakeMetrics::SendEvent(int32_t event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    return true;
}

std::map<int32_t, std::string> FakeMetrics::Values() {
    std::lock_guard lock(mutex_);
    return values_;
}

std::vector<std::string> FakeMetrics::Errors() {
    std::lock_guard lock(mutex_);
    return errors_;
}

std::vector<int32_t> FakeMetrics::Events() {
    std::lock_guard lock(mutex_);
    return events_;
}

std::shared_ptr<const UnpackedUpdate> MakeUnpackedUpdate(const Sxi::String& folder,
                                                         const std::vector<std::pair<std::string, std::string>>& files) {
    // The folder itself must not yet exist; only its parent is made here, before
    // ProtectedFolder::Make takes it.
    Sxi::FileSystem::CreateDirectoryPath(Sxi::Path::Directory(folder));
    const Sxi::ProtectedFolder held = Sxi::ProtectedFolder::Make(folder);
    Sxi::Array<Sxi::ZipExtractedFile> recorded;
    for (const auto& [name, bytes] : files) {
        const Sxi::String path =
            Sxi::Path::Combine(folder, Sxi::Path::ToNativeSeparators(Sxi::String::FromUtf8(name.c_str())));
        Sxi::FileSystem::CreateDirectoryPath(Sxi::Path::Directory(path));
        const Sxi::ByteArray content(bytes.data(), static_cast<int32_t>(bytes.size()));
        Sxi::File::WriteAll(path, content);
        // Each file is recorded with the SHA-256 of the bytes just written, so the update's record
        // matches what is on disk.
        recorded.Append(Sxi::ZipExtractedFile{path, Sxi::Crypto::Sha256OfBytes(content)});
    }
    return std::make_shared<UnpackedUpdate>(held, recorded);
}

}  // namespace setuptest

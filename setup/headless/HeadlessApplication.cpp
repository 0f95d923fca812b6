/*
 * Answers the application's hooks for a headless run. Localized text comes from a fixed English
 * table and falls back to the id itself. Opening a document and relaunching an update only write
 * to the log. Global property writes are kept in order as "name=value" strings under a mutex, so a
 * test can read the whole list or the last value of one name. Settings keys open in the simulated
 * registry, and RunUi hands control to the caller's `ui` function.
 */
#include "setup/headless/HeadlessApplication.h"

#include <map>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "setup/engine/SetupLog.h"
#include "setup/headless/RecordingSetup.h"
#include "setup/headless/SimRegistrySettings.h"

namespace headless {

namespace {

// The texts the steps show or write; the rest of the program's table is never read headless.
const std::map<std::string, std::string>& EnglishStrings() {
    // Built once, on the first call, as a function-local static, and only read after that.
    static const std::map<std::string, std::string> table = {
        {"IDS_CANCEL", "Cancel"},
        {"IDS_CLOSE", "Close"},
        {"IDS_CONTINUE", "Continue"},
        {"IDS_NEXT", "Next"},
        {"IDS_GUEST_NETWORK_SSID_SUFFIX", "-guest"},
        {"IDS_LAUNCHVELMORCONNECT", "Open Corvane Skyport"},
        {"IDS_PROGRESS_CONFIGURINGINTERNET", "Configuring the Internet connection..."},
        {"IDS_PROGRESS_CONFIGURINGNETWORK", "Configuring your network..."},
        {"IDS_PROGRESS_DOWNLOADINGUPDATE", "Downloading the update..."},
        {"IDS_PROGRESS_FINISHING", "Finishing..."},
        {"IDS_PROGRESS_INSTALLINGUPDATE", "Installing the update..."},
        {"IDS_PROGRESS_VALIDATING", "Checking the router..."},
        {"IDS_SUCCESS_ROUTER_PASSWORD_TITLE", "Router password"},
        {"IDS_SUCCESS_ROUTER_SETTINGS_TITLE", "Router settings"},
        {"IDS_SUCCESS_SSID_TITLE", "Network name"},
        {"IDS_SUCCESS_WIRELESS_PASSWORD_NONE", "(none)"},
        {"IDS_SUCCESS_WIRELESS_PASSWORD_TITLE", "Network password"},
    };
    return table;
}


}  // namespace

HeadlessApplication::HeadlessApplication() = default;
HeadlessApplication::~HeadlessApplication() = default;

Sxi::String HeadlessApplication::GetLocalizedString(const Sxi::String& id) {
    // The id is looked up by its UTF-8 text: "IDS_NEXT" gives "Next", while an id the table lacks,
    // such as "IDS_OTHER", comes back unchanged.
    auto found = EnglishStrings().find(Utf8(id));
    return found == EnglishStrings().end() ? id : Sxi::String::FromUtf8(found->second.c_str());
}

void HeadlessApplication::OpenPdf(const Sxi::String& path, const Sxi::String& destination) {
    SetupLog(LogInfo, "A headless run opens no document (%1 %2)", path, destination);
}

void HeadlessApplication::RelaunchUpdate(const Sxi::String& updateFolder) {
    // Only logs the folder; nothing is started.
    SetupLog(LogError, "A headless run does not start an update (%1)", updateFolder);
}

void HeadlessApplication::SetGlobalBoolProperty(const Sxi::String& name, bool value) {
    // The lock lets the setup thread write while another thread reads through GlobalWrites or
    // GlobalValue.
    std::lock_guard lock(mutex_);
    // A bool is stored as "name=true" or "name=false", the same text that GlobalValue splits
    // again.
    globalWrites_.push_back(Utf8(name) + "=" + (value ? "true" : "false"));
}

void HeadlessApplication::SetGlobalNumberProperty(const Sxi::String& name, int32_t value) {
    std::lock_guard lock(mutex_);
    // SetGlobalNumberProperty("Step", 3) records "Step=3".
    globalWrites_.push_back(Utf8(name) + "=" + std::to_string(value));
}

void HeadlessApplication::SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) {
    std::lock_guard lock(mutex_);
    globalWrites_.push_back(Utf8(name) + "=" + Utf8(value));
}

// Without a `ui` function this returns 0 at once.
int32_t HeadlessApplication::RunUi() { return ui ? ui() : 0; }

std::shared_ptr<SettingsKey> HeadlessApplication::OpenSettingsKey(const Sxi::String& path) {
    // Each call makes a new SimRegistrySettings for the path under the LocalMachine root.
    return std::make_shared<SimRegistrySettings>(sim::Registry::Root::LocalMachine, Utf8(path));
}

std::shared_ptr<SettingsKey> HeadlessApplication::OpenClassesKey(const Sxi::String& path) {
    // Same as OpenSettingsKey, but under the ClassesRoot root.
    return std::make_shared<SimRegistrySettings>(sim::Registry::Root::ClassesRoot, Utf8(path));
}

std::vector<std::string> HeadlessApplication::GlobalWrites() {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can go through it while writes go on.
    return globalWrites_;
}

std::string HeadlessApplication::GlobalValue(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::string value;
    // Every write is scanned and a later match replaces an earlier one, so the last write wins.
    // rfind at position 0 tests for a prefix, and the appended '=' keeps "A" from matching "AB=2".
    // With the writes "A=1", "AB=2", "A=3", GlobalValue("A") is "3".
    for (const std::string& write : globalWrites_)
        if (write.rfind(name + "=", 0) == 0) value = write.substr(name.size() + 1);
    return value;
}

}  // namespace headless

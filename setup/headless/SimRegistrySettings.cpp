/*
 * Implements SettingsKey over one key of the registry held in the current simulated machine's
 * state. Every call looks the registry up afresh through Store, so it works on whichever machine
 * is current at that moment. Reading a missing value gives an empty string or 0. After a
 * successful DeleteKey, writes return false and touch nothing.
 */
#include "setup/headless/SimRegistrySettings.h"

#include "host/sim/Machine.h"
#include "setup/headless/RecordingSetup.h"

namespace headless {

namespace {

sim::Registry& Store() { return sim::Machine::Current().State<sim::Registry>(); }

}  // namespace

SimRegistrySettings::SimRegistrySettings(sim::Registry::Root root, std::string path)
    : root_(root), path_(std::move(path)) {
    Store().CreateKey(root_, path_);
}

Sxi::String SimRegistrySettings::ReadString(const Sxi::String& name) {
    auto value = Store().GetString(root_, path_, Utf8(name));
    return value ? Sxi::String::FromUtf8(value->c_str()) : Sxi::String();
}

uint32_t SimRegistrySettings::ReadNumber(const Sxi::String& name) {
    return Store().GetDword(root_, path_, Utf8(name)).value_or(0);
}

bool SimRegistrySettings::WriteString(const Sxi::String& name, const Sxi::String& value) {
    if (deleted_) return false;
    Store().SetString(root_, path_, Utf8(name), Utf8(value));
    return true;
}

bool SimRegistrySettings::WriteNumber(const Sxi::String& name, uint32_t value) {
    if (deleted_) return false;
    Store().SetDword(root_, path_, Utf8(name), value);
    return true;
}

bool SimRegistrySettings::DeleteValue(const Sxi::String& name) { return Store().DeleteValue(root_, path_, Utf8(name)); }

bool SimRegistrySettings::DeleteKey() {
    // deleted_ follows the result, so a failed delete leaves writes allowed.
    deleted_ = Store().DeleteTree(root_, path_);
    return deleted_;
}

}  // namespace headless

#pragma once
// A settings store over one key of the current simulated machine's registry: the store headless
// runs and the engine's tests give the application in place of the Windows registry's.
#include <string>

#include "host/sim/Registry.h"
#include "setup/engine/SettingsKey.h"

namespace headless {

class SimRegistrySettings : public SettingsKey {
public:
    // Creates the key when it is missing.
    SimRegistrySettings(sim::Registry::Root root, std::string path);

    Sxi::String ReadString(const Sxi::String& name) override;
    uint32_t ReadNumber(const Sxi::String& name) override;
    bool WriteString(const Sxi::String& name, const Sxi::String& value) override;
    bool WriteNumber(const Sxi::String& name, uint32_t value) override;
    bool DeleteValue(const Sxi::String& name) override;
    bool DeleteKey() override;

private:
    sim::Registry::Root root_;
    std::string path_;
    bool deleted_ = false;
};

}  // namespace headless

#pragma once
// A settings store over one registry key (created when missing): the Windows program's settings,
// debug and metrics stores under HKEY_LOCAL_MACHINE and the machine's identifier under
// HKEY_CLASSES_ROOT.
#include "host/win/registry.h"
#include "setup/engine/SettingsKey.h"
#include "sxi/win/system/Registry.h"

class WinRegistrySettings : public SettingsKey {
public:
    WinRegistrySettings(HKEY root, const Sxi::String& path) : key_(root, path) {}

    Sxi::String ReadString(const Sxi::String& name) override { return key_.ReadString(name); }
    uint32_t ReadNumber(const Sxi::String& name) override { return key_.ReadDword(name); }
    bool WriteString(const Sxi::String& name, const Sxi::String& value) override { return key_.WriteString(name, value); }
    bool WriteNumber(const Sxi::String& name, uint32_t value) override { return key_.WriteDword(name, value); }
    bool DeleteValue(const Sxi::String& name) override { return key_.DeleteValue(name); }
    bool DeleteKey() override { return key_.DeleteKey(); }

private:
    Sxi::RegistryKey key_;
};

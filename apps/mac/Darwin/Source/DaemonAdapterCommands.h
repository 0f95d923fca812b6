#pragma once
// The Mac program's privileged adapter commands: every adapter change of the setup goes to the root
// daemon through the DaemonClient (which installs the daemon first when it does not answer), and
// the captive-network list to the private CaptiveNetwork framework, loaded for each hand-over.
#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "setup/router/PrivilegedAdapterCommands.h"

class DaemonAdapterCommands : public PrivilegedAdapterCommands {
public:
    explicit DaemonAdapterCommands(DaemonClient& client) : client_(client) {}

    int32_t FlushDnsCache(const Sxi::String& adapterId) override { return client_.FlushDnsCache(adapterId); }
    int32_t Enable(const Sxi::String& adapterId, bool enable) override { return client_.Enable(adapterId, enable); }
    int32_t EnableDhcp(const Sxi::String& adapterId) override { return client_.EnableDhcp(adapterId); }
    int32_t RefreshDhcp(const Sxi::String& adapterId) override { return client_.RefreshDhcp(adapterId); }
    int32_t SetAutosave(const Sxi::String& adapterId, bool on) override { return client_.SetAutosave(adapterId, on); }
    int32_t Power(const Sxi::String& adapterId, bool on) override { return client_.Power(adapterId, on); }
    int32_t Disconnect(const Sxi::String& adapterId) override { return client_.Disconnect(adapterId); }
    int32_t DeleteProfile(const Sxi::String& adapterId, const Sxi::String& ssid) override {
        return client_.DeleteProfile(adapterId, ssid);
    }
    int32_t SaveProfile(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key,
                        int32_t authentication, int32_t encryption, int32_t index) override {
        return client_.SaveProfile(adapterId, ssid, key, authentication, encryption, index);
    }
    int32_t Connect(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key,
                    int32_t authentication, int32_t encryption, bool save) override {
        return client_.Connect(adapterId, ssid, key, authentication, encryption, save);
    }
    bool SetCaptiveNetworkSsids(const Sxi::Array<Sxi::String>& ssids) override;

private:
    DaemonClient& client_;
};

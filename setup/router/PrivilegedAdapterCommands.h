#pragma once
// Where the setup's adapter changes go on a platform where only a privileged helper may make them
// (the Mac program's root daemon). The program installs its implementation at start-up; while one
// is installed, CorvaneConnectWifiAdapter and CorvaneConnectWiredAdapter send every change through
// it (true exactly when the helper answers 0) and read everything in the program. Without one they
// change the adapters themselves through the Sxi classes, as on Windows.
//
// The same object hands the list of networks the program signs in to itself to the system
// (the captive-network list of CorvaneConnectWifiAdapter.h).
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"

class PrivilegedAdapterCommands {
public:
    virtual ~PrivilegedAdapterCommands() = default;

    // Each answers the helper's result code, 0 on success.
    virtual int32_t FlushDnsCache(const Sxi::String& adapterId) = 0;
    virtual int32_t Enable(const Sxi::String& adapterId, bool enable) = 0;
    virtual int32_t EnableDhcp(const Sxi::String& adapterId) = 0;
    virtual int32_t RefreshDhcp(const Sxi::String& adapterId) = 0;
    virtual int32_t SetAutosave(const Sxi::String& adapterId, bool on) = 0;
    virtual int32_t Power(const Sxi::String& adapterId, bool on) = 0;
    virtual int32_t Disconnect(const Sxi::String& adapterId) = 0;
    // Deletes every stored profile of the network with its keychain items.
    virtual int32_t DeleteProfile(const Sxi::String& adapterId, const Sxi::String& ssid) = 0;
    virtual int32_t SaveProfile(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key,
                                int32_t authentication, int32_t encryption, int32_t index) = 0;
    virtual int32_t Connect(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key,
                            int32_t authentication, int32_t encryption, bool save) = 0;
    // Hands the whole list to the system; false when the system could not take it.
    virtual bool SetCaptiveNetworkSsids(const Sxi::Array<Sxi::String>& ssids) = 0;

    // The installed helper, or null.
    static PrivilegedAdapterCommands* Installed();
    // Installs the helper (null: none). The object must outlive its use.
    static void Install(PrivilegedAdapterCommands* commands);
};

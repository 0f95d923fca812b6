#pragma once
// What the run and the wizard need of the router object (Hotspot, the process-wide object that
// talks to the router being configured): the per-pass clean-up, the router's cached facts, the wait
// for the router's own WAN configuration and the close path. The application installs the router
// object behind this interface at start-up; until then a null router answers kNotImplemented to
// every operation and "no" or nothing to every question, and logs an error line once per operation.
#include <cstdint>

#include "sxi/core/String.h"

class ThreadInterface;

class SetupRouter {
public:
    virtual ~SetupRouter() = default;

    // The setup thread whose sleep and cancel/back flags the router's waits use.
    virtual void SetSetupThread(ThreadInterface* thread) = 0;
    // When the router's facts were cached, deletes the computer's Wi-Fi profile of the router's
    // factory network.
    virtual void DeleteFactoryProfile() = 0;
    // When this run changed the router's settings: reset it to its factory settings (and reconnect
    // the computer to it).
    virtual int32_t UndoChanges() = 0;
    virtual int32_t UndoChangesAndReconnect() = 0;
    // Drops the protocol device (the wizard is closing).
    virtual void DeleteDevice() = 0;

    // The router's facts are cached.
    virtual bool HasDeviceInfo() = 0;
    // The router accepted the administrator password in the last discovery.
    virtual bool IsAdminPasswordAccepted() = 0;
    virtual Sxi::String GetModelNumber() = 0;
    virtual Sxi::String GetSerialNumber() = 0;
    virtual Sxi::String GetFirmwareVersion() = 0;
    // The router's current Wi-Fi name and key.
    virtual Sxi::String GetSsid() = 0;
    virtual Sxi::String GetPassphrase() = 0;

    // Reads the WAN status: whether the router is detecting the WAN type, the status (3 connecting,
    // 4 connected) and the detected WAN type (1 PPPoE; -1 when absent).
    virtual int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) = 0;
    // Finds the router again and caches its facts.
    virtual int32_t DiscoverDevice() = 0;
    // Flushes the DNS cache of the computer's connection to the router; false when that failed.
    virtual bool FlushDnsCache() = 0;
    // Brings the computer back onto the router's network after a restart.
    virtual int32_t ReconnectToHotspotAfterReboot(const Sxi::String& ssid, const Sxi::String& passphrase,
                                                  bool saveProfile) = 0;

    // The installed router object, or the null router.
    static SetupRouter& Instance();
    // Installs the router object (null: back to the null router). The object must outlive its use.
    static void Install(SetupRouter* router);
};

// WAN status and type values the run compares.
constexpr int32_t kWanStatusConnecting = 3;
constexpr int32_t kWanStatusConnected = 4;
constexpr int32_t kWanTypePppoe = 1;

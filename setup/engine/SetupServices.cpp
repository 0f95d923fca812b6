// The installed router object and metrics store, and their null stand-ins for a process that has
// installed none.
#include <atomic>

#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupRouter.h"

namespace {

class NullRouter : public SetupRouter {
public:
    void SetSetupThread(ThreadInterface*) override {}
    void DeleteFactoryProfile() override {}
    int32_t UndoChanges() override { return 0; }
    int32_t UndoChangesAndReconnect() override { return 0; }
    void DeleteDevice() override {}
    bool HasDeviceInfo() override { return false; }
    bool IsAdminPasswordAccepted() override { return false; }
    Sxi::String GetModelNumber() override { return Sxi::String(); }
    Sxi::String GetSerialNumber() override { return Sxi::String(); }
    Sxi::String GetFirmwareVersion() override { return Sxi::String(); }
    Sxi::String GetSsid() override { return Sxi::String(); }
    Sxi::String GetPassphrase() override { return Sxi::String(); }
    int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) override {
        detecting = false;
        wanStatus = 0;
        wanType = -1;
        return 0;
    }
    int32_t DiscoverDevice() override { return 0; }
    int32_t ReconnectToHotspotAfterReboot(const Sxi::String&, const Sxi::String&, bool) override { return 0; }
};

class NullMetrics : public SetupMetrics {
public:
    void SetString(int32_t, const Sxi::String&) override {}
    void SetNumber(int32_t, int32_t) override {}
    bool GetBool(int32_t) override { return false; }
    void RecordError(const Sxi::String&) override {}
    bool SendEvent(int32_t) override { return false; }
};

NullRouter g_nullRouter;
NullMetrics g_nullMetrics;
std::atomic<SetupRouter*> g_router{nullptr};
std::atomic<SetupMetrics*> g_metrics{nullptr};

}  // namespace

SetupRouter& SetupRouter::Instance() {
    SetupRouter* router = g_router.load();
    return router ? *router : g_nullRouter;
}

void SetupRouter::Install(SetupRouter* router) { g_router.store(router); }

SetupMetrics& SetupMetrics::Instance() {
    SetupMetrics* metrics = g_metrics.load();
    return metrics ? *metrics : g_nullMetrics;
}

void SetupMetrics::Install(SetupMetrics* metrics) { g_metrics.store(metrics); }

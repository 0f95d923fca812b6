// The installed router object and metrics store, and their null stand-ins for a process that has
// installed none. The stand-ins do not pretend: an operation that answers a code answers
// kNotImplemented, a question answers "no" or nothing, and each operation says once in the log
// that nothing is installed, so a program that forgot to install the real object does not skip
// undo, reset or metrics in silence.
#include <atomic>
#include <cstdint>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupRouter.h"

namespace {

// One bit per operation: set once its error line is written. Installing anything starts afresh.
class MissingServiceLog {
public:
    explicit MissingServiceLog(const char* service) : service_(service) {}
    void Report(int operation, const char* name) {
        const uint32_t bit = 1u << operation;
        if (reported_.fetch_or(bit) & bit) return;
        SetupLog(LogError, "No %1 is installed: %2 is not implemented.", service_, name);
    }
    void Reset() { reported_ = 0; }

private:
    const char* service_;
    std::atomic<uint32_t> reported_{0};
};

class NullRouter : public SetupRouter {
public:
    void SetSetupThread(ThreadInterface*) override { log.Report(0, "SetSetupThread"); }
    void DeleteFactoryProfile() override { log.Report(1, "DeleteFactoryProfile"); }
    int32_t UndoChanges() override { return Report(2, "UndoChanges"); }
    int32_t UndoChangesAndReconnect() override { return Report(3, "UndoChangesAndReconnect"); }
    void DeleteDevice() override { log.Report(4, "DeleteDevice"); }
    bool HasDeviceInfo() override {
        log.Report(5, "HasDeviceInfo");
        return false;
    }
    bool IsAdminPasswordAccepted() override {
        log.Report(6, "IsAdminPasswordAccepted");
        return false;
    }
    Sxi::String GetModelNumber() override { return Nothing(7, "GetModelNumber"); }
    Sxi::String GetSerialNumber() override { return Nothing(8, "GetSerialNumber"); }
    Sxi::String GetFirmwareVersion() override { return Nothing(9, "GetFirmwareVersion"); }
    Sxi::String GetSsid() override { return Nothing(10, "GetSsid"); }
    Sxi::String GetPassphrase() override { return Nothing(11, "GetPassphrase"); }
    int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) override {
        detecting = false;
        wanStatus = 0;
        wanType = -1;
        return Report(12, "GetWanStatus");
    }
    int32_t DiscoverDevice() override { return Report(13, "DiscoverDevice"); }
    int32_t ReconnectToHotspotAfterReboot(const Sxi::String&, const Sxi::String&, bool) override {
        return Report(14, "ReconnectToHotspotAfterReboot");
    }
    bool FlushDnsCache() override {
        log.Report(15, "FlushDnsCache");
        return false;
    }

    MissingServiceLog log{"router object"};

private:
    int32_t Report(int operation, const char* name) {
        log.Report(operation, name);
        return kNotImplemented;
    }
    Sxi::String Nothing(int operation, const char* name) {
        log.Report(operation, name);
        return Sxi::String();
    }
};

class NullMetrics : public SetupMetrics {
public:
    void SetString(int32_t, const Sxi::String&) override { log.Report(0, "SetString"); }
    void SetNumber(int32_t, int32_t) override { log.Report(1, "SetNumber"); }
    bool GetBool(int32_t) override { return Refuse(2, "GetBool"); }
    void RecordError(const Sxi::String&) override { log.Report(3, "RecordError"); }
    bool SendEvent(int32_t) override { return Refuse(4, "SendEvent"); }

    MissingServiceLog log{"metrics store"};

private:
    bool Refuse(int operation, const char* name) {
        log.Report(operation, name);
        return false;
    }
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

void SetupRouter::Install(SetupRouter* router) {
    g_router.store(router);
    g_nullRouter.log.Reset();
}

SetupMetrics& SetupMetrics::Instance() {
    SetupMetrics* metrics = g_metrics.load();
    return metrics ? *metrics : g_nullMetrics;
}

void SetupMetrics::Install(SetupMetrics* metrics) {
    g_metrics.store(metrics);
    g_nullMetrics.log.Reset();
}

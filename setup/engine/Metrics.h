#pragma once
// Metrics: the usage-metrics store of the setup and its sender. The run writes a small set of
// facts about the router and the run into the metrics key while it goes on; at the end of a
// successful run the complete event reports them, with facts about the computer computed on the
// spot, in one HTTP GET to the maker's redirect service. A delivered complete event deletes the
// metrics key; an undelivered one is kept there as "MetricsCached" and never sent again. The
// machine's identifier lives in a store key of its own, which outlives the metrics key.
//
// The stores are the application's (ApplicationBase::OpenSettingsKey for the metrics key,
// OpenClassesKey for the store key): on Windows registry keys under HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT. A store that could not be opened keeps nothing and reads as empty.
//
// The values are written from the setup thread; the object is not meant for concurrent writers.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "setup/engine/SettingsKey.h"
#include "setup/engine/SetupMetrics.h"
#include "sxi/core/String.h"

// How a metric key's value is kept: a number (REG_DWORD) or a text (REG_SZ).
namespace MetricKind {
constexpr int32_t Number = 1;
constexpr int32_t Text = 2;
}  // namespace MetricKind

// One row of the key table. The name is both the stored value's name and the request's parameter.
struct MetricKeyEntry {
    int32_t key;
    const char* name;
    int32_t kind;
};

// The 17 keys in the order the request lists them.
std::span<const MetricKeyEntry> MetricKeyTable();

constexpr char kMetricsKeyPath[] = "Software\\Corvane\\Corvane Connect Setup\\Metrics";
constexpr char kMetricsStoreKeyPath[] = "Corvane.CorvaneConnectSetup.Store";
// The longest a metrics request may take, redirects included.
constexpr int32_t kMetricsTimeoutMs = 3000;

class Metrics : public SetupMetrics {
public:
    // Opens its stores through the running application on first use.
    Metrics();
    // Over the given stores (null: a store that keeps nothing).
    Metrics(std::shared_ptr<SettingsKey> metricsKey, std::shared_ptr<SettingsKey> storeKey);
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // The process-wide store, made on first use. ApplicationBase::Run installs it behind
    // SetupMetrics for the length of the run and closes it at the end.
    static Metrics& Instance();

    // A key of another kind, or no key of the table, is left alone (and reads as empty or 0).
    void SetString(int32_t key, const Sxi::String& text) override;
    Sxi::String GetString(int32_t key);
    void SetNumber(int32_t key, int32_t value) override;
    // The number + 1; an absent value counts as 0.
    void IncrementNumber(int32_t key);
    // The stored text equals "true".
    bool GetBool(int32_t key) override;
    // Counts one occurrence of an error name in "en" (the names) and "ef" (their counts, at the
    // same positions, comma-separated). Two lists of different lengths are both deleted.
    void RecordError(const Sxi::String& name) override;
    // "phase" as the event's name; an absent or unknown phase reads as MetricEvent::Start.
    void SetPhase(int32_t event);
    int32_t GetPhase();

    // Builds the event's request and sends it; true when the service answered 200. Delivered: the
    // day is kept in "MetricsLastSent" and, for the complete event, the metrics key is deleted and
    // stays closed until Close. An undelivered complete event keeps its address in
    // "MetricsCached". An unknown event sends nothing.
    bool SendEvent(int32_t event) override;
    // The event's address: the redirect service's metrics path with the event as "phase" and, for
    // the complete event only, every present value of the table in table order. Empty for an
    // unknown event.
    Sxi::String BuildMetricsUrl(int32_t event);

    // Drops both stores; the next use opens them again through the running application. The
    // application's run ends with it, so that no store outlives the application (and the machine)
    // it came from.
    void Close();
    // The request's total time (tests lower it).
    void SetRequestTimeoutMs(int32_t milliseconds) { timeoutMs_ = milliseconds; }

private:
    // A key's text and whether it counts as present: the computed keys always are, a stored text
    // when it is not empty, the number "st" always (an absent one as 0).
    bool GetValue(int32_t key, Sxi::String& text);
    // The stored text of a key (a number in decimal).
    Sxi::String GetStoredValue(int32_t key);
    // The row of a key; null for no key of the table.
    static const MetricKeyEntry* FindKey(int32_t key);
    static Sxi::String GetValueName(int32_t key);
    Sxi::String ReadStoreString(const Sxi::String& name);
    void WriteStoreString(const Sxi::String& name, const Sxi::String& value);

    Sxi::String GetMachineIdMetric();
    static Sxi::String GetServicePackMetric();
    static Sxi::String GetOsArchitectureMetric();
    static Sxi::String GetSoftwareVersionMetric();
    static Sxi::String GetBuildTypeMetric();
    static Sxi::String GetSystemLocaleMetric();

    void RecordSendTime();
    void CacheUrl(const Sxi::String& url);
    void DeleteMetricsKey();

    // The open stores (opened through the application when not yet open).
    std::shared_ptr<SettingsKey> MetricsKey();
    std::shared_ptr<SettingsKey> StoreKey();
    void EnsureOpen();

    std::mutex mutex_;
    bool opened_ = false;
    std::shared_ptr<SettingsKey> metricsKey_;
    std::shared_ptr<SettingsKey> storeKey_;
    int32_t timeoutMs_ = kMetricsTimeoutMs;
};

// "osv1": "win8" (or a later Windows), "win7", "vista" (with Server 2008) or "xp" (with Server
// 2003) by the system's kind; for any other system an error line and the empty text.
Sxi::String GetOsMajorVersionMetric();

// One GET of the address with libcurl (redirects followed, over http and https only), at most
// timeoutMs long; the reply's body is not used. True when the service answered 200. A failure is
// logged with libcurl's error or the HTTP status.
bool SendMetricsHttp(const Sxi::String& url, int32_t timeoutMs = kMetricsTimeoutMs);

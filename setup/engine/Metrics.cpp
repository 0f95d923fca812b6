/*
 * Keeps setup metrics values in a settings store, computes system values on demand, and builds and
 * sends the metrics request. Metrics is one process-wide object whose two stores, the metrics key
 * and the longer-lived store key, open lazily under mutex_ once an application exists. kKeys maps
 * each metric to its value name and kind, and setters and getters ignore keys of the wrong kind.
 * GetValue asks the platform first, then the computed values, then the stored ones. SendEvent
 * sends an event's URL; after a complete event is sent it deletes the metrics key, and when
 * sending fails it caches the URL.
 */
#include "setup/engine/Metrics.h"

#include <cstdint>
#include <vector>

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/RedirDomain.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SystemDate.h"
#include "setup/engine/WebText.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Locale.h"
#include "sxi/core/StringBuilder.h"
#include "sxi/core/System.h"
#include "sxi/core/Version.h"

namespace {

using Sxi::String;

// Also the order of the parameters in the complete event's URL; SetupTime is the only number.
constexpr MetricKeyEntry kKeys[] = {
    {MetricKey::BuildType, "bt", MetricKind::Text},
    {MetricKey::MachineId, "cpuid", MetricKind::Text},
    {MetricKey::ErrorCounts, "ef", MetricKind::Text},
    {MetricKey::ErrorNames, "en", MetricKind::Text},
    {MetricKey::FirmwareVersion, "fv", MetricKind::Text},
    {MetricKey::SystemLocale, "lcid", MetricKind::Text},
    {MetricKey::UiLanguage, "swlcid", MetricKind::Text},
    {MetricKey::ModelNumber, "mn", MetricKind::Text},
    {MetricKey::NetworkId, "netid", MetricKind::Text},
    {MetricKey::OsMajorVersion, "osv1", MetricKind::Text},
    {MetricKey::ServicePack, "osv2", MetricKind::Text},
    {MetricKey::OsArchitecture, "osarch", MetricKind::Text},
    {MetricKey::SerialNumber, "sn", MetricKind::Text},
    {MetricKey::SoftwareVersion, "sv", MetricKind::Text},
    {MetricKey::WanType, "wt", MetricKind::Text},
    {MetricKey::InternetWorked, "swi", MetricKind::Text},
    {MetricKey::SetupTime, "st", MetricKind::Number},
};

// By event index; also the texts of "phase".
const char* const kEventNames[] = {"start", "complete", "exit", "uninstall"};
// Must equal the number of kEventNames entries; it bounds every event index used below.
constexpr int32_t kEventCount = 4;

const char kPhaseValue[] = "phase";
const char kLastSentValue[] = "MetricsLastSent";
const char kCachedValue[] = "MetricsCached";
// The machine identifier lives in the store key under the same name it carries in the URL.
const char kMachineIdValue[] = "cpuid";

}  // namespace

std::span<const MetricKeyEntry> MetricKeyTable() { return kKeys; }

Metrics::Metrics() = default;

// Given stores count as opened, so EnsureOpen never asks the application; a null key stays null.
Metrics::Metrics(std::shared_ptr<SettingsKey> metricsKey, std::shared_ptr<SettingsKey> storeKey)
    : opened_(true), metricsKey_(std::move(metricsKey)), storeKey_(std::move(storeKey)) {}

Metrics& Metrics::Instance() {
    static Metrics metrics;
    return metrics;
}

// --- The stores ------------------------------------------------------------------------------------

void Metrics::EnsureOpen() {
    if (opened_) return;
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return;  // tried again once an application runs
    // The caller holds mutex_.
    metricsKey_ = app->OpenSettingsKey(kMetricsKeyPath);
    storeKey_ = app->OpenClassesKey(kMetricsStoreKeyPath);
    // Marked opened even when the platform returns null stores, so a platform without stores is
    // not asked again.
    opened_ = true;
}

std::shared_ptr<SettingsKey> Metrics::MetricsKey() {
    // The key is copied out under the lock, so the caller's copy stays usable after a concurrent
    // Close.
    std::lock_guard lock(mutex_);
    EnsureOpen();
    return metricsKey_;
}

std::shared_ptr<SettingsKey> Metrics::StoreKey() {
    std::lock_guard lock(mutex_);
    EnsureOpen();
    return storeKey_;
}

// Unlike DeleteMetricsKey, clears opened_, so the next use reopens both stores.
void Metrics::Close() {
    std::lock_guard lock(mutex_);
    metricsKey_.reset();
    storeKey_.reset();
    opened_ = false;
}

void Metrics::DeleteMetricsKey() {
    std::lock_guard lock(mutex_);
    // opened_ stays true, so EnsureOpen does not reopen the key until Close runs.
    if (metricsKey_) metricsKey_->DeleteKey();
    // Closed: nothing of this run is written again, not even into a new key.
    metricsKey_.reset();
}

String Metrics::ReadStoreString(const String& name) {
    std::shared_ptr<SettingsKey> key = StoreKey();
    return key ? key->ReadString(name) : String();
}

void Metrics::WriteStoreString(const String& name, const String& value) {
    if (std::shared_ptr<SettingsKey> key = StoreKey()) key->WriteString(name, value);
}

// --- Values ----------------------------------------------------------------------------------------

const MetricKeyEntry* Metrics::FindKey(int32_t key) {
    // Linear search over kKeys; an unknown key gives null.
    for (const MetricKeyEntry& entry : kKeys)
        if (entry.key == key) return &entry;
    return nullptr;
}

String Metrics::GetValueName(int32_t key) {
    const MetricKeyEntry* entry = FindKey(key);
    return entry ? String(entry->name) : String();
}

void Metrics::SetString(int32_t key, const String& text) {
    const MetricKeyEntry* entry = FindKey(key);
    // Unknown keys and number keys are ignored without a trace.
    if (!entry || entry->kind != MetricKind::Text) return;
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteString(entry->name, text);
}

String Metrics::GetString(int32_t key) {
    const MetricKeyEntry* entry = FindKey(key);
    if (!entry || entry->kind != MetricKind::Text) return String();
    std::shared_ptr<SettingsKey> store = MetricsKey();
    return store ? store->ReadString(entry->name) : String();
}

void Metrics::SetNumber(int32_t key, int32_t value) {
    const MetricKeyEntry* entry = FindKey(key);
    if (!entry || entry->kind != MetricKind::Number) return;
    // The number is stored as its unsigned bits; GetStoredValue reads it back as signed.
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteNumber(entry->name, static_cast<uint32_t>(value));
}

void Metrics::IncrementNumber(int32_t key) {
    const MetricKeyEntry* entry = FindKey(key);
    if (!entry || entry->kind != MetricKind::Number) return;
    // The count is read and written back as two separate store calls.
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteNumber(entry->name, store->ReadNumber(entry->name) + 1);
}

// Only the exact text "true" counts; any other text or a missing value is false.
bool Metrics::GetBool(int32_t key) { return GetString(key) == String("true"); }

String Metrics::GetStoredValue(int32_t key) {
    const MetricKeyEntry* entry = FindKey(key);
    if (!entry) return String();
    if (entry->kind == MetricKind::Text) return GetString(key);
    std::shared_ptr<SettingsKey> store = MetricsKey();
    // A number key without a store reads as "0".
    return String::Number(store ? static_cast<int32_t>(store->ReadNumber(entry->name)) : 0);
}

bool Metrics::GetValue(int32_t key, String& text) {
    bool present = false;
    // When the platform claims the key, its present flag is the answer and nothing below runs.
    if (SetupPlatform::Instance().OwnMetricValue(key, present, text)) return present;
    switch (key) {
    // Computed values always count as present, even when empty, such as an unsupported OS version
    // or a machine without a GUID generator.
    case MetricKey::BuildType: text = GetBuildTypeMetric(); return true;
    case MetricKey::MachineId: text = GetMachineIdMetric(); return true;
    case MetricKey::SystemLocale: text = GetSystemLocaleMetric(); return true;
    case MetricKey::OsMajorVersion: text = GetOsMajorVersionMetric(); return true;
    case MetricKey::ServicePack: text = GetServicePackMetric(); return true;
    case MetricKey::OsArchitecture: text = GetOsArchitectureMetric(); return true;
    case MetricKey::SoftwareVersion: text = GetSoftwareVersionMetric(); return true;
    default: break;
    }
    const MetricKeyEntry* entry = FindKey(key);
    if (!entry) return false;
    text = GetStoredValue(key);
    // A number key counts as present even when unset (as 0); a text key only when it is not empty.
    return entry->kind == MetricKind::Number || !text.IsEmpty();
}

void Metrics::SetPhase(int32_t event) {
    // Out-of-range events are ignored.
    if (event < 0 || event >= kEventCount) return;
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteString(kPhaseValue, kEventNames[event]);
}

int32_t Metrics::GetPhase() {
    std::shared_ptr<SettingsKey> store = MetricsKey();
    const String phase = store ? store->ReadString(kPhaseValue) : String();
    for (int32_t event = 0; event < kEventCount; ++event)
        if (phase == String(kEventNames[event])) return event;
    // A missing or unrecognised phase reads as Start.
    return MetricEvent::Start;
}

// --- Errors ----------------------------------------------------------------------------------------

void Metrics::RecordError(const String& name) {
    // Names and counts are parallel comma lists: with en "A,B" and ef "2,1", recording "B" gives
    // "A,B" and "2,2", and recording "C" then gives "A,B,C" and "2,2,1".
    std::shared_ptr<SettingsKey> store = MetricsKey();
    if (!store) return;
    // Absent values start as empty lists (splitting an empty text would give one empty entry).
    const String namesText = GetString(MetricKey::ErrorNames);
    const String countsText = GetString(MetricKey::ErrorCounts);
    Sxi::Array<String> names = namesText.IsEmpty() ? Sxi::Array<String>() : namesText.Split(',');
    const Sxi::Array<String> countTexts = countsText.IsEmpty() ? Sxi::Array<String>() : countsText.Split(',');
    // Lists of different lengths are both deleted, and this error is not recorded.
    if (names.Count() != countTexts.Count()) {
        store->DeleteValue(GetValueName(MetricKey::ErrorNames));
        store->DeleteValue(GetValueName(MetricKey::ErrorCounts));
        return;
    }
    std::vector<int32_t> counts;
    for (const String& text : countTexts) {
        int32_t count = 0;
        // A count that does not parse restarts at 0.
        counts.push_back(text.ToInt(count) ? count : 0);
    }
    bool found = false;
    for (uint32_t i = 0; i < names.Count() && !found; ++i) {
        if (names[i] == name) {
            // The count stops at INT32_MAX instead of wrapping.
            if (counts[i] < INT32_MAX) ++counts[i];
            found = true;
        }
    }
    if (!found) {
        names.Append(name);
        counts.push_back(1);
    }
    Sxi::StringBuilder newNames;
    Sxi::StringBuilder newCounts;
    for (uint32_t i = 0; i < names.Count(); ++i) {
        // The names builder decides where a comma goes, for both lists.
        if (!newNames.IsEmpty()) {
            newNames.Append(',');
            newCounts.Append(',');
        }
        newNames.Append(names[i]);
        newCounts.Append(String::Number(counts[i]));
    }
    // Names are written before counts.
    SetString(MetricKey::ErrorNames, newNames.ToString());
    SetString(MetricKey::ErrorCounts, newCounts.ToString());
}

// --- Computed values -------------------------------------------------------------------------------

String GetOsMajorVersionMetric() {
    // The OS kinds are checked newest first, so each comparison catches its kind and those after
    // it; anything below XP is logged and gives an empty text.
    const int kind = Sxi::System::OsKind();
    if (kind >= Sxi::System::kOsWindows8) return String("win8");
    if (kind == Sxi::System::kOsWindows7) return String("win7");
    if (kind >= Sxi::System::kOsWindowsVista) return String("vista");
    if (kind >= Sxi::System::kOsWindowsXP) return String("xp");
    SetupLog(LogError, "GetOsMajorVersionMetric: unsupported OS version detected!");
    return String();
}

String Metrics::GetMachineIdMetric() {
    // Once created, the identifier is reused from the store key on every later run.
    const String stored = ReadStoreString(kMachineIdValue);
    if (!stored.IsEmpty()) return stored;
    const Sxi::Guid id = Sxi::Guid::Create();
    // Without a generator there is no identifier: a null one would merge every such computer.
    if (id.IsNull()) return String();
    const String text = id.ToString();
    WriteStoreString(kMachineIdValue, text);
    return text;
}

String Metrics::GetServicePackMetric() { return String::Number(Sxi::System::OsVersion().ServicePackMajor()); }

// IsWow64 true reports "amd64", otherwise "x86".
String Metrics::GetOsArchitectureMetric() { return String(Sxi::System::IsWow64() ? "amd64" : "x86"); }

String Metrics::GetSoftwareVersionMetric() { return Sxi::Version::OfExecutable().ToString(); }

String Metrics::GetBuildTypeMetric() { return String("shp"); }

String Metrics::GetSystemLocaleMetric() {
    // The system default locale's LCID, in decimal.
    return String::Number(static_cast<int32_t>(Sxi::Locale::SystemDefault().Lcid()));
}

// --- The request -----------------------------------------------------------------------------------

String Metrics::BuildMetricsUrl(int32_t event) {
    // An invalid event gives an empty URL, and SendEvent then answers false without sending.
    if (event < 0 || event >= kEventCount) return String();
    Sxi::StringBuilder url;
    url.Append(String("http://") + GetRedirDomain() + "/redir/metrics/ferrel/ferrelsetup?appid=ferrelsetup&");
    url.Append(String(kPhaseValue) + "=" + kEventNames[event]);
    // Events other than complete carry only the phase: exit gives
    // "…ferrelsetup?appid=ferrelsetup&phase=exit".
    if (event != MetricEvent::Complete) return url.ToString();
    for (const MetricKeyEntry& entry : kKeys) {
        String value;
        // Absent values are left out; present ones are URL-encoded.
        if (GetValue(entry.key, value)) url.Append(String("&") + entry.name + "=" + UrlEncode(value));
    }
    return url.ToString();
}

void Metrics::RecordSendTime() {
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteString(kLastSentValue, GetSystemTimeDateOnlyText());
}

void Metrics::CacheUrl(const String& url) {
    if (std::shared_ptr<SettingsKey> store = MetricsKey()) store->WriteString(kCachedValue, url);
}

bool Metrics::SendEvent(int32_t event) {
    const String url = BuildMetricsUrl(event);
    if (url.IsEmpty()) return false;
    // timeoutMs_ bounds the request.
    const bool sent = SendMetricsHttp(url, timeoutMs_);
    if (sent) {
        RecordSendTime();
        // After the key is deleted, nothing more of this run is stored.
        if (event == MetricEvent::Complete) DeleteMetricsKey();
    } else if (event == MetricEvent::Complete) {
        // Only a complete event's URL is cached; other events that fail to send are dropped.
        CacheUrl(url);
    }
    return sent;
}

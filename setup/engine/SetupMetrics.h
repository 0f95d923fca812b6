#pragma once
// What the run records for the usage metrics: values by metric key, the error names of failed runs
// and the complete event. The metrics store installs itself behind this interface at start-up;
// until then a null store keeps and sends nothing and logs an error line once per operation.
#include <cstdint>

#include "sxi/core/String.h"

// Metric keys (the keys of the metrics store's table; there is no key 14). The run writes the
// stored ones; the store computes the others when it builds a request.
namespace MetricKey {
constexpr int32_t BuildType = 0;         // "bt", computed
constexpr int32_t MachineId = 1;         // "cpuid", computed (kept in the store key)
constexpr int32_t ErrorCounts = 2;       // "ef"
constexpr int32_t ErrorNames = 3;        // "en"
constexpr int32_t FirmwareVersion = 4;   // "fv"
constexpr int32_t SystemLocale = 5;      // "lcid", computed
constexpr int32_t UiLanguage = 6;        // "swlcid"
constexpr int32_t ModelNumber = 7;       // "mn"
constexpr int32_t NetworkId = 8;         // "netid"
constexpr int32_t OsMajorVersion = 9;    // "osv1", computed
constexpr int32_t ServicePack = 10;      // "osv2", computed
constexpr int32_t OsArchitecture = 11;   // "osarch", computed
constexpr int32_t SerialNumber = 12;     // "sn"
constexpr int32_t SoftwareVersion = 13;  // "sv", computed
constexpr int32_t WanType = 15;          // "wt"
constexpr int32_t InternetWorked = 16;   // "swi"
constexpr int32_t SetupTime = 17;        // "st"
}  // namespace MetricKey

// Metric events (also the values of "phase").
namespace MetricEvent {
constexpr int32_t Start = 0;
constexpr int32_t Complete = 1;
constexpr int32_t Exit = 2;
constexpr int32_t Uninstall = 3;
}  // namespace MetricEvent

class SetupMetrics {
public:
    virtual ~SetupMetrics() = default;

    // Writes a string key's value (nothing for a key of another kind).
    virtual void SetString(int32_t key, const Sxi::String& text) = 0;
    // Writes a number key's value (nothing for a key of another kind).
    virtual void SetNumber(int32_t key, int32_t value) = 0;
    // The stored text of a string key equals "true".
    virtual bool GetBool(int32_t key) = 0;
    // Counts one occurrence of an error name.
    virtual void RecordError(const Sxi::String& name) = 0;
    // Builds and sends the event; true when the service took it.
    virtual bool SendEvent(int32_t event) = 0;

    // A string key as "true" or "false".
    void SetBool(int32_t key, bool value) { SetString(key, value ? "true" : "false"); }
    // "wt" as "Unknown", "DHCP" or "PPPoE" for 0, 1, 2 (nothing for another index).
    void SetWanType(int32_t index) {
        static const char* const kWanTypes[] = {"Unknown", "DHCP", "PPPoE"};
        if (index >= 0 && index < 3) SetString(MetricKey::WanType, kWanTypes[index]);
    }

    // The installed store, or the null store.
    static SetupMetrics& Instance();
    // Installs the store (null: back to the null store). The object must outlive its use.
    static void Install(SetupMetrics* metrics);
};

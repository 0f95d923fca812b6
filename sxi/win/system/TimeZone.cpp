// The Windows half of Sxi::TimeZone: the zone as the system's time-zone record.
#include "sxi/core/TimeZone.h"

#include <atomic>
#include <cstring>

#include "host/win/timezone.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

// The shared body of a zone: a copy of the system record plus the count of TimeZone objects
// holding it, starting at 1 when made.
struct TimeZone::Record {
    TIME_ZONE_INFORMATION zone;
    std::atomic<int32_t> refs;
};

// The zone record's rule form: month, weekday (Sunday 0), week in wDay (more than 5: no week).
TimeZoneTransitionRule TransitionRuleFromSystemTime(const SYSTEMTIME& t) {
    // A system record with wDayOfWeek 0 (Sunday), wDay 5, wHour 2 and wMonth 3 gives weekday 7,
    // week 5, 2:00 in month 3.
    return TimeZoneTransitionRule(static_cast<uint8_t>(t.wMinute), static_cast<uint8_t>(t.wHour),
                                  t.wDayOfWeek == 0 ? 7 : t.wDayOfWeek, t.wDay > 5 ? 0 : t.wDay,
                                  static_cast<uint8_t>(t.wMonth));
}

// An invalid rule leaves the record all zero, and its zero month is what HasDaylightSaving reads
// as no transition.
SYSTEMTIME ToSystemTime(const TimeZoneTransitionRule& rule) {
    SYSTEMTIME t;
    std::memset(&t, 0, sizeof t);
    if (!rule.IsValid()) return t;
    t.wMonth = rule.Month();
    // The modulo turns weekday 7 back into the record's Sunday 0.
    t.wDayOfWeek = static_cast<WORD>(rule.DayOfWeek() % 7);
    t.wDay = static_cast<WORD>(rule.Week());
    t.wHour = rule.Hour();
    t.wMinute = rule.Minute();
    return t;
}

namespace {

// Records come from the registry and other outside sources; a bias beyond a day is no real
// zone, and refusing it keeps every offset sum well inside 16 bits.
constexpr int64_t kMaxBiasMinutes = 24 * 60;

bool IsPlausibleBias(LONG bias) { return bias >= -kMaxBiasMinutes && bias <= kMaxBiasMinutes; }

}  // namespace

TimeZone PlatformAccess::MakeZone(const TIME_ZONE_INFORMATION& zone) {
    // A record with any bias outside plus or minus 1440 minutes gives the null zone.
    if (!IsPlausibleBias(zone.Bias) || !IsPlausibleBias(zone.StandardBias) || !IsPlausibleBias(zone.DaylightBias))
        return TimeZone();
    return TimeZone(new TimeZone::Record{zone, {1}});
}

// The null zone has no record and gives nullptr.
const TIME_ZONE_INFORMATION* PlatformAccess::ZoneRecord(const TimeZone& zone) {
    return zone.record_ ? &zone.record_->zone : nullptr;
}

TimeZone TimeZoneFromRecord(const TIME_ZONE_INFORMATION& record) { return PlatformAccess::MakeZone(record); }

// The null zone gives an all-zero record.
TIME_ZONE_INFORMATION ToZoneRecord(const TimeZone& zone) {
    TIME_ZONE_INFORMATION record;
    std::memset(&record, 0, sizeof record);
    if (const TIME_ZONE_INFORMATION* held = PlatformAccess::ZoneRecord(zone)) record = *held;
    return record;
}

TimeZone::TimeZone(const TimeZone& other) noexcept : record_(ShareRecord(other.record_)) {}

TimeZone& TimeZone::operator=(const TimeZone& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

TimeZone::~TimeZone() { Release(); }

void TimeZone::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        delete record;
    });
}

TimeZone TimeZone::Local() {
    TIME_ZONE_INFORMATION record;
    std::memset(&record, 0, sizeof record);
    // A failed read gives the null zone.
    if (GetTimeZoneInformation(&record) == TIME_ZONE_ID_INVALID) return {};
    return TimeZoneFromRecord(record);
}

TimeZone TimeZone::Create(int16_t offsetMinutes, const TransitionRule& daylightStart,
                          const TransitionRule& standardStart, int16_t daylightDeltaMinutes) {
    const bool daylightValid = daylightStart.IsValid(), standardValid = standardStart.IsValid();
    // Rules that are equal, or of which only one is valid, are refused, as is an offset beyond 18
    // hours (1080 minutes).
    if (daylightStart == standardStart && standardValid) return {};
    if (daylightValid != standardValid) return {};
    if (offsetMinutes < -1080 || offsetMinutes > 1080) return {};
    TIME_ZONE_INFORMATION record;
    std::memset(&record, 0, sizeof record);
    // The record counts minutes west of UTC: an offset of +60 becomes a Bias of -60, and a
    // daylight delta of 60 a DaylightBias of -60 against a StandardBias of 0.
    record.Bias = -offsetMinutes;
    // A zero delta leaves the dates zero, so the zone has no daylight saving.
    if (daylightValid && standardValid && daylightDeltaMinutes != 0) {
        record.DaylightDate = ToSystemTime(daylightStart);
        record.StandardDate = ToSystemTime(standardStart);
        record.DaylightBias = -daylightDeltaMinutes;
    }
    return TimeZoneFromRecord(record);
}

// Needs both transition months set and two different biases.
bool TimeZone::HasDaylightSaving() const {
    return record_ && record_->zone.StandardDate.wMonth != 0 && record_->zone.DaylightDate.wMonth != 0 &&
           record_->zone.StandardBias != record_->zone.DaylightBias;
}

int16_t TimeZone::StandardOffset() const {
    // Widened before negating, so a Bias of 300 gives an offset of -300.
    return record_ ? static_cast<int16_t>(-static_cast<int64_t>(record_->zone.Bias)) : 0;
}

int16_t TimeZone::DaylightDelta() const {
    if (!HasDaylightSaving()) return 0;
    // A StandardBias of 0 and a DaylightBias of -60 give a delta of 60.
    return static_cast<int16_t>(static_cast<int64_t>(record_->zone.StandardBias) - record_->zone.DaylightBias);
}

TimeZone::TransitionRule TimeZone::DaylightStartRule() const {
    return HasDaylightSaving() ? TransitionRuleFromSystemTime(record_->zone.DaylightDate) : TransitionRule();
}

TimeZone::TransitionRule TimeZone::StandardStartRule() const {
    return HasDaylightSaving() ? TransitionRuleFromSystemTime(record_->zone.StandardDate) : TransitionRule();
}

// A Windows zone keeps its daylight time in its rules: without them it is standard time throughout.
bool TimeZone::SystemIsDaylight(const DateTime&) const { return false; }

// Always the standard offset, whatever the date.
int16_t TimeZone::SystemOffsetAt(const DateTime&) const { return StandardOffset(); }

}  // namespace Sxi

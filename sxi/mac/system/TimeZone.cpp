// The Mac half of Sxi::TimeZone: a system zone (named, or of a fixed offset), with the yearly rules
// and a second fixed zone at the daylight offset when it was built from rules.
#include "sxi/core/TimeZone.h"

#include <atomic>

#include "host/mac/CoreFoundation.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/mac/system/MacTimeZone.h"
#include "sxi/mac/system/PlatformAccess.h"

namespace Sxi {

// One record is shared by every copy of a zone. It owns the two Core Foundation references and
// releases them with itself.
struct TimeZone::Record {
    CFTimeZoneRef base;
    CFTimeZoneRef daylight;  // null without rules
    // Stays default-constructed unless Create kept a daylight zone.
    TransitionRule daylightStart;
    TransitionRule standardStart;
    // Minutes the daylight zone adds to the standard offset; 0 for an adopted system zone.
    int16_t delta;
    // Starts at 1 for the zone Adopt returns.
    std::atomic<int32_t> refs;
};

// Takes over the reference passed in, which the record later releases, so callers pass a Create or
// Copy result. Null gives the empty zone.
TimeZone PlatformAccess::Adopt(CFTimeZoneRef base) {
    if (!base) return {};
    return TimeZone(new TimeZone::Record{base, nullptr, {}, {}, 0, {1}});
}

namespace {

// 18 hours either way.
constexpr int32_t kMaxOffsetMinutes = 1080;

bool SameBytes(const TimeZone::TransitionRule& a, const TimeZone::TransitionRule& b) { return a == b; }

int ThisYear() {
    DateTimeParts now = DateTime::Now().ToParts();
    // Falls back to 2001 when the current date yields no parts.
    return now.IsNull() ? 2001 : static_cast<int>(now.Year());
}

// Core Foundation absolute time, the instant argument its time-zone calls take.
double At(const DateTime& instant) { return instant.AbsoluteTime(); }

}  // namespace

TimeZone::TimeZone(const TimeZone& other) noexcept : record_(ShareRecord(other.record_)) {}

TimeZone& TimeZone::operator=(const TimeZone& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

TimeZone::~TimeZone() { Release(); }

void TimeZone::Release() noexcept {
    // Frees both Core Foundation zones before the record itself.
    ReleaseRecord(record_, [](Record* record) {
        CFRelease(record->base);
        if (record->daylight) CFRelease(record->daylight);
        delete record;
    });
}

// The default zone comes back as a copy, so Adopt can own it.
TimeZone TimeZone::Local() { return PlatformAccess::Adopt(CFTimeZoneCopyDefault()); }

TimeZone TimeZone::Create(int16_t offsetMinutes, const TransitionRule& daylightStart,
                          const TransitionRule& standardStart, int16_t daylightDeltaMinutes) {
    // Refuses identical valid rules, rules of which only one is valid, and offsets past 18 hours;
    // each case gives the empty zone.
    if (SameBytes(daylightStart, standardStart) && standardStart.IsValid()) return {};
    if (daylightStart.IsValid() != standardStart.IsValid()) return {};
    if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes) return {};
    // Here the base is always a fixed offset, never a named zone.
    CFTimeZoneRef base = CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, offsetMinutes * 60.0);
    if (!base) return {};
    TimeZone zone = PlatformAccess::Adopt(base);
    // The daylight zone is built only for a nonzero delta with two valid rules. For example,
    // offset 60 and delta 60 give a daylight zone 7200 seconds from GMT. Otherwise the zone is
    // fixed and reports no daylight saving.
    if (daylightDeltaMinutes != 0 && daylightStart.IsValid() && standardStart.IsValid()) {
        const double seconds = offsetMinutes * 60.0 + daylightDeltaMinutes * 60.0;
        zone.record_->daylight = CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, seconds);
        // A failed daylight zone discards the whole zone, base included.
        if (!zone.record_->daylight) return {};
        zone.record_->daylightStart = daylightStart;
        zone.record_->standardStart = standardStart;
        zone.record_->delta = daylightDeltaMinutes;
    }
    return zone;
}

bool TimeZone::HasDaylightSaving() const { return record_ && record_->daylight; }

int16_t TimeZone::StandardOffset() const {
    if (!record_) return 0;
    // A zone built from rules has a fixed base, so any instant gives its offset. The division
    // truncates, so -12600 seconds give -210.
    if (record_->daylight) return static_cast<int16_t>(CFTimeZoneGetSecondsFromGMT(record_->base, 0.0) / 60);
    // A system zone: its offset on 1 January or 1 July of this year, whichever is standard time
    // (the southern half of the world keeps daylight time in January).
    const int year = ThisYear();
    DateTime january = DateTime::FromParts(DateTimeParts(static_cast<uint32_t>(year), 1, 1));
    DateTime july = DateTime::FromParts(DateTimeParts(static_cast<uint32_t>(year), 7, 1));
    DateTime standard = CFTimeZoneIsDaylightSavingTime(record_->base, At(january)) ? july : january;
    return static_cast<int16_t>(CFTimeZoneGetSecondsFromGMT(record_->base, At(standard)) / 60);
}

int16_t TimeZone::DaylightDelta() const { return record_ ? record_->delta : 0; }

TimeZone::TransitionRule TimeZone::DaylightStartRule() const { return record_ ? record_->daylightStart : TransitionRule(); }

TimeZone::TransitionRule TimeZone::StandardStartRule() const { return record_ ? record_->standardStart : TransitionRule(); }

bool TimeZone::SystemIsDaylight(const DateTime& utc) const {
    // Asks only the base, so a zone from Create never reports daylight here.
    return record_ && !utc.IsInvalid() && CFTimeZoneIsDaylightSavingTime(record_->base, At(utc));
}

int16_t TimeZone::SystemOffsetAt(const DateTime& utc) const {
    if (!record_) return 0;
    // An invalid instant gives the standard offset rather than 0.
    if (utc.IsInvalid()) return StandardOffset();
    return static_cast<int16_t>(CFTimeZoneGetSecondsFromGMT(record_->base, At(utc)) / 60);
}

namespace MacOsX {

TimeZone TimeZoneFromName(const String& name) {
    if (name.IsEmpty()) return {};
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(name.Units()),
                                                    name.Length());
    if (!text) return {};
    // An unknown name gives null, which Adopt turns into the empty zone.
    CFTimeZoneRef zone = CFTimeZoneCreateWithName(kCFAllocatorDefault, text, false);
    CFRelease(text);
    return PlatformAccess::Adopt(zone);
}

Array<String> KnownTimeZoneNames() {
    Array<String> names;
    CFArrayRef known = CFTimeZoneCopyKnownNames();
    if (!known) return names;
    // Null or empty names are skipped, so the result can be shorter than the system's list.
    for (CFIndex i = 0; i < CFArrayGetCount(known); ++i) {
        auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(known, i));
        CFIndex length = name ? CFStringGetLength(name) : 0;
        if (length <= 0) continue;
        std::u16string units(static_cast<size_t>(length), u'\0');
        CFStringGetCharacters(name, CFRange{0, length}, reinterpret_cast<UniChar*>(units.data()));
        names.Append(String(units.data(), static_cast<int32_t>(length)));
    }
    CFRelease(known);
    return names;
}

}  // namespace MacOsX

}  // namespace Sxi

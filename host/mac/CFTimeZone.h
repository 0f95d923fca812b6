#pragma once
// CFTimeZone (NSTimeZone): zones of the machine's zone database by name, with the daylight-saving
// rules of today applied to every year, and zones of a fixed offset.
// Kept from the platform: the default zone is the machine's (read anew on every call); a name the
// database lacks gives NULL; fixed-offset zones from -18 to +18 hours, named "GMT+0100"; the offset
// from GMT and daylight saving at an instant; the list of known names.
// Not kept: abbreviations (tryAbbrev finds nothing more), the history of a zone's rules; an
// instant that is not finite gets the zone's standard offset and no daylight saving.
#include "host/mac/types.h"

#include <optional>
#include <string>

#include "host/mac/CFArray.h"
#include "host/mac/CFDate.h"
#include "host/mac/CFString.h"
#include "host/sim/TimeZone.h"

class NSTimeZone : public NSObject {
public:
    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeTimeZone; }

    const std::string& Name() const { return name_; }
    CFStringRef NameString() const { return nameString_; }
    // Seconds east of GMT at an instant, and whether daylight time is in force then.
    int32_t OffsetAt(CFAbsoluteTime at) const;
    bool IsDaylightAt(CFAbsoluteTime at) const;

    static NSTimeZone* Make(std::string name, const sim::TimeZoneRecord& record);
    static NSTimeZone* MakeFixed(int32_t secondsEast);

private:
    NSTimeZone(std::string name, int32_t standardSeconds, std::optional<sim::TimeZoneRecord> rules);

    std::string name_;
    int32_t standardSeconds_;
    std::optional<sim::TimeZoneRecord> rules_;  // with daylight saving
    CFStringRef nameString_;  // made with the zone: zones are read from several threads

public:
    ~NSTimeZone() override;
};

CFTimeZoneRef CFTimeZoneCopyDefault();
CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef allocator, CFStringRef name, Boolean tryAbbrev);
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval seconds);
CFArrayRef CFTimeZoneCopyKnownNames();
CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone);
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at);
Boolean CFTimeZoneIsDaylightSavingTime(CFTimeZoneRef zone, CFAbsoluteTime at);
CFTypeID CFTimeZoneGetTypeID();

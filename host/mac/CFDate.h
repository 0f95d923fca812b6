#pragma once
// Absolute time, CFDate (NSDate) and the Gregorian calendar functions of CoreFoundation.
// Kept from the platform: CFAbsoluteTime counts seconds (with fractions) since 2001-01-01 00:00:00
// UTC and reads the machine's clock; the Gregorian date of an instant in a zone (UTC without one),
// out-of-range fields of a date carried into the next (month 13 is January of the next year), the
// day of the week 1 Monday to 7 Sunday; the proleptic calendar before 1582.
#include "host/mac/types.h"

#include "host/mac/CFBase.h"

using CFTimeInterval = double;
using CFAbsoluteTime = CFTimeInterval;
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

class NSTimeZone;
using CFTimeZoneRef = const NSTimeZone*;

class NSDate : public NSObject {
public:
    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeDate; }

    CFAbsoluteTime At() const { return at_; }
    static NSDate* Make(CFAbsoluteTime at) { return new NSDate(at); }

private:
    explicit NSDate(CFAbsoluteTime at) : at_(at) {}
    CFAbsoluteTime at_;
};

using CFDateRef = const NSDate*;

struct CFGregorianDate {
    SInt32 year;
    SInt8 month;
    SInt8 day;
    SInt8 hour;
    SInt8 minute;
    double second;
};

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
CFTypeID CFDateGetTypeID();
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef zone);
CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate date, CFTimeZoneRef zone);
SInt32 CFAbsoluteTimeGetDayOfWeek(CFAbsoluteTime at, CFTimeZoneRef zone);

namespace hostmac {

// An instant on the machine's clock as 100-ns ticks since 1601 and back.
CFAbsoluteTime AbsoluteFromFileTime(uint64_t fileTime);
// Nothing for an instant before 1601 or not finite.
bool FileTimeFromAbsolute(CFAbsoluteTime at, uint64_t& fileTime);

}  // namespace hostmac

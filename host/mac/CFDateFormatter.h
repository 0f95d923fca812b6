#pragma once
// CFDateFormatter: the text of an instant in a locale's date and time styles.
// Kept from the platform: the formatter takes the default zone when it is made; styles none,
// short and long; the date comes before the time, one space apart; a style of none leaves its part
// out; both none give the empty string; a locale the machine has no calendar for takes its
// language's, else the root locale's patterns.
// Not kept: the medium and full styles (they format as long), patterns set by the caller, other
// calendars than the Gregorian one; zone names (the long time shows the zone as "GMT" or
// "GMT+02:00").
// Failure switch "CFDateFormatterCreate": NULL.
#include "host/mac/types.h"

#include "host/mac/CFDate.h"
#include "host/mac/CFLocale.h"
#include "host/mac/CFString.h"
#include "host/mac/CFTimeZone.h"

using CFDateFormatterStyle = CFIndex;
enum : CFDateFormatterStyle {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4,
};

class CFDateFormatterObject;
using CFDateFormatterRef = CFDateFormatterObject*;

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
// A new string (one reference), or NULL for a NULL formatter.
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
CFTypeID CFDateFormatterGetTypeID();

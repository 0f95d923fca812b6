#pragma once
// NSRange: a run of UTF-16 units of a text (location, length), as the text controls select them.
#include "host/mac/types.h"

#include "host/mac/NSObject.h"

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return NSRange{location, length}; }
inline NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
inline bool NSLocationInRange(NSUInteger location, NSRange range) {
    return location >= range.location && location - range.location < range.length;
}
inline bool NSEqualRanges(NSRange a, NSRange b) { return a.location == b.location && a.length == b.length; }
// The overlap of two ranges; empty (at 0) when they do not overlap.
NSRange NSIntersectionRange(NSRange a, NSRange b);

#pragma once
// Foundation's rectangle functions over the geometry types of NSValue.h, as the views and windows
// use them. Rectangles are y-up; a rectangle with no width or no height is empty.
#include "host/mac/types.h"

#include <algorithm>

#include "host/mac/NSValue.h"

inline CGFloat NSMinX(const NSRect& r) { return r.origin.x; }
inline CGFloat NSMinY(const NSRect& r) { return r.origin.y; }
inline CGFloat NSMaxX(const NSRect& r) { return r.origin.x + r.size.width; }
inline CGFloat NSMaxY(const NSRect& r) { return r.origin.y + r.size.height; }
inline CGFloat NSMidX(const NSRect& r) { return r.origin.x + r.size.width / 2; }
inline CGFloat NSMidY(const NSRect& r) { return r.origin.y + r.size.height / 2; }
inline CGFloat NSWidth(const NSRect& r) { return r.size.width; }
inline CGFloat NSHeight(const NSRect& r) { return r.size.height; }

inline bool NSIsEmptyRect(const NSRect& r) { return !(r.size.width > 0 && r.size.height > 0); }
inline bool NSEqualPoints(const NSPoint& a, const NSPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool NSEqualSizes(const NSSize& a, const NSSize& b) { return a.width == b.width && a.height == b.height; }

// The lower and left edges are inside, the upper and right ones outside (the unflipped rule).
inline bool NSPointInRect(const NSPoint& p, const NSRect& r) {
    return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y >= NSMinY(r) && p.y < NSMaxY(r);
}
// NSMouseInRect: in a flipped view the top edge is the inside one.
inline bool NSMouseInRect(const NSPoint& p, const NSRect& r, bool flipped) {
    if (!flipped) return NSPointInRect(p, r);
    return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y > NSMinY(r) && p.y <= NSMaxY(r);
}

inline NSRect NSOffsetRect(const NSRect& r, CGFloat dx, CGFloat dy) {
    return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}
inline NSRect NSInsetRect(const NSRect& r, CGFloat dx, CGFloat dy) {
    return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}
// The overlap, or the zero rectangle when there is none.
inline NSRect NSIntersectionRect(const NSRect& a, const NSRect& b) {
    CGFloat left = std::max(NSMinX(a), NSMinX(b)), right = std::min(NSMaxX(a), NSMaxX(b));
    CGFloat bottom = std::max(NSMinY(a), NSMinY(b)), top = std::min(NSMaxY(a), NSMaxY(b));
    if (right <= left || top <= bottom) return NSRect{};
    return NSMakeRect(left, bottom, right - left, top - bottom);
}
// The smallest rectangle around both; an empty one does not count.
inline NSRect NSUnionRect(const NSRect& a, const NSRect& b) {
    if (NSIsEmptyRect(a)) return b;
    if (NSIsEmptyRect(b)) return a;
    CGFloat left = std::min(NSMinX(a), NSMinX(b)), right = std::max(NSMaxX(a), NSMaxX(b));
    CGFloat bottom = std::min(NSMinY(a), NSMinY(b)), top = std::max(NSMaxY(a), NSMaxY(b));
    return NSMakeRect(left, bottom, right - left, top - bottom);
}
inline bool NSIntersectsRect(const NSRect& a, const NSRect& b) { return !NSIsEmptyRect(NSIntersectionRect(a, b)); }
inline bool NSContainsRect(const NSRect& outer, const NSRect& inner) {
    return !NSIsEmptyRect(inner) && NSMinX(inner) >= NSMinX(outer) && NSMaxX(inner) <= NSMaxX(outer) &&
           NSMinY(inner) >= NSMinY(outer) && NSMaxY(inner) <= NSMaxY(outer);
}

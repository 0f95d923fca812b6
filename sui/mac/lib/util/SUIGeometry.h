#pragma once
// The rectangle and size helpers the element layout code shares. Insets are four floats in the
// order top, right, bottom, left; rectangles are an origin and a size with y upward.
#include <utility>

#include "host/mac/NSGeometry.h"

struct SUIInsets {
    CGFloat top = 0, right = 0, bottom = 0, left = 0;
};

inline SUIInsets SUIMakeInsets(CGFloat top, CGFloat right, CGFloat bottom, CGFloat left) { return {top, right, bottom, left}; }

inline NSRect SUIInsetRect(NSRect r, SUIInsets i) {
    return NSMakeRect(r.origin.x + i.left, r.origin.y + i.bottom, r.size.width - (i.left + i.right),
                      r.size.height - (i.bottom + i.top));
}

inline NSRect SUIOutsetRect(NSRect r, SUIInsets i) {
    return NSMakeRect(r.origin.x - i.left, r.origin.y - i.bottom, r.size.width + i.right + i.left,
                      r.size.height + i.top + i.bottom);
}

inline NSSize SUISmallerSize(NSSize a, NSSize b) {
    return NSMakeSize(a.width < b.width ? a.width : b.width, a.height < b.height ? a.height : b.height);
}

inline NSSize SUILargerSize(NSSize a, NSSize b) {
    return NSMakeSize(a.width > b.width ? a.width : b.width, a.height > b.height ? a.height : b.height);
}

inline NSSize SUISizeDifference(NSSize a, NSSize b) { return NSMakeSize(a.width - b.width, a.height - b.height); }

inline void SUISwap(int& a, int& b) { std::swap(a, b); }

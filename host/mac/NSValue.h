#pragma once
// NSValue: a boxed point, size, rectangle (the framework keeps geometry in collections) or pointer
// (a context handed between threads), and Foundation's geometry types (NSGeometry).
// Kept from the platform: valueWithPoint:, valueWithSize:, valueWithRect:, valueWithPointer:
// (autoreleased; the pointer is kept as given, what it points to neither retained nor copied) and
// the matching readings (a zero value for another kind); isEqual compares kind and value.
// Not kept: other boxed types (ranges, arbitrary Objective-C types).
#include "host/mac/types.h"

#include "host/mac/NSObject.h"

using CGFloat = double;
struct NSPoint {
    CGFloat x = 0, y = 0;
};
struct NSSize {
    CGFloat width = 0, height = 0;
};
struct NSRect {
    NSPoint origin;
    NSSize size;
};
inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return NSPoint{x, y}; }
inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return NSSize{width, height}; }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return NSRect{{x, y}, {width, height}}; }
inline bool NSEqualRects(const NSRect& a, const NSRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

class NSValue : public NSObject {
public:
    static NSValue* valueWithPoint(NSPoint point);
    static NSValue* valueWithSize(NSSize size);
    static NSValue* valueWithRect(NSRect rect);
    static NSValue* valueWithPointer(const void* pointer);
    NSPoint pointValue() const { return kind_ == Kind::Point ? rect_.origin : NSPoint{}; }
    NSSize sizeValue() const { return kind_ == Kind::Size ? rect_.size : NSSize{}; }
    NSRect rectValue() const { return kind_ == Kind::Rect ? rect_ : NSRect{}; }
    void* pointerValue() const { return kind_ == Kind::Pointer ? const_cast<void*>(pointer_) : nullptr; }

    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;

private:
    enum class Kind { Point, Size, Rect, Pointer };
    NSValue(Kind kind, NSRect rect) : kind_(kind), rect_(rect) {}
    Kind kind_;
    NSRect rect_;
    const void* pointer_ = nullptr;
};

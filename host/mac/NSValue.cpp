/*
 * Each factory stores its value in one rectangle field plus a pointer field and autoreleases the
 * result. Unused parts stay zero, so equality and hashing can compare every field along with the
 * kind.
 */
#include "host/mac/NSValue.h"

#include <functional>

NSValue* NSValue::valueWithPoint(NSPoint point) {
    // A point goes in the rectangle's origin with a zero size; only the kind tells it apart from
    // such a rectangle.
    return static_cast<NSValue*>((new NSValue(Kind::Point, NSRect{point, {}}))->autorelease());
}

NSValue* NSValue::valueWithSize(NSSize size) {
    return static_cast<NSValue*>((new NSValue(Kind::Size, NSRect{{}, size}))->autorelease());
}

NSValue* NSValue::valueWithRect(NSRect rect) { return static_cast<NSValue*>((new NSValue(Kind::Rect, rect))->autorelease()); }

NSValue* NSValue::valueWithPointer(const void* pointer) {
    auto* value = new NSValue(Kind::Pointer, NSRect{});
    value->pointer_ = pointer;
    return static_cast<NSValue*>(value->autorelease());
}

bool NSValue::isEqual(const NSObject* other) const {
    auto* value = dynamic_cast<const NSValue*>(other);
    return value && value->kind_ == kind_ && NSEqualRects(value->rect_, rect_) && value->pointer_ == pointer_;
}

CFHashCode NSValue::hash() const {
    // Each field's hash is shifted by its place before mixing, so a point (1, 2) and a point (2,
    // 1) need not collide.
    std::hash<double> h;
    return static_cast<CFHashCode>(h(rect_.origin.x) ^ (h(rect_.origin.y) << 1) ^ (h(rect_.size.width) << 2) ^
                                   (h(rect_.size.height) << 3) ^ static_cast<size_t>(kind_) ^
                                   std::hash<const void*>()(pointer_));
}

/*
 * Keeps a path as a list of move, line, curve and close elements, plus the point where the current
 * subpath started. The building methods append elements, and an arc or a rounded rectangle becomes
 * lines and cubic curves. An element stores its end point first; elementAtIndex and Replay reorder
 * a curve's points into the two control points, then the end. fill, stroke and addClip replay the
 * list into the current context's port and then act on it. The rectangle functions at the end draw
 * straight into the port.
 */
#include "host/mac/NSBezierPath.h"

#include <algorithm>
#include <cmath>

#include "host/mac/CFBase.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/world.h"

namespace {

// The current graphics context's port, or null when there is no context. Every drawing call below
// does nothing on null.
CGContextRef CurrentPort() {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}


}  // namespace

// `new` gives one reference and autorelease hands it to the pool, so the factories below return
// autoreleased paths.
NSBezierPath* NSBezierPath::bezierPath() { return static_cast<NSBezierPath*>((new NSBezierPath)->autorelease()); }

NSBezierPath* NSBezierPath::bezierPathWithRect(NSRect rect) {
    NSBezierPath* path = bezierPath();
    path->appendBezierPathWithRect(rect);
    return path;
}

NSBezierPath* NSBezierPath::bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius) {
    NSBezierPath* path = bezierPath();
    path->appendBezierPathWithRoundedRect(rect, xRadius, yRadius);
    return path;
}

NSBezierPath* NSBezierPath::bezierPathWithOvalInRect(NSRect rect) {
    NSBezierPath* path = bezierPath();
    path->appendBezierPathWithOvalInRect(rect);
    return path;
}

// Builds a one-off autoreleased path and draws it at once. Nothing is drawn without a context.
void NSBezierPath::fillRect(NSRect rect) { bezierPathWithRect(rect)->fill(); }
void NSBezierPath::strokeRect(NSRect rect) { bezierPathWithRect(rect)->stroke(); }

// Each move starts a new subpath, and its point becomes the one that closePath returns to.
void NSBezierPath::moveToPoint(NSPoint point) {
    elements_.push_back({Kind::Move, {point, {}, {}}});
    subpathStart_ = point;
}

void NSBezierPath::lineToPoint(NSPoint point) {
    if (!HasCurrentPoint()) hostmac::Crash("NSBezierPath lineToPoint: without a current point");
    elements_.push_back({Kind::Line, {point, {}, {}}});
}

void NSBezierPath::curveToPoint(NSPoint end, NSPoint control1, NSPoint control2) {
    if (!HasCurrentPoint()) hostmac::Crash("NSBezierPath curveToPoint: without a current point");
    elements_.push_back({Kind::Curve, {end, control1, control2}});
}

// Does nothing on an empty path or straight after another close, so repeated calls add only one
// Close. The Close stores the subpath's start, so currentPoint afterwards is that start.
void NSBezierPath::closePath() {
    if (!HasCurrentPoint() || elements_.back().kind == Kind::Close) return;
    elements_.push_back({Kind::Close, {subpathStart_, {}, {}}});
}

// Only the elements go; the line width, winding rule and stored subpath start stay. The next
// moveToPoint replaces the start.
void NSBezierPath::removeAllPoints() { elements_.clear(); }

// `points` may be null. When given, it needs room for three points for a curve. A close writes
// nothing to it.
NSBezierPathElement NSBezierPath::elementAtIndex(NSInteger index, NSPoint* points) const {
    if (index < 0 || index >= elementCount()) hostmac::Crash("NSBezierPath elementAtIndex: out of range");
    const Element& element = elements_[static_cast<size_t>(index)];
    switch (element.kind) {
    case Kind::Move:
        if (points) points[0] = element.points[0];
        return NSMoveToBezierPathElement;
    case Kind::Line:
        if (points) points[0] = element.points[0];
        return NSLineToBezierPathElement;
    case Kind::Curve:
        if (points) {
            points[0] = element.points[1];
            points[1] = element.points[2];
            points[2] = element.points[0];
        }
        return NSCurveToBezierPathElement;
    case Kind::Close: break;
    }
    return NSClosePathBezierPathElement;
}

NSPoint NSBezierPath::currentPoint() const {
    if (!HasCurrentPoint()) hostmac::Crash("NSBezierPath currentPoint without a current point");
    // The last element's first stored point: a curve's end point, or a close's subpath start.
    return elements_.back().points[0];
}

// Works on unit vectors from the corner towards the current point and towards `toward`. If either
// leg has zero length, the radius is not positive or NaN, or the legs are parallel (the cross
// product is within 1e-12 of their lengths' product), it only adds a line to the corner.
void NSBezierPath::appendBezierPathWithArcFromPoint(NSPoint corner, NSPoint toward, CGFloat radius) {
    if (!HasCurrentPoint()) hostmac::Crash("NSBezierPath arc without a current point");
    NSPoint from = currentPoint();
    double ax = from.x - corner.x, ay = from.y - corner.y, bx = toward.x - corner.x, by = toward.y - corner.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0 || !(radius > 0) || std::abs(ax * by - ay * bx) < 1e-12 * la * lb) {
        lineToPoint(corner);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));  // between the legs
    // The distance along each leg from the corner to the tangent points. For a right angle with
    // radius 10: angle = pi/2, so along = 10/tan(pi/4) = 10. The sweep is pi/2 and handle =
    // 4/3*tan(pi/8)*10 ≈ 5.52, the usual quarter-circle handle.
    double along = radius / std::tan(angle / 2);
    NSPoint t1{corner.x + ax * along, corner.y + ay * along};
    NSPoint t2{corner.x + bx * along, corner.y + by * along};
    // The arc turns by pi - angle; its cubic handles lie along the legs, towards the corner.
    double sweep = M_PI - angle;
    double handle = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
    lineToPoint(t1);
    // Each handle starts at its tangent point and moves back along its leg towards the corner by
    // `handle`.
    curveToPoint(t2, NSPoint{t1.x - ax * handle, t1.y - ay * handle}, NSPoint{t2.x - bx * handle, t2.y - by * handle});
}

// Moves to the origin and goes counter-clockwise in y-up coordinates: bottom-right, top-right,
// top-left, then close. This resets the subpath start to the origin.
void NSBezierPath::appendBezierPathWithRect(NSRect rect) {
    moveToPoint(rect.origin);
    lineToPoint({NSMaxX(rect), NSMinY(rect)});
    lineToPoint({NSMaxX(rect), NSMaxY(rect)});
    lineToPoint({NSMinX(rect), NSMaxY(rect)});
    closePath();
}

// An empty rectangle adds nothing. The radii are clamped to [0, half the side]: a 100x40 rectangle
// with radii 30 and 30 gets rx 30 and ry 20. A zero radius in either direction gives the plain
// rectangle.
void NSBezierPath::appendBezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius) {
    if (NSIsEmptyRect(rect)) return;
    double rx = std::clamp(xRadius, 0.0, NSWidth(rect) / 2), ry = std::clamp(yRadius, 0.0, NSHeight(rect) / 2);
    if (rx == 0 || ry == 0) {
        appendBezierPathWithRect(rect);
        return;
    }
    const double k = 0.5522847498;  // the cubic handle of a quarter circle, per radius
    double l = NSMinX(rect), r = NSMaxX(rect), b = NSMinY(rect), t = NSMaxY(rect);
    // Starts on the bottom edge just after the bottom-left corner and goes counter-clockwise. Each
    // edge line is followed by its corner's curve, whose handles lie k*radius along the two edges.
    moveToPoint({l + rx, b});
    lineToPoint({r - rx, b});
    curveToPoint({r, b + ry}, {r - rx + rx * k, b}, {r, b + ry - ry * k});
    lineToPoint({r, t - ry});
    curveToPoint({r - rx, t}, {r, t - ry + ry * k}, {r - rx + rx * k, t});
    lineToPoint({l + rx, t});
    curveToPoint({l, t - ry}, {l + rx - rx * k, t}, {l, t - ry + ry * k});
    lineToPoint({l, b + ry});
    curveToPoint({l + rx, b}, {l, b + ry - ry * k}, {l + rx - rx * k, b});
    closePath();
}

void NSBezierPath::appendBezierPathWithOvalInRect(NSRect rect) {
    if (NSIsEmptyRect(rect)) return;
    // With radii of half each side, the four corner curves meet and the straight lines between
    // them have zero length, which gives an ellipse.
    appendBezierPathWithRoundedRect(rect, NSWidth(rect) / 2, NSHeight(rect) / 2);
}

// The box around every stored point. A curve's control points count, so it can be larger than the
// drawn curve. A Close adds nothing, since its point repeats the move's. A path holding only a
// move gives a zero-size rectangle at that point.
NSRect NSBezierPath::bounds() const {
    if (elements_.empty()) return NSRect{};
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (const Element& element : elements_) {
        int count = element.kind == Kind::Curve ? 3 : element.kind == Kind::Close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            left = std::min(left, element.points[i].x);
            right = std::max(right, element.points[i].x);
            bottom = std::min(bottom, element.points[i].y);
            top = std::max(top, element.points[i].y);
        }
    }
    return NSMakeRect(left, bottom, right - left, top - bottom);
}

// Begins a fresh path in the port, dropping any path already there, and adds each element in order
// with a curve's points reordered. Its callers check the port first.
void NSBezierPath::Replay() const {
    CGContextRef port = CurrentPort();
    CGContextBeginPath(port);
    for (const Element& element : elements_) {
        const NSPoint* p = element.points;
        switch (element.kind) {
        case Kind::Move: CGContextMoveToPoint(port, p[0].x, p[0].y); break;
        case Kind::Line: CGContextAddLineToPoint(port, p[0].x, p[0].y); break;
        case Kind::Curve: CGContextAddCurveToPoint(port, p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y); break;
        case Kind::Close: CGContextClosePath(port); break;
        }
    }
}

// The winding rule picks even-odd or non-zero filling. Filling uses the replayed path in the port.
void NSBezierPath::fill() const {
    CGContextRef port = CurrentPort();
    if (!port) return;
    Replay();
    if (windingRule_ == NSEvenOddWindingRule)
        CGContextEOFillPath(port);
    else
        CGContextFillPath(port);
}

// The line width is set inside a saved state, so it does not stay in the context after the stroke.
void NSBezierPath::stroke() const {
    CGContextRef port = CurrentPort();
    if (!port) return;
    CGContextSaveGState(port);
    CGContextSetLineWidth(port, lineWidth_);
    Replay();
    CGContextStrokePath(port);
    CGContextRestoreGState(port);
}

// No state is saved, so the narrowed clip stays in the context until the caller restores an
// earlier state.
void NSBezierPath::addClip() const {
    CGContextRef port = CurrentPort();
    if (!port) return;
    Replay();
    if (windingRule_ == NSEvenOddWindingRule)
        CGContextEOClip(port);
    else
        CGContextClip(port);
}

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation) {
    CGContextRef port = CurrentPort();
    if (!port) return;
    CGContextSaveGState(port);
    // Source-over blends normally. Every other operation uses copy, which replaces the destination
    // with the current fill colour.
    CGContextSetBlendMode(port, operation == NSCompositeSourceOver ? kCGBlendModeNormal : kCGBlendModeCopy);
    // Clear sets a fill of transparent black, so the copy erases the rectangle. The save and
    // restore keep this colour and the blend mode from leaking out.
    if (operation == NSCompositeClear) CGContextSetRGBFillColor(port, 0, 0, 0, 0);
    CGContextFillRect(port, rect);
    CGContextRestoreGState(port);
}

void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositeCopy); }

// Four one-point strips just inside the edges. For a 10x5 rectangle at (0,0): rows y=0 and y=4,
// columns x=0 and x=9. They overlap at the corners, and with copy that gives the same pixels.
void NSFrameRect(NSRect rect) {
    if (NSIsEmptyRect(rect)) return;
    NSRectFill(NSMakeRect(NSMinX(rect), NSMinY(rect), NSWidth(rect), 1));
    NSRectFill(NSMakeRect(NSMinX(rect), NSMaxY(rect) - 1, NSWidth(rect), 1));
    NSRectFill(NSMakeRect(NSMinX(rect), NSMinY(rect), 1, NSHeight(rect)));
    NSRectFill(NSMakeRect(NSMaxX(rect) - 1, NSMinY(rect), 1, NSHeight(rect)));
}

#pragma once
// NSBezierPath: a path of lines and curves in the current view's coordinates, filled, stroked or
// used as a clip in the current graphics context; and AppKit's rectangle-filling functions.
// Kept from the platform: moveToPoint starts a subpath, lineToPoint and curveToPoint extend it
// (a path without a current point crashes, as the platform raises); closePath closes it;
// appendBezierPathWithArcFromPoint adds a line to the first tangent point and an arc of the radius
// that touches both legs of the corner (a corner without an angle gives a line to it); a rounded
// rectangle's radii are limited to half of each side; fill uses the path's winding rule (non-zero
// unless set), stroke its line width (1 unless set); addClip intersects the context's clip;
// bounds covers the points (control points included) and is zero for an empty path; nothing is
// drawn without a current context. NSRectFill copies the colour into the rectangle (NSCompositeCopy),
// NSFrameRect draws a one-point frame inside it.
// Not kept: dashes, line caps and joins other than butt and miter, flattening parameters,
// transforms of a path, glyphs.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/NSGeometry.h"

enum NSWindingRule : NSUInteger { NSNonZeroWindingRule = 0, NSEvenOddWindingRule = 1 };
enum NSBezierPathElement : NSUInteger {
    NSMoveToBezierPathElement = 0,
    NSLineToBezierPathElement = 1,
    NSCurveToBezierPathElement = 2,
    NSClosePathBezierPathElement = 3,
};
enum NSCompositingOperation : NSUInteger { NSCompositeClear = 0, NSCompositeCopy = 1, NSCompositeSourceOver = 2 };

class NSBezierPath : public NSObject {
public:
    // Autoreleased.
    static NSBezierPath* bezierPath();
    static NSBezierPath* bezierPathWithRect(NSRect rect);
    static NSBezierPath* bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius);
    static NSBezierPath* bezierPathWithOvalInRect(NSRect rect);
    static void fillRect(NSRect rect);
    static void strokeRect(NSRect rect);

    void moveToPoint(NSPoint point);
    void lineToPoint(NSPoint point);
    void curveToPoint(NSPoint end, NSPoint control1, NSPoint control2);
    void appendBezierPathWithArcFromPoint(NSPoint corner, NSPoint toward, CGFloat radius);
    void appendBezierPathWithRect(NSRect rect);
    void appendBezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius);
    void appendBezierPathWithOvalInRect(NSRect rect);
    void closePath();
    void removeAllPoints();

    bool isEmpty() const { return elements_.empty(); }
    NSInteger elementCount() const { return static_cast<NSInteger>(elements_.size()); }
    // The element's kind and its points (a curve's two control points, then its end point).
    NSBezierPathElement elementAtIndex(NSInteger index, NSPoint* points) const;
    NSPoint currentPoint() const;
    NSRect bounds() const;
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    NSWindingRule windingRule() const { return windingRule_; }
    void setWindingRule(NSWindingRule rule) { windingRule_ = rule; }

    void fill() const;
    void stroke() const;
    void addClip() const;

private:
    NSBezierPath() = default;
    ~NSBezierPath() override = default;

    enum class Kind { Move, Line, Curve, Close };
    struct Element {
        Kind kind;
        NSPoint points[3];  // the end point first, then the two control points of a curve
    };
    void Replay() const;
    bool HasCurrentPoint() const { return !elements_.empty(); }

    std::vector<Element> elements_;
    NSPoint subpathStart_{};
    CGFloat lineWidth_ = 1;
    NSWindingRule windingRule_ = NSNonZeroWindingRule;
};

void NSRectFill(NSRect rect);
void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation);
void NSFrameRect(NSRect rect);

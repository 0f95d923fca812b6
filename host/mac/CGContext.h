#pragma once
// CoreGraphics drawing contexts over the raster core: bitmap contexts on 32-bit premultiplied
// pixels, the graphics state, paths, fills, strokes and clipping.
// Kept from the platform: user space is y-up with its origin at the bottom-left corner of the
// bitmap (row 0 of the memory is the top row); the current transformation matrix (CTM) maps user
// space to it and applies to path points as they are added; the graphics state (CTM, clip, fill
// and stroke colours, line width, global alpha, antialiasing) is saved and restored on a stack;
// fills use the non-zero or the even-odd rule and close every subpath; strokes are centred on the
// path with butt caps and mitred joins (miter limit 10); filling and stroking empty the current
// path; clipping intersects the clip with a path (or a rectangle) and empties the path; colours are
// laid premultiplied over what is there (source-over), times the global alpha; with antialiasing
// off, a pixel is covered or not. CGContextAddArc's clockwise flag is meant in the y-up user space
// (0: counter-clockwise, growing angles).
// Bitmap contexts hold 8 bits a component, premultiplied, alpha first or last; the context keeps
// its pixels as blue, green, red, alpha words whatever the order asked for, so memory a caller
// gives must be in that order (alpha first, 32-bit little-endian). Images and layers
// (CGImage.h, CGLayer.h) are drawn through DrawSurface: each device pixel whose centre falls in the
// rectangle takes the picture's pixel under that centre (no smoothing), laid over what is there
// times the global alpha, or in its place with the copy blend mode (only under transforms that
// scale and move; a rotated picture is not drawn). The colour blend mode lays a
// fill's hue and saturation over each pixel and keeps the pixel's luminosity (pixman's HSL colour
// operator).
// Not kept: colour spaces (device RGB only; a named space is device RGB), patterns, shadows,
// dashes, caps and joins other than the defaults, text, blend modes other than normal, copy and
// colour, PDF contexts.
// Failure switch: "CGBitmapContextCreate" makes the call answer NULL.
#include "host/mac/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSGeometry.h"

namespace raster {
class Surface;
struct Rect;
}

using CGPoint = NSPoint;
using CGSize = NSSize;
using CGRect = NSRect;
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return NSMakeRect(x, y, width, height); }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return NSMakeSize(width, height); }
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return NSMakePoint(x, y); }

struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};
extern const CGAffineTransform CGAffineTransformIdentity;
inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);

class CGColorSpace : public NSObject {};
using CGColorSpaceRef = CGColorSpace*;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
extern const CFStringRef kCGColorSpaceGenericRGB;
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name);
void CGColorSpaceRelease(CGColorSpaceRef space);

enum : uint32_t {
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrder32Little = 2u << 12,
    kCGBitmapByteOrderMask = 0x7000,
};

enum CGPathDrawingMode : int32_t { kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke };
enum CGBlendMode : int32_t { kCGBlendModeNormal = 0, kCGBlendModeColor = 14, kCGBlendModeCopy = 17 };

class CGContext;
using CGContextRef = CGContext*;

// 8 bits a component, premultiplied alpha first or last, default or 32-bit little-endian order;
// anything else, a size of 0 or a row shorter than the width answers NULL. Null data: the context
// keeps zeroed memory of its own. Memory the caller gives must hold BGRA words (alpha first,
// 32-bit little-endian); another order with the caller's memory answers NULL.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetShouldAntialias(CGContextRef context, bool antialias);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);

void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y);
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
// The current point in user space.
CGPoint CGContextGetPathCurrentPoint(CGContextRef context);

void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
void CGContextFillPath(CGContextRef context);
void CGContextEOFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextClearRect(CGContextRef context, CGRect rect);
void CGContextClip(CGContextRef context);
void CGContextEOClip(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
// The clip's bounds in user space (device pixels mapped back through the CTM).
CGRect CGContextGetClipBoundingBox(CGContextRef context);

namespace hostmac {

// A context over a surface the caller keeps (a window's back store).
CGContextRef CreateSurfaceContext(std::shared_ptr<raster::Surface> surface);
std::shared_ptr<raster::Surface> ContextSurface(CGContextRef context);
// A user-space rectangle of the context in whole device pixels (rows counted from the surface's
// top), and the part of it inside the context's clip: where drawing that goes straight to the
// pixels (text) may go. Empty without a surface.
raster::Rect DeviceRect(CGContextRef context, CGRect rect);
raster::Rect ClippedDeviceRect(CGContextRef context, CGRect rect);
// Draws a premultiplied Bgra32 picture into a user-space rectangle of the context (its top row at
// the rectangle's top in user space), through the clip, times the global alpha and `fraction`.
void DrawSurface(CGContextRef context, CGRect rect, const raster::Surface& picture, CGFloat fraction = 1);
// The next fills of the graphics state draw a ring of `width` pixels around the filled shape, in
// the colour given, instead of the shape (AppKit's focus-ring style); the ring lies outside the
// view that draws it, so the view's clip does not hold it: only the limit below does.
void SetFocusRingOnly(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha, CGFloat width);
// While a window draws a marked area from its top view down, focus rings are drawn only inside it
// (a rectangle of the context's user space at the identity transform; null: no limit), so that
// drawing a marked area gives the pixels drawing the whole window would.
void LimitFocusRings(CGContextRef context, const CGRect* area);
// The area of the last focus ring drawn (user space at the identity transform), so that the window
// draws it whole when a mark touches it; false when none was drawn.
bool LastFocusRingArea(CGContextRef context, CGRect& area);

}  // namespace hostmac

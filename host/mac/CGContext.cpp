/*
 * Implements Core Graphics bitmap contexts over raster::Surface: a graphics state stack, paths,
 * fills, strokes, clipping and picture drawing. Path points go through the CTM into y-down device
 * pixels as they are added. Each drawing call then rasterizes the stored polylines into a coverage
 * mask, limits it to the clip rectangle and mask, and composites a premultiplied colour. A path
 * lives until it is drawn, clipped or begun anew, and it is not part of the saved state. The
 * hostmac functions add picture drawing with nearest-neighbour scaling, and focus rings that fills
 * draw instead while a ring width is set.
 */
#include "host/mac/CGContext.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <pixman.h>

#include "host/mac/world.h"
#include "host/raster/PathFill.h"

const CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};

// Applies t1 and then t2 to row vectors, so CGContextConcatCTM passes its argument first and new
// transforms act in the user space set up by earlier ones.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,         t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,         t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t) {
    return {t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty};
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace; }
const CFStringRef kCGColorSpaceGenericRGB = CFSTR("kCGColorSpaceGenericRGB");
// Every colour space is the same kind of object; the name is only checked for NULL.
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name) { return name ? new CGColorSpace : nullptr; }
void CGColorSpaceRelease(CGColorSpaceRef space) {
    if (space) space->release();
}

namespace {

constexpr double kCGMiterLimit = 10;
// Curves and arcs become lines no farther than this from the true curve (in pixels).
constexpr double kCGFlatness = 0.1;

// Colours are kept as given, and PaintMask clamps them to 0–1 when drawing.
struct CGGState {
    CGAffineTransform ctm = CGAffineTransformIdentity;
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    // In user units, scaled by DeviceScale when stroking.
    double lineWidth = 1;
    double alpha = 1;
    bool antialias = true;
    CGBlendMode blend = kCGBlendModeNormal;
    raster::Rect clipRect;                       // device pixels
    std::shared_ptr<const raster::Coverage> clipMask;  // over the clip rectangle, when not a rectangle
    double ringWidth = 0;  // fills draw a focus ring of this width instead, when not 0
    double ring[4] = {0, 0, 0, 0};
};

}  // namespace

class CGContext : public NSObject {
public:
    // The clip starts as the whole surface.
    explicit CGContext(std::shared_ptr<raster::Surface> surface) : surface_(std::move(surface)) {
        state_.clipRect = surface_->Bounds();
    }

    std::shared_ptr<raster::Surface> surface_;
    CGGState state_;
    // Saved states for CGContextSaveGState; the path is not saved with them.
    std::vector<CGGState> saved_;
    // Set by LimitFocusRings; it cuts focus rings only, not other drawing.
    std::optional<raster::Rect> ringLimit_;  // device pixels
    // The ring's area before ringLimit_ cuts it, read by LastFocusRingArea.
    std::optional<raster::Rect> lastRing_;   // device pixels
    // Points are stored already transformed, so a later change to the CTM does not move what was
    // added before it.
    std::vector<raster::Polyline> path_;  // device pixels, y down
    // Empty until a MoveTo, and empty again after ClearPath.
    std::optional<CGPoint> current_;      // user space
    CGPoint subpathStart_{};

    // User space to device pixels (y down).
    raster::PathPoint Device(CGPoint user) const {
        CGPoint p = CGPointApplyAffineTransform(user, state_.ctm);
        // The surface's rows count from the top: on a surface 100 high, user y 10 under the
        // identity CTM lands on row 90.
        return {p.x, surface_->height() - p.y};
    }
    void MoveTo(CGPoint user) {
        // Each MoveTo starts a new, open polyline.
        path_.push_back({{Device(user)}, false});
        current_ = user;
        subpathStart_ = user;
    }
    void LineTo(CGPoint user) {
        // Without a current point, a line instead starts a new subpath at its end point.
        if (!current_) {
            MoveTo(user);
            return;
        }
        path_.back().points.push_back(Device(user));
        current_ = user;
    }
    // The length of a user-space distance in device pixels (the larger scale of the CTM).
    double DeviceScale() const {
        const CGAffineTransform& t = state_.ctm;
        // Scaling by 2 and 3, for example, gives 3, so widths and flatness follow the larger
        // scale.
        return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    }
    void ArcPoints(CGPoint centre, double radius, double start, double sweep) {
        double r = radius * DeviceScale();
        // Each chord stays within kCGFlatness of the arc. With a device radius of 10, step = 2
        // acos(0.99) ≈ 0.283, so a quarter circle takes 6 segments. Radii under kCGFlatness use
        // quarter-circle steps.
        double step = r > kCGFlatness ? 2 * std::acos(1 - kCGFlatness / r) : M_PI / 2;
        int count = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, 1024);
        // Starting at i = 0 repeats the arc's first point, which the callers have already added.
        for (int i = 0; i <= count; ++i) {
            double angle = start + sweep * i / count;
            LineTo({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        }
    }
    std::vector<raster::Polygon> Polygons() const {
        std::vector<raster::Polygon> polygons;
        for (const raster::Polyline& line : path_)
            if (line.points.size() > 2) polygons.push_back(line.points);
        return polygons;
    }
    raster::Rect BoundsOf(const std::vector<raster::Polygon>& polygons) const {
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const auto& polygon : polygons)
            for (const auto& p : polygon) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
        // With no points, left stays above right, and the result is an empty rectangle.
        if (right < left) return {};
        // Clamping to ±1e6 keeps the int casts in range; floor and ceil take in pixels that are
        // only partly covered.
        auto lower = [](double v) { return static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6))); };
        auto upper = [](double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e6, 1e6))); };
        return raster::Rect{lower(left), lower(top), upper(right), upper(bottom)};
    }
    void Paint(const std::vector<raster::Polygon>& polygons, raster::FillRule rule, const double colour[4]) {
        // Rasterizing only the part that can change keeps the mask small.
        raster::Rect area = BoundsOf(polygons).Intersect(state_.clipRect).Intersect(surface_->Bounds());
        if (area.Empty()) return;
        raster::Coverage mask = raster::Rasterize(polygons, rule, area, state_.antialias);
        // The clip mask covers the clip rectangle, and the clip rectangle contains area.
        if (state_.clipMask) raster::MultiplyCoverage(mask, *state_.clipMask);
        PaintMask(mask, colour);
    }
    void PaintMask(const raster::Coverage& mask, const double colour[4]) {
        double a = std::clamp(colour[3], 0.0, 1.0) * std::clamp(state_.alpha, 0.0, 1.0);
        // Colour channels are premultiplied by the combined alpha: fill (1, 0.5, 0, 0.5) at
        // context alpha 1 gives alpha 128, red 128, green 64 and blue 0.
        auto byte = [&](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
        raster::Pixel pixel = raster::MakePixel(static_cast<uint8_t>(std::lround(a * 255)), byte(colour[0]), byte(colour[1]),
                                                byte(colour[2]));
        if (state_.blend == kCGBlendModeColor) {
            PaintColourBlend(mask, pixel);
            return;
        }
        // Copy mode replaces the covered pixels; any mode other than Color and Copy draws as
        // normal blending here.
        raster::FillThroughMask(*surface_, mask, pixel, state_.blend == kCGBlendModeCopy);
    }
    // The fill's hue and saturation with each pixel's own luminosity, through the mask.
    void PaintColourBlend(const raster::Coverage& mask, raster::Pixel colour) {
        raster::Rect area = mask.area.Intersect(surface_->Bounds());
        if (area.Empty()) return;
        // Widens 8-bit channels to pixman's 16 bits: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
        auto channel = [](uint8_t value) { return static_cast<uint16_t>(value * 0x101); };
        pixman_color_t solid{channel(raster::RedOf(colour)), channel(raster::GreenOf(colour)), channel(raster::BlueOf(colour)),
                             channel(raster::AlphaOf(colour))};
        pixman_image_t* source = pixman_image_create_solid_fill(&solid);
        auto& bits = const_cast<raster::Coverage&>(mask);  // pixman only reads it
        // Wraps the coverage bytes without copying them, so the mask must outlive the composite
        // below.
        pixman_image_t* maskImage = pixman_image_create_bits(PIXMAN_a8, mask.area.Width(), mask.area.Height(),
                                                             reinterpret_cast<uint32_t*>(bits.alpha.data()), mask.stride);
        // The solid source needs no offset; the mask offset shifts from the mask's own origin to
        // the clipped area.
        pixman_image_composite32(PIXMAN_OP_HSL_COLOR, source, maskImage, surface_->Image(), 0, 0, area.left - mask.area.left,
                                 area.top - mask.area.top, area.left, area.top, area.Width(), area.Height());
        pixman_image_unref(maskImage);
        pixman_image_unref(source);
    }
    void Fill(raster::FillRule rule) {
        // While a focus ring width is set, fills draw a ring around the shape instead of the shape
        // itself.
        if (state_.ringWidth > 0) {
            PaintRing(rule);
            return;
        }
        Paint(Polygons(), rule, state_.fill);
    }
    void PaintRing(raster::FillRule rule) {
        std::vector<raster::Polygon> shape = Polygons();
        std::vector<raster::Polyline> outline;
        for (const raster::Polygon& polygon : shape) outline.push_back({polygon, true});
        // Stroking the closed outline at twice the ring width reaches ringWidth beyond the shape
        // on each side; subtracting the shape's own coverage below leaves only the outer band.
        std::vector<raster::Polygon> band = raster::StrokePolygons(outline, state_.ringWidth * 2, kCGMiterLimit);
        // A focus ring lies outside the view it marks, so the view's clip does not hold it.
        raster::Rect area = BoundsOf(band).Intersect(surface_->Bounds());
        // Recorded before ringLimit_ cuts it, so LastFocusRingArea reports the whole ring.
        lastRing_ = area;
        if (ringLimit_) area = area.Intersect(*ringLimit_);
        if (area.Empty()) return;
        raster::Coverage mask = raster::Rasterize(band, raster::FillRule::NonZero, area, state_.antialias);
        raster::SubtractCoverage(mask, raster::Rasterize(shape, rule, area, state_.antialias));
        PaintMask(mask, state_.ring);
    }
    void Stroke() {
        // The line width is in user units: under a scale of 2, a width of 1 strokes 2 pixels. Open
        // polylines and two-point lines are stroked too, unlike in fills.
        double width = state_.lineWidth * DeviceScale();
        Paint(raster::StrokePolygons(path_, width, kCGMiterLimit), raster::FillRule::NonZero, state_.stroke);
    }
    void ClearPath() {
        path_.clear();
        current_.reset();
    }
    void Clip(raster::FillRule rule) {
        std::vector<raster::Polygon> polygons = Polygons();
        raster::Rect bounds = BoundsOf(polygons);
        // A rectangle on whole pixels clips without a mask.
        if (polygons.size() == 1 && raster::IsPixelRectangle(polygons[0])) {
            // Shrinking the rectangle is enough here; any existing mask is kept.
            state_.clipRect = state_.clipRect.Intersect(bounds);
        } else {
            // The mask covers the clip rectangle only: nothing is drawn outside it, and a view's
            // drawing clips to its own frame, far smaller than the window's surface.
            state_.clipRect = state_.clipRect.Intersect(bounds);
            raster::Coverage mask =
                raster::Rasterize(polygons, rule, state_.clipRect.Intersect(surface_->Bounds()), state_.antialias);
            // Multiplying by the old mask makes nested clips the intersection of both shapes.
            if (state_.clipMask) raster::MultiplyCoverage(mask, *state_.clipMask);
            state_.clipMask = std::make_shared<raster::Coverage>(std::move(mask));
        }
        // Clipping consumes the path, as drawing does.
        ClearPath();
    }
};

namespace {

void CGAddRectPath(CGContextRef c, CGRect rect) {
    // Starts a new subpath at the origin, goes round the other three corners, and closes back to
    // the origin.
    c->MoveTo(rect.origin);
    c->LineTo({NSMaxX(rect), NSMinY(rect)});
    c->LineTo({NSMaxX(rect), NSMaxY(rect)});
    c->LineTo({NSMinX(rect), NSMaxY(rect)});
    CGContextClosePath(c);
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo) {
    // The "CGBitmapContextCreate" failure switch gives NULL, as a failed creation would.
    if (hostmac::CurrentMachine().failures().Take("CGBitmapContextCreate")) return nullptr;
    uint32_t alphaInfo = bitmapInfo & kCGBitmapAlphaInfoMask, order = bitmapInfo & kCGBitmapByteOrderMask;
    // Accepts only 8-bit components with premultiplied alpha first or last, in 32-bit
    // little-endian or default byte order.
    if (!space || bitsPerComponent != 8 ||
        (alphaInfo != kCGImageAlphaPremultipliedFirst && alphaInfo != kCGImageAlphaPremultipliedLast) ||
        (order != kCGBitmapByteOrder32Little && order != kCGBitmapByteOrderDefault))
        return nullptr;
    bool bgra = alphaInfo == kCGImageAlphaPremultipliedFirst && order == kCGBitmapByteOrder32Little;
    // Memory from the caller is drawn into directly, so it must already be in the surface's layout
    // (alpha first, little-endian). Without memory from the caller, every accepted format gets a
    // Bgra32 surface of its own.
    if (data && !bgra) return nullptr;
    if (width == 0 || height == 0 || width > raster::kMaxSide || height > raster::kMaxSide) return nullptr;
    std::shared_ptr<raster::Surface> surface;
    if (data) {
        // Each row must hold width four-byte pixels; bytesPerRow is not used when the context
        // allocates its own memory.
        if (bytesPerRow < width * 4) return nullptr;
        surface = raster::Surface::Wrap(raster::Format::Bgra32, static_cast<int>(width), static_cast<int>(height), data,
                                        bytesPerRow, true);
    } else {
        surface = raster::Surface::Create(raster::Format::Bgra32, static_cast<int>(width), static_cast<int>(height));
    }
    if (!surface) return nullptr;
    return new CGContext(std::move(surface));
}

// A NULL context answers NULL or 0.
void* CGBitmapContextGetData(CGContextRef context) { return context ? context->surface_->Memory() : nullptr; }
size_t CGBitmapContextGetWidth(CGContextRef context) { return context ? context->surface_->width() : 0; }
size_t CGBitmapContextGetHeight(CGContextRef context) { return context ? context->surface_->height() : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef context) { return context ? context->surface_->Stride() : 0; }

CGContextRef CGContextRetain(CGContextRef context) {
    if (context) context->retain();
    return context;
}
void CGContextRelease(CGContextRef context) {
    if (context) context->release();
}

// The whole state is copied; the clip mask is shared rather than copied, because it is only ever
// replaced, never changed in place.
void CGContextSaveGState(CGContextRef c) { c->saved_.push_back(c->state_); }
void CGContextRestoreGState(CGContextRef c) {
    if (c->saved_.empty()) return;  // the platform logs and ignores an unbalanced restore
    c->state_ = std::move(c->saved_.back());
    c->saved_.pop_back();
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) {
    // Translating by (10, 0) and then scaling by 2, for example, sends user (1, 0) first to (2, 0)
    // and then to (12, 0).
    c->state_.ctm = CGAffineTransformConcat(transform, c->state_.ctm);
}
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) { CGContextConcatCTM(c, {1, 0, 0, 1, tx, ty}); }
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) { CGContextConcatCTM(c, {sx, 0, 0, sy, 0, 0}); }
CGAffineTransform CGContextGetCTM(CGContextRef c) { return c->state_.ctm; }

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    c->state_.fill[0] = red;
    c->state_.fill[1] = green;
    c->state_.fill[2] = blue;
    // The components are stored unclamped.
    c->state_.fill[3] = alpha;
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    c->state_.stroke[0] = red;
    c->state_.stroke[1] = green;
    c->state_.stroke[2] = blue;
    c->state_.stroke[3] = alpha;
}
void CGContextSetLineWidth(CGContextRef c, CGFloat width) { c->state_.lineWidth = width; }
void CGContextSetAlpha(CGContextRef c, CGFloat alpha) { c->state_.alpha = alpha; }
void CGContextSetShouldAntialias(CGContextRef c, bool antialias) { c->state_.antialias = antialias; }
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) { c->state_.blend = mode; }

void CGContextBeginPath(CGContextRef c) { c->ClearPath(); }
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) { c->MoveTo({x, y}); }
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) { c->LineTo({x, y}); }

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
    // Without a current point, the curve starts at its first control point.
    if (!c->current_) c->MoveTo({cp1x, cp1y});
    CGPoint p0 = *c->current_;
    // The length of the control polygon in device pixels bounds the length of the curve.
    double reach = (std::hypot(cp1x - p0.x, cp1y - p0.y) + std::hypot(cp2x - cp1x, cp2y - cp1y) +
                    std::hypot(x - cp2x, y - cp2y)) * c->DeviceScale();
    // The segment count grows with the square root of that length: a reach of 100 pixels gives
    // ceil(sqrt(1000) / 2) = 16 segments, and 256 at most.
    int count = std::clamp(static_cast<int>(std::ceil(std::sqrt(reach / kCGFlatness) / 2)), 1, 256);
    // i starts at 1 because the start point is already the current point.
    for (int i = 1; i <= count; ++i) {
        double t = static_cast<double>(i) / count, u = 1 - t;
        // Cubic Bernstein weights, with u = 1 − t.
        double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        c->LineTo({a * p0.x + b * cp1x + d * cp2x + e * x, a * p0.y + b * cp1y + d * cp2y + e * y});
    }
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    // Negative and NaN radii add nothing.
    if (!(radius >= 0)) return;
    double sweep = endAngle - startAngle;
    // Clockwise arcs sweep toward decreasing angles, within [−2π, 0]; counterclockwise ones sweep
    // within [0, 2π]. Going from 0 to π/2 clockwise sweeps −3π/2, and equal angles sweep nothing.
    if (clockwise) {
        while (sweep > 0) sweep -= 2 * M_PI;
        if (sweep < -2 * M_PI) sweep = -2 * M_PI;
    } else {
        while (sweep < 0) sweep += 2 * M_PI;
        if (sweep > 2 * M_PI) sweep = 2 * M_PI;
    }
    CGPoint start{x + radius * std::cos(startAngle), y + radius * std::sin(startAngle)};
    // An existing path is joined to the arc's start by a straight line.
    if (c->current_)
        c->LineTo(start);
    else
        c->MoveTo(start);
    c->ArcPoints({x, y}, radius, startAngle, sweep);
}

void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    // Without a current point, the corner point itself becomes the start, and the degenerate case
    // below then only adds a line to it.
    if (!c->current_) c->MoveTo({x1, y1});
    CGPoint p0 = *c->current_;
    double ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    // Zero-length legs, a radius at or below 0, or legs so close to one line that their cross
    // product is tiny beside their lengths.
    if (la == 0 || lb == 0 || radius <= 0 || std::abs(cross) < 1e-12 * la * lb) {
        c->LineTo({x1, y1});  // no corner to round: a line to the corner point
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));  // between the two legs
    // The tangent points lie radius / tan(θ/2) from the corner along each leg, and the centre lies
    // radius / sin(θ/2) along the bisector: at a right angle with radius 10, that is 10 and about
    // 14.14.
    double along = radius / std::tan(angle / 2);
    CGPoint t1{x1 + ax * along, y1 + ay * along};
    double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    double toCentre = radius / std::sin(angle / 2);
    CGPoint centre{x1 + mx / ml * toCentre, y1 + my / ml * toCentre};
    double start = std::atan2(t1.y - centre.y, t1.x - centre.x);
    double end = std::atan2(y1 + by * along - centre.y, x1 + bx * along - centre.x);
    double sweep = end - start;
    while (sweep > M_PI) sweep -= 2 * M_PI;
    while (sweep < -M_PI) sweep += 2 * M_PI;
    // A straight line runs from the current point to the first tangent point before the arc
    // starts.
    c->LineTo(t1);
    c->ArcPoints(centre, radius, start, sweep);
}

void CGContextAddRect(CGContextRef c, CGRect rect) { CGAddRectPath(c, rect); }

void CGContextClosePath(CGContextRef c) {
    // Without a current point or a subpath there is nothing to close.
    if (!c->current_ || c->path_.empty()) return;
    // No point is added; the subpath is only flagged closed, and the current point returns to its
    // start.
    c->path_.back().closed = true;
    c->current_ = c->subpathStart_;
}

// A lone MoveTo is already enough to make the path non-empty.
bool CGContextIsPathEmpty(CGContextRef c) { return c->path_.empty(); }
// In user space, and (0, 0) when there is no current point.
CGPoint CGContextGetPathCurrentPoint(CGContextRef c) { return c->current_.value_or(CGPoint{}); }

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    // Fills come before the stroke, so the stroke lands on top.
    if (mode == kCGPathFill || mode == kCGPathFillStroke) c->Fill(raster::FillRule::NonZero);
    if (mode == kCGPathEOFill || mode == kCGPathEOFillStroke) c->Fill(raster::FillRule::EvenOdd);
    if (mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke) c->Stroke();
    // Every mode consumes the path.
    c->ClearPath();
}
void CGContextFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextEOFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathEOFill); }
void CGContextStrokePath(CGContextRef c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    CGAddRectPath(c, rect);
    CGContextFillPath(c);
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    CGAddRectPath(c, rect);
    CGContextStrokePath(c);
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
    // The state is copied whole and put back, so only the path is lost, because FillRect clears
    // it.
    CGGState kept = c->state_;
    // Copy mode with transparent black writes zeros into the rectangle, whatever was there before.
    c->state_.blend = kCGBlendModeCopy;
    c->state_.alpha = 1;
    CGContextSetRGBFillColor(c, 0, 0, 0, 0);
    CGContextFillRect(c, rect);
    c->state_ = kept;
}

void CGContextClip(CGContextRef c) { c->Clip(raster::FillRule::NonZero); }
void CGContextEOClip(CGContextRef c) { c->Clip(raster::FillRule::EvenOdd); }

void CGContextClipToRect(CGContextRef c, CGRect rect) {
    std::vector<raster::Polyline> kept;
    // Clip consumes the path, so the caller's path and current point are set aside here and put
    // back afterwards.
    kept.swap(c->path_);
    std::optional<CGPoint> current = c->current_;
    CGAddRectPath(c, rect);
    c->Clip(raster::FillRule::NonZero);
    c->path_.swap(kept);
    c->current_ = current;
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
    const raster::Rect& r = c->state_.clipRect;
    if (r.Empty()) return CGRect{};
    const CGAffineTransform& t = c->state_.ctm;
    // The clip rectangle's corners go back through the inverse CTM; a singular CTM gives an empty
    // box.
    double det = t.a * t.d - t.b * t.c;
    if (det == 0) return CGRect{};
    // Under the identity on a surface 100 high, for example, a clip of {0, 0, 50, 40} gives user
    // corners (0, 100) and (50, 60), so the box is (0, 60, 50, 40).
    auto user = [&](double x, double deviceY) {
        double y = c->surface_->height() - deviceY;
        double px = x - t.tx, py = y - t.ty;
        return CGPoint{(t.d * px - t.c * py) / det, (-t.b * px + t.a * py) / det};
    };
    CGPoint a = user(r.left, r.top), b = user(r.right, r.bottom);
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

namespace hostmac {

CGContextRef CreateSurfaceContext(std::shared_ptr<raster::Surface> surface) {
    if (!surface) return nullptr;
    return new CGContext(std::move(surface));
}

// The caller shares the surface with the context.
std::shared_ptr<raster::Surface> ContextSurface(CGContextRef context) { return context ? context->surface_ : nullptr; }

raster::Rect DeviceRect(CGContextRef context, CGRect r) {
    if (!context || !context->surface_) return {};
    // Device pixels are y-up from the bitmap's bottom; rows count from its top.
    const CGAffineTransform& ctm = context->state_.ctm;
    const int height = context->surface_->height();
    CGPoint a = CGPointApplyAffineTransform(NSMakePoint(NSMinX(r), NSMinY(r)), ctm);
    CGPoint b = CGPointApplyAffineTransform(NSMakePoint(NSMaxX(r), NSMaxY(r)), ctm);
    // Corners round to the nearest pixel and y flips: under the identity on a surface 100 high,
    // (0, 0, 10, 20) becomes left 0, top 80, right 10, bottom 100.
    return raster::Rect{static_cast<int>(std::lround(std::min(a.x, b.x))), height - static_cast<int>(std::lround(std::max(a.y, b.y))),
                        static_cast<int>(std::lround(std::max(a.x, b.x))), height - static_cast<int>(std::lround(std::min(a.y, b.y)))};
}

raster::Rect ClippedDeviceRect(CGContextRef context, CGRect rect) {
    // The clip box is taken back to user space and then out to device pixels again.
    return DeviceRect(context, rect).Intersect(DeviceRect(context, CGContextGetClipBoundingBox(context)));
}

void DrawSurface(CGContextRef c, CGRect rect, const raster::Surface& picture, CGFloat fraction) {
    // Only Bgra32 pictures are drawn, and an empty rectangle draws nothing.
    if (!c || picture.format() != raster::Format::Bgra32 || NSIsEmptyRect(rect)) return;
    const int w = picture.width(), h = picture.height();
    raster::Surface& target = *c->surface_;
    // The rectangle's corners in device pixels; edges round to whole pixels, so pictures stay crisp.
    raster::PathPoint a = c->Device(rect.origin), b = c->Device({NSMaxX(rect), NSMaxY(rect)});
    const CGAffineTransform& t = c->state_.ctm;
    if (t.b != 0 || t.c != 0) return;  // only scaling and moving transforms draw pictures here
    // Rounds half up, after clamping so that huge coordinates still fit a long long.
    auto whole = [](double v) { return static_cast<long long>(std::floor(std::clamp(v, -1e9, 1e9) + 0.5)); };
    long long left = whole(std::min(a.x, b.x)), right = whole(std::max(a.x, b.x));
    long long top = whole(std::min(a.y, b.y)), bottom = whole(std::max(a.y, b.y));
    long long width = right - left, height = bottom - top;
    // A rectangle that rounds to no width or height draws nothing.
    if (width <= 0 || height <= 0) return;
    bool mirrorX = b.x < a.x, mirrorY = a.y < b.y;  // the picture's top row goes to the rectangle's top in user space
    // Clamping to just outside the largest side keeps the int casts in range before the clip and
    // the bounds cut the area down.
    raster::Rect area = raster::Rect{static_cast<int>(std::clamp<long long>(left, -1, raster::kMaxSide + 1)),
                                     static_cast<int>(std::clamp<long long>(top, -1, raster::kMaxSide + 1)),
                                     static_cast<int>(std::clamp<long long>(right, -1, raster::kMaxSide + 1)),
                                     static_cast<int>(std::clamp<long long>(bottom, -1, raster::kMaxSide + 1))}
                            .Intersect(c->state_.clipRect)
                            .Intersect(target.Bounds());
    if (area.Empty()) return;
    // The strength, from 0 to 255, is the context alpha times fraction.
    const int k = static_cast<int>(std::lround(std::clamp(c->state_.alpha, 0.0, 1.0) * std::clamp(fraction, 0.0, 1.0) * 255));
    const bool copy = c->state_.blend == kCGBlendModeCopy;
    // Rounded division by 255 for products of two bytes: 32640 (255 × 128) gives 128.
    auto div255 = [](int v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
    // The source column under each pixel's centre, floor((2j + 1) w / 2W), once for every row.
    std::vector<int> columns(static_cast<size_t>(area.right - area.left));
    for (int x = area.left; x < area.right; ++x) {
        long long j = x - left;
        // A picture 4 wide drawn 8 wide, for example, maps target columns 0 to 7 to source columns
        // 0, 0, 1, 1, 2, 2, 3, 3.
        long long sx = ((2 * j + 1) * w) / (2 * width);
        columns[static_cast<size_t>(x - area.left)] = static_cast<int>(mirrorX ? w - 1 - sx : sx);
    }
    // With no mask and full strength, every pixel's strength is 255, which allows the shortcuts
    // below.
    const bool unmasked = !c->state_.clipMask && k == 255;
    for (int y = area.top; y < area.bottom; ++y) {
        // The source row under the pixel's centre: floor((2i + 1) h / 2H), in integers.
        long long i = y - top;
        long long sy = ((2 * i + 1) * h) / (2 * height);
        // Mirrored rectangles read rows from the bottom.
        if (mirrorY) sy = h - 1 - sy;
        uint32_t* row = reinterpret_cast<uint32_t*>(target.Row(y));
        const uint32_t* from = reinterpret_cast<const uint32_t*>(picture.Row(static_cast<int>(sy)));
        for (int x = area.left; x < area.right; ++x) {
            uint32_t s = from[columns[static_cast<size_t>(x - area.left)]], d = row[x];
            // At full strength an opaque source pixel is the result, and a clear one leaves the
            // target as it is (unless copying): what the blend below gives, without its arithmetic.
            if (unmasked && (s >> 24) == 0xFF) {
                row[x] = s;
                continue;
            }
            if (unmasked && s == 0 && !copy) continue;
            int m = k;
            // The clip mask scales the strength at each pixel.
            if (c->state_.clipMask) m = div255(m * c->state_.clipMask->At(x, y));
            uint32_t out = 0;
            int sa = div255(static_cast<int>(s >> 24) * m);
            for (int shift = 0; shift < 32; shift += 8) {
                int sc = div255(static_cast<int>((s >> shift) & 0xFF) * m);
                int dc = static_cast<int>((d >> shift) & 0xFF);
                // Premultiplied source-over: the destination keeps 255 − source alpha of itself.
                // Copy instead replaces the destination in proportion to the strength, so at 255
                // only the scaled source remains. The loop covers the alpha byte at shift 24 as
                // well.
                int result = copy ? sc + div255(dc * (255 - m)) : sc + div255(dc * (255 - sa));
                // Clamped in case the sum goes over a byte.
                out |= static_cast<uint32_t>(std::min(result, 255)) << shift;
            }
            row[x] = out;
        }
    }
}

void LimitFocusRings(CGContextRef context, const CGRect* area) {
    if (!area) {
        // NULL lifts the limit.
        context->ringLimit_.reset();
        return;
    }
    const double height = context->surface_->height();
    auto lower = [](double v) { return static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6))); };
    auto upper = [](double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e6, 1e6))); };
    // The area is in the surface's y-up pixels and does not go through the CTM; only y flips. On a
    // surface 100 high, (0, 10, 20, 30) gives top 60 and bottom 90.
    context->ringLimit_ = raster::Rect{lower(NSMinX(*area)), lower(height - NSMaxY(*area)), upper(NSMaxX(*area)),
                                       upper(height - NSMinY(*area))};
}

bool LastFocusRingArea(CGContextRef context, CGRect& area) {
    // False when no ring has been drawn, or when its area was empty.
    if (!context->lastRing_ || context->lastRing_->Empty()) return false;
    const raster::Rect& ring = *context->lastRing_;
    const double height = context->surface_->height();
    // Flipped back into y-up pixels.
    area = NSMakeRect(ring.left, height - ring.bottom, ring.Width(), ring.Height());
    return true;
}

void SetFocusRingOnly(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha, CGFloat width) {
    CGGState& state = context->state_;
    // A width of 0 turns ring drawing off; the setting is part of the graphics state, so saving
    // and restoring scope it.
    state.ringWidth = width;
    state.ring[0] = red;
    state.ring[1] = green;
    state.ring[2] = blue;
    state.ring[3] = alpha;
}

}  // namespace hostmac

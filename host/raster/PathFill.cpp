/*
 * Turns polygons into 8-bit coverage masks and lays colours through them onto 32-bit surfaces.
 * Rasterize fills a single whole-pixel rectangle directly. Any other input goes through
 * PathEdgesOf, which gives each polygon side as a downward edge in the area's coordinates, and
 * PathBandEdges, which finds the heights where edges start, end or cross. Each band between two
 * such heights is swept left to right, and the fill rule pairs edges into pixman trapezoids:
 * antialiased ones are drawn straight into the a8 mask, aliased ones into an a1 bitmap that is
 * then expanded into it. StrokePolygons outlines polylines as same-oriented pieces meant for the
 * non-zero rule; MultiplyCoverage and SubtractCoverage combine masks, and FillThroughMask
 * composites a solid colour through one.
 */
#include "host/raster/PathFill.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

// Beyond this pixman's 16.16 fixed point overflows; nothing of a window lies so far out.
constexpr double kPathCoordinateLimit = 30000;
// Crossings are looked for between at most this many edges (the sweep is quadratic in them);
// larger paths of ours do not cross themselves.
constexpr size_t kMaxCrossingEdges = 2048;

// One side of a polygon, stored top end first. Horizontal sides are never stored, so y1 - y0 is
// never 0 and XAt can divide by it; XAt is meant for heights between y0 and y1.
struct PathEdge {
    double x0, y0, x1, y1;  // y0 < y1
    int direction;          // +1 downwards in the polygon's order, -1 upwards
    double XAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

// std::clamp would pass a NaN through, since every comparison with it is false, so a NaN
// coordinate is put at 0 first.
double ClampPathCoordinate(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -kPathCoordinateLimit, kPathCoordinateLimit);
}

// The modulo joins each polygon's last point back to its first. Ends are shifted into the area's
// coordinates before clamping. A side from (0, 5) to (3, 1) is stored as (3, 1)-(0, 5) with
// direction -1. Sides that are horizontal after clamping add nothing to a horizontal sweep and are
// dropped.
std::vector<PathEdge> PathEdgesOf(const std::vector<Polygon>& polygons, double dx, double dy) {
    std::vector<PathEdge> edges;
    for (const Polygon& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PathPoint& a = polygon[i];
            const PathPoint& b = polygon[(i + 1) % polygon.size()];
            double ax = ClampPathCoordinate(a.x + dx), ay = ClampPathCoordinate(a.y + dy);
            double bx = ClampPathCoordinate(b.x + dx), by = ClampPathCoordinate(b.y + dy);
            if (ay == by) continue;
            if (ay < by)
                edges.push_back({ax, ay, bx, by, 1});
            else
                edges.push_back({bx, by, ax, ay, -1});
        }
    }
    return edges;
}

// The heights where the set of edges or their order changes: ends and crossings.
std::vector<double> PathBandEdges(const std::vector<PathEdge>& edges) {
    std::vector<double> ys;
    for (const PathEdge& edge : edges) {
        ys.push_back(edge.y0);
        ys.push_back(edge.y1);
    }
    // Above the limit only the edge ends split the bands, so crossings inside a band are not
    // found.
    if (edges.size() <= kMaxCrossingEdges) {
        for (size_t i = 0; i < edges.size(); ++i) {
            for (size_t j = i + 1; j < edges.size(); ++j) {
                const PathEdge& a = edges[i];
                const PathEdge& b = edges[j];
                // Only the heights both edges span can hold a crossing; edges that merely meet at
                // an end add nothing, since their ends are already listed.
                double top = std::max(a.y0, b.y0), bottom = std::min(a.y1, b.y1);
                if (bottom <= top) continue;
                // A change of sign in the horizontal distance between the edges marks a crossing,
                // placed by linear interpolation where the distance is 0. For example, with top 0,
                // bottom 8, dTop -2 and dBottom 6, the crossing is at 0 + 8 * -2 / -8 = 2.
                double dTop = a.XAt(top) - b.XAt(top), dBottom = a.XAt(bottom) - b.XAt(bottom);
                if ((dTop < 0 && dBottom > 0) || (dTop > 0 && dBottom < 0))
                    ys.push_back(top + (bottom - top) * dTop / (dTop - dBottom));
            }
        }
    }
    // Sorted and made unique, so every band lies between two distinct heights.
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    return ys;
}

// pixman's 16.16 fixed-point form of the edge's line. pixman extends the line over the trapezoid's
// top and bottom, so the stored ends need not match the band.
pixman_line_fixed_t PathLineOf(const PathEdge& edge) {
    return {{pixman_double_to_fixed(edge.x0), pixman_double_to_fixed(edge.y0)},
            {pixman_double_to_fixed(edge.x1), pixman_double_to_fixed(edge.y1)}};
}

// With two's complement, winding & 1 is also 1 for odd negative windings, such as -1.
bool PathInside(int winding, FillRule rule) { return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0; }

// The a8 image uses the mask's bytes directly, with no copy. The four-byte stride is what pixman
// needs for its rows, and the image must be released before those bytes move.
pixman_image_t* PathMaskImage(Coverage& mask) {
    return pixman_image_create_bits(PIXMAN_a8, mask.area.Width(), mask.area.Height(),
                                    reinterpret_cast<uint32_t*>(mask.alpha.data()), mask.stride);
}

// An empty area becomes a default Rect with no bytes, so callers only need to test area.Empty().
Coverage PathEmptyCoverage(const Rect& area) {
    Coverage coverage;
    coverage.area = area;
    if (area.Empty()) {
        coverage.area = {};
        return coverage;
    }
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
    coverage.stride = (area.Width() + 3) & ~3;
    coverage.alpha.assign(static_cast<size_t>(coverage.stride) * area.Height(), 0);
    return coverage;
}

}  // namespace

// Covers both corner orders, whether the first side is horizontal or vertical. A rectangle of zero
// width or height also qualifies.
bool IsAxisRectangle(const Polygon& p) {
    if (p.size() != 4) return false;
    bool horizontalFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    bool verticalFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    return horizontalFirst || verticalFirst;
}

// With whole-number corners, every pixel is either fully inside or fully outside, so both kinds of
// coverage give 255 or 0.
bool IsPixelRectangle(const Polygon& p) {
    if (!IsAxisRectangle(p)) return false;
    auto whole = [](double v) { return v == std::floor(v); };
    for (const auto& point : p)
        if (!whole(point.x) || !whole(point.y)) return false;
    return true;
}

// Builds the coverage of the polygons over `area`, with pixel (0, 0) of the mask at (area.left,
// area.top).
Coverage Rasterize(const std::vector<Polygon>& polygons, FillRule rule, const Rect& area, bool antialias) {
    Coverage coverage = PathEmptyCoverage(area);
    if (coverage.area.Empty()) return coverage;
    // Most fills are one rectangle on whole pixels (a background, a cleared area): its pixels are
    // set without cutting it into trapezoids.
    if (polygons.size() == 1 && IsPixelRectangle(polygons[0])) {
        // Corners 0 and 2 are opposite corners in both corner orders, so their minima and maxima
        // give the rectangle.
        const Polygon& corners = polygons[0];
        // In the area's own pixels, limited as the trapezoids' coordinates are.
        auto x = [&](double v) { return static_cast<int>(ClampPathCoordinate(v - area.left)); };
        auto y = [&](double v) { return static_cast<int>(ClampPathCoordinate(v - area.top)); };
        const Rect inside = Rect{x(std::min(corners[0].x, corners[2].x)), y(std::min(corners[0].y, corners[2].y)),
                                 x(std::max(corners[0].x, corners[2].x)), y(std::max(corners[0].y, corners[2].y))}
                                .Intersect(Rect{0, 0, area.Width(), area.Height()});
        // A rectangle wholly outside the area leaves the mask empty.
        if (inside.Empty()) return coverage;
        for (int row = inside.top; row < inside.bottom; ++row)
            std::fill_n(&coverage.alpha[static_cast<size_t>(row) * coverage.stride + inside.left], inside.Width(), 0xFF);
        return coverage;
    }
    const int width = area.Width(), height = area.Height();
    // The trapezoids are made in the area's own coordinates.
    std::vector<PathEdge> edges = PathEdgesOf(polygons, -area.left, -area.top);
    // Only polygons with no non-horizontal side get here, such as an empty list or flat polygons;
    // nothing is covered.
    if (edges.empty()) return coverage;
    std::vector<double> ys = PathBandEdges(edges);

    // The rows rasterized, each run of them an image of its own (pixman moves the trapezoids up by
    // its first row, a whole number, so every row is sampled as in one image of the area).
    struct PathRows {
        // The image the trapezoids are drawn into.
        pixman_image_t* image;
        // The area row that is the image's row 0.
        int first;
    };
    std::vector<PathRows> targets;
    // Backing store for the aliased a1 bitmap; it must outlive targets[0].image.
    std::vector<uint32_t> bits;
    // A rectangle along the axes off whole pixels (a view of a fractional size clipped to): every
    // row it covers from top to bottom is covered alike, so only the rows down to the first of
    // those and from the end of them on are rasterized, and that row is copied into the others.
    int wholeRow = -1, wholeEnd = -1;
    // A rectangle keeps exactly two non-horizontal sides. first and end bound the rows it covers
    // from top to bottom. For y from 2.5 to 10.25 in an area 20 rows high, first is 3 and end is
    // 10. Rows 0 to 3 and 10 to 19 are then rasterized, and row 3 is copied into rows 4 to 9.
    if (antialias && polygons.size() == 1 && IsAxisRectangle(polygons[0]) && edges.size() == 2) {
        const int first = std::max(0, static_cast<int>(std::ceil(edges[0].y0)));
        const int end = std::min(height, static_cast<int>(std::floor(edges[0].y1)));
        if (end - first > 2) {
            wholeRow = first;
            wholeEnd = end;
        }
    }
    if (wholeRow >= 0) {
        // The first range ends one row past wholeRow, so that row itself is rasterized and can be
        // copied. Each image starts at its first row within the mask's bytes.
        for (auto [first, end] : {std::pair{0, wholeRow + 1}, std::pair{wholeEnd, height}}) {
            if (end <= first) continue;
            targets.push_back({pixman_image_create_bits(PIXMAN_a8, width, end - first,
                                                        reinterpret_cast<uint32_t*>(&coverage.alpha[static_cast<size_t>(first) * coverage.stride]),
                                                        coverage.stride),
                               first});
        }
    } else if (antialias) {
        targets.push_back({PathMaskImage(coverage), 0});
    } else {
        // One bit per pixel, in rows of whole 32-bit words: a width of 33 needs 2 words, or 8
        // bytes, per row.
        bits.assign(static_cast<size_t>((width + 31) / 32) * height, 0);
        targets.push_back({pixman_image_create_bits(PIXMAN_a1, width, height, bits.data(), ((width + 31) / 32) * 4), 0});
    }
    std::vector<const PathEdge*> active;
    for (size_t band = 0; band + 1 < ys.size(); ++band) {
        double top = ys[band], bottom = ys[band + 1];
        // Bands wholly above or below the area add nothing.
        if (bottom <= 0 || top >= height) continue;
        // No edge starts, ends or crosses inside a band whose crossings were searched, so the edge
        // set and order at the band's middle hold throughout it.
        double middle = (top + bottom) / 2;
        active.clear();
        for (const PathEdge& edge : edges)
            if (edge.y0 <= middle && edge.y1 >= middle) active.push_back(&edge);
        std::sort(active.begin(), active.end(),
                  [&](const PathEdge* a, const PathEdge* b) { return a->XAt(middle) < b->XAt(middle); });
        // Walking left to right, a span of filled area opens where the rule turns inside and
        // closes where it turns outside. Its left edge and the closing edge form a trapezoid. With
        // directions +1, +1, -1, -1, non-zero gives windings 1, 2, 1, 0 and one span from the
        // first edge to the fourth; even-odd gives 1, 0, 1, 0 and two spans.
        int winding = 0;
        const PathEdge* left = nullptr;
        for (const PathEdge* edge : active) {
            bool before = PathInside(winding, rule);
            winding += edge->direction;
            bool after = PathInside(winding, rule);
            if (!before && after) left = edge;
            if (before && !after && left) {
                // The band is cut to one row beyond each end of the area; pixman writes only
                // inside the image.
                pixman_trapezoid_t trapezoid{pixman_double_to_fixed(std::max(top, -1.0)),
                                             pixman_double_to_fixed(std::min(bottom, height + 1.0)), PathLineOf(*left),
                                             PathLineOf(*edge)};
                // The y offset of -first moves the trapezoid into each image's own rows.
                for (const PathRows& rows : targets) pixman_rasterize_trapezoid(rows.image, &trapezoid, 0, -rows.first);
            }
        }
    }
    // Compositing the a1 bitmap into the a8 mask with SRC turns each bit into 0 or 255.
    if (!antialias) {
        pixman_image_t* mask = PathMaskImage(coverage);
        pixman_image_composite32(PIXMAN_OP_SRC, targets[0].image, nullptr, mask, 0, 0, 0, 0, 0, 0, width, height);
        pixman_image_unref(mask);
    }
    // Releasing the images leaves the mask's bytes, which they only borrowed.
    for (const PathRows& rows : targets) pixman_image_unref(rows.image);
    if (wholeRow >= 0) {
        const uint8_t* row = &coverage.alpha[static_cast<size_t>(wholeRow) * coverage.stride];
        // Every row from wholeRow to wholeEnd is covered alike, so the rasterized row is copied
        // into the rest.
        for (int y = wholeRow + 1; y < wholeEnd; ++y) std::copy_n(row, width, &coverage.alpha[static_cast<size_t>(y) * coverage.stride]);
    }
    return coverage;
}

Coverage FullCoverage(const Rect& area) {
    // The padding bytes are set to 255 too; an empty area stays without bytes.
    Coverage coverage = PathEmptyCoverage(area);
    std::fill(coverage.alpha.begin(), coverage.alpha.end(), 0xFF);
    return coverage;
}

// Rows of the mask outside the common area are zeroed whole. Rows inside it are zeroed on both
// sides of the common columns and multiplied in between.
void MultiplyCoverage(Coverage& mask, const Coverage& by) {
    const Rect common = mask.area.Intersect(by.area);
    for (int y = mask.area.top; y < mask.area.bottom; ++y) {
        uint8_t* row = &mask.alpha[static_cast<size_t>(y - mask.area.top) * mask.stride];
        const int width = mask.area.Width();
        if (common.Empty() || y < common.top || y >= common.bottom) {
            std::fill_n(row, width, 0);
            continue;
        }
        // Row by row: nothing outside `by`, the product inside it.
        const int from = common.left - mask.area.left, to = common.right - mask.area.left;
        std::fill_n(row, from, 0);
        std::fill_n(row + to, width - to, 0);
        const uint8_t* factors = &by.alpha[static_cast<size_t>(y - by.area.top) * by.stride + (common.left - by.area.left)];
        for (int x = from; x < to; ++x) {
            // Rounded to nearest, so that full coverage keeps what it multiplies.
            unsigned product = unsigned{row[x]} * factors[x - from] + 128;
            row[x] = static_cast<uint8_t>((product + (product >> 8)) >> 8);
        }
    }
}

// Each pixel is multiplied by 255 minus the other mask's coverage, rounded as in MultiplyCoverage.
// A pixel of 200 under a coverage of 255 becomes 0, and under 0 stays 200. Pixels outside `by` are
// skipped one by one.
void SubtractCoverage(Coverage& mask, const Coverage& by) {
    for (int y = mask.area.top; y < mask.area.bottom; ++y) {
        uint8_t* row = &mask.alpha[static_cast<size_t>(y - mask.area.top) * mask.stride];
        for (int x = mask.area.left; x < mask.area.right; ++x) {
            if (!by.area.Contains(x, y)) continue;
            uint8_t& value = row[x - mask.area.left];
            unsigned product = unsigned{value} * (255u - by.At(x, y)) + 128;
            value = static_cast<uint8_t>((product + (product >> 8)) >> 8);
        }
    }
}

namespace {

PathPoint PathMinus(PathPoint a, PathPoint b) { return {a.x - b.x, a.y - b.y}; }
PathPoint PathPlus(PathPoint a, PathPoint b) { return {a.x + b.x, a.y + b.y}; }
PathPoint PathTimes(PathPoint a, double k) { return {a.x * k, a.y * k}; }
// Callers pass vectors of non-zero length; StrokePolygons removes repeated points so that its
// segments have distinct ends.
PathPoint PathUnit(PathPoint a) {
    double length = std::hypot(a.x, a.y);
    return {a.x / length, a.y / length};
}
// A quarter turn: (1, 0) becomes (0, 1), which points down in y-down coordinates.
PathPoint PathNormal(PathPoint d) { return {-d.y, d.x}; }

// Every polygon turned the same way, so that overlapping pieces add up under the non-zero rule
// instead of cancelling.
void PathAddOriented(std::vector<Polygon>& out, Polygon polygon) {
    // The shoelace sum, twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 2 and
    // is kept as it is; a negative sum is reversed, and a sum of 0 adds nothing.
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const PathPoint& a = polygon[i];
        const PathPoint& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0) return;
    if (area < 0) std::reverse(polygon.begin(), polygon.end());
    out.push_back(std::move(polygon));
}

void PathAddJoin(std::vector<Polygon>& out, PathPoint at, PathPoint in, PathPoint outDirection, double half,
             double miterLimit) {
    // The sign of the cross product tells which way the path turns, and the dot product gives the
    // cosine of the turn.
    double cross = in.x * outDirection.y - in.y * outDirection.x;
    double dot = in.x * outDirection.x + in.y * outDirection.y;
    if (std::abs(cross) < 1e-12 && dot > 0) return;  // straight on
    double side = cross > 0 ? -1 : 1;                 // the outer side of the turn
    // a and b are the outer corners of the incoming and outgoing segments at the shared point.
    PathPoint a = PathPlus(at, PathTimes(PathNormal(in), side * half));
    PathPoint b = PathPlus(at, PathTimes(PathNormal(outDirection), side * half));
    // For a turn angle t this is 1 / cos(t / 2). A right angle (dot 0) gives about 1.414 and is
    // mitred under a limit of 10; a reversal (dot -1) meets the 1e-12 floor, gives a huge ratio
    // and is bevelled.
    double ratio = std::sqrt(2 / std::max(1e-12, 1 + dot));  // miter length over half the width
    if (ratio <= miterLimit) {
        PathPoint bisector = PathUnit(PathPlus(PathNormal(in), PathNormal(outDirection)));
        // The mitre is the quadrilateral from the point to both outer corners and the tip along
        // the bisector of the two normals; a bevel is the triangle from the point to the two
        // corners.
        PathAddOriented(out, {at, a, PathPlus(at, PathTimes(bisector, side * half * ratio)), b});
    } else {
        PathAddOriented(out, {at, a, b});
    }
}

}  // namespace

std::vector<Polygon> StrokePolygons(const std::vector<Polyline>& lines, double width, double miterLimit) {
    std::vector<Polygon> out;
    // A zero, negative or NaN width strokes nothing.
    if (!(width > 0)) return out;
    const double half = width / 2;
    for (const Polyline& line : lines) {
        std::vector<PathPoint> points;
        // Repeated points are dropped, so every segment has a direction.
        for (const PathPoint& p : line.points)
            if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
        bool closed = line.closed;
        // A closed line given with its first point repeated at the end loses the repeat; otherwise
        // the closing segment would have zero length.
        if (closed && points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
            points.pop_back();
        // Fewer than two distinct points draw nothing: with butt ends, a lone point has no
        // outline.
        if (points.size() < 2) continue;
        size_t segments = closed ? points.size() : points.size() - 1;
        std::vector<PathPoint> directions;
        for (size_t i = 0; i < segments; ++i) {
            PathPoint p = points[i], q = points[(i + 1) % points.size()];
            PathPoint d = PathUnit(PathMinus(q, p));
            directions.push_back(d);
            PathPoint n = PathTimes(PathNormal(d), half);
            // A rectangle half the width to each side of the segment; the ends stay butt, with no
            // extension.
            PathAddOriented(out, {PathPlus(p, n), PathPlus(q, n), PathMinus(q, n), PathMinus(p, n)});
        }
        // Joins go at every interior point; only a closed line also gets a join at its first
        // point, between its last segment and its first.
        for (size_t i = 1; i < segments; ++i) PathAddJoin(out, points[i], directions[i - 1], directions[i], half, miterLimit);
        if (closed) PathAddJoin(out, points[0], directions.back(), directions.front(), half, miterLimit);
    }
    return out;
}

void FillThroughMask(Surface& dst, const Coverage& mask, Pixel colour, bool copy) {
    if (mask.area.Empty()) return;
    if (dst.format() != Format::Bgra32 && dst.format() != Format::Bgrx32) return;
    Rect area = mask.area.Intersect(dst.Bounds());
    if (area.Empty()) return;
    // Widens 8 bits to 16 by repeating the byte, so 255 becomes 65535.
    auto channel = [](uint8_t value) { return static_cast<uint16_t>(value * 0x101); };
    pixman_color_t solid{channel(RedOf(colour)), channel(GreenOf(colour)), channel(BlueOf(colour)), channel(AlphaOf(colour))};
    pixman_image_t* source = pixman_image_create_solid_fill(&solid);
    auto& writable = const_cast<Coverage&>(mask);  // pixman reads it only
    pixman_image_t* maskImage = PathMaskImage(writable);
    // The mask offset that matches the clipped area's corner on the surface.
    int mx = area.left - mask.area.left, my = area.top - mask.area.top;
    if (copy) {
        pixman_color_t opaque{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        pixman_image_t* eraser = pixman_image_create_solid_fill(&opaque);
        // OUT_REVERSE with an opaque source scales the destination by 1 - coverage; ADD then adds
        // colour * coverage. Half coverage leaves half the old pixel plus half the colour.
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, eraser, maskImage, dst.Image(), 0, 0, mx, my, area.left, area.top,
                                 area.Width(), area.Height());
        pixman_image_unref(eraser);
        pixman_image_composite32(PIXMAN_OP_ADD, source, maskImage, dst.Image(), 0, 0, mx, my, area.left, area.top,
                                 area.Width(), area.Height());
    } else {
        // OVER gives colour * coverage + destination * (1 - colour alpha * coverage).
        pixman_image_composite32(PIXMAN_OP_OVER, source, maskImage, dst.Image(), 0, 0, mx, my, area.left, area.top,
                                 area.Width(), area.Height());
    }
    pixman_image_unref(maskImage);
    pixman_image_unref(source);
}

}  // namespace raster

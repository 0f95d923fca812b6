#pragma once
// Filled and stroked paths of the raster core: polygons turned into a coverage mask (pixman's
// trapezoid rasteriser, after a sweep cuts the polygons into trapezoids that do not overlap, so
// the winding rule decides each area once), strokes turned into polygons, and a colour laid
// through a mask.
// Coordinates are pixels of the destination (y down, a pixel's area from x to x + 1); a polygon
// is closed implicitly. Antialiased coverage is pixman's (an area aligned on pixel edges is fully
// covered, exactly 255); aliased coverage takes the pixels whose sample point lies inside.
#include <cstdint>
#include <vector>

#include "host/raster/Surface.h"

namespace raster {

struct PathPoint {
    double x = 0, y = 0;
};
using Polygon = std::vector<PathPoint>;

enum class FillRule { NonZero, EvenOdd };

// Eight bits of coverage per pixel of `area`, rows of `stride` bytes (a multiple of four).
struct Coverage {
    Rect area;
    int stride = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y - area.top) * stride + (x - area.left)]; }
};

// Whether a polygon is a rectangle along the axes (four corners, sides along the axes).
bool IsAxisRectangle(const Polygon& polygon);
// Whether it is one on whole pixels: it covers exactly the pixels inside it, antialiased or not.
bool IsPixelRectangle(const Polygon& polygon);
// The coverage of the polygons over `area` (nothing covered for an empty area).
Coverage Rasterize(const std::vector<Polygon>& polygons, FillRule rule, const Rect& area, bool antialias);
// A mask of `area` covered wholly.
Coverage FullCoverage(const Rect& area);
// Multiplies a mask by another over their common area (outside `by`, coverage becomes 0).
void MultiplyCoverage(Coverage& mask, const Coverage& by);
// Takes another mask's coverage away (outside `by`, the mask stays).
void SubtractCoverage(Coverage& mask, const Coverage& by);

// The outline of lines `width` wide along polylines, as polygons to fill with the non-zero rule:
// butt ends, mitred joins (beyond `miterLimit` times half the width, bevelled).
struct Polyline {
    std::vector<PathPoint> points;
    bool closed = false;
};
std::vector<Polygon> StrokePolygons(const std::vector<Polyline>& lines, double width, double miterLimit);

// Lays a premultiplied colour through the mask onto the surface (32-bit surfaces): over what is
// there, or (copy) in place of it in proportion to the coverage.
void FillThroughMask(Surface& dst, const Coverage& mask, Pixel colour, bool copy);

}  // namespace raster

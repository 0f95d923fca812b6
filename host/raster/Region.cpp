/*
 * Wraps a pixman_region32_t kept inside the object's own storage_ bytes, which REGION and CREGION
 * reinterpret as pixman's type. Every constructor initialises the pixman region, the destructor
 * finalises it, and copying goes through pixman_region32_copy. The set operations build and return
 * a new Region, leaving both operands unchanged. The static assertions check that the storage can
 * hold pixman's structure and that Rect has pixman's box layout, so View can expose pixman's boxes
 * without copying them.
 */
#include "host/raster/Region.h"

#include <pixman.h>

#include <cstddef>
#include <utility>

namespace raster {

namespace {
// The build fails if pixman's region needs more than 48 bytes.
static_assert(sizeof(pixman_region32_t) <= 48, "the region's storage holds a pixman region");
}

#define REGION(r) (reinterpret_cast<pixman_region32_t*>((r).storage_))
// pixman's query functions take non-const pointers, so const Regions are cast for calls that only
// read.
#define CREGION(r) (reinterpret_cast<pixman_region32_t*>(const_cast<unsigned char*>((r).storage_)))

Region::Region() { pixman_region32_init(REGION(*this)); }

// Made from the edges, not from a width and height: a rectangle may span more than an int holds.
Region::Region(const Rect& rect) {
    // An empty rectangle gives an empty region, not a box with no area.
    if (rect.Empty()) {
        pixman_region32_init(REGION(*this));
    } else {
        const pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
        pixman_region32_init_with_extents(REGION(*this), &box);
    }
}

Region Region::FromRects(const std::vector<Rect>& rects) {
    std::vector<pixman_box32_t> boxes;
    for (const Rect& r : rects)
        if (!r.Empty()) boxes.push_back({r.left, r.top, r.right, r.bottom});
    Region result;
    if (!boxes.empty()) {
        // The default region is finalised before it is initialised again, so that its resources
        // are released first.
        pixman_region32_fini(REGION(result));
        pixman_region32_init_rects(REGION(result), boxes.data(), static_cast<int>(boxes.size()));
    }
    return result;
}

Region::Region(const Region& other) {
    // pixman_region32_copy needs an initialised destination.
    pixman_region32_init(REGION(*this));
    pixman_region32_copy(REGION(*this), CREGION(other));
}

Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(REGION(*this), CREGION(other));
    return *this;
}

Region::~Region() { pixman_region32_fini(REGION(*this)); }

bool Region::Empty() const { return !pixman_region32_not_empty(CREGION(*this)); }

Rect Region::Bounds() const {
    // An empty region reports a zeroed Rect rather than pixman's extents.
    if (Empty()) return {};
    const pixman_box32_t* box = pixman_region32_extents(CREGION(*this));
    return {box->x1, box->y1, box->x2, box->y2};
}

std::vector<Rect> Region::Rects() const {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(CREGION(*this), &count);
    std::vector<Rect> rects;
    rects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return rects;
}

// The span points into pixman's own boxes, so it is valid only until the region is changed or
// destroyed.
std::span<const Rect> Region::View() const {
    static_assert(sizeof(Rect) == sizeof(pixman_box32_t) && offsetof(pixman_box32_t, x2) == offsetof(Rect, right),
                  "a rectangle has the layout of pixman's box");
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(CREGION(*this), &count);
    return {reinterpret_cast<const Rect*>(boxes), static_cast<size_t>(count)};
}

size_t Region::RectCount() const { return static_cast<size_t>(pixman_region32_n_rects(CREGION(*this))); }

bool Region::Contains(int x, int y) const { return pixman_region32_contains_point(CREGION(*this), x, y, nullptr); }

bool Region::Overlaps(const Rect& rect) const {
    if (rect.Empty()) return false;
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    // A rectangle partly or wholly inside counts as overlapping.
    return pixman_region32_contains_rectangle(CREGION(*this), &box) != PIXMAN_REGION_OUT;
}

Region Region::Union(const Region& other) const {
    Region result;
    pixman_region32_union(REGION(result), CREGION(*this), CREGION(other));
    return result;
}

Region Region::Intersect(const Region& other) const {
    Region result;
    pixman_region32_intersect(REGION(result), CREGION(*this), CREGION(other));
    return result;
}

Region Region::Subtract(const Region& other) const {
    Region result;
    pixman_region32_subtract(REGION(result), CREGION(*this), CREGION(other));
    return result;
}

// Built as the union minus the intersection.
Region Region::Xor(const Region& other) const { return Union(other).Subtract(Intersect(other)); }

void Region::Translate(int dx, int dy) { pixman_region32_translate(REGION(*this), dx, dy); }

bool operator==(const Region& a, const Region& b) { return pixman_region32_equal(CREGION(a), CREGION(b)); }

}  // namespace raster

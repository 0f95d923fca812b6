#pragma once
// Regions of the raster core: sets of pixels as y-x banded rectangles (pixman's regions), with the
// set operations clipping needs. A value type.
#include <cstdint>
#include <span>
#include <vector>

#include "host/raster/Surface.h"

namespace raster {

class Region {
public:
    Region();
    explicit Region(const Rect& rect);
    // The union of rectangles (empty ones are skipped).
    static Region FromRects(const std::vector<Rect>& rects);
    Region(const Region& other);
    Region& operator=(const Region& other);
    ~Region();

    bool Empty() const;
    Rect Bounds() const;
    // The banded rectangles, top to bottom, left to right.
    std::vector<Rect> Rects() const;
    // The same without a copy, valid until the region changes.
    std::span<const Rect> View() const;
    size_t RectCount() const;
    bool Contains(int x, int y) const;
    // Whether any pixel of the rectangle lies inside.
    bool Overlaps(const Rect& rect) const;

    Region Union(const Region& other) const;
    Region Intersect(const Region& other) const;
    Region Subtract(const Region& other) const;
    Region Xor(const Region& other) const;
    Region Intersect(const Rect& rect) const { return Intersect(Region(rect)); }
    void Translate(int dx, int dy);

    friend bool operator==(const Region& a, const Region& b);

    // The pixman region inside (pixman_region32_t).
    void* Native() const { return const_cast<void*>(static_cast<const void*>(storage_)); }

private:
    alignas(8) unsigned char storage_[48];
};

}  // namespace raster

#pragma once
// Sizes and rectangles of element layout: 32-bit signed pixels. A Rect is {left, top, right,
// bottom} with right and bottom outside it; points are the platform's POINT.
#include <algorithm>
#include <cstdint>

#include "host/win/types.h"

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and top inside, right and bottom outside.
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Whether two rectangles share at least one pixel.
    bool Intersects(const Rect& other) const {
        return std::max(left, other.left) < std::min(right, other.right) &&
               std::max(top, other.top) < std::min(bottom, other.bottom);
    }
    // Raises right to left and bottom to top where they fall below.
    void Normalize() {
        right = std::max(right, left);
        bottom = std::max(bottom, top);
    }
    void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    bool operator==(const Rect&) const = default;
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

#pragma once
// Sizes and rectangles of element layout: 32-bit signed pixels. A Rect is {left, top, right,
// bottom} with right and bottom outside it; points are the platform's POINT. Their arithmetic
// saturates (PixelArithmetic.h), so huge markup lengths cannot overflow it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/win/types.h"
#include "sui/win/core/PixelArithmetic.h"

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    Size() = default;
    Size(int32_t width, int32_t height) : width(width), height(height) {}
    // The coordinates of a mouse message: x from the signed low word, y from the signed high word.
    static Size FromLParam(LPARAM value) {
        auto bits = static_cast<uint32_t>(value);
        return Size(static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16));
    }
    void ClampToZero() {
        width = std::max(width, 0);
        height = std::max(height, 0);
    }
    void Add(const Size& other) {
        width = AddPixels(width, other.width);
        height = AddPixels(height, other.height);
    }
    void SubtractSize(const Size& other) {
        width = SubtractPixels(width, other.width);
        height = SubtractPixels(height, other.height);
    }
    bool operator==(const Size&) const = default;
};

inline void MinInPlace(int32_t* a, const int32_t* b) { *a = std::min(*a, *b); }
inline void MaxInPlace(int32_t* a, const int32_t* b) { *a = std::max(*a, *b); }
inline void ClampToZero(int32_t* a) { *a = std::max(*a, 0); }

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    Rect() = default;
    Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) : left(left), top(top), right(right), bottom(bottom) {}

    int32_t Width() const { return SubtractPixels(right, left); }
    int32_t Height() const { return SubtractPixels(bottom, top); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and top inside, right and bottom outside.
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Whether two rectangles share at least one pixel.
    bool Intersects(const Rect& other) const {
        return std::max(left, other.left) < std::min(right, other.right) &&
               std::max(top, other.top) < std::min(bottom, other.bottom);
    }
    // A null clip is no clip: everything meets it, an empty rectangle too.
    bool Intersects(const Rect* clip) const { return !clip || Intersects(*clip); }
    // Raises right to left and bottom to top where they fall below.
    void Normalize() {
        right = std::max(right, left);
        bottom = std::max(bottom, top);
    }
    void Offset(int32_t dx, int32_t dy) {
        left = AddPixels(left, dx);
        right = AddPixels(right, dx);
        top = AddPixels(top, dy);
        bottom = AddPixels(bottom, dy);
    }
    void OffsetY(int32_t dy) { Offset(0, dy); }
    // Moves each edge outwards (Inflate) or inwards (Deflate) by its own amount.
    void Inflate(int32_t dLeft, int32_t dTop, int32_t dRight, int32_t dBottom) {
        left = SubtractPixels(left, dLeft);
        top = SubtractPixels(top, dTop);
        right = AddPixels(right, dRight);
        bottom = AddPixels(bottom, dBottom);
    }
    void Deflate(int32_t dLeft, int32_t dTop, int32_t dRight, int32_t dBottom) {
        left = AddPixels(left, dLeft);
        top = AddPixels(top, dTop);
        right = SubtractPixels(right, dRight);
        bottom = SubtractPixels(bottom, dBottom);
    }
    // A padding given as a rectangle {left, top, right, bottom}.
    void Deflate(const Rect& padding) { Deflate(padding.left, padding.top, padding.right, padding.bottom); }
    bool operator==(const Rect&) const = default;
};

// A copy with right raised to left and bottom to top where they fall below.
inline Rect Normalized(Rect r) {
    r.Normalize();
    return r;
}

// The rectangle mirrored within an outer one, for right-to-left drawing.
inline Rect MirroredWithin(const Rect& inner, const Rect& outer) {
    const int64_t sum = int64_t{outer.left} + outer.right;
    return Rect{SaturatePixels(sum - inner.right), inner.top, SaturatePixels(sum - inner.left), inner.bottom};
}

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Converts a screen point into the client coordinates of a window.
void MapScreenToClient(POINT& point, HWND window);

// Exchanges the first 32-bit words of two objects (both at least 4 bytes, 4-byte aligned).
inline void SwapFirstWord(void* a, void* b) {
    uint32_t first, second;
    std::memcpy(&first, a, 4);
    std::memcpy(&second, b, 4);
    std::memcpy(a, &second, 4);
    std::memcpy(b, &first, 4);
}
